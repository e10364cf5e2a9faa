#pragma once
// The font of a control, persisted as the nested object "Font". Every change of a part
// is reported through OnChange (the control then stops taking its window's font).
#include "components/NameTables.h"
#include "persist/properties/TComponent.h"

#include <cstdint>
#include <functional>
#include <string>

enum class TFontPitch { fpDefault, fpVariable, fpFixed };
// Bits of the style mask.
enum TFontStyle : std::uint32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The parts of a font as one value; the defaults are those of a new control's font.
struct TFontData {
    std::int32_t Charset = DEFAULT_CHARSET;
    std::int32_t Color = clWindowText;
    std::int32_t Height = -11; // negative: character height in pixels, 11 is 8 point
    std::string Name = "MS Sans Serif";
    TFontPitch Pitch = TFontPitch::fpDefault;
    std::uint32_t Style = 0;

    bool operator==(const TFontData&) const = default;
};

class TFont : public TPersistent {
public:
    std::string ClassName() const override { return "TFont"; }
    const TPropertyTable& PropertyTable() const override;

    std::int32_t Charset() const { return m_data.Charset; }
    void SetCharset(std::int32_t charset);
    std::int32_t Color() const { return m_data.Color; }
    void SetColor(std::int32_t color);
    std::int32_t Height() const { return m_data.Height; }
    void SetHeight(std::int32_t height);
    const std::string& Name() const { return m_data.Name; }
    void SetName(std::string name);
    TFontPitch Pitch() const { return m_data.Pitch; }
    void SetPitch(TFontPitch pitch);
    // The size in points at 96 pixels per inch, derived from Height.
    std::int32_t Size() const;
    void SetSize(std::int32_t size);
    std::uint32_t Style() const { return m_data.Style; }
    void SetStyle(std::uint32_t style);

    const TFontData& Data() const { return m_data; }
    // Takes all parts at once; reports a change only when notify is set.
    void SetData(const TFontData& data, bool notify);

    std::function<void()> OnChange;

private:
    void Changed();
    TFontData m_data;
};
