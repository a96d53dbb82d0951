// ExchangeFixture: the fixture study and the willing prompter.
#include "ExchangeFixture.h"
#include "platform/value/Runtime.h"
#include "studydb/StudyDatabase.h"

namespace exchangetest {

using vb::Variant;

// Gives the exchange tests a prompter that answers without a user, two study databases to start
// from, and a text form of tables to compare. WillingPrompter appends each message box to `boxes`
// before choosing an answer, and saw() and texts() later read that same list, so boxes answered
// from `answers` appear there too. Both builders create the schema first, then open the file,
// insert their rows and close it again. dump() works on a database the caller has already opened,
// and dictionaryTables() is a ready list for it.
int WillingPrompter::msgBox(const QString &prompt, int style, const QString &title)
{
    boxes.push_back({prompt, style, title});
    // The map iterates in key order and the first matching prefix wins, so a short prefix beats a
    // longer one that extends it: with both "The" and "The table" queued, "The table X" gets the
    // answer for "The". An answer is not used up; it serves each later box that matches.
    for (const auto &[prefix, answer] : answers)
        if (prompt.startsWith(prefix))
            return answer;
    // The low three bits hold the button set; icon and default-button flags lie above them. A
    // Yes/No box with a question icon is 4 + 32 = 36, and 36 & 7 = 4 still finds vbYesNo.
    switch (style & 7) {
    case vorn::ui::vbYesNo:
    case vorn::ui::vbYesNoCancel: return vorn::ui::vbYes;
    default: return vorn::ui::vbOK;
    }
}

// Reports a cancel through the optional flag; the empty string alone could not be told from an
// empty entry. Input boxes are not added to `boxes`.
QString WillingPrompter::inputBox(const QString &, const QString &, const QString &, bool *cancelled)
{
    if (cancelled)
        *cancelled = true;
    return {};
}

// The match is case-sensitive and at the start of the text only; titles are not searched.
bool WillingPrompter::saw(const QString &prefix) const
{
    for (const Box &b : boxes)
        if (b.text.startsWith(prefix))
            return true;
    return false;
}

QString WillingPrompter::texts() const
{
    QStringList out;
    for (const Box &b : boxes)
        out << b.text;
    return out.join(" || ");
}

const QStringList &dictionaryTables()
{
    // Parents come before the tables that refer to them: groups, subgroups, clusters, causes, then
    // sequelae and the map joining them to causes. The static list lets the returned reference
    // stay valid.
    static const QStringList t = {"_DctBDMGrps", "_DctBDMSGrps", "_DctBDMClstr",
                                  "_DctBDM",     "_DctBDMSqla",  "_MapBDMSqla"};
    return t;
}

void buildEmptyStudy(const QString &path)
{
    vorn::createStudyDatabase(path);
    vorn::db::Database db;
    db.open(path);
    // Slct is -1, the Visual Basic value for True, so ST1 is the selected study.
    db.execute("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES ('ST1', 2000, 'Study one', 'SC1', -1)");
    db.close();
}

void buildFixtureStudy(const QString &path)
{
    vorn::createStudyDatabase(path);
    vorn::db::Database db;
    db.open(path);
    auto x = [&](const char *sql) { db.execute(QString::fromLatin1(sql)); };
    x("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES ('ST1', 2000, 'Study one', 'SC1', -1)");
    x("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES ('ST2', 2000, 'Study two', 'SC1', 0)");
    x("INSERT INTO _DfnBPUPAGDscrptrs VALUES ('SC1', 'Region', 'Province', 'Country')");
    x("INSERT INTO _DctPAG2 VALUES ('ST1', 'P2', 'Country')");
    x("INSERT INTO _DctPAG1 VALUES ('ST1', 'A1', 'Province one', 'P2')");
    x("INSERT INTO _DctPAG1 VALUES ('ST1', 'A2', 'Province two', 'P2')");
    x("INSERT INTO _DctBPU VALUES ('ST1', 'B1', 'Unit one', 1, 'A1')");
    x("INSERT INTO _DctBPU VALUES ('ST1', 'B2', 'Unit two', 2, 'A2')");
    x("INSERT INTO _DctPAG2 VALUES ('ST2', 'Q2', 'Other country')");
    x("INSERT INTO _DctBPU VALUES ('ST2', 'C1', 'Other unit', 1, 'Z1')");
    x("INSERT INTO _DfnAgeGrps VALUES ('ST1', 0, 0, 0)");
    x("INSERT INTO _DctBDMGrps VALUES ('1', 'Communicable')");
    x("INSERT INTO _DctBDMGrps VALUES ('2', 'Noncommunicable')");
    x("INSERT INTO _DctBDMSGrps VALUES ('11', 'Infections', '1')");
    x("INSERT INTO _DctBDMSGrps VALUES ('21', 'Cancers', '2')");
    x("INSERT INTO _DctBDMClstr VALUES ('1101', 'Diarrhoea', '11')");
    x("INSERT INTO _DctBDMClstr VALUES ('2101', 'Lung', '21')");
    x("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A01', 'Cholera', '1101', -1)");
    x("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A02', 'Typhoid, paratyphoid', '1101', 0)");
    x("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('C34', 'Lung cancer', '2101', 0)");
    x("INSERT INTO _DctBDMSqla VALUES ('S01', 'Episode')");
    x("INSERT INTO _DctBDMSqla VALUES ('S02', 'Disability')");
    x("INSERT INTO _MapBDMSqla VALUES ('S01', 'A01')");
    x("INSERT INTO _MapBDMSqla VALUES ('S02', 'A01')");
    // The study's own column must exist before the UPDATE that follows can mark A01 in it.
    db.addBooleanColumn("_DctBDM", "ST1", false);
    x("UPDATE _DctBDM SET ST1 = -1 WHERE CobCd = 'A01'");
    // Two units, two years and two ages give 8 rows each in DatPOP and DatASDR. For 2001 and age
    // 5, M is 1000 + 2001 + 5 = 3006 and F is 905.
    for (const char *b : {"B1", "B2"})
        for (int year : {2000, 2001})
            for (int bai : {0, 5}) {
                const Variant id(QString::fromLatin1(b));
                db.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, ?, ?, ?, ?)",
                           {id, Variant(int16_t(year)), Variant(int16_t(bai)), Variant(1000 + year + bai),
                            Variant(900 + bai)});
                db.execute("INSERT INTO DatASDR (BPUID, YEAR, Bai, F, M, P) VALUES (?, ?, ?, ?, ?, ?)",
                           {id, Variant(int16_t(year)), Variant(int16_t(bai)), Variant(0.01 + bai / 1000.0),
                            Variant(0.02), Variant(0.015)});
                // The age is appended to the text, giving F0-40 and F0-45, so the four rows of a
                // unit and year differ in ASG; 16 rows in all.
                for (const char *asg : {"F0-4", "M0-4"})
                    db.execute("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES (?, ?, 'A01', ?, ?)",
                               {id, Variant(int16_t(year)), Variant(QString::fromLatin1(asg) + QString::number(bai)),
                                Variant(0.25 + bai / 100.0)});
            }
    x("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp) VALUES ('B1', 2000, 'A01', 'F0-4', 0.5, "
      "0.1, 2, 1.5, 3)");
    x("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp) VALUES ('B2', 2000, 'A01', 'M0-4', 0.25, "
      "0.2, 1, 2.5, 4)");
    x("INSERT INTO DatDmgphyPrmtrs (BPUID, YEAR, Cdmdl, PGR, IMR) VALUES ('B1', 2000, 'West', 0.02, 0.05)");
    x("INSERT INTO DatDwt VALUES ('ST1', 2000, 'S01', 'F0-4', 0.25)");
    x("INSERT INTO DatDwt VALUES ('ST1', 2000, 'S01', 'M0-4', 0.5)");
    x("INSERT INTO DatDwt VALUES ('ST1', 2000, 'S02', 'M0-4', 0.75)");
    x("INSERT INTO DatDwt VALUES ('ST1', 2001, 'S02', 'M0-4', 0.125)");
    x("INSERT INTO RsltYLL (BPUID, YEAR, DAPID, COBCd, ASG, IYLL) VALUES ('B1', 2000, 1, 'A01', 'F0-4', 3.5)");
    x("INSERT INTO UserComments (FldName, FldValue, Comment) VALUES ('BPUID', 'B1', 'kept')");
    db.close();
}

std::map<QString, QStringList> dump(vorn::db::Database &db, const QStringList &tables)
{
    std::map<QString, QStringList> out;
    for (const QString &t : tables) {
        QStringList rows;
        for (vorn::db::Recordset rs = db.openRecordset("SELECT * FROM \"" + t + "\""); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            // A null is spelled out so that it differs from an empty string in the comparison.
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << (rs.value(i).isNull() ? QStringLiteral("<null>") : vb::CStr(rs.value(i)));
            rows << cells.join('|');
        }
        // The query has no ORDER BY, so sorting makes the result independent of storage order. The
        // sort is by text, putting "10" before "9", and duplicate rows are kept.
        rows.sort();
        // A table without rows still gets its key, with an empty list.
        out[t] = rows;
    }
    return out;
}

} // namespace exchangetest
