// openfile and Write_To_Vorn_Stp: the round trip of every setting, the substitutions, and damaged files.
#include "setup/SetupFile.h"
#include "setup/StpBlockReaders.h"
#include "platform/value/Runtime.h"
#include "TestDirs.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

using vorntest::shippedSetupFile;

// Gives an empty Variant a mark of its own, so that in a comparison it cannot pass for one that
// holds an empty text. Values of different types still compare equal when their text is the same:
// the number 1 and the text "1" both give "1".
QString text(const vb::Variant &v)
{
    return v.isEmpty() ? QStringLiteral("<Empty>") : vb::CStr(v);
}

// A folder holding a copy of the shipped setup file, and the settings pointing at it.
struct Fixture {
    // The fixture owns the folder, so the path copied into s.sCurDir and stp is good for as long
    // as the fixture lives.
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    VornSettings s;
    QString stp;

    Fixture()
    {
        // Must come before setupFilePath, which builds the path of Vorn.stp from sCurDir.
        s.sCurDir = dir->path();
        stp = setupFilePath(s);
        QFile::copy(shippedSetupFile(), stp);
        // QFile::copy carries the permissions over, so a read-only shipped file would give a copy
        // that the tests could not rewrite.
        QFile::setPermissions(stp, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Writes the text as it is given, so a test that edits the file must bring its own CR LF line
    // ends.
    void writeStp(const QString &content) const { vorntest::writeTextFile(stp, content.toUtf8()); }
    QString readStp() const { return QString::fromUtf8(vorntest::readFileBytes(stp)); }
};

// A user standard life table of ages 0 to 100 as the file's reader gives it (texts): female e(x), male one less.
vb::Variant userTable(const std::function<double(int)> &e)
{
    // The two arguments are counts, not highest indexes: 101 rows for ages 0 to 100, and columns
    // for age, female and male. With e(x) = 81.5 - 0.8x, row 0 holds "0", "81.5", "80.5" and row
    // 100 holds "100", "1.5", "0.5".
    vb::VArray a = vb::VArray::make2D(101, 3);
    for (int x = 0; x <= 100; ++x) {
        a(x, 0) = vb::Variant(QString::number(x));
        a(x, 1) = vb::Variant(vb::formatDouble(e(x)));
        a(x, 2) = vb::Variant(vb::formatDouble(e(x) - 1));
    }
    return vb::Variant(a);
}

// Compares two tables cell by cell by their text. Two values that are not arrays pass whatever
// they hold, so a test that cares about such a value must check it itself. The ASSERT lines leave
// this helper on failure but do not end the calling test.
void expectSameTable(const vb::Variant &a, const vb::Variant &b, const char *what)
{
    SCOPED_TRACE(what);
    // Must be fatal: after it both sides are known to be arrays or both not, and the array() calls
    // below rely on that.
    ASSERT_EQ(a.isArray(), b.isArray());
    if (!a.isArray())
        return;
    const vb::VArray &x = a.array(), &y = b.array();
    // The shapes are settled before the loops, which take their limits from x alone and would
    // otherwise index y outside its range. ubound counts dimensions from 1 and gives the highest
    // index, hence the <= in the loops.
    ASSERT_EQ(x.dims().size(), y.dims().size());
    ASSERT_EQ(x.ubound(1), y.ubound(1));
    ASSERT_EQ(x.ubound(2), y.ubound(2));
    for (int r = 0; r <= x.ubound(1); ++r)
        for (int c = 0; c <= x.ubound(2); ++c)
            EXPECT_EQ(text(x(r, c)), text(y(r, c))) << r << "," << c;
}

// Every stored setting, compared as the file holds it (any-type values by their text).
void expectSameSettings(const VornSettings &a, const VornSettings &b)
{
// The member's name goes into the failure message, since the line alone says little in so long a
// list. SAMEV compares by text because a setting may go out as a number and come back as text:
// LSumDecPlcs is set as int16_t 1 below and must equal the "1" read from the file.
#define SAME(m) EXPECT_EQ(a.m, b.m) << #m
#define SAMEV(m) EXPECT_EQ(text(a.m), text(b.m)) << #m
    SAME(txtwklocation);
    SAME(txtVORNObj);
    SAME(sWkLocation);
    SAME(sStatOutPath);
    SAME(sImpDataPath);
    SAME(txtTempArea);
    SAMEV(NleadingCauses);
    SAMEV(LSumDecPlcs);
    SAMEV(RsltDecPlcs);
    SAMEV(RptDecPlcs);
    SAMEV(LDthDecPlcs);
    SAMEV(LfTbDecPlcs);
    SAMEV(LDaleDecPlcs);
    SAMEV(ToolDecPlcs);
    SAME(sLBussy);
    SAME(sLSuccess);
    SAME(sLFailure);
    SAME(cmbVORNADW);
    SAME(vwc1);
    SAME(vwc2);
    SAME(vwc3);
    SAME(vdc1);
    SAME(vdc2);
    SAME(vdc3);
    SAME(Rdc1);
    SAME(Rdc2);
    SAME(Rdc3);
    SAME(Rsc1);
    SAME(Rsc2);
    SAME(Rsc3);
    SAME(sicc1);
    SAME(sicc2);
    SAME(sicc3);
    SAME(siec1);
    SAME(siec2);
    SAME(siec3);
    SAME(vpc1);
    SAME(vpc2);
    SAME(vpc3);
    SAME(sscc1);
    SAME(sscc2);
    SAME(sscc3);
    SAME(iLTSType);
    SAME(LtRadix);
    SAME(iLtMethod);
    SAMEV(vKFlwrlmt);
    SAMEV(vKFupprlmt);
    SAMEV(vGreval);
    SAME(SCALE);
    SAME(XMAJTICKS);
    SAME(XMAX);
    SAME(GRPDCTTBLNM);
    SAME(SGRPDCTTBLNM);
    SAME(CLSTRDCTTBLNM);
    SAME(COBDCTTBLNM);
    SAME(SQLADCTTBLNM);
    SAME(MAPDCTTBLNM);
    SAME(BPUTBLNM);
    SAME(PAG1TBLNM);
    SAME(PAG2TBLNM);
    SAME(USRLTSTBLNM);
    SAME(POPTBLNM);
    SAME(DTHSTBLNM);
    SAME(BOTHTBLNM);
    SAME(IMINMAXAGE);
    SAME(IMAXMAXAGE);
    SAMEV(vFiveYrChoice);
    SAMEV(vUprAgeIntvl);
#undef SAME
#undef SAMEV
    // The tables are compared by shape and cells. sCurDir is not compared here: it says where the
    // file lies, and the tests set it by hand before reading.
    expectSameTable(a.MtxLTSTAV, b.MtxLTSTAV, "MtxLTSTAV");
    expectSameTable(a.MtxLTSZEV, b.MtxLTSZEV, "MtxLTSZEV");
    expectSameTable(a.DatLts, b.DatLts, "DatLts");
    expectSameTable(a.ArrOAIGD, b.ArrOAIGD, "ArrOAIGD");
}

// Every stored setting changed away from the shipped file's value.
void changeEverySetting(VornSettings &s, const QString &dir)
{
    s.txtwklocation = dir + QStringLiteral("/Studies");
    s.sWkLocation = s.txtwklocation;
    s.txtVORNObj = QStringLiteral("MyStudy.MDB");
    // The space in the folder name checks that a path is read to the end of its line and not just
    // to the first blank.
    s.sStatOutPath = dir + QStringLiteral("/out put");
    s.sImpDataPath = dir + QStringLiteral("/in");
    s.txtTempArea = dir + QStringLiteral("/tmp");
    s.NleadingCauses = vb::Variant("7");
    s.LSumDecPlcs = vb::Variant(int16_t(1));
    s.RsltDecPlcs = vb::Variant("3");
    s.RptDecPlcs = vb::Variant("4");
    s.LDthDecPlcs = vb::Variant("1");
    s.LfTbDecPlcs = vb::Variant(); // stays empty: each consumer has its own default
    s.LDaleDecPlcs = vb::Variant("5");
    s.ToolDecPlcs = vb::Variant("12.5"); // the calculators keep the number their box gives
    s.sLBussy = dir + QStringLiteral("/busy.wav");
    s.sLSuccess = dir + QStringLiteral("/ok.wav");
    s.sLFailure = dir + QStringLiteral("/fail.wav");
    s.cmbVORNADW = QStringLiteral("DatADW");
    // Gives the 24 widths the different values 101 to 124, so that two keys swapped by the writer
    // or the reader fail the comparison, which equal values would hide.
    int32_t w = 101;
    for (int32_t *p : {&s.vwc1,  &s.vwc2,  &s.vwc3, &s.vdc1, &s.vdc2,  &s.vdc3,  &s.Rdc1,  &s.Rdc2,
                       &s.Rdc3,  &s.Rsc1,  &s.Rsc2, &s.Rsc3, &s.sicc1, &s.sicc2, &s.sicc3, &s.siec1,
                       &s.siec2, &s.siec3, &s.vpc1, &s.vpc2, &s.vpc3,  &s.sscc1, &s.sscc2, &s.sscc3})
        *p = w++;
    s.iLTSType = 2;
    // Falls from 81.5 to 1.5 for females and from 80.5 to 0.5 for males, so it stays above 0 up to
    // age 100 and passes the checks made when the file is read back. A table that failed them
    // would not be loaded and the round trip could not be compared.
    s.DatLts = userTable([](int x) { return 81.5 - 0.8 * x; });
    s.LtRadix = 100000;
    // Method 1 goes into the file with the two limits set below. vGreval is stored with method 3,
    // which DefaultsAndSubstitutions covers, so it is left alone here.
    s.iLtMethod = 1;
    s.vKFlwrlmt = vb::Variant("10");
    s.vKFupprlmt = vb::Variant("70");
    s.SCALE = QStringLiteral("0.5");
    s.XMAJTICKS = 4;
    s.XMAX = 60;
    // Names the 13 tables Range1 to Range13, different from one another for the same reason as the
    // widths.
    int n = 0;
    for (QString *p :
         {&s.GRPDCTTBLNM, &s.SGRPDCTTBLNM, &s.CLSTRDCTTBLNM, &s.COBDCTTBLNM, &s.SQLADCTTBLNM, &s.MAPDCTTBLNM,
          &s.BPUTBLNM, &s.PAG1TBLNM, &s.PAG2TBLNM, &s.USRLTSTBLNM, &s.POPTBLNM, &s.DTHSTBLNM, &s.BOTHTBLNM})
        *p = QStringLiteral("Range%1").arg(++n);
    // Both ages differ from 45 and 85, which the writer puts in for 0, so a substituted value
    // cannot pass for a stored one.
    s.IMINMAXAGE = 50;
    s.IMAXMAXAGE = 80;
    s.vFiveYrChoice = vb::Variant("2");
    s.vUprAgeIntvl = vb::Variant("0");
}

} // namespace

// Reads the shipped file in a folder without its study database, then writes it back. This pins
// the start values that other tests edit by exact text, such as sscc2=4500, and shows that reading
// and writing lose nothing of the file.
TEST(SetupFile, ShippedFileReadsCompletely)
{
    Fixture f;
    const OpenFileResult r = openfile(f.s);
    // complete and reply answer different questions: complete says that the setup file was read
    // without fault, reply that the study database it names was found. Here the first holds and
    // the second does not.
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(f.s.stpLoaded);
    EXPECT_FALSE(r.reply); // the shipped file names the demo study, which is not in this folder
    ASSERT_EQ(r.notices.size(), 1u);
    // The text is checked in two pieces because the path between them contains the temporary
    // folder, which differs from run to run.
    EXPECT_TRUE(r.notices[0].text.startsWith("The study database "));
    EXPECT_TRUE(r.notices[0].text.contains("demo.mdb that Vorn.stp names is not there."))
        << r.notices[0].text.toStdString();
    EXPECT_EQ(r.notices[0].title, "VORN");
    EXPECT_EQ(r.notices[0].severity, kMsgExclamation);
    EXPECT_EQ(firstLineOfSetupFile(f.s), "[VORN]");
    EXPECT_TRUE(f.s.MtxLTSTAV.isArray());
    EXPECT_TRUE(f.s.MtxLTSZEV.isArray());
    EXPECT_TRUE(f.s.ArrOAIGD.isArray());
    // The shipped file has no user defined life table, so DatLts stays without an array while the
    // three tables above are filled.
    EXPECT_FALSE(f.s.DatLts.isArray());
    EXPECT_EQ(f.s.iLTSType, 1);
    EXPECT_EQ(f.s.IMINMAXAGE, 45);
    EXPECT_EQ(f.s.sscc2, 4500);
    EXPECT_EQ(f.s.USRLTSTBLNM, "USRLTS");

    // Read and rewritten unchanged, the shipped file comes back byte for byte.
    const QByteArray shipped = vorntest::readFileBytes(f.stp);
    // The bytes were taken before this call because the writer replaces the same file.
    ASSERT_TRUE(Write_To_Vorn_Stp(f.s).written);
    // Compared as std::string, which GoogleTest prints as readable text when the two differ.
    EXPECT_EQ(QString::fromUtf8(vorntest::readFileBytes(f.stp)).toStdString(),
              QString::fromUtf8(shipped).toStdString());
}

// Changes the settings, writes them, checks the exact text of some lines, then reads the file into
// fresh settings and compares. The text checks are needed beside the comparison: a writer and a
// reader that shared the same wrong key would still agree with each other.
TEST(SetupFile, RoundTripOfEverySetting)
{
    Fixture f;
    // changeEverySetting leaves MtxLTSTAV, MtxLTSZEV and ArrOAIGD alone, so the tables written and
    // compared below come from this read.
    ASSERT_TRUE(openfile(f.s).complete);
    changeEverySetting(f.s, f.dir->path());
    QDir().mkpath(f.s.txtwklocation);
    // The content does not matter: the file has to exist under the name the settings give, so that
    // the second read finds the study and gives no notice.
    ASSERT_TRUE(vorntest::writeTextFile(studyDatabasePath(f.s), "x"));

    const WriteResult w = Write_To_Vorn_Stp(f.s);
    ASSERT_TRUE(w.written) << (w.notices.empty() ? std::string() : w.notices[0].text.toStdString());
    EXPECT_TRUE(w.notices.empty());

    const QString written = f.readStp();
    EXPECT_TRUE(written.startsWith("[VORN]\r\n"));
    // The pattern needs a character before the LF, so it cannot see a bare LF at the very start of
    // the text; the check of the first line above covers that place.
    EXPECT_FALSE(written.contains(QRegularExpression("[^\r]\n"))); // every line ends with CR LF
    EXPECT_TRUE(written.contains("[IMINMAXAGE] =50\r\n[IMAXMAXAGE] =80\r\n"));
    EXPECT_TRUE(written.contains("[Choice For Five Years] =2\r\n[Upper Age Interval] =0\r\n"));
    EXPECT_TRUE(written.contains("Method=1\r\nvKFlwrlmt=10\r\nvKFupprlmt=70\r\n"));
    EXPECT_TRUE(written.contains("[User Defined Life Table]\r\n[BAI]:0|1|2|"));
    // The males' row comes first in the file, although the table in memory holds females in column
    // 1 and males in column 2. Age 0 gives 80.5 for males and 81.5 for females, so swapped rows
    // would show here.
    EXPECT_TRUE(written.contains("|100\r\n[EXM]:80.5|79.7|"));
    EXPECT_TRUE(written.contains("|0.5\r\n[EXF]:81.5|80.7|"));
    // The constant blocks come back unchanged.
    for (int k = 0; k < 5; ++k)
        expectSameTable(LoadPanel(k, f.stp), LoadPanel(k, shippedSetupFile()), "panel");

    // Starts from fresh settings with just the folder set, so that a value which fails to come
    // from the file cannot be hidden by one already in memory.
    VornSettings back;
    back.sCurDir = f.s.sCurDir;
    const OpenFileResult r = openfile(back);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.reply); // case of "MyStudy.MDB" kept, so the file is found
    EXPECT_TRUE(r.notices.empty());
    expectSameSettings(f.s, back);
}

