// The fixture study database and the reference routines of the input-builder tests.
#include "InputsFixture.h"
#include "TestDirs.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/PopDeathArrays.h"
#include "compinputs/SingleYears.h"
#include "setup/StpBlockReaders.h"
#include "studydb/StudyDatabase.h"
#include "studydb/StudyLoaders.h"
#include <QDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace inputstest {

using vb::Variant;

QStringList RecordingMessages::texts() const
{
    QStringList t;
    for (const vorn::ui::Notice &b : boxes)
        t << b.text;
    return t;
}

namespace {

// The published fifth-difference multipliers, each panel a 5 x 5 block: row = single year of the group split,
// column = the group of the panel's window (first and second group: groups 0-4; middle: g-2 .. g+2; next-to-last
// and last: the last five groups N-4 .. N).
const double kFirst[5][5] = {{0.3616, -0.2768, 0.1488, -0.0336, 0},
                             {0.2640, -0.0960, 0.0400, -0.0080, 0},
                             {0.1840, 0.0400, -0.0320, 0.0080, 0},
                             {0.1200, 0.1360, -0.0720, 0.0160, 0},
                             {0.0704, 0.1968, -0.0848, 0.0176, 0}};
// In all five panels a row sums to 0.2, and a column sums to 1 for the group being split and to 0
// for its neighbours. A split therefore keeps the group's total, and equal groups give equal
// fifths. Row 0 here: 0.0336 + 0.2272 - 0.0752 + 0.0144 = 0.2.
const double kSecond[5][5] = {{0.0336, 0.2272, -0.0752, 0.0144, 0},
                              {0.0080, 0.2320, -0.0480, 0.0080, 0},
                              {-0.0080, 0.2160, -0.0080, 0, 0},
                              {-0.0160, 0.1840, 0.0400, -0.0080, 0},
                              {-0.0176, 0.1408, 0.0912, -0.0144, 0}};
const double kMiddle[5][5] = {{-0.0128, 0.0848, 0.1504, -0.0240, 0.0016},
                              {-0.0016, 0.0144, 0.2224, -0.0416, 0.0064},
                              {0.0064, -0.0336, 0.2544, -0.0336, 0.0064},
                              {0.0064, -0.0416, 0.2224, 0.0144, -0.0016},
                              {0.0016, -0.0240, 0.1504, 0.0848, -0.0128}};
// This is kSecond turned by 180 degrees, and kLast is kFirst turned likewise: row 0 here is row 4
// of kSecond read backwards. A multiplier changed in one needs the same change in its mirror.
const double kNextToLast[5][5] = {{0, -0.0144, 0.0912, 0.1408, -0.0176},
                                  {0, -0.0080, 0.0400, 0.1840, -0.0160},
                                  {0, 0, -0.0080, 0.2160, -0.0080},
                                  {0, 0.0080, -0.0480, 0.2320, 0.0080},
                                  {0, 0.0144, -0.0752, 0.2272, 0.0336}};
const double kLast[5][5] = {{0, 0.0176, -0.0848, 0.1968, 0.0704},
                            {0, 0.0160, -0.0720, 0.1360, 0.1200},
                            {0, 0.0080, -0.0320, 0.0400, 0.1840},
                            {0, -0.0080, 0.0400, -0.0960, 0.2640},
                            {0, -0.0336, 0.1488, -0.2768, 0.3616}};

struct Params {
    const char *bpu;
    int year;
    const char *model;
    double pgr;
    double imr;
};
// B3 has no row for 2001, the same gap that hasData reports, so the two must change together.
const Params kParams[] = {{"B1", 2000, "West", 0.02, 30},
                          {"B1", 2001, "North", 0.015, 50},
                          {"B2", 2000, "South", 0.01, 15},
                          {"B2", 2001, "East", 0.012, 65},
                          {"B3", 2000, "West", 0.02, 45}};

const char *const kBpus[] = {"B1", "B2", "B3"};
const int kYears[] = {2000, 2001};
const char *const kYll[] = {"F0", "F01-4", "F05-14", "F15-44", "F45-w", "M0", "M01-4", "M05-14", "M15-44", "M45-w"};
const char *const kYld[] = {"F0-14", "F15-44", "F45-w", "M0-14", "M15-44", "M45-w"};
// Lower age of the band at the same index in kYld. The constructor derives the stored ages from
// it, so both arrays must keep one order.
const int kYldLower[] = {0, 15, 45, 0, 15, 45};

bool hasData(int b, int y)
{
    return !(b == 2 && y == 1);
}

} // namespace

