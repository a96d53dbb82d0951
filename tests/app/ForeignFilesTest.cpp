// Files whose bytes cannot tell their code page (text that is not UTF-8 or UTF-16, a .wk1 sheet's labels, a dBase
// table without a mark) reached through the import menus of the running program: the person is asked once, with
// the file's own line shown in each page, the answer serves the session's next files, Cancel imports nothing.
#include "ShellFixture.h"
#include "TestDirs.h"
#include "platform/db/Database.h"
#include "platform/formats/CodePageAsk.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/Wk1Format.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <memory>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using ui::vbOK;
using ui::vbYes;

namespace {

const QString kFormat = QStringLiteral("Are you sure");
const QString kReplace = QStringLiteral("Deleting the Data in this table effects all the other dictionaries");
const QString kDone = QStringLiteral("Data for Groups imported Successfully");

QStringList groups(db::Database &db)
{
    QStringList out;
    for (db::Recordset rs = db.openRecordset(QStringLiteral("SELECT GrpCd, [Group] FROM _DctBDMGrps ORDER BY GrpCd"));
         !rs.eof(); rs.moveNext())
        out << rs.value(0).toString() + QLatin1Char('=') + rs.value(1).toString();
    return out;
}

// The program started through its splash on a fresh program folder with study S1.
struct Started {
    Started()
    {
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        run = std::make_unique<ShellRun>(pf.path);
        w = run->start();
    }
    ProgramFolder pf;
    std::unique_ptr<ShellRun> run;
    FRMMAINMENU *w = nullptr;
};

// A one-range worksheet of the groups whose labels are the given bytes, as Lotus and older programs wrote them.
QByteArray groupsWk1(const QByteArray &first, const QByteArray &second)
{
    formats::Workbook book;
    formats::Sheet sheet;
    sheet.set(0, 0, vb::Variant(QStringLiteral("GrpCd")));
    sheet.set(0, 1, vb::Variant(QStringLiteral("Group")));
    sheet.set(1, 0, vb::Variant(QStringLiteral("1")));
    sheet.set(1, 1, vb::Variant(QString(first.size(), QLatin1Char('@'))));
    sheet.set(2, 0, vb::Variant(QStringLiteral("2")));
    sheet.set(2, 1, vb::Variant(QString(second.size(), QLatin1Char('#'))));
    book.sheets.push_back(sheet);
    book.names.push_back({QStringLiteral("_DctBDMGrps"), 0, {0, 0, 2, 1}});
    // Labels of the same length, so the records keep their sizes.
    return formats::writeWk1(book)
        .replace(QByteArray(first.size(), '@'), first)
        .replace(QByteArray(second.size(), '#'), second);
}

} // namespace

