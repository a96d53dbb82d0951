// The life-table tool and the DALE window as the user reaches them from the menus of the program on the
// demonstration study: ages generated, rates and IMR typed, every method computed and shown rounded, the table
// saved in the five kinds and read back; DALE of the computed study against Sullivan's method worked out here,
// shown, rounded and exported.
#include "DemoProgram.h"
#include "TestDirs.h"
#include "ShellFixture.h"
#include "compinputs/ErrList.h"
#include "compinputs/SingleYears.h"
#include "lifetable/DaleComputation.h"
#include "lifetable/LifeTableForms.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/LifeTable.h"
#include "lifetable/frmDale.h"
#include "lifetable/frmLifeTable.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/grid/FlexGrid.h"
#include "platform/value/Runtime.h"
#include "util/ImportToArr.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <map>

using namespace vorn;
using namespace demotest;
namespace fmt = vorn::formats;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

void typeInto(QWidget *w, const QString &keys)
{
    for (const QChar ch : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

void pressKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

QStringList rowTexts(const grid::FlexGridModel &g, int row, int from)
{
    QStringList out;
    for (int c = from; c < g.cols(); ++c)
        out << g.textMatrix(row, c);
    return out;
}

// Decimals shown in a cell's text.
int decimalsOf(const QString &text)
{
    const qsizetype dot = text.indexOf('.');
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

QStringList fieldNames(fmt::Kind kind, const QString &location, const QString &table)
{
    QStringList names;
    for (const fmt::FieldDef &f : fmt::makeDriver(kind)->open(location)->fields(table))
        names << f.name;
    return names;
}

// The whole window, its frame included, is on the screen's free area; before the window system has framed it,
// room for a title bar is left above its inside.
void expectFullyOnScreen(const QWidget &w)
{
    const QRect room = w.screen()->availableGeometry();
    const QRect f = w.frameGeometry();
    EXPECT_TRUE(room.contains(f)) << w.objectName().toStdString() << " at " << f.x() << "," << f.y() << " " << f.width()
                                  << "x" << f.height() << " on " << room.width() << "x" << room.height();
    if (w.frameGeometry() == w.geometry()) {
        EXPECT_GE(w.geometry().top(), room.top() + w.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &w))
            << w.objectName().toStdString();
    }
}

} // namespace

TEST(LifeTableWindows, ToolsLifeTableComputesEveryMethodAndSavesTheTable)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    QAction *item = menuPath(*w, {"Tools", "Life Table"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto *entry = qobject_cast<FrmLifeTableEntry *>(run.ui.forms.loaded("FrmLifeTableEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    expectFullyOnScreen(*entry);
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join('|').toStdString();

    // The help bubble over the IMR denominator, gone over the grid.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(entry->txtImrDnmtr, &enter);
    EXPECT_TRUE(entry->TxtBblHlp->isVisible());
    EXPECT_TRUE(entry->TxtBblHlp->text().startsWith("IMR is usually expressed per 1000 live births."));
    EXPECT_TRUE(entry->rect().contains(entry->TxtBblHlp->geometry()));
    QApplication::sendEvent(entry->datas, &enter);
    EXPECT_FALSE(entry->TxtBblHlp->isVisible());

    // 0, 1-4 and five-year groups to 70.
    entry->optAge1->click();
    entry->OptMAge5->click();
    entry->txtLage->setText("70");
    entry->cmdGenAgeGrps->click();
    grid::FlexGridModel &g = entry->datas->model();
    ASSERT_EQ(g.rows(), 17);
    EXPECT_EQ(g.textMatrix(1, 0), "0");
    EXPECT_EQ(g.textMatrix(3, 0), "5");
    EXPECT_EQ(g.textMatrix(16, 0), "70");

    // Rates per 1,000, the first typed into the grid, the rest pasted in as cell texts; the IMR typed.
    g.setRow(1);
    g.setCol(1);
    typeInto(entry->datas, "30");
    EXPECT_EQ(g.textMatrix(1, 1), "30");
    for (int r = 2; r <= 16; ++r)
        g.setTextMatrix(r, 1, vb::formatDouble(1 + 0.4 * (r - 1) * (r - 1)));
    entry->TxtAsdrDnmtr->setText("1000");
    entry->txtIMR->clear();
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box IMR takes a number: \"x\""));
    typeInto(entry->txtIMR, "3x5.");
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box IMR takes a number: \".\""));
    typeInto(entry->txtIMR, ".");
    EXPECT_EQ(entry->txtIMR->text(), "35.") << "a letter and a second point are refused, each said";
    entry->txtlftdec->setText("9");
    pressKey(entry->txtlftdec, Qt::Key_Backspace);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box Decimals takes a whole number: \"a\""));
    typeInto(entry->txtlftdec, "4a");
    EXPECT_EQ(entry->txtlftdec->text(), "4");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(entry->txtlftdec, &out);
    EXPECT_EQ(vb::CStr(run.state.settings.LfTbDecPlcs), "4");
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());
    run.ui.prompter.reset();

    struct Method {
        QRadioButton *option;
        int columns;
        const char *last;
    } methods[] = {{entry->Optnewell, 12, "Ex"},
                   {entry->Optkeyfitz, 13, "POP"},
                   {entry->Optrdmrll, 13, "RSlx"},
                   {entry->OptGre, 12, "Ex"}};
    frmLifeTable *table = nullptr;
    for (int m = 0; m < 4; ++m) {
        methods[m].option->click();
        EXPECT_EQ(run.state.settings.iLtMethod, m);
        if (m == LtKeyfitz) {
            EXPECT_TRUE(entry->frKFConst->isVisibleTo(entry));
            EXPECT_EQ(g.textMatrix(0, 2), "Pop");
            for (int r = 1; r <= 16; ++r)
                g.setTextMatrix(r, 2, QString::number(10000 - 300 * r));
            entry->txtKFlwrlmt->setText("10");
            entry->txtKFupprlmt->setText("60");
        }
        if (m == LtGreville) {
            EXPECT_EQ(entry->Rngval->text(), "1.099658856");
        }
        entry->cmdLTGen->click();
        EXPECT_TRUE(run.ui.prompter.boxes().empty()) << m << ": " << run.ui.prompter.texts().join('|').toStdString();
        table = qobject_cast<frmLifeTable *>(run.ui.forms.loaded("frmLifeTable"));
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->isVisible());
        EXPECT_TRUE(table->isMaximized());
        // Brought back from maximized, it is on the screen too.
        EXPECT_GE(table->normalGeometry().top(),
                  table->screen()->availableGeometry().top() + table->style()->pixelMetric(QStyle::PM_TitleBarHeight));
        const grid::FlexGridModel &t = table->grdLTF->model();
        ASSERT_EQ(t.rows(), 17) << m;
        ASSERT_EQ(t.cols(), methods[m].columns + 1) << m;
        EXPECT_EQ(t.textMatrix(0, 1), "X");
        EXPECT_EQ(t.textMatrix(0, t.cols() - 1), methods[m].last);
        EXPECT_EQ(t.textMatrix(16, 3), "W");
        EXPECT_EQ(t.colAlignment(3), grid::flex::AlignCenterCenter);
        for (int r = 1; r <= 16; ++r)
            EXPECT_LE(decimalsOf(t.textMatrix(r, 5)), 4) << "qx row " << r;
        // A share of the interval, even where the first year's probability comes from the IMR.
        for (int r = 1; r <= 15; ++r) {
            EXPECT_GE(vb::Val(t.textMatrix(r, 4)), 0) << m << " ax row " << r;
            EXPECT_LE(vb::Val(t.textMatrix(r, 4)), 1) << m << " ax row " << r;
        }
        if (m == LtKeyfitz || m == LtGreville) {
            EXPECT_EQ(t.textMatrix(16, 4), "NA") << "the open row's ax stays a text";
        }

        // The same rates through the life-table arithmetic: e0 as the window shows it, to 4 decimals.
        LtInput in;
        for (int r = 1; r <= 16; ++r) {
            in.x.push_back(vb::Val(g.textMatrix(r, 0)));
            in.M.push_back(vb::Val(g.textMatrix(r, 1)) / 1000);
            in.pop.push_back(g.cols() > 2 ? vb::Val(g.textMatrix(r, 2)) : 0.0);
        }
        in.imr = 0.035;
        in.imrDenominator = 1;
        LifeTableSettings ls;
        ls.vKFlwrlmt = 10;
        ls.vKFupprlmt = 60;
        LtTable lt;
        computeLifeTable(in, m, ls, lt);
        EXPECT_DOUBLE_EQ(vb::Val(t.textMatrix(1, 12)), vb::Round(lt.E[0], 4)) << m;
        EXPECT_DOUBLE_EQ(vb::Val(t.textMatrix(1, 5)), vb::Round(lt.q[0], 4)) << m;

        if (m == LtKeyfitz) {
            // Saved after another method was chosen, the table keeps its own columns' names.
            entry->Optnewell->click();
            QTemporaryDir dir;
            const QString path = dir.filePath("kf.dbf");
            run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Data exported successfully.");
            table->IDSave_Click();
            EXPECT_EQ(fieldNames(fmt::Kind::Dbf, dir.path(), "kf.dbf").join(','),
                      "Agex,ASDR,Agen,AX,QX,PX,SLX,Ltdx,Blx,Lmtx,TX,EX,POP");
            entry->Optkeyfitz->click();
            run.ui.prompter.reset();
        }
    }

    // The Greville table in the five kinds, read back: texts in X .. ax, numbers from qx on.
    QTemporaryDir dir;
    struct Kind {
        const char *file;
        fmt::Kind kind;
        const char *table;
    } kinds[] = {{"lt.txt", fmt::Kind::Text, ";\r\n"},
                 {"lt.dbf", fmt::Kind::Dbf, "lt.dbf"},
                 {"lt.WK1", fmt::Kind::Wk1, "lt"},
                 {"lt.xls", fmt::Kind::Xls, "lt"},
                 {"lt.mdb", fmt::Kind::Database, "lt"}};
    const grid::FlexGridModel &t = table->grdLTF->model();
    for (const Kind &k : kinds) {
        const QString path = dir.filePath(k.file);
        run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Data exported successfully.");
        table->IDSave_Click();
        const QString location = k.kind == fmt::Kind::Dbf ? dir.path() : path;
        const vb::Variant back = ImportToArr(location, k.table, &programBoxes);
        ASSERT_TRUE(back.isArray()) << k.file;
        const vb::VArray &a = back.array();
        ASSERT_EQ(a.ubound(1), 15) << k.file;
        EXPECT_EQ(vb::CStr(a(15, 2)), "W") << k.file;
        EXPECT_EQ(vb::CStr(a(15, 3)), "NA") << k.file;
        EXPECT_DOUBLE_EQ(vb::Val(vb::CStr(a(0, 4))), vb::Val(t.textMatrix(1, 5))) << k.file;
        EXPECT_DOUBLE_EQ(vb::Val(vb::CStr(a(3, 11))), vb::Val(t.textMatrix(4, 12))) << k.file;
        if (k.kind != fmt::Kind::Text) {
            EXPECT_EQ(fieldNames(k.kind, location, k.kind == fmt::Kind::Dbf ? "lt.dbf" : "lt").join(','),
                      "Agex,ASDR,Agen,AX,QX,PX,SLX,Ltdx,Blx,Lmtx,TX,EX")
                << k.file;
        }
    }
    // Saving over the text file asks first; Cancel keeps it.
    QFile saved(dir.filePath("lt.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    run.ui.prompter.answerFile(dir.filePath("lt.txt")).answerMsg(ui::vbCancel, "already exists");
    table->IDSave_Click();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);

    // Print after the printer dialog; a cancelled dialog prints nothing.
    run.ui.printer.setDialogAnswer(false);
    table->IdPrn->click();
    EXPECT_TRUE(run.ui.printer.endedDocuments().empty());
    run.ui.printer.setDialogAnswer(true);
    table->IdPrn->click();
    EXPECT_EQ(run.ui.printer.endedDocuments().size(), 1u);

    // The interpolator is one button away.
    entry->cmdIntpr->click();
    EXPECT_TRUE(run.ui.forms.isVisible("frmInterpolate")) << run.ui.prompter.texts().join('|').toStdString();

    // Escape closes the table and leaves the entry window open.
    pressKey(table, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(run.ui.forms.isVisible("frmLifeTable"));
    EXPECT_TRUE(entry->isVisible());
}

namespace {

// Sullivan's DALE worked out here from the stored rates, the YLD of every cause and the population: per-capita
// YLD of the YLD group holding each row's age (bounds inclusive, to 4 decimals) applied to the person-years.
struct Sullivan {
    double e0 = 0, dale = 0;
};

struct GroupLabel {
    QChar sex;
    double lower = 0, upper = 0;
    bool open = false;
};

GroupLabel parseLabel(const QString &label)
{
    GroupLabel g;
    g.sex = label.at(0).toUpper();
    const QStringList parts = label.mid(1).split('-');
    g.lower = parts.value(0).toDouble();
    g.open = parts.size() < 2 || parts[1].compare("w", Qt::CaseInsensitive) == 0;
    g.upper = g.open ? 0 : parts[1].toDouble();
    return g;
}

// The descriptions of the recorded errors, in order.
QStringList errorLines(const ErrList &errors)
{
    QStringList out;
    if (errors.isEmpty())
        return out;
    const vb::VArray store = errors.ArrErrStore();
    for (int r = 0; r <= store.ubound(1); ++r)
        out << vb::CStr(store(r, 1));
    return out;
}

} // namespace

// Death rates that are no rates (beyond single precision, infinite, negative) are named as the DALY run names them,
// once for all DAP sets, and leave only their sex's DALE of that BPU and year without a value: never NaN.
TEST(DaleWindow, DeathRatesThatAreNoRatesAreNamedAndLeaveNoFigure)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    ASSERT_NE(startWithDalys(run), nullptr);
    const AppState &s = run.state;
    db::Database &db = run.state.db.dbMain;
    const vb::Variant year = s.ctx.VctrYrLst.array()(0), bpu = s.ctx.VctrBPULst.array()(1);
    db::Recordset rs = db.openRecordset("SELECT Bai FROM DatASDR WHERE BPUID = ? AND YEAR = ? ORDER BY Bai",
                                        {bpu, year});
    QStringList ages;
    for (; !rs.eof(); rs.moveNext())
        ages << vb::CStr(rs.value(0));
    rs.close();
    ASSERT_GE(ages.size(), 4);
    const QString row = "UPDATE DatASDR SET %1 WHERE BPUID = ? AND YEAR = ? AND Bai = " + ages[1];
    db.execute(row.arg("F = 1e308"), {bpu, year});
    db.execute(row.arg("M = 9e999"), {bpu, year});
    db.execute(QString("UPDATE DatASDR SET P = -0.5 WHERE BPUID = ? AND YEAR = ? AND Bai = ") + ages[3], {bpu, year});

    ErrList errors;
    const vb::Variant dale = computeDale(db, s.ctx, s.results, &errors, nullptr);
    ASSERT_TRUE(dale.isArray());
    const QString where = " (BPU " + vb::CStr(bpu) + ", year " + vb::CStr(year) + ", table DatASDR)";
    QStringList recorded;
    const vb::VArray store = errors.ArrErrStore();
    for (int r = 0; r <= store.ubound(1); ++r) {
        recorded << vb::CStr(store(r, 1));
        EXPECT_EQ(vb::CStr(store(r, 2)), "Dale Calculation");
    }
    EXPECT_EQ(recorded.join('\n').toStdString(),
              QStringList({"The value 1E+308 of F at age " + ages[1] + " is too large" + where,
                           "The value Infinity of M at age " + ages[1] + " is not a finite number" + where,
                           "The value -0.5 of P at age " + ages[3] + " is outside 0 to 1" + where})
                  .join('\n')
                  .toStdString());
    const vb::VArray &d = dale.array();
    for (int j = 0; j <= d.ubound(2); ++j)
        for (int k = 0; k <= d.ubound(3); ++k)
            for (int col = 1; col <= 6; ++col) {
                const vb::Variant &v = d(0, j, k, col);
                if (k == 1)
                    EXPECT_TRUE(v.isEmpty()) << "DAP " << j << " column " << col;
                else
                    EXPECT_TRUE(v.isNumberType() && std::isfinite(v.toDouble())) << "DAP " << j << " BPU " << k;
            }
}