// A group ends where the next one starts, and the last, from 50, is open. The row argument of the
// fixture functions indexes this list.
const std::vector<int> kPndStarts = {0, 1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};

// Fills a 5n by n multiplier matrix and applies it to the n closed groups; the last element of
// groups is the open one and is never split. With n below 5 the five-wide windows would leave the
// matrix. Eleven groups give n = 10 and so 50 single years, plus one element if open is set.
std::vector<double> referenceSingleYears(const std::vector<double> &groups, bool open)
{
    const int n = int(groups.size()) - 1; // groups split: 0 .. n-1
    std::vector<std::vector<double>> M(size_t(5 * n), std::vector<double>(size_t(n), 0.0));
    for (int g = 0; g < n; ++g) {
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                int col = 0;
                double w = 0;
                if (g == 0) {
                    col = c;
                    w = kFirst[r][c];
                } else if (g == 1) {
                    col = c;
                    w = kSecond[r][c];
                } else if (g == n - 2) {
                    col = n - 5 + c;
                    w = kNextToLast[r][c];
                } else if (g == n - 1) {
                    col = n - 5 + c;
                    w = kLast[r][c];
                } else {
                    // With n = 10, group 3 draws on groups 1 to 5, while groups 8 and 9 both use 5
                    // to 9.
                    col = g - 2 + c;
                    w = kMiddle[r][c];
                }
                M[size_t(5 * g + r)][size_t(col)] += w;
            }
        }
    }
    std::vector<double> out(size_t(5 * n), 0.0);
    bool negative = false;
    for (int i = 0; i < 5 * n; ++i) {
        for (int j = 0; j < n; ++j)
            out[size_t(i)] += M[size_t(i)][size_t(j)] * groups[size_t(j)];
        if (out[size_t(i)] < 0)
            negative = true;
    }
    // One negative year discards the multiplier result for the whole series, not just for its own
    // group: a closed group of 50 then gives 10 a year.
    if (negative)
        for (int i = 0; i < 5 * n; ++i)
            out[size_t(i)] = groups[size_t(i / 5)] / 5.0;
    if (open)
        out.push_back(groups[size_t(n)]);
    return out;
}

// Sums a yearly count that falls linearly with age, then rounds it. Row 1 with sex, b and y all 0
// covers ages 1 to 4: 200 * (4 - 10/120) = 783.33, returned as 783. The open row is summed up to
// age 89, where the factor is still above zero.
int fixturePopulation(int sex, int b, int y, int row)
{
    const double base = 200 + 40 * b + 10 * y + 5 * sex;
    const int from = kPndStarts[size_t(row)];
    const int to = row + 1 < int(kPndStarts.size()) ? kPndStarts[size_t(row) + 1] : 90;
    double sum = 0;
    for (int x = from; x < to; ++x)
        sum += base * (1.0 - x / 120.0);
    return int(std::lround(sum));
}

double fixtureRate(int sex, int row)
{
    const double factor = sex == 1 ? 1.1 : 1.0;
    if (row == 0)
        return 0.03 * factor;
    if (row == 1)
        return 0.002 * factor;
    // The open group's survivors live 1 / rate years: 25, so they die by about 75 as a population's do.
    if (row + 1 == int(kPndStarts.size()))
        return 0.04 * factor;
    // The rate grows exponentially with the group's start age: for sex 0, start 5 gives about
    // 0.00067 and start 45 about 0.0074.
    return 0.0005 * std::exp(0.06 * kPndStarts[size_t(row)]) * factor;
}

