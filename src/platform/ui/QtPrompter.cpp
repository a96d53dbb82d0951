/*
 * Asks the user through modal Qt dialogs and turns each outcome into the result codes and records
 * of Prompter. Each question takes one path: an Asking is made, a dialog is built on its owner and
 * filled, exec() blocks until it closes, and the outcome is mapped back. The Asking has to be
 * declared ahead of the dialog: locals die in reverse order, so the dialog is already gone when
 * the focus is given back. Between questions only the last folder is kept, written by an accepted
 * file dialog and read when a later request names no usable folder.
 */
#include "platform/ui/QtPrompter.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/UiServices.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

namespace vorn::ui {

namespace {

// Has to stay the exact inverse of resultOf: a code added to one switch but not the other would
// show a button whose click is not recognised.
QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// 0 is no result code; messageBoxResult takes it to mean that no known button was clicked.
int resultOf(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return vbOK;
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Abort: return vbAbort;
    case QMessageBox::Retry: return vbRetry;
    case QMessageBox::Ignore: return vbIgnore;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    default: return 0;
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (msgIcon(style)) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

QWidget *dialogParent()
{
    // Without a QApplication (none made, or one without widgets) there are no windows to ask
    // about, and the dialog gets no parent.
    if (QApplication::instance() == nullptr || qobject_cast<QApplication *>(QApplication::instance()) == nullptr)
        return nullptr;
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return mainWindow();
}

// Both are read before the box exists, because opening it moves the focus. As QPointers they turn
// null if their widget is deleted while the box is open.
Asking::Asking() : m_owner(dialogParent()), m_focus(QApplication::focusWidget()) {}

Asking::~Asking()
{
    // A modal window opened or left open blocks every other: the keys can only go there.
    QWidget *window = QApplication::activeModalWidget();
    // With no modal window left, the one holding the earlier focus comes first, and the owner
    // serves when that control is gone or there was none.
    if (!window)
        window = m_focus ? m_focus->window() : m_owner.data();
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    // The control may have been hidden or disabled meanwhile, or may sit in a window other than
    // the one activated; then only the window is activated.
    if (m_focus && m_focus->window() == window && m_focus->isVisible() && m_focus->isEnabled())
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
}

QString displayText(const QString &text)
{
    QString t = text;
    // The pairs go first: "a\r\nb" becomes "a\nb", whereas replacing the single CR first would
    // leave two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void QtPrompter::setUpMessageBox(QMessageBox &box, const QString &prompt, int style, const QString &title)
{
    box.setWindowTitle(effectiveTitle(title));
    box.setTextFormat(Qt::PlainText); // texts come from data and errors; never read them as markup
    box.setText(displayText(prompt));
    box.setIcon(iconOf(style));
    const std::vector<int> results = msgButtonResults(style);
    for (int r : results)
        box.addButton(standardButton(r));
    // The default is looked up among the buttons already added, so this has to follow the loop
    // above.
    box.setDefaultButton(standardButton(msgDefaultResult(style)));
    // Escape answers Cancel where there is one, and OK on an OK-only box, as before.
    for (int r : results) {
        // vbYesNo and vbAbortRetryIgnore meet neither condition, so no escape button is set for
        // them here.
        if (r == vbCancel || (results.size() == 1 && r == vbOK))
            box.setEscapeButton(box.button(standardButton(r)));
    }
}

int QtPrompter::messageBoxResult(const QMessageBox &box, int style)
{
    if (QAbstractButton *clicked = box.clickedButton()) {
        const int r = resultOf(box.standardButton(clicked));
        if (r != 0)
            return r;
    }
    // Closed without a button (the window's close button): the answer that declines.
    const std::vector<int> results = msgButtonResults(style);
    // The order decides where several are present: vbYesNoCancel gives vbCancel, vbYesNo gives
    // vbNo, vbAbortRetryIgnore gives vbIgnore. An OK-only box has none of them and falls through
    // to its single result.
    for (int r : {vbCancel, vbNo, vbIgnore}) {
        if (std::find(results.begin(), results.end(), r) != results.end())
            return r;
    }
    return results.back();
}

int QtPrompter::msgBox(const QString &prompt, int style, const QString &title)
{
    const Asking asking;
    QMessageBox box(asking.owner());
    setUpMessageBox(box, prompt, style, title);
    box.exec();
    return messageBoxResult(box, style);
}

QString QtPrompter::inputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *cancelled)
{
    const Asking asking;
    QInputDialog dlg(asking.owner());
    dlg.setWindowTitle(effectiveTitle(title));
    dlg.setLabelText(displayText(prompt));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setTextValue(defaultText);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // An empty text accepted with OK and a Cancel return the same string; only this flag tells
    // them apart.
    if (cancelled)
        *cancelled = !ok;
    return ok ? dlg.textValue() : QString();
}

int QtPrompter::chooseItem(const QString &prompt, const QStringList &items, int current, const QString &title)
{
    const Asking asking;
    QInputDialog dlg(asking.owner());
    dlg.setWindowTitle(effectiveTitle(title));
    dlg.setLabelText(displayText(prompt));
    dlg.setComboBoxItems(items);
    dlg.setComboBoxEditable(false);
    // A list the eye can run down: every choice shows its sample line at once.
    dlg.setOption(QInputDialog::UseListViewForComboBoxItems);
    if (current >= 0 && current < items.size())
        dlg.setTextValue(items[current]);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    // The dialog hands back text, not a position, so the items need distinct texts: with "A", "B",
    // "A", choosing the last returns 0.
    return int(items.indexOf(dlg.textValue()));
}

void QtPrompter::setUpFileDialog(QFileDialog &dlg, const FileDialogRequest &request, bool save) const
{
    // Qt's own dialog: it behaves the same on every desktop and under the offscreen platform of the tests.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setWindowTitle(request.title.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                                               : request.title);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving has to accept a name that does not exist yet, so the must-exist flag counts only when
    // opening.
    dlg.setFileMode(!save && (request.flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Most callers ask their own overwrite question; the dialog asks only when told to.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(save && (request.flags & cdlOFNOverwritePrompt)));

    const QStringList filters = toQtNameFilters(parseFileFilter(request.filter));
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // With three filters, 2 selects filters[1], while 0 or 9 falls back to 1 and selects
        // filters[0].
        const int i = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
        dlg.selectNameFilter(filters[i - 1]);
    }

    // Start folder: that of a file name with a path, else the initial folder, else the last folder used.
    QString dir;
    QString name = request.fileName;
    const QFileInfo fi(request.fileName);
    // Only an absolute name brings its own folder, which then wins over initialDir; a relative one
    // is passed on as given.
    if (!request.fileName.isEmpty() && fi.isAbsolute()) {
        dir = fi.absolutePath();
        name = fi.fileName();
    }
    // Each candidate has to exist as a folder before it is used. If the name's own folder is gone,
    // the bare name is still offered in the next one that serves.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = request.initialDir;
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = m_lastFolder;
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::currentPath();
    dlg.setDirectory(dir);
    if (!name.isEmpty())
        dlg.selectFile(name);
}

FileDialogResult QtPrompter::fileDialogResult(const QFileDialog &dlg, bool accepted)
{
    FileDialogResult r;
    const QStringList files = dlg.selectedFiles();
    // The untouched record already says cancelled, and returning here leaves the last folder as it
    // was.
    if (!accepted || files.isEmpty() || files.first().isEmpty())
        return r;
    r.cancelled = false;
    r.fileName = QDir::cleanPath(files.first());
    // A name typed without an ending takes the chosen kind's, as the kind's filter names it ("Text (*.txt)").
    static const QRegularExpression firstEnding(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    // "report" saved under "Text (*.txt)" becomes "report.txt", and the first of several endings
    // wins. "All (*.*)" has no ending to match, so the name stays bare. This comes before
    // fileTitle is taken, so both names carry the ending.
    if (dlg.acceptMode() == QFileDialog::AcceptSave && QFileInfo(r.fileName).suffix().isEmpty())
        if (const QRegularExpressionMatch m = firstEnding.match(dlg.selectedNameFilter()); m.hasMatch())
            r.fileName += QLatin1Char('.') + m.captured(1);
    r.fileTitle = QFileInfo(r.fileName).fileName();
    const int i = dlg.nameFilters().indexOf(dlg.selectedNameFilter());
    // Where the dialog has no filters the lookup gives -1, and 1 is reported.
    r.filterIndex = i >= 0 ? i + 1 : 1;
    m_lastFolder = QFileInfo(r.fileName).absolutePath();
    return r;
}

FileDialogResult QtPrompter::runFileDialog(const FileDialogRequest &request, bool save)
{
    const Asking asking;
    QFileDialog dlg(asking.owner());
    setUpFileDialog(dlg, request, save);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    return fileDialogResult(dlg, accepted);
}

FileDialogResult QtPrompter::getOpenFileName(const FileDialogRequest &request)
{
    return runFileDialog(request, false);
}

FileDialogResult QtPrompter::getSaveFileName(const FileDialogRequest &request)
{
    return runFileDialog(request, true);
}

} // namespace vorn::ui
