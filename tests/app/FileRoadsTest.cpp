// The roads that write a table: the callers of the table writer, and each window's Save As in every kind.
#include "FileRoads.h"
#include "TypingDriver.h"
#include "demography/DemographyForms.h"
#include "demography/frmInterpolate.h"
#include "lifetable/frmDale.h"
#include "lifetable/frmLifeTable.h"
#include "platform/formats/FileKinds.h"
#include "platform/grid/FlexGrid.h"
#include "platform/value/Runtime.h"
#include "reports/Frm6DResults.h"
#include "reports/frmSummaryReport.h"
#include "results/frmShowRslt.h"
#include "util/ImportToArr.h"
#include "util/SaveTable.h"
#include "FileSizeLimit.h"
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace vorn;
using namespace fileroads;

namespace {

// The table writer, the functions over it that windows call, and the files of each.
const QStringList kTableWriters{"ExportArr", "ExportArrOver", "SaveArrToFile"};
const QStringList kTableWriterFiles{"util/ExportArr.cpp", "util/SaveArrToFile.cpp"};
const QStringList kSaveAs{"rsltSaveAs", "saveTableAs", "saveReportAs", "writeReportFile", "writeInterpolatorResult"};

// The roads of the table writer: the windows' Save As (below), and the exports of the File menu, whose tables are
// read from the study with its own types (the exchange tests read them back).
const std::vector<const char *> kWriterRoads{"results/RsltGridExport.cpp", "util/SaveAsByKind.cpp",
                                             "reports/ReportSaveAs.cpp",   "demography/InterpolatorFiles.cpp",
                                             "exchange/DataExport.cpp",    "exchange/StudyDataExport.cpp",
                                             "exchange/UserLifeTable.cpp", "exchange/ExchangeRows.cpp"};
const std::vector<const char *> kSaveAsFiles{"results/RsltGridExport.cpp", "lifetable/TableSaveAs.cpp",
                                             "reports/ReportSaveAs.cpp", "demography/InterpolatorFiles.cpp"};

} // namespace

TEST(FileRoads, EveryCallerOfTheTableWriterIsARoadHere)
{
    EXPECT_EQ(joined(callersOf(kTableWriters, kTableWriterFiles)), joined(keys(kWriterRoads)));
    EXPECT_EQ(joined(callersOf(kSaveAs, QStringList(kSaveAsFiles.begin(), kSaveAsFiles.end()))),
              joined(keys({"demography/frmInterpolate.cpp", "lifetable/frmDale.cpp", "lifetable/frmLifeTable.cpp",
                           "reports/Frm6DResults.cpp", "reports/frmSummaryReport.cpp", "results/frmShowRslt.cpp"})));
}