// The three causes together take 0.70 + 0.03k, at most 0.97 at k = 9, so their shares stay below 1
// in all ten groups.
double fixtureCsmp(int c, int k)
{
    return (c == 0 ? 0.30 : c == 1 ? 0.25 : 0.15) + 0.01 * k;
}
// Kind 0 is cause A01, and kinds 1 to 3 are the sequelae S1A, S1B and S2A; k indexes kYld.
double fixtureIncidence(int kind, int k)
{
    return 0.001 * (kind + 1) * (k + 1);
}
// k % 3 gives both sexes the same values: k = 1 and k = 4 both yield 0.02 for kind 0. Swapped
// sexes would show in the incidence but not here.
double fixturePrevalence(int kind, int k)
{
    return 0.01 * (kind + 1) * (k % 3 + 1);
}
// Here j is the age column, without a split by sex. Kind 3, j 2, y 1 gives 0.4 + 0.04 + 0.005 =
// 0.445.
double fixtureWeight(int kind, int j, int y)
{
    return 0.1 * (kind + 1) + 0.02 * j + 0.005 * y;
}

namespace {

// The multipliers split five-year groups, so rows 0 and 1-4 are added into one: twelve typed rows
// become eleven groups.
std::vector<double> mergedGroups(const std::vector<double> &rows)
{
    std::vector<double> g;
    g.push_back(rows[0] + rows[1]);
    for (size_t r = 2; r < rows.size(); ++r)
        g.push_back(rows[r]);
    return g;
}

// The single years of the merged 0-4 group scaled back to the typed groups 0 and 1-4.
std::vector<double> typedFirstYears(std::vector<double> years, const std::vector<double> &rows)
{
    // Year 0 takes the typed count itself; years 1 to 4 keep their relative shape but are scaled
    // to sum to rows[1]. Typed counts of 200 and 783 thus still total 983 over the five years.
    years[0] = rows[0];
    const double curve = years[1] + years[2] + years[3] + years[4];
    for (int a = 1; a < 5; ++a)
        years[size_t(a)] *= rows[1] / curve;
    return years;
}

} // namespace

std::vector<double> referencePopulation(int sex, int b, int y)
{
    std::vector<double> rows;
    for (size_t r = 0; r < kPndStarts.size(); ++r)
        rows.push_back(fixturePopulation(sex, b, y, int(r)));
    return typedFirstYears(referenceSingleYears(mergedGroups(rows), true), rows);
}

// Rates become deaths per typed group first, and those unrounded counts are then split, so the
// result is not a single-year population times a rate.
std::vector<double> referenceDeaths(int sex, int b, int y)
{
    std::vector<double> rows;
    for (size_t r = 0; r < kPndStarts.size(); ++r)
        rows.push_back(fixtureRate(sex, int(r)) * fixturePopulation(sex, b, y, int(r)));
    return typedFirstYears(referenceSingleYears(mergedGroups(rows), true), rows);
}

