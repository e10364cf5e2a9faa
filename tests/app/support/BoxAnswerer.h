#pragma once
// Answers the modal boxes that a window test opens, in order, and records what each box
// showed: the message boxes (questions, info and error boxes) with the buttons it is given,
// and the gift dialog's validation messages with a key. A message box nobody expected is
// recorded too and closed with its first button, so a test fails instead of hanging.
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <vector>

class TValidationMessage;

struct TSeenBox {
    bool Validation = false; // the dialog's validation message, not a message box
    QString ObjectName;
    QString Title;
    QString Text;
    const QWidget* Parent = nullptr;
    // What the box's text label shows, and how it reads its text.
    QString LabelText;
    Qt::TextFormat LabelFormat = Qt::AutoText;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton DefaultButton = QMessageBox::NoButton;
    QStringList ButtonTexts;
    bool SurvivedEscape = false; // still open after Escape and a close request
    bool Expected = true;
};

class TBoxAnswerer : public QObject {
public:
    // Each answer is the standard button to click on the next message box. validationKey
    // is pressed in every validation message.
    explicit TBoxAnswerer(std::deque<QMessageBox::StandardButton> answers = {},
                          bool tryEscapeFirst = false, Qt::Key validationKey = Qt::Key_Return);

    std::vector<TSeenBox> Seen;

    // The texts of the message boxes seen, in order.
    QStringList MessageTexts() const;
    // The texts of the validation messages seen, in order.
    QStringList ValidationTexts() const;

private:
    void Poll();
    void AnswerMessageBox(QMessageBox& box);
    void AnswerValidationMessage(TValidationMessage& message);

    std::deque<QMessageBox::StandardButton> m_answers;
    bool m_tryEscapeFirst;
    Qt::Key m_validationKey;
    QTimer m_timer;
};
