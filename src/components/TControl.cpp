#include "components/TControl.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "components/TPlainComponents.h"
#include "persist/properties/PropertyBuilders.h"
#include "persist/properties/TPropertyFiler.h"

std::uint32_t AnchorsOfAlign(TAlign align) {
    switch (align) {
    case TAlign::alNone:
        return akLeft | akTop;
    case TAlign::alTop:
        return akLeft | akTop | akRight;
    case TAlign::alBottom:
        return akLeft | akRight | akBottom;
    case TAlign::alLeft:
        return akLeft | akTop | akBottom;
    case TAlign::alRight:
        return akTop | akRight | akBottom;
    case TAlign::alClient:
        break;
    }
    return akLeft | akTop | akRight | akBottom;
}

void RaiseAssignError(const TPersistent* value, std::string_view needed) {
    const std::string given = value ? value->ClassName() : std::string("nil");
    throw EConvertError(FormatMessage(Msg::AssignError, given, needed));
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
    m_font.OnChange = [this] {
        m_parentFont = false;
        Changed();
    };
}

const TPropertyTable& TControl::PropertyTable() const {
    using namespace Props;
    using C = TControl;
    static const TPropertyTable table = [] {
        TPropertyTable t = ComponentPropertyTable(); // Name, Tag
        t.push_back(Integer("Left", &C::Left, &C::SetLeft));
        t.push_back(Integer("Top", &C::Top, &C::SetTop));
        t.push_back(Integer("Width", &C::Width, &C::SetWidth));
        t.push_back(Integer("Height", &C::Height, &C::SetHeight));
        t.push_back(Named("Cursor", kCursorNames, &C::Cursor, &C::SetCursor).Default(crDefault));
        t.push_back(Text("Hint", &C::Hint, &C::SetHint));
        return t;
    }();
    return table;
}

void TControl::DeclareExtraProperties(TPropertyFiler& filer) {
    filer.DeclareValueProperty(
        "IsControl",
        [this](TReader& reader) {
            // Exactly one value: a boolean one sets the flag; anything else is passed
            // over whole, so that the reader stays in step, and refused.
            const TValueType tag = reader.PeekTag();
            if (tag != TValueType::False && tag != TValueType::True) {
                reader.DiscardValue();
                RaiseInvalidValue();
            }
            m_isControl = reader.GetBoolean();
        },
        [this](TWriter& writer) { writer.PutBoolean(m_isControl); }, m_isControl);
}

void TControl::SetParentSettings(const TParentSettings* settings) {
    m_parentSettings = settings;
    TakeOverParentSettings();
}

void TControl::ReadStateDone() {
    TakeOverParentSettings();
}

void TControl::TakeOverParentSettings() {
    if (!m_parentSettings)
        return;
    const TParentSettings& parent = *m_parentSettings;
    if (m_parentColor)
        m_color = parent.Color;
    if (m_parentFont)
        m_font.SetData(parent.Font, false);
    if (m_parentShowHint)
        m_showHint = parent.ShowHint;
    if (m_parentBiDiMode)
        m_biDiMode = parent.BiDiMode;
    if (m_parentCtl3D)
        m_ctl3D = parent.Ctl3D;
    Changed();
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    Changed();
}

void TControl::SetHint(std::string hint) {
    m_hint = std::move(hint);
    Changed();
}

void TControl::SetAlign(TAlign align) {
    if (align == m_align)
        return;
    m_align = align;
    m_anchors = AnchorsOfAlign(align);
}

// The Parent flags: set on the control itself a value stops being taken from the window;
// set back to True outside of reading, the window's value is taken at once (while reading,
// at the end of it).

void TControl::SetBiDiMode(TBiDiMode mode) {
    if (mode == m_biDiMode)
        return;
    m_biDiMode = mode;
    m_parentBiDiMode = false;
}

void TControl::SetParentBiDiMode(bool value) {
    m_parentBiDiMode = value;
    if (value && !(State() & csReadingState))
        TakeOverParentSettings();
}

void TControl::SetColor(std::int32_t color) {
    if (color == m_color)
        return;
    m_color = color;
    m_parentColor = false;
    Changed();
}

void TControl::SetParentColor(bool value) {
    m_parentColor = value;
    if (value && !(State() & csReadingState))
        TakeOverParentSettings();
}

void TControl::SetCtl3D(bool value) {
    if (value == m_ctl3D)
        return;
    m_ctl3D = value;
    m_parentCtl3D = false;
}

void TControl::SetParentCtl3D(bool value) {
    m_parentCtl3D = value;
    if (value && !(State() & csReadingState))
        TakeOverParentSettings();
}

void TControl::SetParentFont(bool value) {
    m_parentFont = value;
    if (value && !(State() & csReadingState))
        TakeOverParentSettings();
}

void TControl::SetShowHint(bool value) {
    if (value == m_showHint)
        return;
    m_showHint = value;
    m_parentShowHint = false;
}

void TControl::SetParentShowHint(bool value) {
    m_parentShowHint = value;
    if (value && !(State() & csReadingState))
        TakeOverParentSettings();
}

void TControl::SetEnabled(bool value) {
    if (value == m_enabled)
        return;
    m_enabled = value;
    Changed();
}

void TControl::SetVisible(bool value) {
    if (value == m_visible)
        return;
    m_visible = value;
    Changed();
}

void TControl::SetTabOrder(std::int32_t order) {
    if (State() & csReadingState) {
        m_notedTabOrder = order;
        return;
    }
    m_tabOrder = order;
}

void TControl::SetPopupMenu(TComponent* menu) {
    if (menu && !dynamic_cast<TPopupMenu*>(menu))
        RaiseAssignError(menu, "TPopupMenu");
    m_popupMenu = menu;
}
