// Help launcher: starts a viewer on the help document and reports a failure in the help error box; with a recording double.
#pragma once
#include <QString>
#include <QStringList>

namespace vorn::ui {

class HelpLauncher
{
public:
    virtual ~HelpLauncher() = default;
    // Starts the viewer on helpFile; on failure returns false and says why in *error.
    virtual bool launch(const QString &helpFile, QString *error) = 0;
};

// The document that a help-file name stands for: the program keeps the old help-file name ("vornhelp.hlp"),
// and its help is the HTML document of the same name beside it ("vornhelp.html"). Other names are kept.
QString helpDocumentFor(const QString &helpFile);

// Shows an HTML document in the program's own help window, one window raised again by the next call; for a
// desktop with no program set up for HTML files. Fails, saying why, when the document cannot be read.
bool showHelpWindow(const QString &document, QString *error);

// The program that shows HTML files on this desktop ($BROWSER, else the default for text/html in the
// mimeapps.list files whose desktop entry and program are both there); empty when none is known.
QString desktopHtmlViewer();

// Shows helpDocumentFor(helpFile). With a viewer program set, runs it with the document as its one argument
// (QProcess, no shell, so blanks in the path are safe); without one, opens the document with the desktop's
// handler (QDesktopServices) when desktopHtmlViewer() knows one, else in the help window; when neither can show
// it, the error says where the guide is.
class ProcessHelpLauncher : public HelpLauncher
{
public:
    explicit ProcessHelpLauncher(QString viewer = {}) : m_viewer(std::move(viewer)) {}
    QString viewer() const { return m_viewer; }
    bool launch(const QString &helpFile, QString *error) override;

private:
    QString m_viewer;
};

// Starts the help through helpLauncher(); a failure shows "Error while showing Help and it is " followed by
// the description (information icon, OK only, title "Error in Help"). Returns whether the viewer started.
bool showHelp(const QString &helpFile);

// The launcher in use: the one a test installed, else the process launcher.
HelpLauncher &helpLauncher();

} // namespace vorn::ui
