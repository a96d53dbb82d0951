// Every road that writes a table, a picture or a printout, as the program's code lists them (a road added to the
// code and not here fails the first test of its kind), each taken as the user takes it on the demonstration
// study: a saved table keeps codes as text and figures as numbers in every kind, a GIF holds the PNG's white,
// black and series colours exactly, a printout keeps every text of the grid on the paper.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "charts/frmnew.h"
#include "demography/DemographyForms.h"
#include "dictionary/frmCOB.h"
#include "demography/frmInterpolate.h"
#include "demography/frmPopPrymd.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/frmDale.h"
#include "lifetable/frmLifeTable.h"
#include "platform/chart/Picture.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/db/Recordset.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/ExchangeTypes.h"
#include "platform/formats/FileKinds.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Printer.h"
#include "platform/value/Runtime.h"
#include "reports/Frm6DResults.h"
#include "reports/frmSummaryReport.h"
#include "results/frmShowRslt.h"
#include "util/ExportArr.h"
#include "util/ImportToArr.h"
#include "util/SaveTable.h"
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace vorn;
using demotest::DemoFolder;

namespace {

vorn::ui::PrompterNotices programBoxes;

// The .cpp files under src/ (relative paths) that call one of the functions, a call being the name then "(";
// the files that define them are left out.
std::set<QString> callersOf(const QStringList &functions, const QStringList &definedIn)
{
    const QDir src(QStringLiteral(VORN_SOURCE_DIR));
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

} // namespace

// ---- Tables ----

namespace {

// The table writer, the functions over it that windows call, and the files of each.
const QStringList kTableWriters{"ExportArr", "ExportArrOver", "SaveArrToFile"};
const QStringList kTableWriterFiles{"util/ExportArr.cpp", "util/SaveArrToFile.cpp"};
const QStringList kSaveAs{"rsltSaveAs", "saveTableAs", "saveReportAs", "writeReportFile", "writeInterpolatorResult"};

// The roads of the table writer: the windows' Save As (below), and the exports of the File menu, whose tables are
// read from the study with its own types (the exchange tests read them back).
const std::vector<const char *> kWriterRoads{"results/RsltGridExport.cpp", "lifetable/TableSaveAs.cpp",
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

// The window's button whose caption, "&" left out, is this.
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

// The program on the demonstration study with its DALYs and DALE computed.
struct Demo {
    DemoFolder folder;
    shelltest::ShellRun run{folder.path};
    FRMMAINMENU *w = nullptr;
    std::unique_ptr<QTemporaryDir> out = vorntest::makeTempDir();

    Demo()
    {
        w = demotest::startWithDalys(run);
        if (!w)
            return;
        QAction *dale = demotest::menuPath(*w, {"Compute", "DALE"});
        EXPECT_NE(dale, nullptr);
        run.ui.prompter.answerMsg(ui::vbOK, "DALE Computation is done Succesfully");
        if (dale)
            dale->trigger();
        run.ui.prompter.reset();
    }
    template <class W> W *open(const char *item, const char *form)
    {
        QAction *a = w->item(QString::fromLatin1(item));
        EXPECT_NE(a, nullptr) << item;
        if (!a)
            return nullptr;
        a->trigger();
        EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        run.ui.prompter.reset();
        auto *win = qobject_cast<W *>(run.ui.forms.loaded(QString::fromLatin1(form)));
        EXPECT_NE(win, nullptr) << item;
        return win;
    }
};

// The life table window, computed from typed rates through the tool's entry window.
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

// ---- Pictures ----

namespace {

const QStringList kPictureWriters{"savePicture", "encodePicture", "encodeGif", "encodeWmf"};

// The bitmap a metafile of the picture writer holds (one device-independent bitmap, 24 bits, bottom-up).
QImage metafileBitmap(const QString &path)
{
    const QByteArray b = vorntest::readFileBytes(path);
    const int at = 22 + 18 + 10 + 10 + 28; // placeable header, header, window origin and extent, the record's words
    if (b.size() < at + 40)
        return {};
    auto i32 = [&b](int o) { return qFromLittleEndian<qint32>(b.constData() + o); };
    const int w = i32(at + 4), h = i32(at + 8);
    const int stride = (w * 3 + 3) & ~3;
    if (w <= 0 || h <= 0 || b.size() < at + 40 + stride * h)
        return {};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const uchar *row = reinterpret_cast<const uchar *>(b.constData()) + at + 40 + qsizetype(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return img;
}

// The picture file against the PNG of the same road: white, black and every colour covering an area of its own
// (a thousandth of the picture: the ground, the series' fills and lines) the same at every pixel; every other
// pixel near its own colour.
void expectSamePicture(const QImage &png, const QImage &other, const std::string &where)
{
    ASSERT_FALSE(png.isNull()) << where;
    ASSERT_FALSE(other.isNull()) << where;
    ASSERT_EQ(png.size(), other.size()) << where;
    const QImage a = png.convertToFormat(QImage::Format_RGB32), b = other.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, qint64> uses;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ++uses[a.pixel(x, y) & 0xFFFFFF];
    const qint64 area = qint64(a.width()) * a.height() / 1000;
    qint64 wrong = 0, far = 0, exactPixels = 0;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y) & 0xFFFFFF, q = b.pixel(x, y) & 0xFFFFFF;
            const bool exact = p == 0xFFFFFF || p == 0 || uses[p] >= area;
            if (exact) {
                ++exactPixels;
                wrong += p != q;
            } else {
                const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q))});
                worst = std::max(worst, d);
                far += d > 32;
            }
        }
    EXPECT_GT(exactPixels, 0) << where;
    EXPECT_EQ(wrong, 0) << where << ": pixels of the picture's own colours that changed";
    EXPECT_LE(far, qint64(a.width()) * a.height() / 1000) << where << ": worst difference " << worst;
}

} // namespace

