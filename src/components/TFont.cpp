#include "components/TFont.h"

#include "persist/properties/PropertyBuilders.h"

#include <cstdlib>

namespace {
constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

// a * b / c rounded half away from zero, as the platform's scaling does it.
std::int32_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    std::int64_t product = a * b;
    std::int64_t quotient = (std::llabs(product) * 2 + c) / (2 * c);
    return static_cast<std::int32_t>(product < 0 ? -quotient : quotient);
}

constexpr std::string_view kPitchIdents[] = {"fpDefault", "fpVariable", "fpFixed"};
constexpr std::string_view kStyleIdents[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
} // namespace

const TPropertyTable& TFont::PropertyTable() const {
    using namespace Props;
    static const TPropertyTable table = {
        Named("Charset", kCharsetNames, &TFont::Charset, &TFont::SetCharset),
        Named("Color", kColorNames, &TFont::Color, &TFont::SetColor),
        Integer("Height", &TFont::Height, &TFont::SetHeight),
        Text("Name", &TFont::Name, &TFont::SetName),
        Enum("Pitch", kPitchIdents, &TFont::Pitch, &TFont::SetPitch).Default(0),
        Integer("Size", &TFont::Size, &TFont::SetSize).StoredNever(),
        Set("Style", kStyleIdents, &TFont::Style, &TFont::SetStyle),
    };
    return table;
}

void TFont::Changed() {
    if (OnChange)
        OnChange();
}

// Every setter reports a change, also when the value stays: setting a part of the font
// is what makes a control's font its own.
void TFont::SetCharset(std::int32_t charset) {
    m_data.Charset = charset;
    Changed();
}

void TFont::SetColor(std::int32_t color) {
    m_data.Color = color;
    Changed();
}

void TFont::SetHeight(std::int32_t height) {
    m_data.Height = height;
    Changed();
}

void TFont::SetName(std::string name) {
    m_data.Name = std::move(name);
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    m_data.Pitch = pitch;
    Changed();
}

std::int32_t TFont::Size() const {
    return -MulDiv(m_data.Height, kPointsPerInch, kPixelsPerInch);
}

void TFont::SetSize(std::int32_t size) {
    SetHeight(-MulDiv(size, kPixelsPerInch, kPointsPerInch));
}

void TFont::SetStyle(std::uint32_t style) {
    m_data.Style = style;
    Changed();
}

void TFont::SetData(const TFontData& data, bool notify) {
    m_data = data;
    if (notify)
        Changed();
}