// A death rate of 0, or one of endless lives, in the open age group closes no life table: named once with its
// BPU, year and sex (not once per DAP set), as the other bad rates are, and only that sex's DALE of that BPU and
// year is left without a value.
TEST(DaleWindow, NoDeathsInTheOpenAgeGroupAreNamedOnce)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    ASSERT_NE(startWithDalys(run), nullptr);
    const AppState &s = run.state;
    db::Database &db = run.state.db.dbMain;
    const vb::Variant year = s.ctx.VctrYrLst.array()(0), bpu = s.ctx.VctrBPULst.array()(0);
    db::Recordset rs = db.openRecordset("SELECT MAX(Bai) FROM DatASDR WHERE BPUID = ? AND YEAR = ?", {bpu, year});
    const QString last = vb::CStr(rs.value(0));
    rs.close();
    const QString place = " (BPU " + vb::CStr(bpu) + ", year " + vb::CStr(year) + ", table DatASDR)";
    const QString advice = ": close the life table at a lower age, or pool years or areas so that the group has deaths";
    const std::pair<const char *, QString> cases[] = {
        {"1e-12", "The value 1E-12 of F at age " + last + " is below 0.0222222 in the open age group starting at "
                      + last + ": those in it would live 1 / rate = 1e+12 years on average, past age 130" + advice
                      + place},
        {"0", "The value 0 of F at age " + last + " is 0 in the open age group, whose life expectancy would have no end"
                  + advice + place},
    };
    vb::Variant dale;
    for (const auto &[rate, line] : cases) {
        db.execute("UPDATE DatASDR SET F = " + QString::fromLatin1(rate)
                       + " WHERE BPUID = ? AND YEAR = ? AND Bai = " + last,
                   {bpu, year});
        ErrList errors;
        dale = computeDale(db, s.ctx, s.results, &errors, nullptr);
        ASSERT_TRUE(dale.isArray());
        EXPECT_EQ(errorLines(errors).join('\n').toStdString(), line.toStdString());
    }
    const vb::VArray &d = dale.array();
    for (int j = 0; j <= d.ubound(2); ++j)
        for (int col = 1; col <= 6; ++col) {
            const vb::Variant &v = d(0, j, 0, col);
            if (col <= 2)
                EXPECT_TRUE(v.isEmpty()) << "DAP " << j << " column " << col;
            else
                EXPECT_TRUE(v.isNumberType() && std::isfinite(v.toDouble())) << "DAP " << j << " column " << col;
        }
}