namespace {

// The interpolator with its single-year table built from typed figures.
frmInterpolate *interpolator(Demo &d)
{
    auto *ip = d.open<frmInterpolate>("Interpolation", demogform::frmInterpolate);
    if (!ip)
        return nullptr;
    d.run.ui.prompter.answerInput("80");
    click(buttonCaptioned(ip, "Enter upper Age Limit"));
    grid::FlexGridModel &s = ip->flexSource();
    for (int g = 0; g <= 16; ++g)
        s.setTextMatrix(g + 1, 1, QString::number(12000 - 600 * g));
    typing::doubleClickCell(ip->sourceGrid(), 17, 0); // the last group open: 80-w
    EXPECT_EQ(s.textMatrix(17, 0), "80-w");
    grid::FlexGridModel &o = ip->FlexOPAgGrps();
    const QStringList ages{"0", "5", "15", "45", "60"};
    o.setRows(int(ages.size()) + 1);
    for (int i = 0; i < ages.size(); ++i)
        o.setTextMatrix(i + 1, 0, ages[i]);
    click(buttonCaptioned(ip, "Build Single Year"));
    EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
    d.run.ui.prompter.reset();
    return ip;
}

// A saving window as the user reaches it, its Save As button, what its outcome box says and the table name a
// worksheet or database file gets (empty: the file's name).
struct Saving {
    QWidget *window = nullptr;
    QPushButton *saveAs = nullptr;
    QString table;
};

struct TableRoad {
    const char *file; // the window's code
    const char *what;
    int labels; // its code and name columns, from the first
    std::function<Saving(Demo &)> open;
};

const TableRoad kTableRoads[] = {
    {"results/frmShowRslt.cpp", "the BPU result grid", 1,
     [](Demo &d) {
         auto *win = d.open<frmShowRslt>("mnu_iDalyAgSxCa", frmShowRslt::kFormName);
         return Saving{win, win ? win->cmdSavAs() : nullptr, {}};
     }},
    {"results/frmShowRslt.cpp", "the PAG2 result grid", 1,
     [](Demo &d) {
         auto *win = d.open<frmShowRslt>("mnu_Pg2DalyAgSxCa", frmShowRslt::kFormName);
         return Saving{win, win ? win->cmdSavAs() : nullptr, {}};
     }},
    {"lifetable/frmDale.cpp", "DALE Results", 1,
     [](Demo &d) {
         auto *win = d.open<frmDale>("mnu_DaleShow", "frmDale");
         return Saving{win, win ? win->cmdSave : nullptr, {}};
     }},
    {"lifetable/frmLifeTable.cpp", "the life table", 0,
     [](Demo &d) {
         frmLifeTable *win = lifeTable(d);
         return Saving{win, win ? win->IDSave : nullptr, {}};
     }},
    {"reports/frmSummaryReport.cpp", "a BPU's summary report", 2,
     [](Demo &d) {
         auto *win = d.open<frmSummaryReport>("mnu_bpuiDalyPdDalyspcauses", frmSummaryReport::kUnitForm);
         return Saving{win, win ? win->cmdSaveAs() : nullptr, {}};
     }},
    {"reports/frmSummaryReport.cpp", "a PAG2 summary report", 2,
     [](Demo &d) {
         auto *win = d.open<frmSummaryReport>("mnu_Pg2PDalyAgSpCa", frmSummaryReport::kAggregateForm);
         return Saving{win, win ? win->cmdSaveAs() : nullptr, QStringLiteral("DstTable")};
     }},
    {"reports/Frm6DResults.cpp", "a PAG1 detail table", 2,
     [](Demo &d) {
         auto *win = d.open<Frm6DResults>("mnu_pg1DalyAgSxCa", Frm6DResults::kFormName);
         return Saving{win, win ? win->cmdSavAs() : nullptr, {}};
     }},
    {"demography/frmInterpolate.cpp", "the interpolator's result", 0,
     [](Demo &d) {
         frmInterpolate *win = interpolator(d);
         return Saving{win, win ? buttonCaptioned(win, "Save As") : nullptr, QStringLiteral("DstTable")};
     }},
};

// Every cell read back: a text in the code and name columns; a number wherever a figure stands, except in a
// database or dBase column that also holds words ("NA"), which is a text field.
void expectTyped(const vb::Variant &back, int labels, bool typedFields, const std::string &where)
{
    ASSERT_TRUE(back.isArray()) << where;
    const vb::VArray &a = back.array();
    int numbers = 0;
    for (int c = a.lbound(2); c <= a.ubound(2); ++c) {
        const bool label = c - a.lbound(2) < labels;
        bool words = false;
        for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
            const vb::Variant &v = a(r, c);
            words = words || (v.isString() && !v.toString().trimmed().isEmpty() && !util::figureOf(v.toString()));
        }
        for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
            const vb::Variant &v = a(r, c);
            if (vb::isBlank(v) || (v.isString() && v.toString().trimmed().isEmpty()))
                continue;
            if (label) {
                EXPECT_TRUE(v.isString())
                    << where << ": code or name " << vb::CStr(v).toStdString() << " at row " << r << " column " << c;
            } else if (v.isString()) {
                EXPECT_FALSE(util::figureOf(v.toString()) && !(typedFields && words))
                    << where << ": the figure " << v.toString().toStdString() << " is a text at row " << r << " column "
                    << c;
            } else {
                EXPECT_TRUE(v.isNumberType()) << where;
                ++numbers;
            }
        }
    }
    EXPECT_GT(numbers, 0) << where;
}

} // namespace

