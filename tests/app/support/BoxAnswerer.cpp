/*
 * Polls every 5 ms for the active modal widget and answers it once: a QMessageBox with the next
 * queued standard button, a TValidationMessage with the configured key. What each box shows is
 * copied into a TSeenBox appended to Seen, which MessageTexts and ValidationTexts split by kind.
 * The answerer must exist before the code that opens a box runs, since its timer starts in the
 * constructor.
 */
#include "BoxAnswerer.h"

#include "app/ValidationMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

TBoxAnswerer::TBoxAnswerer(std::deque<QMessageBox::StandardButton> answers, bool tryEscapeFirst,
                           Qt::Key validationKey)
    : m_answers(std::move(answers)), m_tryEscapeFirst(tryEscapeFirst),
      m_validationKey(validationKey) {
    connect(&m_timer, &QTimer::timeout, this, &TBoxAnswerer::Poll);
    m_timer.start(5);
}

QStringList TBoxAnswerer::MessageTexts() const {
    QStringList texts;
    for (const TSeenBox& seen : Seen)
        if (!seen.Validation)
            texts << seen.Text;
    return texts;
}

QStringList TBoxAnswerer::ValidationTexts() const {
    QStringList texts;
    for (const TSeenBox& seen : Seen)
        if (seen.Validation)
            texts << seen.Text;
    return texts;
}

void TBoxAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // The "answered" property marks a box already handled, so a box still visible on the next tick
    // is not recorded or clicked twice.
    if (!modal || !modal->isVisible() || modal->property("answered").toBool())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->setProperty("answered", true);
        AnswerMessageBox(*box);
    } else if (auto* message = qobject_cast<TValidationMessage*>(modal)) {
        message->setProperty("answered", true);
        AnswerValidationMessage(*message);
    }
}

void TBoxAnswerer::AnswerMessageBox(QMessageBox& box) {
    TSeenBox seen;
    seen.ObjectName = box.objectName();
    seen.Title = box.windowTitle();
    seen.Text = box.text();
    seen.Parent = box.parentWidget();
    seen.Icon = box.icon();
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        seen.LabelText = label->text();
        seen.LabelFormat = label->textFormat();
    }
    if (box.defaultButton())
        seen.DefaultButton = box.standardButton(box.defaultButton());
    for (QAbstractButton* button : box.buttons())
        seen.ButtonTexts << button->text();
    // SurvivedEscape records whether the box stayed open after Escape and a close request.
    if (m_tryEscapeFirst) {
        QTest::keyClick(&box, Qt::Key_Escape);
        box.close();
        seen.SurvivedEscape = box.isVisible();
    }
    QAbstractButton* button = nullptr;
    if (!m_answers.empty()) {
        button = box.button(m_answers.front());
        m_answers.pop_front();
    } else {
        // With no answer left the box is recorded as unexpected, yet still closed below.
        seen.Expected = false;
    }
    // A queued button the box lacks, or an empty queue, falls back to the first button, so the
    // modal loop ends instead of hanging.
    if (!button && !box.buttons().isEmpty())
        button = box.buttons().first();
    // Recorded before the click, so a box opened while handling the click comes after this one in
    // Seen.
    Seen.push_back(seen);
    // A box already closed by Escape gets no click.
    if (box.isVisible() && button)
        button->click();
}

void TBoxAnswerer::AnswerValidationMessage(TValidationMessage& validation) {
    TSeenBox seen;
    seen.Validation = true;
    seen.ObjectName = validation.objectName();
    seen.Title = validation.windowTitle();
    seen.Text = validation.TextLabel->text();
    seen.Parent = validation.parentWidget();
    seen.LabelText = validation.TextLabel->text();
    seen.LabelFormat = validation.TextLabel->textFormat();
    seen.ButtonTexts << validation.OkButton->text();
    Seen.push_back(seen);
    // The key goes to the message's focused child if it has one, else to the message itself.
    QWidget* target = validation.focusWidget() ? validation.focusWidget() : &validation;
    QTest::keyClick(target, m_validationKey);
}