TEST(SetupFile, DefaultsAndSubstitutions)
{
    Fixture f;
    ASSERT_TRUE(openfile(f.s).complete);
    f.s.IMINMAXAGE = 0;
    f.s.IMAXMAXAGE = 0;
    f.s.vFiveYrChoice = vb::Variant();
    f.s.vUprAgeIntvl = vb::Variant("");
    f.s.NleadingCauses = vb::Variant(""); // a report window's N box left empty
    f.s.LtRadix = 0;
    f.s.XMAX = 0;
    f.s.GRPDCTTBLNM.clear();
    // A name made of blanks counts as no name and comes back as USRLTS, just as the cleared name
    // above comes back as _DctBDMGrps.
    f.s.USRLTSTBLNM = QStringLiteral("  ");
    f.s.iLtMethod = 3;
    f.s.vGreval = vb::Variant(1.099658856);
    f.s.sStatOutPath = f.dir->path() + QStringLiteral("/out/"); // a trailing separator is not kept
    f.s.DatLts = vb::Variant();                                 // no user table: no block

    ASSERT_TRUE(Write_To_Vorn_Stp(f.s).written);
    // The writer's substitutions hold in memory too.
    EXPECT_EQ(f.s.IMINMAXAGE, 45);
    EXPECT_EQ(f.s.IMAXMAXAGE, 85);
    EXPECT_EQ(text(f.s.vFiveYrChoice), "0");
    EXPECT_EQ(text(f.s.vUprAgeIntvl), "1");
    const QString written = f.readStp();
    EXPECT_FALSE(written.contains("[User Defined Life Table]"));
    // The method decides which values follow it in the file: method 3 brings vGreval and leaves
    // out vKFlwrlmt, even though settings for both exist in memory. The ten digits must stay
    // whole, since the value is read back from this text.
    EXPECT_TRUE(written.contains("Method=3\r\nvGreval=1.099658856\r\n"));
    EXPECT_FALSE(written.contains("vKFlwrlmt"));

    VornSettings back;
    back.sCurDir = f.s.sCurDir;
    back.DatLts = vb::Variant("kept"); // a missing user block leaves DatLts as it was
    openfile(back);
    EXPECT_TRUE(back.stpLoaded);
    EXPECT_EQ(back.IMINMAXAGE, 45);
    EXPECT_EQ(back.IMAXMAXAGE, 85);
    EXPECT_EQ(text(back.vFiveYrChoice), "0");
    EXPECT_EQ(text(back.vUprAgeIntvl), "1");
    EXPECT_EQ(text(back.NleadingCauses), "10");
    EXPECT_EQ(back.LtRadix, 1.0);
    EXPECT_EQ(back.XMAX, 100);
    EXPECT_EQ(back.GRPDCTTBLNM, "_DctBDMGrps");
    EXPECT_EQ(back.USRLTSTBLNM, "USRLTS");
    EXPECT_DOUBLE_EQ(vb::CDbl(back.vGreval), 1.099658856);
    EXPECT_EQ(back.sStatOutPath, f.dir->path() + QStringLiteral("/out"));
    // The folder was given as "/out/" and is held as "/out", so the joined path has one separator
    // and not two.
    EXPECT_EQ(statOutFilePath(back, "vrnstru.log"), f.dir->path() + QStringLiteral("/out/vrnstru.log"));
    EXPECT_TRUE(back.DatLts.sameAs(vb::Variant("kept")));
    EXPECT_TRUE(text(back.LfTbDecPlcs) == text(f.s.LfTbDecPlcs));
}

