#include "BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

TBoxAnswerer::TBoxAnswerer(std::deque<QMessageBox::StandardButton> answers, bool tryEscapeFirst)
    : m_answers(std::move(answers)), m_tryEscapeFirst(tryEscapeFirst) {
    connect(&m_timer, &QTimer::timeout, this, &TBoxAnswerer::Poll);
    m_timer.start(5);
}

void TBoxAnswerer::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool())
        return;
    box->setProperty("answered", true);
    TSeenBox seen;
    seen.ObjectName = box->objectName();
    seen.Title = box->windowTitle();
    seen.Text = box->text();
    seen.Icon = box->icon();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        seen.LabelText = label->text();
        seen.LabelFormat = label->textFormat();
    }
    if (box->defaultButton())
        seen.DefaultButton = box->standardButton(box->defaultButton());
    for (QAbstractButton* button : box->buttons())
        seen.ButtonTexts << button->text();
    if (m_tryEscapeFirst) {
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        seen.SurvivedEscape = box->isVisible();
    }
    QAbstractButton* button = nullptr;
    if (!m_answers.empty()) {
        button = box->button(m_answers.front());
        m_answers.pop_front();
    } else {
        seen.Expected = false;
    }
    if (!button && !box->buttons().isEmpty())
        button = box->buttons().first();
    Seen.push_back(seen);
    if (box->isVisible() && button)
        button->click();
}