// The study loaders read back what the inserts wrote, so the rows must be in place before ctx is
// filled. The single-year arrays are not built here but in buildSingleYears.
InputsFixture::InputsFixture() : m_dir(vorntest::makeTempDir())
{
    path = QDir(m_dir->path()).filePath(QStringLiteral("study.mdb"));
    vorn::createStudyDatabase(path);
    db.open(path);
    db.begin();
    using V = Variant;
    auto i16 = [](int v) { return V(int16_t(v)); };

    exec(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, Slct) VALUES ('S1', 2000, 'Study one', -1)"));
    exec(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, Slct) VALUES ('S1', 2001, 'Study one', 0)"));
    exec(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, Slct) VALUES ('S2', 2000, 'Study two', 0)"));
    for (int b = 0; b < 3; ++b)
        exec(QStringLiteral("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty) VALUES ('S1', ?, 'Unit', ?)"),
             {V(kBpus[b]), i16(b + 1)});
    // One row per PND start; the shorter YLL and YLD lists fill the first rows.
    const int yll[] = {0, 1, 5, 15, 45};
    const int yld[] = {0, 15, 45};
    // The three columns are independent lists sharing rows: row 3 holds YLL 15, YLD null and PND
    // 10.
    for (size_t r = 0; r < kPndStarts.size(); ++r)
        exec(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES ('S1', ?, ?, ?)"),
             {r < 5 ? i16(yll[r]) : V::null(), r < 3 ? i16(yld[r]) : V::null(), i16(kPndStarts[r])});

    exec(QStringLiteral("INSERT INTO _DctBDMGrps (GrpCd, \"Group\") VALUES ('1', 'Group one'), ('2', 'Group two'), "
                        "('3', 'Group three')"));
    exec(QStringLiteral("INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES ('11', 'Sub one', '1'), "
                        "('21', 'Sub two', '2')"));
    exec(QStringLiteral("INSERT INTO _DctBDMClstr (ClstrCd, Cluster, SGrpCd) VALUES ('1101', 'Cl one', '11'), "
                        "('2101', 'Cl two', '21')"));
    // C09 gets no data rows and is left out of the later UPDATE. B01 and B02, marked -1 in Sqla,
    // have their incidence and prevalence stored per sequela, while A01 has its own rows in
    // DatADW.
    exec(QStringLiteral("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A01', 'Cause A', '1101', 0), "
                        "('B01', 'Cause B', '1101', -1), ('B02', 'Cause C', '2101', -1), ('C09', 'Other', '2101', 0)"));
    exec(QStringLiteral("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('S1A', 'Seq a'), ('S1B', 'Seq b'), "
                        "('S2A', 'Seq c')"));
    exec(QStringLiteral("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('S1B', 'B01'), ('S1A', 'B01'), "
                        "('S2A', 'B02')"));

    for (const Params &p : kParams)
        exec(QStringLiteral("INSERT INTO DatDmgphyPrmtrs (BPUID, YEAR, Cdmdl, PGR, IMR) VALUES (?, ?, ?, ?, ?)"),
             {V(p.bpu), i16(p.year), V(p.model), V(p.pgr), V(p.imr)});

    const char *const causes[] = {"A01", "B01", "B02"};
    for (int y = 0; y < 2; ++y) {
        for (int b = 0; b < 3; ++b) {
            if (!hasData(b, y))
                continue;
            const V bpu(kBpus[b]);
            const V year = i16(kYears[y]);
            // Highest ages first: the builders must order the rows themselves.
            for (int r = int(kPndStarts.size()) - 1; r >= 0; --r) {
                exec(QStringLiteral("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, ?, ?, ?, ?)"),
                     {bpu, year, i16(kPndStarts[size_t(r)]), V(fixturePopulation(1, b, y, r)),
                      V(fixturePopulation(0, b, y, r))});
                // The columns run F, M here but M, F in DatPOP above, so the arguments are swapped
                // too: sex 0 is F and sex 1 is M.
                exec(QStringLiteral("INSERT INTO DatASDR (BPUID, YEAR, Bai, F, M) VALUES (?, ?, ?, ?, ?)"),
                     {bpu, year, i16(kPndStarts[size_t(r)]), V(fixtureRate(0, r)), V(fixtureRate(1, r))});
            }
            for (int c = 0; c < 3; ++c)
                for (int k = 9; k >= 0; --k)
                    exec(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES (?, ?, ?, ?, ?)"),
                         {bpu, year, V(causes[c]), V(kYll[k]), V(fixtureCsmp(c, k))});
            for (int k = 5; k >= 0; --k) {
                const V asg(kYld[k]);
                const int lo = kYldLower[k];
                // Ages are offsets from the band's lower age: k = 1 starts at 15, giving ago 17,
                // DURN 6 and agp 18. The sequela rows use other offsets, so for the same group a
                // value read from the wrong table differs.
                exec(QStringLiteral("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp) "
                                    "VALUES (?, ?, 'A01', ?, ?, ?, ?, ?, ?)"),
                     {bpu, year, asg, V(fixtureIncidence(0, k)), V(fixturePrevalence(0, k)), V(float(lo + 2)),
                      V(float(5 + k)), V(float(lo + 3))});
                const char *const seqs[] = {"S1A", "S1B", "S2A"};
                for (int s = 0; s < 3; ++s) {
                    if (s == 2 && b == 1)
                        continue; // B2 has no rows for S2A
                    exec(
                        QStringLiteral("INSERT INTO DatADWSqla (BPUID, YEAR, COBCd, SqlaCd, ASG, i, P, ago, DURN, agp) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {bpu, year, V(s < 2 ? "B01" : "B02"), V(seqs[s]), asg, V(fixtureIncidence(s + 1, k)),
                         V(fixturePrevalence(s + 1, k)), V(float(lo + 1)), V(float(2 + k)), V(float(lo + 4))});
                }
            }
        }
    }
    // The order must match the kind argument of fixtureWeight, which is the index into this array.
    const char *const weightCodes[] = {"A01", "S1A", "S1B", "S2A"};
    const char *const columns[] = {"U0-14", "U15-44", "U45-w"};
    for (int y = 1; y >= 0; --y)
        for (int j = 2; j >= 0; --j)
            for (int kind = 3; kind >= 0; --kind)
                exec(QStringLiteral("INSERT INTO DatDwt (BDSId, YEAR, COBCd, ASG, Dwt) VALUES ('S1', ?, ?, ?, ?)"),
                     {i16(kYears[y]), V(weightCodes[kind]), V(columns[j]), V(float(fixtureWeight(kind, j, y)))});
    // Another study's weights for the same codes and year must not be taken.
    for (int j = 0; j < 3; ++j)
        exec(QStringLiteral("INSERT INTO DatDwt (BDSId, YEAR, COBCd, ASG, Dwt) VALUES ('S2', 2000, 'A01', ?, 0.99)"),
             {V(columns[j])});

    db.commit();
    // The flag column is named after the study id, and the UPDATE that follows can run only once
    // it exists.
    db.addBooleanColumn(QStringLiteral("_DctBDM"), QStringLiteral("S1"));
    exec(QStringLiteral("UPDATE _DctBDM SET S1 = -1 WHERE CobCd IN ('A01', 'B01', 'B02')"));

    // The study context as the study loaders fill it, with both years of the study.
    ctx.sBDSId = QStringLiteral("S1");
    ctx.iBDSYear = 2000;
    vorn::StudyReport report;
    auto asg = [](const Variant &def, int code, Variant &result) { return vorn::ASGDfn(def, code, result); };
    vorn::InitAgeGrps(db, ctx.sBDSId, ctx, asg, report, &errors);
    vorn::InitCobcd(db, ctx, &errors);
    vorn::InitBPU(db, QStringLiteral("_DctBPU"), ctx, report, &errors);
    vorn::LoadDmgphyPrmtrs(db, ctx.sBDSId, ctx.ArrDmgphyPrmtrs, &errors);
    vb::VArray years = vb::VArray::make1D(2);
    years.at({0}) = i16(2000);
    years.at({1}) = i16(2001);
    ctx.VctrYrLst = Variant(years);
    // The four loaders share errors, so one check covers them. It is an EXPECT because gtest's
    // fatal asserts cannot be used in a constructor.
    EXPECT_TRUE(errors.errors.empty());

    const QString stp = vorntest::shippedSetupFile();
    // The builders take their coefficients from the shipped setup file while referenceSingleYears
    // uses the tables typed above, so comparing the two results also tests the file.
    settings.ArrOAIGD = vorn::LoadOAIGD(stp);
    settings.vUprAgeIntvl = V(int16_t(1));
    EXPECT_EQ(vorn::LoadSpragueCoefficients(stp, panels, &messages), vorn::PanelLoad::Loaded);

    run.errors = &errors;
    run.messages = &messages;
}