TEST(SetupFile, SectionsAndKeysInAnyOrderAndCase)
{
    Fixture f;
    QString t = f.readStp();
    // Move [MINMAX] to the end and change the case of headers and keys.
    const qsizetype a = t.indexOf("[MINMAX]");
    // The [MINMAX] block runs up to the next header, so the cut takes its header, its keys and
    // their line ends, and can be added at the end of the file as it stands.
    const qsizetype b = t.indexOf("[OPNCLSAGEINTVL]");
    const QString minmax = t.mid(a, b - a);
    t.remove(a, b - a);
    // toLower comes first, so the replacement must look for the lower-case key. The result mixes
    // the cases: header and [imaxmaxage] in small letters, [IMINMAXAGE] in capitals. The new value
    // 47 is neither the shipped nor the substituted 45, so it can come just from the moved block.
    t += minmax.toLower().replace("[iminmaxage] =45", "[IMINMAXAGE] =47");
    t.replace("[COLUMN WIDTH]\r\nvwc1=900", "[column width]\r\nVWC1=901");
    f.writeStp(t);
    ASSERT_TRUE(openfile(f.s).complete);
    EXPECT_EQ(f.s.IMINMAXAGE, 47);
    EXPECT_EQ(f.s.IMAXMAXAGE, 85);
    EXPECT_EQ(f.s.vwc1, 901);
}