// One bad population cell keeps its unit from single years of age: DALE names that cell, once, and says what it
// costs, rather than a line for every group of the unit.
TEST(DaleWindow, OneBadPopulationCellIsNamedOnce)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    ASSERT_NE(startWithDalys(run), nullptr);
    AppState &s = run.state;
    db::Database &db = run.state.db.dbMain;
    const vb::Variant year = s.ctx.VctrYrLst.array()(0), bpu = s.ctx.VctrBPULst.array()(0);
    db.execute("UPDATE DatPOP SET M = -1 WHERE BPUID = ? AND YEAR = ? AND Bai = 5", {bpu, year});
    // As the run that read it leaves the unit: no single years.
    vb::VArray &single = s.ctx.ArrPop4D.array();
    single.makeOrdinary();
    for (int a = single.lbound(3); a <= single.ubound(3); ++a)
        for (int c = single.lbound(4); c <= single.ubound(4); ++c)
            single(0, 0, a, c) = vb::Variant();

    ErrList errors;
    const vb::Variant dale = computeDale(db, s.ctx, s.results, &errors, nullptr);
    ASSERT_TRUE(dale.isArray());
    EXPECT_EQ(errorLines(errors).join('\n').toStdString(),
              ("The value -1 of M at age 5 is outside 0 to 1000000000 (BPU " + vb::CStr(bpu) + ", year "
               + vb::CStr(year) + ", table DatPOP): the DALE of this unit is not computed")
                  .toStdString());
}