TEST(FileRoads, EveryPictureRoadKeepsThePicturesColours)
{
    EXPECT_EQ(joined(callersOf(kPictureWriters, {"platform/chart/Picture.cpp"})),
              joined(keys({"charts/frmnew.cpp", "demography/frmPopPrymd.cpp"})));

    Demo d;
    ASSERT_NE(d.w, nullptr);
    const QDir out(d.out->path());
    auto save = [&](QWidget *win, const QString &file, int entry, const char *said) {
        d.run.ui.prompter.answerFile(out.filePath(file), entry).answerMsg(ui::vbOK, said);
        click(buttonCaptioned(win, "Save As"));
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        d.run.ui.prompter.reset();
        return out.filePath(file);
    };

    // The charts: Save As in each kind; Save writes the chart's metafile into the study's folder.
    auto *chart = d.open<charts::frmnew>("mnu_bpuGraphs", charts::frmnew::kForm);
    ASSERT_NE(chart, nullptr);
    for (int k = 0; k < 2; ++k) {
        const std::string where = "chart " + std::to_string(k + 1);
        const QImage png(save(chart, QStringLiteral("c%1.png").arg(k), 1, "Saved Sucessfully"));
        expectSamePicture(png, QImage(save(chart, QStringLiteral("c%1.gif").arg(k), 4, "Saved Sucessfully")),
                          where + " GIF");
        expectSamePicture(png, metafileBitmap(save(chart, QStringLiteral("c%1.wmf").arg(k), 2, "Saved Sucessfully")),
                          where + " WMF");
        expectSamePicture(png, QImage(save(chart, QStringLiteral("c%1.bmp").arg(k), 1, "Saved Sucessfully")),
                          where + " BMP");
        QToolButton *next = chart->findChild<QToolButton *>("cmdNext");
        ASSERT_NE(next, nullptr);
        QTest::mouseClick(next, Qt::LeftButton);
    }
    chart->close();

    // The population pyramid, in every kind its dialog offers.
    auto *pyramid = d.open<frmPopPrymd>("mnu_popPryd", demogform::frmPopPrymd);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_TRUE(pyramid->hasDrawing());
    const QImage png(save(pyramid, "p.png", 1, "Saved Sucessfully"));
    expectSamePicture(png, QImage(save(pyramid, "p.gif", 4, "Saved Sucessfully")), "pyramid GIF");
    expectSamePicture(png, metafileBitmap(save(pyramid, "p.wmf", 2, "Saved Sucessfully")), "pyramid WMF");
    expectSamePicture(png, QImage(save(pyramid, "p.bmp", 1, "Saved Sucessfully")), "pyramid BMP");

    // Both dialogs offer the picture registry's kinds, each entry writing its own; EMF is offered by neither, and
    // a name of that ending is refused in the registry's words, naming every kind written (.png too), before
    // anything is written.
    for (QWidget *win : {static_cast<QWidget *>(pyramid),
                         static_cast<QWidget *>(d.open<charts::frmnew>("mnu_bpuGraphs", charts::frmnew::kForm))}) {
        ASSERT_NE(win, nullptr);
        const QString emf = out.filePath("x.emf");
        d.run.ui.prompter.answerFile(emf).answerMsg(ui::vbOK, "choose a name ending in .bmp, .wmf, .jpg, .gif or .png");
        click(buttonCaptioned(win, "Save As"));
        ASSERT_FALSE(d.run.ui.prompter.boxes().empty());
        const QString filter = d.run.ui.prompter.boxes().front().file.filter;
        EXPECT_EQ(filter, chart::pictureFileFilter());
        EXPECT_FALSE(filter.contains("emf", Qt::CaseInsensitive)) << filter.toStdString();
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        EXPECT_FALSE(QFileInfo::exists(emf));
        d.run.ui.prompter.reset();
        const int entries = int(filter.count('|') / 2);
        for (int e = 1; e <= entries; ++e) {
            const QString base = QStringLiteral("entry%1").arg(e);
            save(win, base, e, "Saved Sucessfully");
            EXPECT_TRUE(QFileInfo::exists(out.filePath(base + chart::pictureExtension(chart::pictureKindOfEntry(e)))))
                << "entry " << e;
        }
    }
}

