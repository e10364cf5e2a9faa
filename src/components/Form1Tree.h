#pragma once
// The main window's components without any window system: the gift list ListView1 as
// designed and the caption of the total label Label1. The Qt window shows this tree; the
// command-line tool runs it headless.
#include "components/TListView.h"

#include <functional>
#include <string>

class TForm1Tree {
public:
    TForm1Tree();

    TListView ListView1;

    const std::string& Label1Caption() const { return m_label1Caption; }
    void SetLabel1Caption(std::string caption);
    std::function<void()> OnLabel1Changed;

    // The window's double-click command. ListView1's OnDblClick event slot is bound to
    // the handler named "ListView1DblClick", which runs this; a record can detach it.
    std::function<void()> ListView1DblClick;

    // Sums the price (sub-item 4) of every entry into the total label: "= " + sum + " DM".
    // A price that is not number text, a missing sub-item or an overflow raises the
    // failure and leaves the label unchanged.
    void UpdateTotal();

private:
    std::string m_label1Caption = "= 0.00 DM";
};

// Gives a list the design of ListView1: place, six columns, report view, row select.
void DesignListView1(TListView& list);