TEST(CodePageRoads, TextWorksheetAndDbaseAreAskedOnceReadInThePageChosenAndCancelImportsNothing)
{
    Started started;
    ProgramFolder &pf = started.pf;
    ShellRun &run = *started.run;
    FRMMAINMENU *w = started.w;
    ASSERT_NE(w, nullptr);
    QAction *item = w->item(QStringLiteral("mnu_GrpDic"));
    ASSERT_NE(item, nullptr);
    auto &p = run.ui.prompter;

    // Cancel: nothing imported, one box naming the file.
    const QString text = pf.file("groups.txt");
    ASSERT_TRUE(vorntest::writeTextFile(text, "1;K\xF6ln \xDC"
                                              "bel\r\n2;Z\xFCrich\r\n"));
    const QStringList before = groups(run.state.db.dbMain);
    p.reset();
    p.answerFile(text)
        .answerMsg(vbYes, kFormat)
        .cancelChoice()
        .answerMsg(vbOK, QStringLiteral("'%1' was not read: no code page was chosen for it. Nothing was imported.")
                             .arg(QDir::toNativeSeparators(text)));
    item->trigger();
    EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(p.boxes().size(), 4u) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(groups(run.state.db.dbMain), before);

    // Windows-1252 chosen from the list, which shows the file's first line outside ASCII in every page offered.
    p.reset();
    p.answerFile(text)
        .answerMsg(vbYes, kFormat)
        .answerChoice(QStringLiteral("Windows-1252"), QStringLiteral("groups.txt' is not UTF-8 text"))
        .answerMsg(vbYes, kReplace)
        .answerMsg(vbOK, kDone);
    item->trigger();
    EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(groups(run.state.db.dbMain), (QStringList{"1=Köln Übel", "2=Zürich"}));
    const ui::ScriptedPrompter::Box *list = nullptr;
    for (const auto &b : p.boxes())
        if (b.kind == ui::ScriptedPrompter::Kind::Choice)
            list = &b;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items.first(), formats::encodingName(formats::desktopCodePage()) + ":  1;Köln Übel");
    EXPECT_TRUE(list->items.contains(QStringLiteral("IBM 437:  1;K÷ln ▄bel")));
    EXPECT_TRUE(list->items.contains(QStringLiteral("Windows-1251:  1;Kцln Ьbel")));
    EXPECT_EQ(list->items.size(), formats::desktopCodePage() == formats::TextEncoding::Cp1252 ? 8 : 9);

    // The next file of the session, a worksheet in the same page (as older builds wrote it), is not asked again.
    const QString wk1 = pf.file("groups.wk1");
    ASSERT_TRUE(vorntest::writeTextFile(wk1, groupsWk1("C\xF4te d'Ivoire", "Injuri\xE9s")));
    p.reset();
    p.answerFile(wk1).answerMsg(vbYes, kFormat).answerMsg(vbYes, kReplace).answerMsg(vbOK, kDone);
    item->trigger();
    EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(groups(run.state.db.dbMain), (QStringList{"1=Côte d'Ivoire", "2=Injuriés"}));

    // A new session asks again: a dBase table without a mark, read in IBM 850; one with the Greek mark (0xCB) is
    // read by it without a question.
    formats::forgetCodePage();
    const QString folder = pf.file("dbf");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        auto db = formats::makeDriver(formats::Kind::Dbf)->open(folder, formats::OpenMode::Create);
        db->createTable(QStringLiteral("groups.dbf"), {{QStringLiteral("GrpCd"), formats::FieldType::String, 1},
                                                       {QStringLiteral("Group"), formats::FieldType::String, 20}});
        vb::VArray rows = vb::VArray::make2D(3, 2);
        rows(0, 0) = vb::Variant(QStringLiteral("GrpCd"));
        rows(0, 1) = vb::Variant(QStringLiteral("Group"));
        rows(1, 0) = vb::Variant(QStringLiteral("1"));
        rows(1, 1) = vb::Variant(QStringLiteral("@@@@@@@@@@@@"));
        rows(2, 0) = vb::Variant(QStringLiteral("2"));
        rows(2, 1) = vb::Variant(QStringLiteral("############"));
        formats::AppendOptions from1;
        from1.firstRow = 1;
        db->appendRows(QStringLiteral("groups.dbf"), rows, from1);
    }
    const QString dbf = QDir(folder).filePath("groups.dbf");
    QFile::remove(QDir(folder).filePath("groups.cpg"));
    const QByteArray made = vorntest::readFileBytes(dbf);
    auto marked = [&](char mark, const QByteArray &first, const QByteArray &second) {
        QByteArray b = made;
        b[29] = mark;
        return b.replace("@@@@@@@@@@@@", first.leftJustified(12)).replace("############", second.leftJustified(12));
    };
    ASSERT_TRUE(vorntest::writeTextFile(dbf, marked(0, "S\xC6o Paulo", "Z\x81rich")));
    p.reset();
    p.answerFile(dbf)
        .answerMsg(vbYes, kFormat)
        .answerChoice(QStringLiteral("IBM 850"), QStringLiteral("groups.dbf' is not UTF-8 text"))
        .answerMsg(vbYes, kReplace)
        .answerMsg(vbOK, kDone);
    item->trigger();
    EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(groups(run.state.db.dbMain), (QStringList{"1=São Paulo", "2=Zürich"}));

    ASSERT_TRUE(vorntest::writeTextFile(dbf, marked(char(0xCB), "\xC1\xE8\xDE\xED\xE1", "\xD0\xDC\xF4\xF1\xE1")));
    p.reset();
    p.answerFile(dbf).answerMsg(vbYes, kFormat).answerMsg(vbYes, kReplace).answerMsg(vbOK, kDone);
    item->trigger();
    EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(groups(run.state.db.dbMain), (QStringList{"1=Αθήνα", "2=Πάτρα"}));
    formats::forgetCodePage();
}