// A damaged or partly read file is reported, leaves the settings "not loaded", and is never written over.
TEST(SetupFile, DamagedFileIsReportedAndNotOverwritten)
{
    // One way to spoil the shipped text and what must come of it. The notice is matched as a part
    // of the text, so it may leave out the start or the end. A damage whose search text no longer
    // occurs in the shipped file changes nothing, and its case then fails because the file gets
    // written.
    struct Damage {
        const char *name;
        std::function<QString(QString)> damage;
        QString expectNotice;
        bool readComplete; // openfile itself sees nothing wrong (panels are read by the writer)
    };
    const std::vector<Damage> damages = {
        {"[OAIGD] row missing", [](QString t) { return t.remove(QRegularExpression("W\\|50\\|[^\r]*\r\n")); },
         "Some Values are missed in the STP file,LTS values are not loaded.You can use the copy of STP  ", false},
        {"TAV life table cut",
         [](QString t) {
             return t.replace("[Standard Life Table-TAV]\r\n[BAI]:", "[Standard Life Table-TAV]\r\n\r\n[BAI]:");
         },
         "Some Values are missing in the STP file,Panel values are not loaded.You can use the copy of STP", false},
        // Each read error names the file and its line, and says what is wrong there.
        {"value that is not a number", [](QString t) { return t.replace("vdc2=4000", "vdc2=4O00"); },
         "The setup file 'Vorn.stp', line 28: [COLUMN WIDTH] vdc2 is \"4O00\", which is not a number.", false},
        {"file cut in the middle of the life tables",
         [](QString t) { return t.left(t.indexOf("[EXF]:", t.indexOf("[Standard Life Table-ZEV]"))); },
         "The setup file 'Vorn.stp' ends at line 56, in the middle of a block: the rest of the block is missing "
         "(input past end of file).",
         false},
        {"panel 3 row missing",
         [](QString t) {
             // The header "[PANEL 3]" has 9 characters and its CR LF 2, so adding 11 lands on the
             // first row of the panel. The removal takes that row with its line end, leaving the
             // panel one row short instead of with a blank row.
             const qsizetype p = t.indexOf("[PANEL 3]\r\n") + 11;
             return t.remove(p, t.indexOf("\r\n", p) + 2 - p);
         },
         "Some Values are missing  in the STP file,Interpolator coefficients are not loaded.You can use the copy of VORN.STP  ",
         true},
        {"panel block without its end line",
         [](QString t) { return t.left(t.lastIndexOf("---------------------------")); }, "(input past end of file).",
         true},
        {"[OAIGD] row of another width (dropped by its reader, so the table is short)",
         [](QString t) { return t.replace("W|50|-4.56424|45.3165|11.5924", "W|50|-4.56424|45.3165"); },
         "Some Values are missed in the STP file,LTS values are not loaded.You can use the copy of STP  ", true},
        {"panel row of another width",
         [](QString t) { return t.replace("-0.0016|0.0144|0.2224|-0.0416|0.0064", "-0.0016|0.0144|0.2224|-0.0416"); },
         "Some Values are missing in the STP file,Interpolator coefficients are not loaded.You can use the copy of VORN.STP  ",
         true},
        {"panel 1 header missing", [](QString t) { return t.replace("[PANEL 1]", "[PANEL l]"); },
         "Some Values are missing in the STP file,Interpolator coefficients are not loaded.You can use the copy of VORN.STP  ",
         true},
        // Without its first line the study path belongs to no section: a rewrite would empty it.
        {"value too large for its setting", [](QString t) { return t.replace("vdc2=4000", "vdc2=99999999999"); },
         "The setup file 'Vorn.stp', line 28: [COLUMN WIDTH] vdc2 is \"99999999999\", which is too large: the "
         "setting takes -2147483648 to 2147483647.",
         false},
        {"TAV life expectancy of a hundredth of a year",
         [](QString t) {
             // The 6 is the length of "[EXM]:", so p stands at the first value, that of age 0.
             // Searching from the block's header keeps the change out of the other life table,
             // which has rows of the same names.
             const qsizetype p = t.indexOf("[EXM]:", t.indexOf("[Standard Life Table-TAV]")) + 6;
             return t.replace(p, 5, "0.010");
         },
         "Row 1: the life expectancy of males 0.01 at age 0 is below 0.5 years", false},
        // A row whose count differs from its ages line is refused naming both; nothing is made up or dropped.
        {"TAV [EXM]: two values short",
         [](QString t) {
             const qsizetype p = t.indexOf("[EXM]:", t.indexOf("[Standard Life Table-TAV]"));
             const qsizetype e = t.indexOf("\r\n", p);
             // The inner search finds the last bar of the row and the outer one the bar before it.
             // Cutting from there to the line end drops the last two values: 101 become the 99
             // that the notice names.
             const qsizetype cut = t.lastIndexOf('|', t.lastIndexOf('|', e - 1) - 1);
             return t.remove(cut, e - cut);
         },
         "The setup file 'Vorn.stp', line 52 (block [Standard Life Table-TAV]): [EXM]: gives 99 values for the 101 "
         "ages of [BAI]:; each age takes one value.",
         false},
        {"ZEV [EXF]: three values too many",
         [](QString t) {
             const qsizetype p = t.indexOf("[EXF]:", t.indexOf("[Standard Life Table-ZEV]"));
             // Inserted before the line end, the three values stay in the same row and make 104
             // out of 101.
             return t.insert(t.indexOf("\r\n", p), "|1.5|1.2|1.0");
         },
         "line 57 (block [Standard Life Table-ZEV]): [EXF]: gives 104 values for the 101 ages", false},
        // A file cut short names where it ends.
        {"file cut inside [Prefer]", [](QString t) { return t.left(t.indexOf("RptDecPlcs=") + 5); },
         "The setup file 'Vorn.stp' ends at line 14, in [Prefer], with \"RptDe\": the rest of the file is missing",
         false},
        {"first line [VORN] missing", [](QString t) { return t.mid(t.indexOf("\r\n") + 2); },
         "The setup file 'Vorn.stp', line 1: the file must begin with the line [VORN], which heads the study "
         "database's folder and name, but it begins with \"txtwklocation=.\".",
         false},
        // Values no consumer can use: named by line and entry, the file kept as it is.
        {"NleadingCauses -5", [](QString t) { return t.replace("NleadingCauses=10", "NleadingCauses=-5"); },
         "The setup file 'Vorn.stp', line 11: [Prefer] NleadingCauses is \"-5\": the number of leading causes must "
         "be a whole number from 1 to 32767. The value held before (10) is kept, and Vorn.stp is not rewritten until the "
         "value is mended.",
         false},
        {"NleadingCauses NaN", [](QString t) { return t.replace("NleadingCauses=10", "NleadingCauses=NaN"); },
         "line 11: [Prefer] NleadingCauses is \"NaN\"", false},
        {"decimals 1e9", [](QString t) { return t.replace("LDaleDecPlcs=2", "LDaleDecPlcs=1e9"); },
         "The setup file 'Vorn.stp', line 17: [Prefer] LDaleDecPlcs is \"1e9\": a number of decimal places must be a "
         "number from 0 to 99. The value held before (2) is kept",
         false},
        {"decimals as text", [](QString t) { return t.replace("RsltDecPlcs=2", "RsltDecPlcs=two"); },
         "line 13: [Prefer] RsltDecPlcs is \"two\": a number of decimal places", false},
        {"TAV life expectancy past age 130",
         [](QString t) {
             const qsizetype p = t.indexOf("[EXM]:", t.indexOf("[Standard Life Table-TAV]")) + 6;
             return t.replace(p, 5, "980.0");
         },
         "The standard life table under [Standard Life Table-TAV] in the setup file 'Vorn.stp' is not loaded: Row 1: "
         "the life expectancy of males 980 at age 0 reaches past age 130",
         false},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        // A new folder and new settings for each case, so that no damage or loaded value carries
        // over to the next.
        Fixture f;
        f.s.vwc1 = 1234; // a value the file would overwrite if it were read past the damage
        f.writeStp(d.damage(f.readStp()));
        const QByteArray before = vorntest::readFileBytes(f.stp);

        const OpenFileResult r = openfile(f.s);
        EXPECT_EQ(r.complete, d.readComplete);
        EXPECT_EQ(f.s.stpLoaded, d.readComplete);
        QStringList texts;
        for (const ui::Notice &n : r.notices)
            texts << n.text;

        WriteResult w;
        // Changes a setting so that a write would alter the file. With the settings as read, a
        // write could give the same bytes and the comparison below would prove little.
        f.s.txtVORNObj = QStringLiteral("changed.mdb");
        w = Write_To_Vorn_Stp(f.s);
        for (const ui::Notice &n : w.notices)
            texts << n.text;
        // The notices of the read and the write are searched together, because damage to the
        // panels passes openfile and is reported when the writer reads them.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString &t) {
            return t.contains(d.expectNotice);
        })) << texts.join(" / ").toStdString();
        // Holds for the cases with readComplete true as well: there stpLoaded is true, and it is
        // the writer's own reading of the file that stops it.
        EXPECT_FALSE(w.written);
        EXPECT_EQ(vorntest::readFileBytes(f.stp), before);
        EXPECT_EQ(QDir(f.dir->path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
    }
}

