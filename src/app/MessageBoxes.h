#pragma once
// The window system's small message boxes as the main window uses them: German button
// texts, application-modal, and a question box that only its two buttons can answer.
#include <QMessageBox>
#include <QString>

#include <string>

// A Windows-1252 box text for Qt: CR LF line ends become Qt's line breaks.
QString BoxText(const std::string& text);

// Gives the standard buttons of a box their German texts.
void GermanButtonTexts(QMessageBox& box);

// Sets up a box as every box of the program is: its name, application-modal, German button
// texts, and its text shown as plain text exactly as given, never read as markup (a gift's
// name or price from the file may look like markup and must not load anything).
void PrepareBox(QMessageBox& box, const char* name, const QString& text);

// A Yes/No question box without a cancel: Escape, the close box and Alt+F4 do nothing.
class TQuestionBox : public QMessageBox {
    Q_OBJECT

public:
    TQuestionBox(const QString& title, const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// "Frage" box with question icon, Yes and No, Yes the default; true only for Yes.
bool AskQuestion(QWidget* parent, const std::string& text);
// "Info" box with information icon and OK.
void ShowInfoBox(QWidget* parent, const std::string& text);