// ---- Printouts ----

namespace {

// A PDF file in the place of the printer, the printer dialog answered at once.
class PdfPrinter : public ui::PaperPrinter
{
public:
    using ui::PaperPrinter::PaperPrinter;
    bool showPrinterDialog() override { return true; }
};

struct Word {
    int page;
    double x0, y0, x1, y1;
    QString text;
};

struct PdfText {
    double width = 0, height = 0;
    std::vector<Word> words;
    int pages = 0;
};

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The words of the PDF with their boxes (pdftotext -bbox), in points from the page's top-left corner.
PdfText readPdf(const QString &pdf)
{
    PdfText out;
    QProcess p;
    p.start(tool("pdftotext"), {"-bbox", pdf, "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
    static const QRegularExpression word("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                                         "yMax=\"([-0-9.]+)\">([^<]*)</word>");
    static const QRegularExpression any("<page |<word ");
    qsizetype at = 0;
    for (auto m = any.globalMatch(html); m.hasNext();) {
        const auto hit = m.next();
        at = hit.capturedStart();
        if (hit.captured(0) == "<page ") {
            const auto pm = page.match(html, at);
            out.width = pm.captured(1).toDouble();
            out.height = pm.captured(2).toDouble();
            ++out.pages;
        } else {
            const auto wm = word.match(html, at);
            if (wm.hasMatch() && wm.capturedStart() == at) {
                QString t = wm.captured(5);
                t.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
                out.words.push_back({out.pages, wm.captured(1).toDouble(), wm.captured(2).toDouble(),
                                     wm.captured(3).toDouble(), wm.captured(4).toDouble(), t});
            }
        }
    }
    return out;
}

// Every word on its page and clear of the words beside it; every word of the grid's texts printed.
void expectFitsItsPages(const PdfText &pdf, const grid::FlexGridModel *g, int firstColumn, const std::string &where)
{
    ASSERT_GT(pdf.pages, 0) << where;
    ASSERT_FALSE(pdf.words.empty()) << where;
    std::multiset<QString> printed;
    for (const Word &w : pdf.words) {
        printed.insert(w.text);
        EXPECT_GE(w.x0, 0) << where << ": " << w.text.toStdString();
        EXPECT_LE(w.x1, pdf.width) << where << ": " << w.text.toStdString() << " ends at " << w.x1 << " on a page of "
                                   << pdf.width;
        EXPECT_LE(w.y1, pdf.height) << where << ": " << w.text.toStdString();
    }
    for (size_t i = 0; i < pdf.words.size(); ++i)
        for (size_t j = i + 1; j < pdf.words.size(); ++j) {
            const Word &a = pdf.words[i], &b = pdf.words[j];
            const bool meet = a.page == b.page && a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5
                              && b.y0 < a.y1 - 0.5;
            EXPECT_FALSE(meet) << where << ": " << a.text.toStdString() << " runs into " << b.text.toStdString();
        }
    if (!g)
        return;
    for (int r = 0; r < g->rows(); ++r)
        for (int c = firstColumn; c < g->cols(); ++c)
            for (const QString &w : g->textMatrix(r, c).split(' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(printed.count(w) > 0) << where << ": the text " << g->textMatrix(r, c).toStdString()
                                                  << " of row " << r << " column " << c << " is not printed whole";
}

// The size of each picture on the paper (pdfimages -list), against the page's.
void expectPicturesFit(const QString &pdf, const std::string &where)
{
    QProcess info;
    info.start(tool("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const auto size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")
                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(size.hasMatch()) << where;
    QProcess list;
    list.start(tool("pdfimages"), {"-list", pdf});
    list.waitForFinished(30000);
    int images = 0;
    for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split('\n')) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() < 14 || f[2] != "image")
            continue;
        ++images;
        const double w = f[3].toDouble() / f[12].toDouble() * 72, h = f[4].toDouble() / f[13].toDouble() * 72;
        EXPECT_LE(w, size.captured(1).toDouble() + 0.5) << where;
        EXPECT_LE(h, size.captured(2).toDouble() + 0.5) << where;
    }
    EXPECT_GE(images, 1) << where;
}

// A printing window as the user reaches it: the window, its grid (none for a picture or an outline) and its
// Print button.
struct Printing {
    QWidget *window = nullptr;
    const grid::FlexGridModel *grid = nullptr;
    QPushButton *print = nullptr;
};

struct PrintRoad {
    const char *file;
    const char *what;
    int firstColumn; // the first grid column a printout shows (-1: a picture; -2: an outline of lines)
    // Opens the window and gives its grid (null for a picture) and its Print button.
    std::function<Printing(Demo &)> open;
    const char *said; // the box after printing; empty: none
};

const PrintRoad kPrintRoads[] = {
    {"results/frmShowRslt.cpp", "the result grid", 0,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmShowRslt>("mnu_iDalyAgSxCa", frmShowRslt::kFormName);
         return {win, win ? &win->msflgADW() : nullptr, win ? win->print() : nullptr};
     },
     "Printed Succesfully"},
    {"reports/frmSummaryReport.cpp", "a summary report", 0,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmSummaryReport>("mnu_bpuiDalyPdDalyspcauses", frmSummaryReport::kUnitForm);
         return {win, win ? &win->MSFlexGrid1() : nullptr, win ? win->cmdPrint() : nullptr};
     },
     "Printed Succesfully"},
    {"lifetable/frmDale.cpp", "DALE Results", 0,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmDale>("mnu_DaleShow", "frmDale");
         return {win, win ? &win->flxdale->model() : nullptr, win ? win->cmdPrint : nullptr};
     },
     ""},
    {"lifetable/frmLifeTable.cpp", "the life table", 1,
     [](Demo &d) -> Printing {
         frmLifeTable *win = lifeTable(d);
         return {win, win ? &win->grdLTF->model() : nullptr, win ? win->IdPrn : nullptr};
     },
     ""},
    {"demography/frmPopPrymd.cpp", "the population pyramid", -1,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmPopPrymd>("mnu_popPryd", demogform::frmPopPrymd);
         return {win, nullptr, win ? buttonCaptioned(win, "Print") : nullptr};
     },
     ""},
    {"charts/frmnew.cpp", "a chart", -1,
     [](Demo &d) -> Printing {
         auto *win = d.open<charts::frmnew>("mnu_bpuGraphs", charts::frmnew::kForm);
         return {win, nullptr, win ? buttonCaptioned(win, "Print") : nullptr};
     },
     ""},
    {"dictionary/frmCOB.cpp", "the causes outline", -2,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmCOB>("mnu_CauseGrps", "frmCOB");
         return {win, nullptr, win ? buttonCaptioned(win, "Print") : nullptr};
     },
     "printed Sucessfully"},
};

} // namespace