// A file cut short inside [Prefer] (a full disk, a copy stopped halfway) is said once, first, naming where it ends.
// Before, the two notices that the tables after it were missing came first, naming no place.
TEST(SetupFile, AFileCutInPreferIsSaidOnceWhereItEnds)
{
    Fixture f;
    const QString t = f.readStp();
    f.writeStp(t.left(t.indexOf("RptDecPlcs=") + 5));
    const OpenFileResult r = openfile(f.s);
    EXPECT_FALSE(r.complete);
    QStringList texts;
    for (const ui::Notice &n : r.notices)
        texts << n.text;
    // Must be fatal, as first() may not be called on an empty list.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().startsWith("The setup file 'Vorn.stp' ends at line 14, in [Prefer], with \"RptDe\""))
        << texts.join(" / ").toStdString();
    // "are miss" is cut short on purpose: the notices about tables say "missed" in some texts and
    // "missing" in others, and neither may follow from a file that simply ended early.
    EXPECT_TRUE(texts.filter("Some Values are miss").isEmpty()) << texts.join(" / ").toStdString();
}

// A width that is not a number ends the reading at its line. The three edits lie before, at and
// after that point, so the test shows both what was taken and what was left.
TEST(SetupFile, ReadErrorKeepsEarlierSettingsAndLeavesLaterOnesAlone)
{
    Fixture f;
    QString t = f.readStp();
    t.replace("txtTempArea=/tmp", "txtTempArea=/scratch");
    t.replace("vdc2=4000", "vdc2=x");
    t.replace("sscc2=4500", "sscc2=4501");
    f.writeStp(t);
    // 77 is neither the shipped 4500 nor the edited 4501, so finding it again shows that the
    // reader did not get to this key.
    f.s.sscc2 = 77;
    const OpenFileResult r = openfile(f.s);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(f.s.txtTempArea, "/scratch"); // read before the bad value
    EXPECT_EQ(f.s.vdc1, 900);
    EXPECT_EQ(f.s.sscc2, 77); // after it: unchanged
    ASSERT_FALSE(r.notices.empty());
    EXPECT_EQ(r.notices[0].text,
              "The setup file 'Vorn.stp', line 28: [COLUMN WIDTH] vdc2 is \"x\", which is not a number.");
}

