// Dictionaries and population units exported to each kind of exchange file and imported again into another
// study database give the same tables.
#include "ExchangeFixture.h"
#include "exchange/DataExport.h"
#include "exchange/DictionaryImport.h"
#include "exchange/ImpAllDct.h"
#include "exchange/PopUnitImport.h"
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vorn;
using namespace exchangetest;

namespace {

const char *const kDictionaryCodes[] = {"GRPDCT", "SGRPDCT", "CLSTRDCT", "COBDCT", "SQLADCT", "MAPDCT"};
const char *const kDictionaryItems[] = {"mnu_GrpDic",  "mnu_SubGrpsDic",   "mnu_ClusterDic", "mnu_causeOfBurdenCodes",
                                        "mnu_Squ_Dic", "mnu_Sql_Cobcd_map"};

struct RoundTrip : ::testing::TestWithParam<const char *> {
    void SetUp() override
    {
        ASSERT_TRUE(dir && dir->isValid());
        buildFixtureStudy(path("source.mdb"));
        source.open(path("source.mdb"));
        buildEmptyStudy(path("target.mdb"));
        target.open(path("target.mdb"));
    }
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    // The file of one export in its own folder: dBase writes beside the chosen name.
    QString exportFile(const QString &stem)
    {
        QDir(dir->path()).mkpath(stem);
        return path(stem + "/" + stem + "." + GetParam());
    }

    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    ScopedWilling ui;
    db::Database source, target;
    VornSettings settings;
};

// The study's units without the rows of the other study, which the export leaves out.
std::map<QString, QStringList> unitsOfST1(db::Database &db)
{
    auto d = dump(db, {"_DctBPU", "_DctPAG1", "_DctPAG2"});
    for (auto &[t, rows] : d)
        rows = rows.filter(QRegularExpression("^ST1\\|"));
    return d;
}

} // namespace

TEST_P(RoundTrip, EachDictionaryAndTheUnitsComeBackAsTheyWere)
{
    // Dictionaries one at a time, parents first, each through its own file.
    for (int i = 0; i < 6; ++i) {
        const QString file = exportFile(QString::fromLatin1(kDictionaryCodes[i]));
        ASSERT_TRUE(exportByCode(kDictionaryCodes[i], file, source, settings, "ST1", ui.prompter))
            << kDictionaryCodes[i] << ": " << ui.prompter.texts().toStdString();
        const DictionaryMember *m = dictionaryMember(kDictionaryItems[i]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(importDictionary(*m, file, target, settings, ui.prompter), ImportOutcome::Imported)
            << kDictionaryItems[i] << ": " << ui.prompter.texts().toStdString();
    }
    auto want = dump(source, dictionaryTables());
    // The causes come back without the source's study choices: the target has no such study column.
    want["_DctBDM"] = QStringList{"A01|Cholera|1101|True", "A02|Typhoid, paratyphoid|1101|False",
                                  "C34|Lung cancer|2101|False"};
    EXPECT_EQ(dump(target, dictionaryTables()), want);

    // All three levels of units in one file (dBase: one file per level beside the chosen one).
    const QString units = exportFile("units");
    ASSERT_TRUE(exportByCode("POPALL", units, source, settings, "ST1", ui.prompter))
        << ui.prompter.texts().toStdString();
    EXPECT_TRUE(ui.prompter.saw("Population Schema exported successfully"));
    ASSERT_TRUE(FnImpPopUntsAll(PopUnitKind::ALL, units, target, settings, "ST1", ui.prompter))
        << ui.prompter.texts().toStdString();
    EXPECT_EQ(unitsOfST1(target), unitsOfST1(source));
}

// The all-dictionaries import takes every kind but dBase.
struct AllInOne : RoundTrip {
};

TEST_P(AllInOne, AllDictionariesInOneFile)
{
    const QString file = exportFile("all");
    exportByCode("ALLDCT", file, source, settings, "ST1", ui.prompter);
    EXPECT_FALSE(ui.prompter.saw("Group dictionaries couldn't")) << ui.prompter.texts().toStdString();
    if (QString::fromLatin1(GetParam()) == "txt")
        ASSERT_EQ(importAllDictionariesText(file, target, settings, "ST1", ui.prompter, nullptr),
                  ImportOutcome::Imported)
            << ui.prompter.texts().toStdString();
    else
        ASSERT_EQ(ImpAllDct(file, target, settings, ui.prompter).outcome, ImpAllDctResult::Outcome::Imported)
            << ui.prompter.texts().toStdString();
    auto got = dump(target, dictionaryTables());
    auto want = dump(source, dictionaryTables());
    want["_DctBDM"] = QStringList{"A01|Cholera|1101|True", "A02|Typhoid, paratyphoid|1101|False",
                                  "C34|Lung cancer|2101|False"};
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(EachKind, RoundTrip, ::testing::Values("txt", "mdb", "wk1", "xls", "dbf"),
                         [](const auto &info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(EachKind, AllInOne, ::testing::Values("txt", "mdb", "wk1", "xls"),
                         [](const auto &info) { return std::string(info.param); });

// A name holding ";" and quotes goes out quoted and comes back whole, in every kind.
TEST_P(RoundTrip, UnitNamesWithSeparatorsAndQuotesComeBack)
{
    source.execute("UPDATE _DctPAG1 SET PAG1Name = 'Province; \"one\"' WHERE PAG1Id = 'A1'");
    const QString units = exportFile("units");
    ASSERT_TRUE(exportByCode("POPALL", units, source, settings, "ST1", ui.prompter))
        << ui.prompter.texts().toStdString();
    ASSERT_TRUE(FnImpPopUntsAll(PopUnitKind::ALL, units, target, settings, "ST1", ui.prompter))
        << ui.prompter.texts().toStdString();
    EXPECT_EQ(unitsOfST1(target), unitsOfST1(source));
}

// A units file as a spreadsheet writes it: every text quoted, a ";" inside one, doubled quotes in another.
TEST(TextUnits, QuotedFieldsAreReadAsSpreadsheetsWriteThem)
{
    auto dir = vorntest::makeTempDir();
    const QString file = QDir(dir->path()).filePath("units.txt");
    ASSERT_TRUE(vorntest::writeTextFile(file, "[_DctPAG1]\r\n\"A1\";\"Province; East\";\"P2\"\r\n"
                                              "A2;\"The \"\"West\"\"\";P2\r\n"));
    const vb::Variant rows = FnImpBPU(file, "_DctPAG1", 3);
    ASSERT_TRUE(rows.isArray());
    const vb::VArray &a = rows.array();
    EXPECT_EQ(a(0, 0).toString(), "A1");
    EXPECT_EQ(a(0, 1).toString(), "Province; East");
    EXPECT_EQ(a(0, 2).toString(), "P2");
    EXPECT_EQ(a(1, 1).toString(), "The \"West\"");
}
