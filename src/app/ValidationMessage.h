#pragma once
// The small modal message window in which the dialog refuses its input: caption = the
// application title, no icon, the text wrapped at half the screen's width, one "OK" button
// that Enter and Escape both press; sized to its content and centred on the screen.
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

class TValidationMessage : public QDialog {
    Q_OBJECT

public:
    // text: Windows-1252 bytes.
    TValidationMessage(QWidget* parent, const std::string& text);

    QLabel* TextLabel;
    QPushButton* OkButton;
};

// Shows the message modally over parent and returns when the user has closed it.
void ShowValidationMessage(QWidget* parent, const std::string& text);