TEST(FileRoads, EveryPrintoutKeepsItsTextsOnThePage)
{
    std::set<QString> covered;
    for (const PrintRoad &r : kPrintRoads)
        covered.insert(QString::fromLatin1(r.file));
    covered.insert("results/RsltGridExport.cpp"); // the result grid's printout, which its window calls
    EXPECT_EQ(joined(callersOf({"printer", "PrintArr", "printGridPages"},
                               {"util/PrintArr.cpp", "platform/ui/Printer.cpp", "platform/ui/QtServices.cpp"})),
              joined(covered));
    if (tool("pdftotext").isEmpty() || tool("pdfimages").isEmpty() || tool("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";

    Demo d;
    ASSERT_NE(d.w, nullptr);
    int n = 0;
    for (const PrintRoad &road : kPrintRoads) {
        SCOPED_TRACE(road.what);
        const Printing printing = road.open(d);
        QPushButton *print = printing.print;
        ASSERT_NE(print, nullptr);
        const QString pdf = QDir(d.out->path()).filePath(QStringLiteral("print%1.pdf").arg(++n));
        {
            PdfPrinter paper(pdf);
            ui::setPrinter(&paper);
            if (*road.said)
                d.run.ui.prompter.answerMsg(ui::vbOK, road.said);
            click(print);
            ui::setPrinter(&d.run.ui.printer);
        }
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        d.run.ui.prompter.reset();
        ASSERT_TRUE(QFile::exists(pdf)) << road.what;
        if (road.firstColumn == -1)
            expectPicturesFit(pdf, road.what);
        else
            expectFitsItsPages(readPdf(pdf), printing.grid, road.firstColumn, road.what);
        printing.window->close();
    }
}

namespace {

// The print dialog as a person answers it on a machine without a printer: "Print to File (PDF)" chosen, the
// file's name typed, Print. Each dialog shown from now on is answered so, each with a file of its own.
class PrintDialogAnswer
{
public:
    explicit PrintDialogAnswer(const QDir &dir) : m_dir(dir)
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { answer(); });
        m_poll.start(5);
    }
    QStringList files;

private:
    void answer()
    {
        auto *dlg = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || m_answering)
            return;
        m_answering = true;
        auto *printers = dlg->findChild<QComboBox *>("printers");
        auto *name = dlg->findChild<QLineEdit *>("filename");
        auto *buttons = dlg->findChild<QDialogButtonBox *>();
        if (!printers || !name || !buttons || printers->findText("Print to File (PDF)") < 0) {
            ADD_FAILURE() << "the print dialog offers no file";
            dlg->reject();
        } else {
            printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
            files << m_dir.filePath(QStringLiteral("dialog%1.pdf").arg(files.size() + 1));
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, files.last());
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }
        m_answering = false;
    }
    QDir m_dir;
    QTimer m_poll;
    bool m_answering = false;
};

} // namespace

