#include "app/Application.h"

#include "app/MessageBoxes.h"
#include "base/Failures.h"
#include "base/FilePaths.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <new>

QString ApplicationTitleFromPath(const std::string& executablePath) {
    // After a rebuild the kernel reports the replaced file as "<path> (deleted)".
    std::string_view path = executablePath;
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted))
        path.remove_suffix(deleted.size());
    if (std::size_t slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (std::size_t dot = path.find('.'); dot != std::string_view::npos)
        path = path.substr(0, dot);
    QString title = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    if (title.isEmpty())
        return title;
    // The first character stays as it is; a surrogate pair counts as one character.
    qsizetype first = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
    return title.left(first) + title.mid(first).toLower();
}

QString ApplicationTitle() {
    static const QString title = ApplicationTitleFromPath(ExecutablePath());
    return title;
}

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtGermanTexts(const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void ShowErrorBox(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), QString(), QMessageBox::Ok);
    PrepareBox(box, "ErrorBox", BoxText(ErrorBoxText(message)));
    box.exec();
}

bool RunHandler(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const Exception& failure) {
        ShowErrorBox(failure.Message());
    } catch (const std::bad_alloc&) {
        ShowErrorBox(std::string(Msg::OutOfMemory));
    } catch (const std::exception& failure) {
        // Not one of the program's failures (a library's): its text is shown as it is.
        ShowErrorBox(failure.what());
    }
    return false;
}