// A workbook another office program has open is not written over: its next Save would undo the export. The lock
// file beside it names the holder; the refusal names them and what to do, and the file keeps its bytes.
TEST(OfficeLocks, AnExportOverAFileLibreOfficeOrExcelHoldsIsRefusedNamingTheHolder)
{
    Started started;
    ProgramFolder &pf = started.pf;
    ShellRun &run = *started.run;
    FRMMAINMENU *w = started.w;
    ASSERT_NE(w, nullptr);
    QAction *exportUnits = w->item(QStringLiteral("mnu_expBPU"));
    ASSERT_NE(exportUnits, nullptr);
    auto &p = run.ui.prompter;
    const QString book = pf.file("units.xls");
    p.reset();
    p.answerFile(book).answerMsg(vbOK, QStringLiteral("BPU dictionary exported successfully"));
    exportUnits->trigger();
    ASSERT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    const QByteArray written = vorntest::readFileBytes(book);
    ASSERT_FALSE(written.isEmpty());

    QByteArray excel(165, '\0');
    excel[0] = 5;
    excel.replace(1, 5, "bruno");
    excel[54] = 9;
    const QString wide = QStringLiteral("Bruno Sá ");
    excel.replace(56, 18, QByteArray(reinterpret_cast<const char *>(wide.utf16()), 18));
    const struct {
        QString lockFile;
        QByteArray bytes;
        QString says;
    } locks[] = {
        {pf.file(".~lock.units.xls#"), "Ana Ruiz,ana,pc-12,18.12.2026 05:30,file:///home/ana/.config/libreoffice/4;",
         QStringLiteral("is open in LibreOffice (by Ana Ruiz on pc-12, since 18.12.2026 05:30)")},
        {pf.file("~$units.xls"), excel, QStringLiteral("is open in Excel (by Bruno Sá)")},
    };
    for (const auto &l : locks) {
        ASSERT_TRUE(vorntest::writeTextFile(l.lockFile, l.bytes));
        p.reset();
        p.answerFile(book).answerMsg(vbOK, l.says);
        exportUnits->trigger();
        EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
        EXPECT_TRUE(p.texts().join(" | ").contains(QDir::toNativeSeparators(l.lockFile)))
            << p.texts().join(" | ").toStdString();
        EXPECT_EQ(vorntest::readFileBytes(book), written);
        QFile::remove(l.lockFile);
    }
}

// One precise box for each refusal: a tab-separated dictionary names the file, the separator found and the one
// expected; a worksheet whose code page is not chosen gets no "no rows could be read" after it; a database export
// on a path the engine cannot open names the path's length, not another user or a permission.
TEST(OneBox, RefusalsSayWhatIsWrongOnceInTheirOwnWords)
{
    Started started;
    ProgramFolder &pf = started.pf;
    ShellRun &run = *started.run;
    FRMMAINMENU *w = started.w;
    ASSERT_NE(w, nullptr);
    QAction *groupsItem = w->item(QStringLiteral("mnu_GrpDic"));
    QAction *exportUnits = w->item(QStringLiteral("mnu_expBPU"));
    ASSERT_TRUE(groupsItem && exportUnits);
    auto &p = run.ui.prompter;
    const QStringList before = groups(run.state.db.dbMain);

    const QString tabs = pf.file("groups tab.txt");
    ASSERT_TRUE(vorntest::writeTextFile(tabs, "1\tCommunicable\r\n2\tNoncommunicable\r\n"));
    p.reset();
    p.answerFile(tabs)
        .answerMsg(vbYes, kFormat)
        .answerMsg(vbOK, QStringLiteral(
                             "the fields of '%1' are separated by tabs (line 1), and VORN reads text whose fields are "
                             "separated by \";\"")
                             .arg(QDir::toNativeSeparators(tabs)));
    groupsItem->trigger();
    EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(p.boxes().size(), 3u) << p.texts().join(" | ").toStdString();

    const QString wk1 = pf.file("groups.wk1");
    ASSERT_TRUE(vorntest::writeTextFile(wk1, groupsWk1("Z\xFCrich", "K\xF6ln")));
    p.reset();
    p.answerFile(wk1)
        .answerMsg(vbYes, kFormat)
        .cancelChoice()
        .answerMsg(vbOK, QStringLiteral("no code page was chosen"));
    groupsItem->trigger();
    EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(p.boxes().size(), 4u) << p.texts().join(" | ").toStdString();
    EXPECT_EQ(groups(run.state.db.dbMain), before);

    const QString deep = QDir(pf.path).filePath(QString(220, QLatin1Char('a')) + QLatin1Char('/')
                                                + QString(220, QLatin1Char('b')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString mdb = QDir(deep).filePath(QStringLiteral("units.mdb"));
    p.reset();
    p.answerFile(mdb)
        .answerMsg(vbOK, QStringLiteral("The database '%1' cannot be written: the path it is written at is")
                             .arg(QDir::toNativeSeparators(mdb)))
        .answerMsg(vbOK, QStringLiteral("BPU dictionary couldn't be exported successfully"));
    exportUnits->trigger();
    EXPECT_TRUE(p.unexpected().empty()) << p.texts().join(" | ").toStdString();
    EXPECT_FALSE(p.texts().join(" | ").contains(QStringLiteral("another user"))) << p.texts().join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(mdb));
}
