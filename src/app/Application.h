#pragma once
// The application object's two services: the title derived from the executable's file
// name, and the error box in which every failure that reaches the event loop is shown.
#include <QString>

#include <functional>
#include <string>

class Exception;
class QWidget;

// The executable's file name (without a " (deleted)" suffix), cut before its first ".",
// every character after the first in lower case.
QString ApplicationTitleFromPath(const std::string& executablePath);
// The title of the running program, derived once at start.
QString ApplicationTitle();

// The folder of Qt's own translations on this machine.
QString QtTranslationsFolder();
// Qt's own texts (an edit's context menu, standard buttons) in German whatever the user's
// language, as every text of the program is German. Without Qt's German translation in the
// folder, Qt's English texts stay and the program runs on; gives whether it was found.
bool InstallQtGermanTexts(const QString& folder = QtTranslationsFolder());

// The error box: title = application title, stop icon, OK; text = ErrorBoxText(message).
void ShowErrorBox(const std::string& message);

// Runs a handler where Qt calls into the program: any failure is caught here and shown in
// the error box; returns false when the handler failed.
bool RunHandler(const std::function<void()>& handler);
