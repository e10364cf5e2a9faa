#pragma once
// Building records with the encoder and applying them, for the reading tests.
#include "base/Failures.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/properties/TComponent.h"
#include "persist/stream/TFiler.h"
#include "persist/stream/TMemoryStream.h"

#include <functional>
#include <string>
#include <typeinfo>

namespace sample {

using TRecordPart = std::function<void(TWriter&)>;

// A component stream: signature, header, the properties, the children.
inline std::string BuildRecord(const TRecordPart& properties, std::string_view name = "Sample1",
                               std::string_view className = "TSample",
                               const TRecordPart& children = {}) {
    TMemoryStream stream;
    {
        TWriter writer(stream, kFilerBufferSize);
        writer.PutSignature();
        writer.PutName(className);
        writer.PutName(name);
        if (properties)
            properties(writer);
        writer.PutListEnd();
        if (children)
            children(writer);
        writer.PutListEnd();
    }
    return std::string(stream.View());
}

inline void LoadBytes(TComponent& root, std::string_view bytes) {
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    LoadComponent(stream, root);
}

// "Class: message" of the failure that loading raises, or "" when it succeeds.
inline std::string LoadFailure(TComponent& root, std::string_view bytes) {
    try {
        LoadBytes(root, bytes);
    } catch (const EClassNotFound& e) {
        return "EClassNotFound: " + e.Message();
    } catch (const EReadError& e) {
        return "EReadError: " + e.Message();
    } catch (const EComponentError& e) {
        return "EComponentError: " + e.Message();
    } catch (const EConvertError& e) {
        return "EConvertError: " + e.Message();
    } catch (const Exception& e) {
        return "Exception: " + e.Message();
    }
    return "";
}

// The wrapped message "Fehler beim Lesen von %s%s%s: %s".
inline std::string Wrapped(std::string_view object, std::string_view path, std::string_view inner) {
    return "Fehler beim Lesen von " + std::string(object) + "." + std::string(path) + ": " +
           std::string(inner);
}

} // namespace sample