// A refused value leaves the setting as it was and the rest of the file is still read.
TEST(SetupFile, RefusedValueKeepsTheSettingAndTheRestIsRead)
{
    Fixture f;
    QString t = f.readStp();
    // 2.5 is a number but not a whole one, and -3 lies below the 0 to 99 allowed for decimal
    // places. Unlike the "x" in the test above, such values are refused one by one and do not end
    // the reading.
    t.replace("NleadingCauses=10", "NleadingCauses=2.5");
    t.replace("ToolDecPlcs=2", "ToolDecPlcs=-3");
    t.replace("sscc2=4500", "sscc2=4501");
    f.writeStp(t);
    // Both values differ from the shipped 10 and 2, so a setting put back to a default would not
    // pass for one that was kept.
    f.s.NleadingCauses = vb::Variant("7");
    f.s.ToolDecPlcs = vb::Variant("4");
    const OpenFileResult r = openfile(f.s);
    // The read counts as incomplete although it went on to the end, which also keeps the writer
    // from replacing the refused entries.
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(text(f.s.NleadingCauses), "7");
    EXPECT_EQ(text(f.s.ToolDecPlcs), "4");
    EXPECT_EQ(f.s.sscc2, 4501);
    EXPECT_TRUE(f.s.MtxLTSZEV.isArray());
    QStringList texts;
    for (const ui::Notice &n : r.notices)
        texts << n.text;
    EXPECT_TRUE(texts.join("\n").contains("line 11: [Prefer] NleadingCauses is \"2.5\""))
        << texts.join("\n").toStdString();
    EXPECT_TRUE(texts.join("\n").contains("line 18: [Prefer] ToolDecPlcs is \"-3\"")) << texts.join("\n").toStdString();
}

