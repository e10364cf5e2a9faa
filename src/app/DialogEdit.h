#pragma once
// The dialog's one-line edit: takes text of any length and selects its whole text when it
// gets the focus by the keyboard or by the program, but not by a mouse click.
#include <QLineEdit>

class TDialogEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TDialogEdit(QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