void InputsFixture::exec(const QString &sql, const vorn::db::Params &params)
{
    db.execute(sql, params);
}

// Runs SQL that the table's CHECK constraints would refuse, over a second connection while db is
// closed. Returns the rows changed by the last INSERT, UPDATE or DELETE, or -1 together with a
// test failure. The db connection is reopened in either case.
int InputsFixture::execUnchecked(const char *sql)
{
    db.close();
    sqlite3 *raw = nullptr;
    int changed = -1;
    if (sqlite3_open(path.toUtf8().constData(), &raw) == SQLITE_OK
        && sqlite3_exec(raw, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        changed = sqlite3_changes(raw);
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    db.open(path);
    return changed;
}

// Fills ctx.ArrPop4D and then ctx.ArrDth4D by the same two steps: build the grouped array, then
// split it with the shared panels. InitPndAgeCode goes first because it is handed the ctx and
// settings that the later calls work from. Tests that need the single-year arrays must call this
// after construction.
void InputsFixture::buildSingleYears()
{
    vorn::InitPndAgeCode(db, ctx, settings, &messages);
    const Variant pop = vorn::Build4DArrPopData(db, ctx, &errors);
    ctx.ArrPop4D = vorn::Build4DArrSnglYr(pop, settings, ctx, panels, run, QStringLiteral("DatPOP"));
    const Variant deaths = vorn::Build4DArrDthData(db, ctx, run);
    ctx.ArrDth4D = vorn::Build4DArrSnglYr(deaths, settings, ctx, panels, run, QStringLiteral("DatASDR"));
}

} // namespace inputstest