TEST(FileRoads, EveryWindowSavesCodesAsTextAndFiguresAsNumbersInEveryKind)
{
    std::set<QString> covered;
    for (const TableRoad &r : kTableRoads)
        covered.insert(QString::fromLatin1(r.file));
    EXPECT_EQ(joined(covered), joined(callersOf(kSaveAs, QStringList(kSaveAsFiles.begin(), kSaveAsFiles.end()))));

    Demo d;
    ASSERT_NE(d.w, nullptr);
    struct Kind {
        const char *ending;
        bool typedFields;
    };
    const Kind kinds[] = {{".xls", false}, {".wk1", false}, {".mdb", true}, {".dbf", true}};
    int n = 0;
    for (const TableRoad &road : kTableRoads) {
        SCOPED_TRACE(road.what);
        const Saving s = road.open(d);
        ASSERT_NE(s.saveAs, nullptr) << road.what;
        for (const Kind &k : kinds) {
            const QString name = QStringLiteral("t%1").arg(++n);
            const QString path = QDir(d.out->path()).filePath(name + k.ending);
            d.run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, "exported successfully");
            click(s.saveAs);
            const std::string where = std::string(road.what) + " as " + k.ending;
            EXPECT_TRUE(d.run.ui.prompter.unexpected().empty())
                << where << ": " << d.run.ui.prompter.texts().join(" | ").toStdString();
            d.run.ui.prompter.reset();
            const bool dbf = QString(k.ending) == ".dbf";
            const vb::Variant back = ImportToArr(dbf ? d.out->path() : path,
                                                 dbf                 ? name + k.ending
                                                 : s.table.isEmpty() ? name
                                                                     : s.table,
                                                 &programBoxes);
            expectTyped(back, road.labels, k.typedFields, where);
        }
        s.window->close();
    }
}

// Every window's Save As offers the registry's kinds and refuses, in the registry's words, a name whose kind no
// driver writes (an Access .accdb file is only read); nothing is written.
TEST(FileRoads, EverySaveAsOffersTheRegistrysKindsAndRefusesOthersInItsWords)
{
    Demo d;
    ASSERT_NE(d.w, nullptr);
    for (const TableRoad &road : kTableRoads) {
        SCOPED_TRACE(road.what);
        const Saving s = road.open(d);
        ASSERT_NE(s.saveAs, nullptr) << road.what;
        for (const char *name : {"t.accdb", "t.csv"}) {
            const QString path = QDir(d.out->path()).filePath(name);
            d.run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, formats::kindRefusal(path, formats::Use::Write));
            click(s.saveAs);
            const auto &boxes = d.run.ui.prompter.boxes();
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.front().file.filter, formats::exchangeFileFilter(formats::Use::Write)) << road.what;
            EXPECT_TRUE(d.run.ui.prompter.unexpected().empty())
                << road.what << " " << name << ": " << d.run.ui.prompter.texts().join(" | ").toStdString();
            EXPECT_FALSE(QFileInfo::exists(path)) << road.what;
            d.run.ui.prompter.reset();
        }
        s.window->close();
    }
}

// A new file of every kind into a folder that takes no new file (a full disk, a folder that cannot be written):
// every window's Save As says so, naming the file, the folder and the system's reason, and that no file was made.
// Before, the grid, life-table and report windows said "Specified File is already open by some other
// Application" (every error 75 was that text).
TEST(FileRoads, ASaveAsIntoAFolderThatTakesNoFileSaysSoNamingTheFile)
{
    Demo d;
    ASSERT_NE(d.w, nullptr);
    int n = 0;
    for (const TableRoad &road : kTableRoads) {
        SCOPED_TRACE(road.what);
        const Saving s = road.open(d);
        ASSERT_NE(s.saveAs, nullptr) << road.what;
        for (const char *ending : {".dbf", ".xls", ".mdb", ".wk1"}) {
            const QString path = QDir(d.out->path()).filePath(QStringLiteral("n%1%2").arg(++n).arg(ending));
            const QString file = QDir::toNativeSeparators(path);
            d.run.ui.prompter.answerFile(path).answerMsg(
                ui::vbOK,
                QStringLiteral("'%1' cannot be written: the folder '%2' cannot hold a new file (File too large)")
                    .arg(file, QDir::toNativeSeparators(d.out->path())));
            {
                vorntest::FileSizeLimit full(0);
                click(s.saveAs);
            }
            const QString said = d.run.ui.prompter.texts().join(" | ");
            EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << road.what << ending << ": " << said.toStdString();
            EXPECT_FALSE(said.contains("already open")) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("No file '%1' was made.").arg(file))) << said.toStdString();
            EXPECT_FALSE(QFileInfo::exists(path));
            d.run.ui.prompter.reset();
        }
        s.window->close();
    }
}
