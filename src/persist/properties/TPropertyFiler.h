#pragma once
// What a class's DeclareExtraProperties hook talks to: the property level of writing or of
// reading a record. Each declaration names one extra property; the writer writes it when
// it has data, the reader reads it when it is the property the record names. Value
// properties are written and read with the codec's primitives, binary ones as the bytes
// of one binary value.
#include "persist/stream/TFiler.h"

#include <functional>
#include <string_view>

class TStream;

class TPropertyFiler {
public:
    using TValueReader = std::function<void(TReader&)>;
    using TValueWriter = std::function<void(TWriter&)>;
    using TBinaryReader = std::function<void(TStream&)>;
    using TBinaryWriter = std::function<void(TStream&)>;

    virtual void DeclareValueProperty(std::string_view name, const TValueReader& reader,
                                      const TValueWriter& writer, bool hasData) = 0;
    virtual void DeclareBinaryProperty(std::string_view name, const TBinaryReader& reader,
                                       const TBinaryWriter& writer, bool hasData) = 0;

protected:
    TPropertyFiler() = default;
    ~TPropertyFiler() = default;
    TPropertyFiler(const TPropertyFiler&) = delete;
    TPropertyFiler& operator=(const TPropertyFiler&) = delete;
};
