#include "platform/ui/HelpLauncher.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>

namespace vorn::ui {

QString helpDocumentFor(const QString &helpFile)
{
    const QFileInfo fi(helpFile);
    if (fi.suffix().compare(QLatin1String("hlp"), Qt::CaseInsensitive) != 0)
        return helpFile;
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".html"));
}

bool showHelpWindow(const QString &document, QString *error)
{
    QFile f(document);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the help document %1 could not be read").arg(QDir::toNativeSeparators(document));
        return false;
    }
    f.close();
    static QPointer<QTextBrowser> window;
    if (!window) {
        // A window of its own over the main window, closed with it.
        window = new QTextBrowser(mainWindow());
        window->setWindowFlag(Qt::Window);
        window->setObjectName(QStringLiteral("vornHelpWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("VORN Help"));
        window->setOpenExternalLinks(true);
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        QRect place(0, 0, std::min(900, room.width() * 3 / 4), room.height() * 3 / 4);
        const QWidget *main = mainWindow();
        place.moveCenter(main && main->isVisible() ? main->frameGeometry().center() : room.center());
        place.moveTopLeft(QPoint(std::clamp(place.left(), room.left(), room.right() - place.width()),
                                 std::clamp(place.top(), room.top(), room.bottom() - place.height())));
        window->setGeometry(place);
    }
    window->setSource(QUrl::fromLocalFile(QFileInfo(document).absoluteFilePath()));
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

bool ProcessHelpLauncher::launch(const QString &helpFile, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString document = helpDocumentFor(helpFile);
    const QFileInfo fi(document);
    if (!fi.isFile())
        return failed(QStringLiteral("the help document %1 was not found").arg(QDir::toNativeSeparators(document)));
    if (m_viewer.isEmpty()) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())))
            return true;
        return showHelpWindow(fi.absoluteFilePath(), error);
    }
    if (QStandardPaths::findExecutable(m_viewer).isEmpty() && !QFileInfo(m_viewer).isExecutable())
        return failed(QStringLiteral("the help viewer %1 was not found").arg(m_viewer));
    // The path goes as one argument, never through a shell, so blanks and quotes in it are harmless.
    if (!QProcess::startDetached(m_viewer, {fi.absoluteFilePath()}))
        return failed(QStringLiteral("the help viewer %1 could not be started").arg(m_viewer));
    return true;
}

bool showHelp(const QString &helpFile)
{
    QString error;
    if (helpLauncher().launch(helpFile, &error))
        return true;
    prompter().msgBox(QStringLiteral("Error while showing Help and it is ") + error, vbOKOnly + vbInformation,
                      QStringLiteral("Error in Help"));
    return false;
}

} // namespace vorn::ui