// The user standard life table kept in the file passes the same checks as an imported one: a table that fails is
// named at the start and not used, and the file keeps it as it was until a table that passes replaces it.
TEST(SetupFile, UserLifeTableThatFailsTheChecksIsNotUsed)
{
    Fixture f;
    ASSERT_TRUE(openfile(f.s).complete);
    f.s.iLTSType = 2;
    // Ages 0 to 49 are sound and from age 50 on females get -1 and males -2. Rows are counted from
    // 1 in the notice, so age 50 is row 51.
    f.s.DatLts = userTable([](int x) { return x >= 50 ? -1.0 : 80.0 - x; });
    // The writer stores the table without objecting to its values; the checks come when the file
    // is read.
    ASSERT_TRUE(Write_To_Vorn_Stp(f.s).written);
    const QByteArray written = vorntest::readFileBytes(f.stp);

    VornSettings back;
    back.sCurDir = f.s.sCurDir;
    const OpenFileResult r = openfile(back);
    // A refused user table does not make the file count as damaged. The settings stay loaded, so
    // the file can still be rewritten.
    EXPECT_TRUE(r.complete);
    EXPECT_FALSE(back.DatLts.isArray());
    EXPECT_FALSE(standardLifeTable(back, 2).isArray());
    QStringList texts;
    for (const ui::Notice &n : r.notices)
        texts << n.text;
    EXPECT_TRUE(texts.join("\n").contains("The user defined standard life table kept in the setup file 'Vorn.stp' "
                                          "is not used: Row 51: the life expectancy of females -1 is below 0."))
        << texts.join("\n").toStdString();

    // Rewritten, the file keeps the refused block; a table that passes replaces it.
    ASSERT_TRUE(Write_To_Vorn_Stp(back).written);
    // DatLts holds no table here, and in DefaultsAndSubstitutions that meant no block in the file.
    // After a refusal the block must survive, or saving some other setting would destroy the
    // user's table.
    EXPECT_EQ(vorntest::readFileBytes(f.stp), written);
    back.DatLts = userTable([](int x) { return 81.5 - 0.8 * x; });
    ASSERT_TRUE(Write_To_Vorn_Stp(back).written);
    VornSettings again;
    again.sCurDir = f.s.sCurDir;
    // The demo study is not in this folder, which accounts for one notice. A second one would mean
    // that the new table was refused or the old block was still there.
    EXPECT_TRUE(openfile(again).notices.size() == 1); // only the study-path notice
    expectSameTable(again.DatLts, back.DatLts, "DatLts");
}

