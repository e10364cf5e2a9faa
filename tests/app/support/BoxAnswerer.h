#pragma once
// Answers the modal message boxes that a window test opens, in order, and records what
// each box showed. A box nobody expected is recorded too and closed with its first button,
// so a test fails instead of hanging.
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <vector>

struct TSeenBox {
    QString ObjectName;
    QString Title;
    QString Text;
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
    // Each answer is the standard button to click on the next box.
    explicit TBoxAnswerer(std::deque<QMessageBox::StandardButton> answers = {},
                          bool tryEscapeFirst = false);

    std::vector<TSeenBox> Seen;

private:
    void Poll();

    std::deque<QMessageBox::StandardButton> m_answers;
    bool m_tryEscapeFirst;
    QTimer m_timer;
};