// With no printer on the machine (no print server), every Print button reaches the print dialog, and the file
// chosen there holds the printout.
TEST(FileRoads, EveryPrintoutGoesToTheFileChosenInThePrintDialog)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer is installed";
    Demo d;
    ASSERT_NE(d.w, nullptr);
    for (const PrintRoad &road : kPrintRoads) {
        SCOPED_TRACE(road.what);
        const Printing printing = road.open(d);
        ASSERT_NE(printing.print, nullptr);
        QTemporaryDir out;
        PrintDialogAnswer dialog(QDir(out.path()));
        {
            ui::PaperPrinter paper;
            ui::setPrinter(&paper);
            if (*road.said)
                d.run.ui.prompter.answerMsg(ui::vbOK, road.said);
            click(printing.print);
            ui::setPrinter(&d.run.ui.printer);
        }
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        d.run.ui.prompter.reset();
        ASSERT_EQ(dialog.files.size(), 1) << "the print dialog was shown once";
        EXPECT_GT(QFileInfo(dialog.files.first()).size(), 0) << road.what;
        printing.window->close();
    }
}

// ---- Every value comes back ----

namespace {

namespace fmt = vorn::formats;

// A table of the study as the exports read it (at most `limit` rows), row 0 left for nothing: data only.
struct StudyTable {
    QString name;
    vb::Variant rows, fields;
};

StudyTable readStudyTable(db::Database &db, const QString &table, int limit)
{
    StudyTable t;
    t.name = table;
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT * FROM %1 LIMIT %2").arg(db::quoteName(table)).arg(limit));
    const int cols = rs.fieldCount();
    std::vector<std::vector<vb::Variant>> rows;
    for (; !rs.eof(); rs.moveNext()) {
        rows.emplace_back();
        for (int c = 0; c < cols; ++c)
            rows.back().push_back(rs.value(c));
    }
    vb::VArray names = vb::VArray::make1D(cols);
    for (int c = 0; c < cols; ++c)
        names(c) = vb::Variant(rs.fieldName(c));
    rs.close();
    t.fields = vb::Variant(names);
    if (rows.empty() || cols == 0)
        return t;
    vb::VArray a = vb::VArray::make2D(int(rows.size()), cols);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < cols; ++c)
            a(r, c) = rows[size_t(r)][size_t(c)];
    t.rows = vb::Variant(a);
    return t;
}

