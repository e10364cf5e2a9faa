#include "app/MessageBoxes.h"

#include "app/QtText.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

QString BoxText(const std::string& text) {
    QString shown = ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void GermanButtonTexts(QMessageBox& box) {
    // Qt's own texts are English unless a translation is loaded.
    static const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } kTexts[] = {{QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nein"}, {QMessageBox::Ok, "OK"}};
    for (const auto& t : kTexts)
        if (QAbstractButton* button = box.button(t.button))
            button->setText(QString::fromUtf8(t.text));
}

void PrepareBox(QMessageBox& box, const char* name, const QString& text) {
    box.setObjectName(name);
    // The format first: a text given while the format is automatic is parsed at once.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    GermanButtonTexts(box);
    box.setWindowModality(Qt::ApplicationModal);
}

TQuestionBox::TQuestionBox(const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Question, title, QString(), QMessageBox::Yes | QMessageBox::No,
                  parent) {
    PrepareBox(*this, "QuestionBox", text);
    setDefaultButton(QMessageBox::Yes);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void TQuestionBox::keyPressEvent(QKeyEvent* event) {
    // QMessageBox would make "No" the escape button; this box has none.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void TQuestionBox::closeEvent(QCloseEvent* event) {
    // Only a click on Yes or No closes the box (and hides it before this runs).
    if (isVisible())
        event->ignore();
    else
        QMessageBox::closeEvent(event);
}

bool AskQuestion(QWidget* parent, const std::string& text) {
    TQuestionBox box(QStringLiteral("Frage"), BoxText(text), parent);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

void ShowInfoBox(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Info"), QString(), QMessageBox::Ok,
                    parent);
    PrepareBox(box, "InfoBox", BoxText(text));
    box.exec();
}
