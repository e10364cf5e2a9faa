#pragma once
// A control: a component with a place in its window and the settings every control has.
// Colour, font, hint display, reading order and 3-D look can be taken from the window
// (the Parent settings); setting one of them on the control itself makes it its own.
#include "components/NameTables.h"
#include "components/TFont.h"
#include "components/TSizeConstraints.h"
#include "persist/properties/TComponent.h"

#include <cstdint>
#include <string>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// Bits of the anchor mask.
enum TAnchorKind : std::uint32_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
enum class TBiDiMode {
    bdLeftToRight,
    bdRightToLeft,
    bdRightToLeftNoAlign,
    bdRightToLeftReadingOnly
};
enum class TDragKind { dkDrag, dkDock };
enum class TDragMode { dmManual, dmAutomatic };

// The anchors that an alignment implies.
std::uint32_t AnchorsOfAlign(TAlign align);

// What a window hands down to the controls that take their settings from it.
struct TParentSettings {
    std::int32_t Color = clBtnFace;
    TFontData Font;
    bool ShowHint = false;
    TBiDiMode BiDiMode = TBiDiMode::bdLeftToRight;
    bool Ctl3D = true;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner = nullptr);

    std::string ClassName() const override { return "TControl"; }
    // Name and Tag, then Left, Top, Width, Height, Cursor, Hint.
    const TPropertyTable& PropertyTable() const override;
    // "IsControl", and none of the base classes' extra properties.
    void DeclareExtraProperties(TPropertyFiler& filer) override;
    // Takes over again the settings whose Parent flag is set.
    void ReadStateDone() override;

    // The window whose settings the control takes; nullptr when it has none.
    void SetParentSettings(const TParentSettings* settings);

    std::int32_t Left() const { return m_left; }
    std::int32_t Top() const { return m_top; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void SetLeft(std::int32_t left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(std::int32_t top) { SetBounds(m_left, top, m_width, m_height); }
    void SetWidth(std::int32_t width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(std::int32_t height) { SetBounds(m_left, m_top, m_width, height); }

    std::int32_t Cursor() const { return m_cursor; }
    void SetCursor(std::int32_t cursor) { m_cursor = cursor; }
    const std::string& Hint() const { return m_hint; }
    void SetHint(std::string hint);
    std::int32_t HelpContext() const { return m_helpContext; }
    void SetHelpContext(std::int32_t value) { m_helpContext = value; }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align); // also sets the anchors the alignment implies
    std::uint32_t Anchors() const { return m_anchors; }
    void SetAnchors(std::uint32_t anchors) { m_anchors = anchors; }
    // Whether the anchors differ from those the alignment implies (then they are stored).
    bool AnchorsStored() const { return m_anchors != AnchorsOfAlign(m_align); }

    TBiDiMode BiDiMode() const { return m_biDiMode; }
    void SetBiDiMode(TBiDiMode mode);
    bool ParentBiDiMode() const { return m_parentBiDiMode; }
    void SetParentBiDiMode(bool value);
    std::int32_t Color() const { return m_color; }
    void SetColor(std::int32_t color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool value);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool value);
    bool ParentCtl3D() const { return m_parentCtl3D; }
    void SetParentCtl3D(bool value);
    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool value);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool value);

    TSizeConstraints& Constraints() { return m_constraints; }
    std::int32_t DragCursor() const { return m_dragCursor; }
    void SetDragCursor(std::int32_t cursor) { m_dragCursor = cursor; }
    TDragKind DragKind() const { return m_dragKind; }
    void SetDragKind(TDragKind kind) { m_dragKind = kind; }
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode) { m_dragMode = mode; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    // The position in the window's tab order, -1 without a window. While the control
    // reads its state a new value is only noted: reordering the window's controls is
    // not part of applying one record.
    std::int32_t TabOrder() const { return m_tabOrder; }
    void SetTabOrder(std::int32_t order);
    std::int32_t NotedTabOrder() const { return m_notedTabOrder; }
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool value) { m_tabStop = value; }
    // The popup menu; only a TPopupMenu (or none) can be held.
    TComponent* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TComponent* menu);

    bool IsControl() const { return m_isControl; }
    void SetIsControl(bool value) { m_isControl = value; }

protected:
    // A setting that a view shows has changed.
    virtual void Changed() {}

private:
    void TakeOverParentSettings();

    const TParentSettings* m_parentSettings = nullptr;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_cursor = crDefault;
    std::string m_hint;
    std::int32_t m_helpContext = 0;
    TAlign m_align = TAlign::alNone;
    std::uint32_t m_anchors = akLeft | akTop;
    TBiDiMode m_biDiMode = TBiDiMode::bdLeftToRight;
    bool m_parentBiDiMode = true;
    std::int32_t m_color = clWindow;
    bool m_parentColor = false;
    bool m_ctl3D = true;
    bool m_parentCtl3D = true;
    TFont m_font;
    bool m_parentFont = true;
    bool m_showHint = false;
    bool m_parentShowHint = true;
    TSizeConstraints m_constraints;
    std::int32_t m_dragCursor = crDrag;
    TDragKind m_dragKind = TDragKind::dkDrag;
    TDragMode m_dragMode = TDragMode::dmManual;
    bool m_enabled = true;
    bool m_visible = true;
    std::int32_t m_tabOrder = -1;
    std::int32_t m_notedTabOrder = -1;
    bool m_tabStop = true;
    TComponent* m_popupMenu = nullptr;
    bool m_isControl = false;
};

// Raises EConvertError "%s kann nicht zu  %s zugewiesen werden" for a value that an
// object-valued property cannot take: "nil" or the given object's class name, and the
// class name that would have been needed.
[[noreturn]] void RaiseAssignError(const TPersistent* value, std::string_view needed);