// Values that need all the digits of their type: a Single that takes 9, a Double that takes 17, a rate of
// 1.23456789e-9, a fraction no decimal ends.
StudyTable probeTable()
{
    const float singles[] = {0.12345679f, 16777.215f, 2.7182817f, 1.0000001f, -0.012345678f, 123.45679f};
    const double rates[] = {1.23456789e-9, 1.0 / 3000.0, 0.1 + 0.2, 4.5678901e-5, -2.5e-7, 1e-12};
    const double large[] = {123456.78901234567, 1.0 / 3.0, 6.02214076e5, -98765.4321, 0.1, 1234.5};
    StudyTable t;
    t.name = QStringLiteral("Probe");
    vb::VArray a = vb::VArray::make2D(6, 4);
    for (int r = 0; r < 6; ++r) {
        a(r, 0) = vb::Variant(QStringLiteral("P%1").arg(r));
        a(r, 1) = vb::Variant(singles[r]);
        a(r, 2) = vb::Variant(rates[r]);
        a(r, 3) = vb::Variant(large[r]);
    }
    t.rows = vb::Variant(a);
    vb::VArray names = vb::VArray::make1D(4);
    const char *fields[] = {"Code", "Single", "Rate", "Large"};
    for (int c = 0; c < 4; ++c)
        names(c) = vb::Variant(QString::fromLatin1(fields[c]));
    t.fields = vb::Variant(names);
    return t;
}

