#pragma once
// The gift properties dialog: created hidden once at start, shown modally by the new-gift
// and edit commands of the main window, reused with its fields' contents kept.
#include "components/TGift.h"

#include <QDialog>

class QCheckBox;
class QKeyEvent;
class QShowEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TListView;

class TForm2 : public QDialog {
    Q_OBJECT

public:
    // list: the main window's ListView1, into which the dialog writes; parent: the main window.
    TForm2(TListView& list, QWidget* parent);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn1; // "Einfügen", modal result 1
    QPushButton* BitBtn2; // "Abbrechen", modal result 2, the cancel button
    QPushButton* BitBtn3; // "Ändern", modal result 1

    // The gift in the fields: the five edits from its texts, CheckBox1 checked exactly when
    // it is bought.
    void SetGift(const TGift& gift);
    // Empties the five edits; CheckBox1 stays as the last use left it.
    void ClearGift();
    // The gift as entered: the edits' texts as they stand, "Ja" or "Nein" from CheckBox1.
    TGift Gift() const;

    // Insert mode: BitBtn1 visible and default, BitBtn3 hidden and not default.
    void SetInsertMode();
    // Change mode: BitBtn1 hidden and not default, BitBtn3 visible and default.
    void SetChangeMode();
    // Shows the dialog modally at its designed place and waits until it is closed.
    int ShowModal();

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // Closing by the close box, Alt+F4 or BitBtn2Click ends the dialog with result 2.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A click sets the dialog's result, runs the handler, then closes the dialog.
    void ConnectButton(QPushButton* button, int modalResult, void (TForm2::*handler)());
    // Enter and Escape, handled here rather than by QDialog; true when the key was taken.
    bool HandleDialogKey(QKeyEvent* event);
    // Shows the first failed check as the validation message; true when the input passes.
    bool InputAccepted();

    TListView& m_list;
    // The edit that must be filled, when the last click's handler refused the input.
    QLineEdit* m_refusedEdit = nullptr;
};