TEST(SetupFile, MissingFileIsReported)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s;
    s.sCurDir = dir->path();
    const OpenFileResult r = openfile(s);
    EXPECT_FALSE(r.complete);
    ASSERT_FALSE(r.notices.empty());
    EXPECT_EQ(r.notices[0].text, "File not found");
    // With no file to read, the writer must fail and not start a new one, as the check below
    // confirms.
    EXPECT_FALSE(Write_To_Vorn_Stp(s).written);
    EXPECT_FALSE(QFile::exists(setupFilePath(s)));
}

// The name must end in .mdb, in small or capital letters. What counts is the end: "a.b.MDB" has a
// second dot and is accepted.
TEST(SetupFile, DatabaseNameForm)
{
    EXPECT_TRUE(hasDatabaseNameForm("study.mdb"));
    EXPECT_TRUE(hasDatabaseNameForm("a.b.MDB"));
    EXPECT_FALSE(hasDatabaseNameForm("study.db"));
    EXPECT_FALSE(hasDatabaseNameForm("study"));
    EXPECT_FALSE(hasDatabaseNameForm(""));
}

TEST(SetupFile, DerivedPathsAreJoined)
{
    VornSettings s;
    s.sCurDir = "/opt/vorn";
    // The trailing separator here and the blanks around the name below must both be gone from the
    // joined path.
    s.txtwklocation = "/data/studies/";
    s.txtVORNObj = " Demo.mdb ";
    EXPECT_EQ(studyDatabasePath(s), "/data/studies/Demo.mdb");
    EXPECT_EQ(setupFilePath(s), "/opt/vorn/Vorn.stp");
    EXPECT_EQ(statOutFilePath(s, "Time.stp"), "/opt/vorn/Time.stp"); // empty output folder: program folder
    s.sStatOutPath = "/out";
    EXPECT_EQ(statOutFilePath(s, "Time.stp"), "/out/Time.stp");
    // Relative folders lie below the program folder, whatever the working directory.
    s.txtwklocation = ".";
    EXPECT_EQ(studyDatabasePath(s), "/opt/vorn/Demo.mdb");
    s.sStatOutPath = "out";
    EXPECT_EQ(statOutFilePath(s, "Time.stp"), "/opt/vorn/out/Time.stp");
    s.txtwklocation.clear();
    // An empty study folder gives an empty path, unlike an empty output folder, which falls back
    // to the program folder.
    EXPECT_EQ(studyDatabasePath(s), "");
    // The root keeps its separator: without it the folder would become an empty text, which means
    // that no folder is set.
    EXPECT_EQ(normaliseFolder("/"), "/");
    // Fresh settings have no widths yet, so the start values go in and the call returns true.
    EXPECT_TRUE(applyColumnWidthStartValues(s));
    EXPECT_EQ(s.siec1, 1000);
    EXPECT_EQ(s.vpc3, 1200);
    s.vwc2 = 5;
    // Once widths are set, a second call returns false and leaves them alone, so a width of the
    // user's such as 5 is not overwritten.
    EXPECT_FALSE(applyColumnWidthStartValues(s));
    EXPECT_EQ(s.vwc2, 5);
}
