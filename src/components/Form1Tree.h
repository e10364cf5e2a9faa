#pragma once
// The main window's components without any window system: the component "Form1" of
// class TForm1, registered as an open window, owning its designed components by name,
// with the gift list ListView1 as designed and the caption of the total label Label1.
// The Qt window shows this tree; the command-line tool runs it headless.
#include "components/TControl.h"
#include "components/TListView.h"
#include "components/TPlainComponents.h"

#include <functional>
#include <string>

class TForm1Tree : public TComponent {
public:
    TForm1Tree();
    ~TForm1Tree() override;

    std::string ClassName() const override { return "TForm1"; }
    // "ListView1DblClick", bound to this tree; empty for any other name.
    std::function<void()> FindHandler(std::string_view name) override;

    // What the window hands down to its controls: button-face colour, its font, hint
    // display off.
    const TParentSettings& WindowSettings() const { return m_windowSettings; }

    // The designed components, in design order (the order in which the window owns them).
private:
    TParentSettings m_windowSettings;

public:
    TPlainComponent ToolBar1{this, "TToolBar", "ToolBar1"};
    TPlainComponent ToolButton1{this, "TToolButton", "ToolButton1"};
    TPlainComponent ToolButton2{this, "TToolButton", "ToolButton2"};
    TPlainComponent ToolButton3{this, "TToolButton", "ToolButton3"};
    TPlainComponent ToolButton5{this, "TToolButton", "ToolButton5"};
    TListView ListView1{this};
    TPlainComponent Label1{this, "TLabel", "Label1"};
    TPlainComponent BitBtn1{this, "TBitBtn", "BitBtn1"};
    TImageList ImageList1{this, "ImageList1"};

    const std::string& Label1Caption() const { return m_label1Caption; }
    void SetLabel1Caption(std::string caption);
    std::function<void()> OnLabel1Changed;

    // The window's double-click command. ListView1's OnDblClick event slot is bound to
    // the handler named "ListView1DblClick", which runs this; a record can detach it.
    std::function<void()> ListView1DblClick;

    // Sums the price (sub-item 4) of every entry into the total label: "= " + sum + " DM",
    // prices read and the sum written with the given decimal separator. A price that is
    // not number text, a missing sub-item or an overflow raises the failure and leaves
    // the label unchanged.
    void UpdateTotal(char separator);
    // The window's total: with the regional decimal separator.
    void UpdateTotal();

private:
    std::string m_label1Caption = "= 0.00 DM";
};

// Gives a list the design of ListView1: place, six columns, report view, row select,
// first in its window's tab order.
void DesignListView1(TListView& list);
