/*
 * Shows a help document by trying one way after another. showHelp asks the launcher in use;
 * ProcessHelpLauncher::launch maps the file name to its document, then runs the configured viewer
 * or, without one, tries the desktop's opener and after it the program's own window. The reason
 * for a failure travels up in the error string, and showHelp alone puts it in a box.
 */
#include "platform/ui/HelpLauncher.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/UiServices.h"
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>

namespace vorn::ui {

QString helpDocumentFor(const QString &helpFile)
{
    const QFileInfo fi(helpFile);
    // suffix() comes without its dot and case is ignored, so "docs/Guide.HLP" becomes
    // "docs/Guide.html".
    if (fi.suffix().compare(QLatin1String("hlp"), Qt::CaseInsensitive) != 0)
        return helpFile;
    // completeBaseName() cuts at the last dot only: "guide.v2.hlp" gives "guide.v2.html", where
    // baseName() would leave just "guide".
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".html"));
}

bool showHelpWindow(const QString &document, QString *error)
{
    // Opened only to prove it can be read; setSource() below loads the document itself and returns
    // no result to check.
    QFile f(document);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the help document %1 could not be read").arg(QDir::toNativeSeparators(document));
        return false;
    }
    f.close();
    // The QPointer becomes null when the window is deleted, on close or along with its parent, so
    // the next call builds a new one.
    static QPointer<QTextBrowser> window;
    if (!window) {
        // A window of its own over the main window, closed with it.
        window = new QTextBrowser(mainWindow());
        // Without this flag a widget with a parent is drawn inside that parent.
        window->setWindowFlag(Qt::Window);
        window->setObjectName(QStringLiteral("vornHelpWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("VORN Help"));
        window->setOpenExternalLinks(true);
        // Esc closes it, as it closes every window of the program.
        KeyPreview::closeOnEscape(window);
        const QRect room = freeScreenArea(*window);
        // Three quarters of the free area, at most 900 wide: 1920 x 1040 gives 900 x 780, while a
        // width of 1000 gives 750.
        window->resize(std::min(900, room.width() * 3 / 4), room.height() * 3 / 4);
        centreOverMainWindow(*window);
    }
    // Set on each call, so a window already open switches to the document asked for now.
    window->setSource(QUrl::fromLocalFile(QFileInfo(document).absoluteFilePath()));
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

namespace {

// The program a desktop entry ("firefox.desktop") starts, when the entry and its program are both there.
QString programOfEntry(const QString &entry)
{
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry.trimmed());
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // The first Exec line decides, whatever group it stands in; later ones are not read.
        if (!line.startsWith(QLatin1String("Exec=")))
            continue;
        const QStringList words = QProcess::splitCommand(line.mid(5));
        if (words.isEmpty())
            return {};
        // Only the program is kept: arguments and placeholders such as %u are dropped, because the
        // result just tells whether a viewer exists.
        const QString program = words.front();
        return QFileInfo(program).isAbsolute() ? (QFileInfo(program).isExecutable() ? program : QString())
                                               : QStandardPaths::findExecutable(program);
    }
    return {};
}

} // namespace

QString desktopHtmlViewer()
{
    // $BROWSER names a browser the user chose.
    for (const QString &b : qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // The first entry whose program is found wins, without its arguments: "firefox
        // --new-window" gives "firefox".
        const QStringList words = QProcess::splitCommand(b);
        if (!words.isEmpty() && !QStandardPaths::findExecutable(words.front()).isEmpty())
            return words.front();
    }
    // The desktop's default for HTML, from the mimeapps.list files in their order.
    QStringList lists;
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << QDir(dir).filePath(QStringLiteral("mimeapps.list"));
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << QDir(dir).filePath(QStringLiteral("mimeapps.list"))
              << QDir(dir).filePath(QStringLiteral("defaults.list"));
    for (const QString &list : std::as_const(lists)) {
        QFile f(list);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // Starts false for each file, so a text/html line counts only below the [Default
        // Applications] heading. "text/html=" is 10 characters, hence mid(10); in
        // "text/html=a.desktop;b.desktop", b is tried when a gives no program.
        bool defaults = false;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('[')))
                defaults = line == QLatin1String("[Default Applications]");
            else if (defaults && line.startsWith(QLatin1String("text/html=")))
                for (const QString &entry : line.mid(10).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    if (const QString program = programOfEntry(entry); !program.isEmpty())
                        return program;
        }
    }
    return {};
}

bool ProcessHelpLauncher::launch(const QString &helpFile, QString *error)
{
    // Returns false every time, so a failing path can set the reason and leave in one statement; a
    // null error is allowed.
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
        // The desktop's opener starts even where nothing can show HTML, and fails later out of sight: it is used
        // only when an HTML viewer is known to be there.
        if (!desktopHtmlViewer().isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())))
            return true;
        if (showHelpWindow(fi.absoluteFilePath(), error))
            return true;
        // This message replaces the reason showHelpWindow() stored in error.
        return failed(QStringLiteral("the help window could not show it. The guide is the file %1; open it with a "
                                     "web browser")
                          .arg(QDir::toNativeSeparators(fi.absoluteFilePath())));
    }
    // Either test is enough: the first finds a bare name on the PATH, the second accepts a path
    // relative to the current directory.
    if (QStandardPaths::findExecutable(m_viewer).isEmpty() && !QFileInfo(m_viewer).isExecutable())
        return failed(QStringLiteral("the help viewer %1 was not found").arg(m_viewer));
    // The path goes as one argument, never through a shell, so blanks and quotes in it are harmless.
    if (!QProcess::startDetached(m_viewer, {fi.absoluteFilePath()}))
        return failed(QStringLiteral("the help viewer %1 could not be started").arg(m_viewer));
    // True means the viewer started; it runs detached, so what it does with the document is not
    // known here.
    return true;
}

bool showHelp(const QString &helpFile)
{
    QString error;
    if (helpLauncher().launch(helpFile, &error))
        return true;
    // The launcher's reason completes this sentence, so a launcher that fails without setting
    // error leaves it cut off after "it is".
    prompter().msgBox(QStringLiteral("Error while showing Help and it is ") + error, vbOKOnly + vbInformation,
                      QStringLiteral("Error in Help"));
    return false;
}

} // namespace vorn::ui