// The value read back against the one written: a Single as that Single, a Double exactly or, in a dBase field
// of `decimals` decimals, to them; texts and whole numbers as they were.
void expectSameValue(const vb::Variant &wrote, const vb::Variant &read, int decimals, const std::string &where)
{
    if (vb::isBlank(wrote) || (wrote.isString() && wrote.toString().trimmed().isEmpty())) {
        EXPECT_TRUE(vb::isBlank(read) || (read.isString() && read.toString().trimmed().isEmpty()))
            << where << ": " << vb::CStr(read).toStdString();
        return;
    }
    if (wrote.type() == vb::VarType::Boolean || wrote.type() == vb::VarType::Date)
        return; // each kind writes them in its own form, which the exchange tests read
    double back = 0;
    const bool number = read.isNumberType() || (read.isString() && vb::parseNumber(read.toString(), back));
    if (read.isNumberType())
        back = read.toDouble();
    if (wrote.type() == vb::VarType::Single) {
        ASSERT_TRUE(number) << where;
        EXPECT_EQ(float(back), wrote.toSingle()) << where << ": " << vb::CStr(read).toStdString();
    } else if (wrote.isNumberType()) {
        ASSERT_TRUE(number) << where;
        if (decimals < 0)
            EXPECT_EQ(back, wrote.toDouble()) << where << ": " << vb::CStr(read).toStdString();
        else
            EXPECT_LE(std::fabs(back - wrote.toDouble()),
                      0.5000001 * std::pow(10.0, -decimals) + 4 * std::fabs(wrote.toDouble()) * DBL_EPSILON)
                << where << ": " << vb::CStr(read).toStdString();
    } else {
        EXPECT_EQ(vb::CStr(read).trimmed().toStdString(), vb::CStr(wrote).trimmed().toStdString()) << where;
    }
}

} // namespace

TEST(FileRoads, EveryExportedTableComesBackWithEveryValueInEveryKind)
{
    DemoFolder demo;
    db::Database db;
    db.open(demo.database(), db::Database::Access::ReadOnly);
    std::vector<StudyTable> tables{probeTable()};
    for (const QString &t : db.tables()) {
        StudyTable s = readStudyTable(db, t, 500);
        if (s.rows.isArray() && s.fields.array().ubound(1) < 200)
            tables.push_back(std::move(s));
    }
    db.close();
    ASSERT_GT(tables.size(), 5u);
    auto dir = vorntest::makeTempDir();
    struct Kind {
        const char *ending;
        fmt::Kind kind;
    };
    const Kind kinds[] = {{".txt", fmt::Kind::Text},
                          {".wk1", fmt::Kind::Wk1},
                          {".xls", fmt::Kind::Xls},
                          {".dbf", fmt::Kind::Dbf},
                          {".mdb", fmt::Kind::Database}};
    ui::GTestServices ui;
    for (const StudyTable &t : tables)
        for (const Kind &k : kinds) {
            const std::string where = t.name.toStdString() + k.ending;
            const QString file = dir->filePath(t.name.mid(t.name.startsWith('_') ? 1 : 0) + k.ending);
            const bool text = k.kind == fmt::Kind::Text, dbf = k.kind == fmt::Kind::Dbf;
            ui::PrompterNotices shown(ui.prompter);
            ASSERT_TRUE(ExportArrOver(t.rows, file, QStringLiteral("T"), &shown, text ? vb::Variant() : t.fields))
                << where << ": " << ui.prompter.texts().join(" | ").toStdString();
            const QString location = dbf ? dir->path() : file;
            const QString table = text  ? QStringLiteral(";\r\n")
                                  : dbf ? QFileInfo(file).fileName()
                                        : QStringLiteral("T");
            const vb::Variant back = ImportToArr(location, table, &shown);
            ASSERT_TRUE(back.isArray()) << where;
            const vb::VArray &a = t.rows.array(), &b = back.array();
            ASSERT_EQ(b.ubound(1) - b.lbound(1), a.ubound(1) - a.lbound(1)) << where;
            std::vector<int> decimals(size_t(a.ubound(2) + 1), -1);
            if (dbf) {
                const auto fields = fmt::makeDriver(k.kind)->open(dir->path())->fields(QFileInfo(file).fileName());
                for (size_t c = 0; c < fields.size() && c < decimals.size(); ++c)
                    if (fields[c].type == fmt::FieldType::Double || fields[c].type == fmt::FieldType::Single)
                        decimals[c] = fields[c].decimals;
            }
            for (int r = 0; r <= a.ubound(1) - a.lbound(1); ++r)
                for (int c = 0; c <= a.ubound(2) - a.lbound(2); ++c)
                    expectSameValue(a(a.lbound(1) + r, a.lbound(2) + c), b(b.lbound(1) + r, b.lbound(2) + c),
                                    decimals[size_t(c)],
                                    where + " row " + std::to_string(r) + " column " + std::to_string(c));
            ui.prompter.reset();
            for (const QString &f : QDir(dir->path()).entryList(QDir::Files))
                QFile::remove(dir->filePath(f));
        }
}

