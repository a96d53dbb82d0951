// The synthetic study: dictionaries, study definition and every input table of the burden computation.
#include "StudyGenerator.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "results/BatchInsert.h"
#include "studydb/StudyDatabase.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <random>

namespace vorn::demo {

using vb::Variant;
using vb::VArray;

namespace {

// One cause of the dictionary and the shape of its burden.
struct CauseSpec {
    // cluster must equal a Cluster::code in kClusters. The cause row stores this code, and
    // kClusters supplies the cluster dictionary.
    QString code, name, cluster;
    // Empty means the cause itself carries the epidemiology, written to DatADW. Otherwise each
    // name becomes its own dictionary entry with rows in DatADWSqla.
    QStringList sequelaNames;
    enum Profile { Young, Adult, Old } profile;
    double deathShare; // relative share of all deaths
    double incidence;  // new cases per person per year at the profile's peak
    double duration;   // years; capped by the remaining life span
    double weight;     // disability weight of the first sequela (or the cause)
};

// One line of a three-level tree, flattened: the group and subgroup are repeated on each cluster
// that belongs to them.
struct Cluster {
    QString group, groupName, subgroup, subgroupName, code, name;
};

// Order and length matter, because generatedCauses() deals its causes out over this list by index.
// Group B stands on two rows, which the dictionary inserts have to tolerate.
const std::vector<Cluster> kClusters = {
    {QStringLiteral("A"), QStringLiteral("Communicable, maternal, perinatal and nutritional conditions"),
     QStringLiteral("A1"), QStringLiteral("Infectious and parasitic diseases"), QStringLiteral("A101"),
     QStringLiteral("Respiratory and enteric infections")},
    {QStringLiteral("B"), QStringLiteral("Noncommunicable diseases"), QStringLiteral("B1"),
     QStringLiteral("Chronic diseases"), QStringLiteral("B101"),
     QStringLiteral("Cardiovascular and metabolic diseases")},
    {QStringLiteral("B"), QStringLiteral("Noncommunicable diseases"), QStringLiteral("B2"),
     QStringLiteral("Mental disorders"), QStringLiteral("B201"), QStringLiteral("Neuropsychiatric conditions")},
    {QStringLiteral("C"), QStringLiteral("Injuries"), QStringLiteral("C1"), QStringLiteral("Unintentional injuries"),
     QStringLiteral("C101"), QStringLiteral("Transport injuries")},
};

std::vector<CauseSpec> demoCauses()
{
    auto q = [](const char *text) { return QString::fromLatin1(text); };
    return {
        {q("A0101"),
         q("Tuberculosis"),
         q("A101"),
         {q("Pulmonary tuberculosis"), q("Extrapulmonary tuberculosis")},
         CauseSpec::Adult,
         0.06,
         0.0012,
         1.5,
         0.27},
        {q("A0102"), q("Diarrhoeal diseases"), q("A101"), {}, CauseSpec::Young, 0.05, 0.35, 0.02, 0.11},
        {q("B0101"),
         q("Ischaemic heart disease"),
         q("B101"),
         {q("Acute myocardial infarction"), q("Angina pectoris"), q("Congestive heart failure")},
         CauseSpec::Old,
         0.22,
         0.004,
         8,
         0.12},
        {q("B0102"),
         q("Diabetes mellitus"),
         q("B101"),
         {q("Diabetic foot"), q("Diabetic retinopathy")},
         CauseSpec::Old,
         0.05,
         0.003,
         15,
         0.07},
        {q("B0201"), q("Unipolar depressive disorders"), q("B201"), {}, CauseSpec::Adult, 0.005, 0.02, 0.6, 0.35},
        {q("C0101"), q("Road traffic injuries"), q("C101"), {}, CauseSpec::Adult, 0.04, 0.006, 0.3, 0.21},
    };
}

// Builds n causes whose clusters and profiles follow from the index and whose burden figures are
// drawn at random. It advances the caller's generator by four draws per cause, so changing the
// number or order of draws changes every later random figure for the same seed.
std::vector<CauseSpec> generatedCauses(int n, int sequelae, std::mt19937 &rng)
{
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<CauseSpec> causes;
    for (int c = 0; c < n; ++c) {
        CauseSpec s;
        s.code = QStringLiteral("C%1").arg(c + 1, 4, 10, QLatin1Char('0'));
        s.name = QStringLiteral("Cause %1").arg(c + 1);
        // Round robin over the clusters: with four of them, the fifth cause (c = 4) is back in
        // A101.
        s.cluster = kClusters[size_t(c) % kClusters.size()].code;
        for (int q = 0; q < sequelae; ++q)
            s.sequelaNames << QStringLiteral("Sequela %1 of cause %2").arg(q + 1).arg(c + 1);
        // The 3 is the number of Profile enumerators, so the cast always yields a valid one.
        // Causes 1, 2 and 3 are Young, Adult and Old, and cause 4 is Young again.
        s.profile = CauseSpec::Profile(c % 3);
        s.deathShare = 0.2 + u(rng);
        s.incidence = 0.0005 + 0.01 * u(rng);
        s.duration = 0.1 + 10 * u(rng);
        s.weight = 0.05 + 0.4 * u(rng);
        causes.push_back(s);
    }
    return causes;
}

// The index is zero-based and the code one-based: A0101 with s = 0 gives A0101S1. The dictionary,
// the cause map, the epidemiology and the weights all take their codes from here, so they agree.
QString sequelaCode(const CauseSpec &c, int s)
{
    return c.code + QStringLiteral("S") + QString::number(s + 1);
}

// Relative size of a cause's burden at an age, by profile.
double ageProfile(CauseSpec::Profile p, double age)
{
    // The curves are not scaled to a common peak. Young is about 1 at birth, Adult reaches 1.05 at
    // 35, and Old passes 1 above 75 (about 2.3 at 85). Callers that need a fraction must cap the
    // result.
    switch (p) {
    case CauseSpec::Young: return std::exp(-age / 8.0) + 0.1 * std::exp((age - 80) / 10.0);
    case CauseSpec::Adult: return std::exp(-std::pow((age - 35) / 18.0, 2)) + 0.05;
    case CauseSpec::Old: return std::exp((age - 75) / 12.0);
    }
    return 1;
}

// Death rate per person and year (Gompertz above childhood, high in the first year).
double deathRate(double age, bool male)
{
    // The age passed in is a group's middle. With the default groups, 0 to 1 gives 0.5 and takes
    // the infant rate, 1 to 5 gives 3 and takes 0.0015, and 5 to 10 gives 7.5 and is the first on
    // the exponential curve.
    double m;
    if (age < 1)
        m = 0.022;
    else if (age < 5)
        m = 0.0015;
    else
        m = 0.0002 * std::exp(0.085 * age) + 0.0004;
    if (male)
        m *= 1.3;
    // The cap holds before the caller multiplies by the unit's risk. The default open group, taken
    // at age 90, gives about 0.42 for women and 0.55 for men, so it stays below the cap.
    return std::min(m, 0.8);
}

// The middle of an age group (the open group: five years above its start).
double middle(const std::vector<int> &starts, size_t j)
{
    return j + 1 < starts.size() ? (starts[j] + starts[j + 1]) / 2.0 : starts[j] + 5.0;
}

// Years covered by group j. The open last group has no upper bound and counts as 15 years, which
// sets its share of the population and the spread of its onset ages.
double width(const std::vector<int> &starts, size_t j)
{
    return j + 1 < starts.size() ? starts[j + 1] - starts[j] : 15.0;
}

// The table of start ages with columns YLL, YLD, PND in that order. labelsOf() picks a column by
// this number and generateStudy() writes the columns to _DfnAgeGrps in the same order, so the
// three places must change together.
VArray ageDefinition(const StudyShape &s)
{
    // The longest set decides the row count and shorter ones are filled with Null. By default that
    // is 19 rows, with 8 ages and 11 Nulls in the YLL and YLD columns.
    const size_t rows = std::max({s.pndStarts.size(), s.yldStarts.size(), s.yllStarts.size()});
    VArray d = VArray::make2D(int(rows), 3);
    const std::vector<int> *cols[] = {&s.yllStarts, &s.yldStarts, &s.pndStarts};
    for (int c = 0; c < 3; ++c)
        for (size_t r = 0; r < rows; ++r)
            d.at({int(r), c}) = r < cols[c]->size() ? Variant(int16_t((*cols[c])[r])) : Variant::null();
    return d;
}

// Labels come from ASGDfnMF, not from formatting done here, so the input tables carry the spelling
// that routine produces. The column is numbered as in ageDefinition().
QStringList labelsOf(const StudyShape &s, int column)
{
    Variant result;
    ASGDfnMF(Variant(ageDefinition(s)), column, result);
    QStringList out;
    const VArray &a = result.array();
    for (int i = 0; i <= a.ubound(1); ++i)
        out << a.at({i}).toString();
    return out;
}

// The start age of a label ("M05-14" -> 5).
int startOf(const QString &label)
{
    return int(FnGetLwrAge(Variant(label)));
}

// Returns starts.size() when the age is not found. Callers pass an age read back from a label
// built from the same starts, so the result can be used as an index.
size_t groupIndex(const std::vector<int> &starts, int start)
{
    return size_t(std::find(starts.begin(), starts.end(), start) - starts.begin());
}

Variant text(const QString &s)
{
    return Variant(s);
}
Variant year16(int y)
{
    return Variant(int16_t(y));
}

} // namespace

StudyShape demoShape()
{
    return StudyShape{};
}

QStringList ageSexLabels(const std::vector<int> &starts)
{
    // All three sets get the same ages so that the definition has exactly one row per start.
    // Leaving the default 19 population ages would pad a shorter list with Nulls.
    StudyShape s;
    s.yllStarts = starts;
    s.yldStarts = starts;
    s.pndStarts = starts;
    return labelsOf(s, 0);
}

GeneratedCounts generateStudy(const QString &path, const StudyShape &shape)
{
    // One generator feeds the whole study in a fixed sequence: generated causes first, then units,
    // then epidemiology. The same shape and seed therefore repeat the same draws.
    std::mt19937 rng(shape.seed);
    std::uniform_real_distribution<double> u(0, 1);
    // The named causes use no random draws and ignore shape.sequelae.
    const std::vector<CauseSpec> causes = shape.generatedCauses > 0
                                              ? generatedCauses(shape.generatedCauses, shape.sequelae, rng)
                                              : demoCauses();
    const QString id = shape.studyId;
    GeneratedCounts counts;

    // Kept outside the try block, so an exception from here does not reach the handler that
    // deletes the file at path.
    createStudyDatabase(path);
    try {
        // Declared inside the try block: the batches, the transaction and the database object are
        // all destroyed before the handler removes the file.
        db::Database db;
        db.open(path);
        // The study's own column of the cause dictionary.
        db.addBooleanColumn(QStringLiteral("_DctBDM"), id, false);
        db::Transaction tx(db);

        // ---- dictionaries
        for (const Cluster &c : kClusters) {
            // Group B comes up twice in kClusters, and OR IGNORE lets its second insert pass
            // without an error. Groups go in before subgroups, and subgroups before clusters, so
            // each parent row exists first.
            db.execute(QStringLiteral("INSERT OR IGNORE INTO \"_DctBDMGrps\" (GrpCd, \"Group\") VALUES (?, ?)"),
                       {text(c.group), text(c.groupName)});
            db.execute(
                QStringLiteral("INSERT OR IGNORE INTO \"_DctBDMSGrps\" (SGrpCd, Subgroup, GrpCd) VALUES (?, ?, ?)"),
                {text(c.subgroup), text(c.subgroupName), text(c.group)});
            db.execute(QStringLiteral("INSERT INTO \"_DctBDMClstr\" (ClstrCd, Cluster, SGrpCd) VALUES (?, ?, ?)"),
                       {text(c.code), text(c.name), text(c.subgroup)});
        }
        for (const CauseSpec &c : causes) {
            // The study's column is named after its id. A column name cannot be a bound parameter,
            // so it is quoted and put into the text. The -1 is True in Visual Basic's convention
            // and marks the cause as part of this study.
            db.execute(
                QStringLiteral("INSERT INTO \"_DctBDM\" (CobCd, Disease, ClstrCd, Sqla, %1) VALUES (?, ?, ?, ?, -1)")
                    .arg(db::quoteIdentifier(id)),
                {text(c.code), text(c.name), text(c.cluster), Variant(!c.sequelaNames.isEmpty())});
            for (int s = 0; s < c.sequelaNames.size(); ++s) {
                db.execute(QStringLiteral("INSERT INTO \"_DctBDMSqla\" (SqlaCd, Sequela) VALUES (?, ?)"),
                           {text(sequelaCode(c, s)), text(c.sequelaNames[s])});
                db.execute(QStringLiteral("INSERT INTO \"_MapBDMSqla\" (SqlaCd, cobcd) VALUES (?, ?)"),
                           {text(sequelaCode(c, s)), text(c.code)});
            }
        }

        // ---- the study, its aggregation scheme, units and age groups
        for (int y : shape.years)
            db.execute(
                QStringLiteral("INSERT INTO \"_DctBDS\" (BDSId, Year, BDSTi, PAGSch, Slct) VALUES (?, ?, ?, ?, ?)"),
                {text(id), year16(y), text(shape.title), text(id), Variant(y == shape.currentYear)});
        // The study id doubles as the key of the aggregation scheme, matching the PAGSch value in
        // _DctBDS.
        db.execute(
            QStringLiteral(
                "INSERT INTO \"_DfnBPUPAGDscrptrs\" (PAGSch, BPU, PAG1, PAG2) VALUES (?, 'District', 'Province', "
                "'Region')"),
            {text(id)});
        for (int r = 0; r < shape.pag2; ++r)
            db.execute(QStringLiteral("INSERT INTO \"_DctPAG2\" (BDSId, PAG2Id, PAG2Name) VALUES (?, ?, ?)"),
                       {text(id), text(QStringLiteral("R%1").arg(r + 1)),
                        text(QStringLiteral("Region %1").arg(r + 1))});
        // Provinces are dealt to regions in turn: with two regions, P1 goes to R1, P2 to R2 and P3
        // to R1. The remainder needs pag2 to be at least 1.
        for (int p = 0; p < shape.pag1; ++p)
            db.execute(QStringLiteral("INSERT INTO \"_DctPAG1\" (BDSId, PAG1Id, PAG1Name, PAG2Id) VALUES (?, ?, ?, ?)"),
                       {text(id), text(QStringLiteral("P%1").arg(p + 1)),
                        text(QStringLiteral("Province %1").arg(p + 1)),
                        text(QStringLiteral("R%1").arg(p % shape.pag2 + 1))});
        QStringList bpuIds;
        // A fixed width keeps the ids in numeric order when sorted as text, up to 999 units.
        const int digits = shape.bpus > 99 ? 3 : 2;
        for (int b = 0; b < shape.bpus; ++b) {
            const QString bpu = QStringLiteral("B%1").arg(b + 1, digits, 10, QLatin1Char('0'));
            bpuIds << bpu;
            // Splits the units into consecutive blocks. With 5 units and 2 provinces, b = 0 to 2
            // give 0 and b = 3 and 4 give 1, so P1 gets three and P2 two. The product is 64-bit so
            // that it cannot overflow.
            const int pag1 = int(std::min<qint64>(qint64(b) * shape.pag1 / shape.bpus, shape.pag1 - 1));
            db.execute(
                QStringLiteral("INSERT INTO \"_DctBPU\" (BDSId, BPUID, BPUName, Prty, PAG1Id) VALUES (?, ?, ?, ?, ?)"),
                {text(id), text(bpu), text(QStringLiteral("District %1").arg(b + 1)), Variant(int16_t(b + 1)),
                 text(QStringLiteral("P%1").arg(pag1 + 1))});
        }
        const VArray def = ageDefinition(shape);
        for (int r = 0; r <= def.ubound(1); ++r)
            db.execute(QStringLiteral("INSERT INTO \"_DfnAgeGrps\" (BDSId, YLL, YLD, PND) VALUES (?, ?, ?, ?)"),
                       {text(id), def.at({r, 0}), def.at({r, 1}), def.at({r, 2})});

        // ---- inputs per BPU and year
        const QStringList yll = labelsOf(shape, 0);
        const QStringList yld = labelsOf(shape, 1);
        // Values passed to add() must follow the column order given here. Note that DatPOP has M
        // before F while DatASDR has F before M.
        auto cols = [](const char *names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); };
        BatchInsert pop(db, QStringLiteral("DatPOP"), cols("BPUID YEAR Bai M F"));
        BatchInsert asdr(db, QStringLiteral("DatASDR"), cols("BPUID YEAR Bai F M P"));
        BatchInsert dmg(db, QStringLiteral("DatDmgphyPrmtrs"), cols("BPUID YEAR Cdmdl PGR IMR"));
        BatchInsert csm(db, QStringLiteral("DatCSM"), cols("BPUID YEAR COBCd ASG CSMP"));
        BatchInsert adw(db, QStringLiteral("DatADW"), cols("BPUID YEAR COBCd ASG i P ago DURN agp"));
        BatchInsert adwSqla(db, QStringLiteral("DatADWSqla"), cols("BPUID YEAR COBCd SqlaCd ASG i P ago DURN agp"));
        BatchInsert dwt(db, QStringLiteral("DatDwt"), cols("BDSId YEAR COBCd ASG Dwt"));

        for (int b = 0; b < shape.bpus; ++b) {
            const QString &bpu = bpuIds[b];
            // Between 20,000 and 200,000 people, drawn once per unit so that its years stay
            // comparable.
            const double size = 20000 + 180000 * u(rng); // people in the unit
            const double risk = 0.8 + 0.4 * u(rng);      // the unit's level of ill health
            for (size_t yi = 0; yi < shape.years.size(); ++yi) {
                const int y = shape.years[yi];
                // Growth of 1.2% per step in the list of years, whatever the gap between them. It
                // matches the 0.012 written as PGR below.
                const double grown = size * std::pow(1.012, double(yi));
                // Population and death rates by population age group.
                double norm = 0;
                // The sum of the unscaled group sizes. Dividing by it makes the groups add up to
                // the unit's population before rounding.
                for (size_t j = 0; j < shape.pndStarts.size(); ++j)
                    norm += width(shape.pndStarts, j) * std::exp(-0.025 * middle(shape.pndStarts, j));
                for (size_t j = 0; j < shape.pndStarts.size(); ++j) {
                    const double mid = middle(shape.pndStarts, j);
                    const double people = grown * width(shape.pndStarts, j) * std::exp(-0.025 * mid) / norm;
                    const int f = int(std::lround(people * 0.51)), m = int(std::lround(people * 0.49));
                    pop.add({text(bpu), year16(y), Variant(int16_t(shape.pndStarts[j])), Variant(m), Variant(f)});
                    const double rf = deathRate(mid, false) * risk, rm = deathRate(mid, true) * risk;
                    // P is the mean of both rates weighted by population. The max avoids dividing
                    // by zero when both counts round to 0, and P is then 0.
                    asdr.add({text(bpu), year16(y), Variant(int16_t(shape.pndStarts[j])), Variant(rf), Variant(rm),
                              Variant((rf * f + rm * m) / std::max(1, f + m))});
                    counts.population++;
                    counts.deathRates++;
                }
                dmg.add({text(bpu), year16(y), text(QStringLiteral("West")), Variant(0.012),
                         Variant(18.0 + 10 * risk)});

                // Cause-of-death proportions per YLL group: the causes share 75% of the deaths.
                for (const QString &label : yll) {
                    // Labels exist for both sexes, and only the start age is read from them, so
                    // men and women of an age group get equal shares.
                    const size_t j = groupIndex(shape.yllStarts, startOf(label));
                    const double mid = middle(shape.yllStarts, j);
                    double total = 0;
                    for (const CauseSpec &c : causes)
                        total += c.deathShare * ageProfile(c.profile, mid);
                    for (const CauseSpec &c : causes) {
                        // Scaled so that the shares under each label sum to 0.75: two causes
                        // weighing 0.3 and 0.1 get 0.5625 and 0.1875.
                        const double share = 0.75 * c.deathShare * ageProfile(c.profile, mid) / total;
                        csm.add({text(bpu), year16(y), text(c.code), text(label), Variant(share)});
                        counts.causeOfDeath++;
                    }
                }

                // Epidemiology per YLD group, of each cause or of each of its sequelae.
                for (const CauseSpec &c : causes) {
                    const int parts = std::max<int>(1, int(c.sequelaNames.size()));
                    for (int s = 0; s < parts; ++s)
                        for (const QString &label : yld) {
                            const size_t j = groupIndex(shape.yldStarts, startOf(label));
                            const double mid = middle(shape.yldStarts, j);
                            // A weighting, not an exact partition: the first part gets more than
                            // the others. The factors sum to 1.3 for one part, 1.075 for two and
                            // 1.0 for three.
                            const double split = 1.0 / parts * (s == 0 ? 1.3 : 0.85);
                            // The profile is capped at 1 so that c.incidence stays the peak, then
                            // varied by up to 10% either way.
                            const double i = c.incidence * risk * split * std::min(1.0, ageProfile(c.profile, mid))
                                             * (0.9 + 0.2 * u(rng));
                            // At or below the group's middle by at most a quarter of its width, so
                            // it stays inside the group: for 15 to 30 it lies between 18.75 and
                            // 22.5.
                            const float onset = float(mid - 0.25 * width(shape.yldStarts, j) * u(rng));
                            // Varied by up to 20%, then cut so that onset plus duration does not
                            // pass 95, but never below 0.1 years.
                            const float durn = float(std::min(c.duration * (0.8 + 0.4 * u(rng)),
                                                              std::max(0.1, 95.0 - onset)));
                            // Prevalence as incidence times duration, capped: 0.05 a year over 10
                            // years would be 0.5 and becomes 0.4.
                            const double prev = std::min(0.4, i * durn);
                            // Half the duration after onset, at most 10 years: onset 40 gives 44
                            // for a duration of 8 and 50 for one of 30.
                            const float agp = float(onset + std::min(durn / 2.0, 10.0));
                            if (c.sequelaNames.isEmpty()) {
                                adw.add({text(bpu), year16(y), text(c.code), text(label), Variant(i), Variant(prev),
                                         Variant(onset), Variant(durn), Variant(agp)});
                            } else {
                                adwSqla.add({text(bpu), year16(y), text(c.code), text(sequelaCode(c, s)), text(label),
                                             Variant(i), Variant(prev), Variant(onset), Variant(durn), Variant(agp)});
                            }
                            counts.epidemiology++;
                        }
                }
            }
        }
        // Disability weights of the study and year, per code and age group (one sex's groups, as the sheet keeps them).
        QStringList weightGroups;
        // Taking only the F labels gives each age group once; the sex letter is then replaced, so
        // F05-14 becomes U05-14.
        for (const QString &label : yld)
            if (label.startsWith(u'F'))
                weightGroups << QStringLiteral("U") + label.mid(1);
        for (int y : shape.years)
            for (const CauseSpec &c : causes) {
                const int parts = std::max<int>(1, int(c.sequelaNames.size()));
                for (int s = 0; s < parts; ++s) {
                    const QString code = c.sequelaNames.isEmpty() ? c.code : sequelaCode(c, s);
                    // Each further sequela weighs 60% of the base more: 0.12 gives 0.12, 0.192 and
                    // 0.264. The age step below adds 1% of w per group.
                    const double w = std::min(0.9, c.weight * (1.0 + 0.6 * s));
                    for (int g = 0; g < weightGroups.size(); ++g) {
                        dwt.add({text(id), year16(y), text(code), text(weightGroups[g]),
                                 Variant(float(std::min(0.95, w * (1.0 + 0.01 * g))))});
                        counts.weights++;
                    }
                }
            }
        // Must come before the commit, so that rows still held in a batch belong to the
        // transaction.
        for (BatchInsert *t : {&pop, &asdr, &dmg, &csm, &adw, &adwSqla, &dwt})
            t->flush();
        tx.commit();
        db.close();
    } catch (...) {
        // Any failure removes the half-filled file. The bare throw passes on the original
        // exception with its type, so a caller can still catch vb::VbError.
        QFile::remove(path);
        throw;
    }
    return counts;
}

} // namespace vorn::demo
