// The file-road tests' shared parts: the demonstration study's program, its windows' buttons, the code's callers.
#include "FileRoads.h"
#include "TypingDriver.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/frmLifeTable.h"
#include "platform/grid/FlexGrid.h"
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace vorn;

namespace fileroads {

// Gives the file-road tests their common steps. One part searches the program's sources for calls
// of the writing functions, so that a test can compare the files found with its own list through
// keys and joined. The other part starts the program through Demo, runs the DALE computation and
// drives the life table's entry window by clicks and typed text. The prompter is reset after both
// computations, so the next step starts from a clear one.
ui::PrompterNotices programBoxes;

std::set<QString> callersOf(const QStringList &functions, const QStringList &definedIn)
{
    const QDir src(QStringLiteral(VORN_SOURCE_DIR));
    // The look-behind keeps longer names out: for "printer", the text "printer (" matches and
    // "setprinter(" does not.
    const QRegularExpression call(QStringLiteral("(?<![A-Za-z0-9_])(%1)\\s*\\(").arg(functions.join('|')));
    std::set<QString> out;
    for (QDirIterator it(src.path(), {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString rel = src.relativeFilePath(path);
        if (definedIn.contains(rel))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
            // Text after "//" is cut off first, so a name followed by a bracket in a line comment
            // does not count as a call.
            const QString code = line.section("//", 0, 0);
            if (call.match(code).hasMatch()) {
                out.insert(rel);
                break;
            }
        }
    }
    return out;
}

std::set<QString> keys(const std::vector<const char *> &files)
{
    std::set<QString> out;
    for (const char *f : files)
        out.insert(QString::fromLatin1(f));
    return out;
}

std::string joined(const std::set<QString> &s)
{
    QStringList l(s.begin(), s.end());
    return l.join(", ").toStdString();
}

QPushButton *buttonCaptioned(QWidget *window, const QString &caption)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (QString(b->text()).remove('&').trimmed() == caption && b->isVisible())
            return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

void click(QPushButton *b)
{
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
}

Demo::Demo()
{
    w = demotest::startWithDalys(run);
    if (!w)
        return;
    QAction *dale = demotest::menuPath(*w, {"Compute", "DALE"});
    EXPECT_NE(dale, nullptr);
    // The answer is queued before the trigger, because the box comes up while the action runs.
    run.ui.prompter.answerMsg(ui::vbOK, "DALE Computation is done successfully");
    if (dale)
        dale->trigger();
    run.ui.prompter.reset();
}

frmLifeTable *lifeTable(Demo &d)
{
    auto *entry = d.open<FrmLifeTableEntry>("mnu_lt", "FrmLifeTableEntry");
    if (!entry)
        return nullptr;
    entry->optAge1->click();
    entry->OptMAge5->click();
    entry->txtLage->setText("70");
    click(entry->cmdGenAgeGrps);
    grid::FlexGridModel &g = entry->datas->model();
    // Rates grow with the square of the row and carry twelve decimals: row 1 gets 1.234567890123,
    // row 2 1.634567890123, row 3 2.834567890123. Row 0 is left alone.
    for (int r = 1; r < g.rows(); ++r)
        g.setTextMatrix(r, 1, QString::number(1.234567890123 + 0.4 * (r - 1) * (r - 1), 'f', 12));
    entry->TxtAsdrDnmtr->setText("1000");
    entry->txtIMR->setText("35");
    entry->txtlftdec->setText("12");
    entry->OptGre->click();
    click(entry->cmdLTGen);
    EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
    d.run.ui.prompter.reset();
    return qobject_cast<frmLifeTable *>(d.run.ui.forms.loaded("frmLifeTable"));
}

} // namespace fileroads
