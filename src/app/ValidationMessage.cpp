#include "app/ValidationMessage.h"

#include "app/Application.h"
#include "app/QtText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int Margin = 14;
constexpr int TextToButton = 14;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;

QScreen* ScreenOf(const QWidget* widget) {
    QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}
} // namespace

TValidationMessage::TValidationMessage(QWidget* parent, const std::string& text)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(ApplicationTitle());

    const QString message = ToQString(text);
    const QRect screenRect = ScreenOf(parent)->geometry();
    // The label draws plain text with the same wrapping rule that measures it here.
    const QRect textRect =
        QFontMetrics(font()).boundingRect(QRect(0, 0, std::max(1, screenRect.width() / 2), 0),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, message);

    TextLabel = new QLabel(message, this);
    TextLabel->setObjectName("TextLabel");
    TextLabel->setTextFormat(Qt::PlainText);
    TextLabel->setWordWrap(true);
    TextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TextLabel->setGeometry(Margin, Margin, textRect.width(), textRect.height());

    const int clientWidth = std::max(textRect.width(), ButtonWidth) + 2 * Margin;
    const int buttonTop = Margin + textRect.height() + TextToButton;
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName("OkButton");
    OkButton->setGeometry((clientWidth - ButtonWidth) / 2, buttonTop, ButtonWidth, ButtonHeight);
    // Default button for Enter; Escape rejects the dialog, which closes it the same way.
    OkButton->setDefault(true);
    connect(OkButton, &QAbstractButton::clicked, this, &QDialog::accept);

    setFixedSize(clientWidth, buttonTop + ButtonHeight + Margin);
    move(screenRect.center() - QPoint(width() / 2, height() / 2));
}

void ShowValidationMessage(QWidget* parent, const std::string& text) {
    TValidationMessage box(parent, text);
    box.exec();
}