// A cause named in several scripts is saved from a report window's Save As as an Excel file (an Excel 97 one)
// whose names read back as the window shows them, in every kind that holds them; a Lotus worksheet says which
// text it cannot hold and writes nothing.
TEST(FileRoads, AReportSavesNamesInAnyScript)
{
    Demo d;
    ASSERT_NE(d.w, nullptr);
    const QString suffix = QStringLiteral(" - Łódź, Hà Nội, አዲስ አበባ, Αθήνα, 北京");
    d.run.state.db.dbMain.execute("UPDATE _DctBDM SET Disease = Disease || ?", {vb::Variant(suffix)});
    auto *win = d.open<frmSummaryReport>("mnu_bpuiDalyPdDalyspcauses", frmSummaryReport::kUnitForm);
    ASSERT_NE(win, nullptr);
    const grid::FlexGridModel &shown = win->gridView()->model();
    QStringList named;
    for (int r = 0; r < shown.rows(); ++r)
        for (int c = 0; c < shown.cols(); ++c)
            if (shown.textMatrix(r, c).endsWith(suffix))
                named << shown.textMatrix(r, c);
    ASSERT_FALSE(named.isEmpty()) << "the report shows no cause by its name";
    for (const char *ending : {".xls", ".mdb", ".dbf"}) {
        SCOPED_TRACE(ending);
        const QString name = QStringLiteral("named");
        const QString path = QDir(d.out->path()).filePath(name + ending);
        d.run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, "exported successfully");
        click(win->cmdSaveAs());
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        d.run.ui.prompter.reset();
        const bool dbf = QString(ending) == ".dbf";
        const vb::Variant back = ImportToArr(dbf ? d.out->path() : path, dbf ? name + ending : name, &programBoxes);
        ASSERT_TRUE(back.isArray());
        QStringList read;
        const vb::VArray &a = back.array();
        for (int r = a.lbound(1); r <= a.ubound(1); ++r)
            for (int c = a.lbound(2); c <= a.ubound(2); ++c)
                if (vb::CStr(a(r, c)).trimmed().endsWith(suffix))
                    read << vb::CStr(a(r, c)).trimmed();
        EXPECT_EQ(read, named);
    }
    d.run.ui.prompter.answerFile(QDir(d.out->path()).filePath("named.wk1"))
        .answerMsg(ui::vbOK, named.first() + "'")
        .answerMsg(ui::vbOK, "Unable to save data");
    click(win->cmdSaveAs());
    EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(d.out->path()).filePath("named.wk1")));
    win->close();
}