TEST(DaleWindow, DaleOfTheComputedStudyIsSullivansByYearDapAndBpu)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    QAction *compute = menuPath(*w, {"Compute", "DALE"});
    ASSERT_NE(compute, nullptr);
    run.ui.prompter.answerMsg(ui::vbOK, "DALE Computation is done successfully");
    compute->trigger();
    const AppState &s = run.state;
    ASSERT_TRUE(s.arrays.ArrDale.isArray());
    const vb::VArray &dale = s.arrays.ArrDale.array();

    // Stored rates by BPU and year, in ascending age.
    std::map<std::pair<QString, int>, std::vector<std::array<double, 4>>> rates;
    db::Recordset rs = run.state.db.dbMain.openRecordset("SELECT BPUID, YEAR, Bai, F, M, P FROM DatASDR ORDER BY Bai");
    for (; !rs.eof(); rs.moveNext())
        rates[{vb::CStr(rs.value(0)).toUpper(), int(vb::CDbl(rs.value(1)))}].push_back(
            {vb::CDbl(rs.value(2)), vb::CDbl(rs.value(3)), vb::CDbl(rs.value(4)), vb::CDbl(rs.value(5))});
    const vb::Variant pop = FnRegroupByAsg(s.ctx.ArrPop4D, 1, s.ctx);
    ASSERT_TRUE(pop.isArray());
    const vb::VArray &P = pop.array();
    const vb::VArray &Y = s.results.ArrYld;
    const vb::VArray &years = s.ctx.VctrYrLst.array(), &bpus = s.ctx.VctrBPULst.array();

    int compared = 0;
    for (int i = 0; i <= dale.ubound(1); ++i)
        for (int j = 0; j <= dale.ubound(2); ++j)
            for (int k = 0; k <= dale.ubound(3); ++k) {
                const auto &rows = rates[{vb::CStr(bpus(k)).toUpper(), int(vb::CDbl(years(i)))}];
                ASSERT_FALSE(rows.empty());
                // YLD over the causes and population, by label.
                std::map<QString, double> yld, people;
                for (int g = 0; g <= Y.ubound(5); ++g)
                    for (int c = 0; c <= Y.ubound(4); ++c) {
                        const vb::Variant &v = Y(i, k, j, c, g, 2);
                        yld[vb::CStr(Y(i, k, j, 0, g, 1))] += v.isEmpty() || v.isNull() ? 0.0 : vb::CDbl(v);
                    }
                for (int g = 0; g <= P.ubound(3); ++g)
                    people[vb::CStr(P(i, k, g, 0))] = vb::CDbl(P(i, k, g, 1));
                for (int sex = 0; sex < 3; ++sex) {
                    LtInput in;
                    in.hasImr = false;
                    std::vector<double> y;
                    for (const auto &r : rows) {
                        in.x.push_back(r[0]);
                        in.M.push_back(r[1 + sex]);
                        double share = 0;
                        for (const auto &[label, value] : yld) {
                            const GroupLabel gl = parseLabel(label);
                            if (gl.sex != 'F' || r[0] < gl.lower || (!gl.open && r[0] > gl.upper))
                                continue;
                            const QString male = "M" + label.mid(1);
                            const double f = value, m = yld[male];
                            const double pf = people[label], pm = people[male];
                            share = sex == 0 ? f / pf : sex == 1 ? m / pm : (f + m) / (pf + pm);
                        }
                        y.push_back(vb::Round(share, 4));
                    }
                    LtTable t;
                    computeLifeTable(in, LtStandard, LifeTableSettings{}, t);
                    double healthy = 0;
                    for (size_t r = 0; r < y.size(); ++r)
                        healthy += t.L[r] * (1 - y[r]);
                    EXPECT_NEAR(dale(i, j, k, 1 + 2 * sex).toDouble(), t.E[0], 1e-9);
                    EXPECT_NEAR(dale(i, j, k, 2 + 2 * sex).toDouble(), healthy / t.l[0], 1e-9)
                        << "year " << i << " DAP " << j << " BPU " << k << " sex " << sex;
                    EXPECT_LT(dale(i, j, k, 2 + 2 * sex).toDouble(), t.E[0]);
                    ++compared;
                }
            }
    EXPECT_EQ(compared, 3 * (dale.ubound(1) + 1) * (dale.ubound(2) + 1) * (dale.ubound(3) + 1));

    // YLD groups in the reverse order pair with their population by label: the same DALE, to the bit.
    {
        ResultArrays reversed = s.results;
        vb::VArray &R = reversed.ArrYld;
        const int G = Y.ubound(5);
        for (int i = 0; i <= Y.ubound(1); ++i)
            for (int b = 0; b <= Y.ubound(2); ++b)
                for (int d = 0; d <= Y.ubound(3); ++d)
                    for (int c = 0; c <= Y.ubound(4); ++c)
                        for (int g = 0; g <= G; ++g)
                            for (int m = 1; m <= Y.ubound(6); ++m)
                                R(i, b, d, c, g, m) = Y(i, b, d, c, G - g, m);
        ErrList errors;
        const vb::Variant again = computeDale(run.state.db.dbMain, s.ctx, reversed, &errors, nullptr);
        ASSERT_TRUE(again.isArray());
        EXPECT_TRUE(errors.isEmpty());
        for (size_t c = 0; c < dale.size(); ++c)
            EXPECT_TRUE(vb::cellEquals(again.array().data()[c], dale.data()[c])) << c;
    }
    // No female population in one BPU: only its female DALE is missing, each group without people named once for
    // all DAP sets with its unit, year, sex and ages (persons are then counted over the male population).
    {
        StudyContext ctx = s.ctx;
        vb::VArray pop4 = ctx.ArrPop4D.array();
        for (int a = 0; a <= pop4.ubound(3); ++a)
            if (!pop4(0, 1, a, 0).isEmpty())
                pop4(0, 1, a, 2) = vb::Variant(0.0);
        ctx.ArrPop4D = vb::Variant(pop4);
        ErrList errors;
        const vb::Variant partial = computeDale(run.state.db.dbMain, ctx, s.results, &errors, nullptr);
        ASSERT_TRUE(partial.isArray());
        const QString where = " (BPU " + vb::CStr(s.ctx.VctrBPULst.array()(1)) + ", year "
                              + vb::CStr(s.ctx.VctrYrLst.array()(0)) + ", table DatPOP)";
        QStringList lines = errorLines(errors);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.removeDuplicates(), 0) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.join('\n'),
                  "The population of F is 0 or missing in every age group: the DALE of F is not computed" + where);
        for (int j = 0; j <= dale.ubound(2); ++j)
            for (int k = 0; k <= dale.ubound(3); ++k)
                for (int col = 1; col <= 6; ++col) {
                    const vb::Variant &v = partial.array()(0, j, k, col);
                    if (k == 1 && col <= 2)
                        EXPECT_TRUE(v.isEmpty()) << "DAP " << j << " column " << col;
                    else if (k == 1 && col >= 5)
                        EXPECT_TRUE(v.isNumberType()) << "persons keep a DALE over the male population";
                    else
                        EXPECT_TRUE(vb::cellEquals(v, dale(0, j, k, col))) << "DAP " << j << " BPU " << k;
                }
    }

    // One population cell without a value: one line, naming the group that holds it.
    {
        StudyContext ctx = s.ctx;
        vb::VArray pop4 = ctx.ArrPop4D.array();
        int age = 0;
        while (vb::CDbl(pop4(0, 1, age, 0)) < 30)
            ++age;
        pop4(0, 1, age, 3) = vb::Variant::null();
        ctx.ArrPop4D = vb::Variant(pop4);
        ErrList errors;
        ASSERT_TRUE(computeDale(run.state.db.dbMain, ctx, s.results, &errors, nullptr).isArray());
        const QStringList lines = errorLines(errors);
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith("The population of M in the age group ")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(" (BPU " + vb::CStr(s.ctx.VctrBPULst.array()(1)))) << lines[0].toStdString();
    }

    // Results > DALE Results shows it, rounded to the DALE decimals.
    run.ui.prompter.reset();
    QAction *show = menuPath(*w, {"Results", "DALE Results"});
    ASSERT_NE(show, nullptr);
    show->trigger();
    auto *win = qobject_cast<frmDale *>(run.ui.forms.loaded("frmDale"));
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    expectFullyOnScreen(*win);
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join('|').toStdString();
    const grid::FlexGridModel &g = win->flxdale->model();
    ASSERT_EQ(g.rows(), dale.ubound(3) + 2);
    EXPECT_EQ(rowTexts(g, 0, 1).join(','), "E0_F,DALE_F,E0_M,DALE_M,E0_P,DALE_P");
    EXPECT_EQ(g.textMatrix(1, 0), vb::CStr(bpus(0)));
    EXPECT_EQ(g.textMatrix(1, 2), vb::CStr(vb::Variant(vb::Round(dale(0, 0, 0, 2).toDouble(), 2))));
    EXPECT_EQ(win->cmvorn->itemText(0), frmDale::dapText(s.ctx.MtxDAP.array(), 0));
    EXPECT_TRUE(win->cmvorn->itemText(0).startsWith("DAP ")) << win->cmvorn->itemText(0).toStdString();

    // 15 decimals are more than shown: the box and the setting say 2. Backspace and Enter: whole numbers.
    win->txtDecimals->clear();
    typeInto(win->txtDecimals, "15");
    pressKey(win->txtDecimals, Qt::Key_Return);
    EXPECT_EQ(win->txtDecimals->text(), "2");
    EXPECT_EQ(vb::CStr(run.state.settings.LDaleDecPlcs), "2");
    pressKey(win->txtDecimals, Qt::Key_Backspace);
    pressKey(win->txtDecimals, Qt::Key_Return);
    EXPECT_EQ(g.textMatrix(1, 2), vb::CStr(vb::Variant(vb::Round(dale(0, 0, 0, 2).toDouble(), 0))));

    // Exported: the text file has a line per BPU and no heading; the table names its fields after the headings.
    QTemporaryDir dir;
    const QString txt = dir.filePath("dale.txt");
    run.ui.prompter.answerFile(txt).answerMsg(ui::vbOK, "The data is successfully stored in the file " + txt);
    QTest::mouseClick(win->cmdSave, Qt::LeftButton);
    const vb::Variant text = ImportToArr(txt, ";\r\n", &programBoxes);
    ASSERT_TRUE(text.isArray());
    EXPECT_EQ(text.array().ubound(1), dale.ubound(3));
    EXPECT_EQ(vb::CStr(text.array()(0, 0)), vb::CStr(bpus(0)));
    // Saved again to the same file: No adds the rows after the ones there, Yes replaces the file.
    const QByteArray once = vorntest::readFileBytes(txt);
    const char *replace = "The file mentioned in the path string already exists. Do you want to replace the existing "
                          "file?";
    run.ui.prompter.answerFile(txt).answerMsg(ui::vbNo, replace).answerMsg(ui::vbOK, "successfully stored in the file");
    QTest::mouseClick(win->cmdSave, Qt::LeftButton);
    EXPECT_EQ(vorntest::readFileBytes(txt), once + once);
    run.ui.prompter.answerFile(txt)
        .answerMsg(ui::vbYes, replace)
        .answerMsg(ui::vbOK, "successfully stored in the file");
    QTest::mouseClick(win->cmdSave, Qt::LeftButton);
    EXPECT_EQ(vorntest::readFileBytes(txt), once);
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());
    run.ui.prompter.answerFile(dir.filePath("dale.xls")).answerMsg(ui::vbOK, "Data exported successfully.");
    win->cmdSave_Click();
    EXPECT_EQ(fieldNames(fmt::Kind::Xls, dir.filePath("dale.xls"), "dale").mid(1).join(','),
              "E0_F,DALE_F,E0_M,DALE_M,E0_P,DALE_P");

    // Print prints the grid.
    win->cmdPrint->click();
    EXPECT_EQ(run.ui.printer.endedDocuments().size(), 1u);

    // A new computation shows at once in the open window; with DALE gone from memory it shows no figures.
    win->cmvorn->setCurrentIndex(0);
    const double femaleDale = dale(0, 0, 0, 2).toDouble(); // the array is replaced by the computation
    run.state.settings.LDaleDecPlcs = vb::Variant(int16_t(3));
    run.ui.prompter.answerMsg(ui::vbOK, "DALE Computation is done successfully");
    compute->trigger();
    EXPECT_EQ(g.textMatrix(1, 2), vb::CStr(vb::Variant(vb::Round(femaleDale, 3))));
    run.state.arrays.ArrDale = vb::Variant();
    refreshDaleWindow(run.ui.forms);
    EXPECT_EQ(g.textMatrix(1, 2), "");
    EXPECT_EQ(g.textMatrix(1, 0), "");
}
