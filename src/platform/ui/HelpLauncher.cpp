#include "platform/ui/HelpLauncher.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vorn::ui {

bool ProcessHelpLauncher::launch(const QString &helpFile, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo fi(helpFile);
    if (!fi.isFile())
        return failed(QStringLiteral("the help file %1 was not found").arg(helpFile));
    if (m_viewer.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())))
            return failed(QStringLiteral("no program is set up to show %1").arg(fi.fileName()));
        return true;
    }
    if (QStandardPaths::findExecutable(m_viewer).isEmpty() && !QFileInfo(m_viewer).isExecutable())
        return failed(QStringLiteral("the help viewer %1 was not found").arg(m_viewer));
    // The path goes as one argument, never through a shell, so blanks and quotes in it are harmless.
    if (!QProcess::startDetached(m_viewer, {fi.absoluteFilePath()}))
        return failed(QStringLiteral("the help viewer %1 could not be started").arg(m_viewer));
    return true;
}

bool RecordingHelpLauncher::launch(const QString &helpFile, QString *error)
{
    m_launched << helpFile;
    if (m_failure.isEmpty())
        return true;
    if (error)
        *error = m_failure;
    return false;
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
