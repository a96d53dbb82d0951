// The population, ASDR and demographic-parameter sheets: layout, stored rows, checks and Confirm.
#include "workbench/DemographicSheets.h"
#include "compinputs/AgeAtDeath.h"
#include "platform/db/Recordset.h"
#include "platform/value/VbError.h"
#include "setup/Bounds.h"
#include <QDateTime>
#include <cmath>

namespace vorn {

namespace {

// Starts the path from the study's age groups to the stored tables. The ages read here become the
// rows of ageRowsLayout, and stored population and death rates fill those rows only when they
// begin at the same ages. The confirm functions share one order: check the typed text, ask before
// overwriting, then delete and insert inside inTransaction. Their number conversions rely on that
// check having passed. Confirming the demographic parameters also updates the study's copy in
// StudyContext, after the table is committed.
std::vector<int> pndAges(const StudyContext &ctx)
{
    std::vector<int> out;
    if (!ctx.VctrPndAge.isArray())
        return out;
    const vb::VArray &a = ctx.VctrPndAge.array();
    // Walks the array's own bounds, so the result does not depend on whether it starts at 0 or 1.
    for (int i = a.lbound(); i <= a.ubound(); ++i)
        out.push_back(int(a(i).toDouble()));
    return out;
}

QString ageText(int age)
{
    return QString::number(age);
}

vb::Variant today()
{
    return vb::Variant::date(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// Runs the writes in one transaction: a failure or a No leaves the table as it was.
template <class F> void inTransaction(db::Database &db, F &&writes)
{
    // begin stands outside the try, so a transaction that failed to start is not rolled back.
    // commit stands inside it, so a failed commit is rolled back, and the caller still gets the
    // exception.
    db.begin();
    try {
        writes();
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

// A table name cannot be bound as a parameter, so it is joined into the SQL; the callers in this
// file pass fixed names. The age is bound as an integer, as it is when the rows are written.
bool rowStored(db::Database &db, const QString &table, const QString &bpu, int16_t year, const QString &bai)
{
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT Bai FROM ") + table
                                            + QStringLiteral(" WHERE BPUID = ? AND YEAR = ? AND Bai = ?"),
                                        {vb::Variant(bpu), vb::Variant(year), vb::Variant(int(bai.toInt()))});
    return !rs.eof();
}

// Lays out the study's rows first and fills them only if the stored ages are the same list in the
// same order, which is why both queries sort by Bai. Stored ages 0, 1, 5 against study ages 0, 1,
// 5, 10 are a mismatch: the rows stay blank and out.stored keeps the ages found, in the form
// storedMismatchQuestion takes.
StoredRows loadStored(db::Database &db, const StudyContext &ctx, const QString &sql, const QString &bpu, int16_t year,
                      bool openLast, bool asdr)
{
    StoredRows out;
    out.rows = ageRowsLayout(ctx, openLast);
    db::Recordset rs = db.openRecordset(sql, {vb::Variant(bpu), vb::Variant(year)});
    std::vector<std::pair<vb::Variant, vb::Variant>> values;
    for (; !rs.eof(); rs.moveNext()) {
        out.stored << storedText(rs.value(QStringLiteral("Bai")));
        values.push_back({rs.value(QStringLiteral("M")), rs.value(QStringLiteral("F"))});
    }
    if (values.empty()) {
        // Nothing stored: the empty sheet, its last group already open when the setup says so.
        return out;
    }
    QStringList expected;
    for (const AgeRow &r : out.rows)
        expected << r.bai;
    if (expected != out.stored) {
        out.mismatch = true;
        return out;
    }
    // Pairing by index holds because the two age lists were just found equal, so they have the
    // same length and order.
    for (size_t i = 0; i < values.size(); ++i) {
        out.rows[i].male = storedText(values[i].first);
        out.rows[i].female = storedText(values[i].second);
    }
    (void)asdr;
    return out;
}

// Blank text and text that is not a number both come back as no rate; checkAsdr tells the two
// apart for its messages.
std::optional<double> rate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return sheetNumber(text);
}

// A blank denominator means the rates are typed per person. Unreadable text becomes 0, which
// checkAsdr then refuses as less than 1, so the division by it in confirmAsdr is not reached.
double denominatorOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 1;
    return sheetNumber(text).value_or(0);
}

const QStringList &regionWords()
{
    static const QStringList w = {QStringLiteral("West"), QStringLiteral("South"), QStringLiteral("North"),
                                  QStringLiteral("East")};
    return w;
}

} // namespace

// A group's size is the distance to the next start: ages 0, 1, 5, 10 give 1, 4, 5. The last group
// has no next start, so it shows "w" when open and otherwise repeats the width before it, here 5.
// A single closed group has nothing to measure from and its size stays blank.
std::vector<AgeRow> ageRowsLayout(const StudyContext &ctx, bool openLast)
{
    const std::vector<int> ages = pndAges(ctx);
    std::vector<AgeRow> rows;
    for (size_t i = 0; i < ages.size(); ++i) {
        AgeRow r;
        r.bai = ageText(ages[i]);
        if (i + 1 < ages.size())
            r.size = ageText(ages[i + 1] - ages[i]);
        else if (openLast)
            r.size = QStringLiteral("w");
        else if (i > 0)
            r.size = ageText(ages[i] - ages[i - 1]);
        rows.push_back(r);
    }
    return rows;
}

StoredRows loadPopulation(db::Database &db, const StudyContext &ctx, const QString &bpu, int16_t year, bool openLast)
{
    return loadStored(db, ctx, QStringLiteral("SELECT Bai, M, F FROM DatPOP WHERE BPUID = ? AND YEAR = ? ORDER BY Bai"),
                      bpu, year, openLast, false);
}

StoredRows loadAsdr(db::Database &db, const StudyContext &ctx, const QString &bpu, int16_t year, bool openLast)
{
    // The rates alone decide what is stored; the population only weighs the persons rate.
    return loadStored(db, ctx,
                      QStringLiteral("SELECT Bai, M, F FROM DatASDR WHERE BPUID = ? AND YEAR = ? ORDER BY Bai"), bpu,
                      year, openLast, true);
}

int deleteStoredRows(db::Database &db, const QString &table, const QString &bpu, int16_t year)
{
    // The table name goes straight into a DELETE, so only the two sheets' own tables are let
    // through; any other name throws before the database is touched.
    if (table != QLatin1String("DatPOP") && table != QLatin1String("DatASDR"))
        throw vb::VbError(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("deleteStoredRows"));
    db.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE BPUID = ? AND YEAR = ?"),
               {vb::Variant(bpu), vb::Variant(year)});
    return db.recordsAffected();
}

QString storedMismatchQuestion(const QString &table, const QStringList &stored, const StudyContext &ctx)
{
    QStringList expected;
    // Only the starting ages are quoted, and openLast changes nothing but the last size, so false
    // serves for both kinds of last group.
    for (const AgeRow &r : ageRowsLayout(ctx, false))
        expected << r.bai;
    return QStringLiteral("The rows stored in ") + table + QStringLiteral(" for this unit and year begin at the ages ")
           + stored.join(QStringLiteral(", "))
           + QStringLiteral(", while the study's population and death age groups begin at ")
           + expected.join(QStringLiteral(", "))
           + QStringLiteral(".\rYes deletes these stored rows; No keeps them and opens Study Setup to change the age "
                            "groups.");
}

// Weighs the two rates by population: male 0.01 over 100 people and female 0.02 over 300 give (6 +
// 1) / 400 = 0.0175. With one rate missing the other is returned unweighted. The result is in the
// unit of the rates passed in, so confirmAsdr still has to divide it by the denominator.
double personsRate(const QString &male, const QString &female, double popMale, double popFemale)
{
    const auto m = rate(male), f = rate(female);
    if (m && f) {
        // Without any population there are no weights, and the formula below would divide by zero.
        if (popMale + popFemale == 0)
            return 0;
        return (*f * popFemale + *m * popMale) / (popFemale + popMale);
    }
    if (m)
        return *m;
    if (f)
        return *f;
    return 0;
}

namespace {

// Any column other than the male one is named Female, so callers must pass one of the two figure
// columns.
QString cellNamed(const QString &bai, int col, const QString &text)
{
    return QStringLiteral("\rAge-x ") + bai
           + (col == ageSheetColumn(agekey::male) ? QStringLiteral(", Male: \"") : QStringLiteral(", Female: \""))
           + text + QStringLiteral("\"");
}

// The figures a row holds, by the column of each.
struct SexCell {
    const char *key;
    QString AgeRow::*text;
};
// Pairs each column key with the matching AgeRow member, so the checks handle both sexes in one
// loop. Male comes first and is therefore reported first when both cells of a row are bad.
const SexCell kSexCells[] = {{agekey::male, &AgeRow::male}, {agekey::female, &AgeRow::female}};

} // namespace

// The order here sets the column numbers, and the keys let the rest of the code find a column
// without knowing its position. The given rule applies to Male and Female only; the other columns
// cannot be typed in.
grid::GridColumns ageSheetColumns(const grid::ColumnRule &figures)
{
    return {{QStringLiteral("Age-x"), 0, grid::readOnlyCells(), agekey::bai},
            {QStringLiteral("Size"), 0, grid::readOnlyCells(), agekey::size},
            {QStringLiteral("Male"), 0, figures, agekey::male},
            {QStringLiteral("Female"), 0, figures, agekey::female},
            {QStringLiteral("Persons"), 0, grid::readOnlyCells(), agekey::persons}};
}

int ageSheetColumn(const char *key)
{
    return grid::columnOfKey(ageSheetColumns(), key);
}

AgeRow ageRowOf(const grid::FlexGridModel &g, int row)
{
    // The values must follow the order of AgeRow's fields. Persons is left out, as it is worked
    // out from the other figures and not typed.
    return {grid::cellOf(g, row, agekey::bai), grid::cellOf(g, row, agekey::size), grid::cellOf(g, row, agekey::male),
            grid::cellOf(g, row, agekey::female)};
}

// The Persons cell is not touched, so it still shows the old figure until it is worked out again.
void setAgeRow(grid::FlexGridModel &g, int row, const AgeRow &cells)
{
    grid::setCellOf(g, row, agekey::bai, cells.bai);
    grid::setCellOf(g, row, agekey::size, cells.size);
    grid::setCellOf(g, row, agekey::male, cells.male);
    grid::setCellOf(g, row, agekey::female, cells.female);
}

// Compares where the groups begin, not their sizes, so an open last group does not count as a
// difference. The fault concerns the whole list of rows, hence -1 for both row and column.
std::optional<CellFault> checkAgeGroups(const std::vector<AgeRow> &rows, const StudyContext &ctx,
                                        const QString &bpuLevel)
{
    QStringList shown, study;
    for (const AgeRow &r : rows)
        shown << r.bai.trimmed();
    for (const AgeRow &r : ageRowsLayout(ctx, false))
        study << r.bai;
    if (shown == study)
        return std::nullopt;
    return CellFault{-1, -1,
                     QStringLiteral("The rows of the sheet begin at the ages ") + shown.join(QStringLiteral(", "))
                         + QStringLiteral(", while the study's population and death age groups begin at ")
                         + study.join(QStringLiteral(", "))
                         + QStringLiteral(". Add the missing groups with Enter in the Female cell of the last row, "
                                          "or choose the ")
                         + bpuLevel + QStringLiteral(" again on the first tab to lay the sheet out anew.")};
}

// Chooses the message for a cell already known to be bad; it returns a text even for a good one. A
// positive number that breaks a bound gets that bound's reason, and anything else gets the general
// message. With a multiplier other than 1 the product is spelled out, so 12 times 1000 is reported
// as 12000.
QString populationFault(const QString &bai, int col, const QString &text, const QString &multiplier,
                        const QString &nextBai)
{
    // The bound is on the people the cell stands for: the typed count times the multiplier.
    const QString mul = multiplier.trimmed().isEmpty() ? QStringLiteral("1") : multiplier.trimmed();
    const auto factor = sheetNumber(mul);
    if (const auto v = sheetNumber(text); v && *v > 0 && factor) {
        const double scaled = *v * *factor;
        const QString people
            = *factor == 1
                  ? QString()
                  : QStringLiteral(" (%1 times the multiplier %2: %3)").arg(text.trimmed(), mul, boundNumber(scaled));
        // The group's start and the next group's start go to groupCountFault with the count. -1
        // stands in when no next age can be read.
        const auto from = sheetNumber(bai), to = sheetNumber(nextBai);
        if (const QString why = groupCountFault(Quantity::Population, scaled, from.value_or(0), to.value_or(-1));
            !why.isEmpty())
            return QStringLiteral("Invalid Data. The population") + people + QLatin1Char(' ') + why
                   + QStringLiteral(".") + cellNamed(bai, col, text);
    }
    return QStringLiteral("Invalid Data. Population must be a positive integer. Either revise population number or "
                          "collapse age groups to have a positive number of people in each age sex group.")
           + cellNamed(bai, col, text);
}

// Reports only a positive count that breaks a bound. Blank, unreadable, zero or negative text
// gives no fault here, nor does a fraction by itself; checkPopulation is the one that refuses
// those.
std::optional<QString> populationCountFault(const QString &bai, int col, const QString &text, const QString &multiplier,
                                            const QString &nextBai)
{
    const QString mul = multiplier.trimmed().isEmpty() ? QStringLiteral("1") : multiplier.trimmed();
    const auto v = sheetNumber(text), factor = sheetNumber(mul), from = sheetNumber(bai), to = sheetNumber(nextBai);
    if (!v || !factor || *v <= 0
        || groupCountFault(Quantity::Population, *v * *factor, from.value_or(0), to.value_or(-1)).isEmpty())
        return std::nullopt;
    return populationFault(bai, col, text, mul, nextBai);
}

QString asdrRateFault(const QString &bai, int col, const QString &text, const QString &denominator)
{
    // The limit shown is the denominator as the check reads it, so a blank one is shown as 1.
    return QStringLiteral("A death rate must be a number from 0 to the denominator ")
           + sheetText(denominatorOf(denominator)) + QStringLiteral(".") + cellNamed(bai, col, text);
}

std::optional<CellFault> checkPopulation(const std::vector<AgeRow> &rows, const QString &multiplier)
{
    const QString mul = multiplier.trimmed().isEmpty() ? QStringLiteral("1") : multiplier;
    const auto factor = sheetNumber(mul);
    // The multiplier is checked before the rows because each count below is multiplied by it, and
    // -1, -1 marks a fault that belongs to no cell.
    if (!factor || *factor < 1 || *factor != std::floor(*factor))
        return CellFault{-1, -1, QStringLiteral("The multiplier must be a whole number of at least 1.")};
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const SexCell &sex : kSexCells) {
            const int c = ageSheetColumn(sex.key);
            const QString &t = rows[r].*sex.text;
            const auto v = sheetNumber(t);
            const double scaled = v ? *v * *factor : 0;
            const QString next = r + 1 < rows.size() ? rows[r + 1].bai : QString();
            const auto from = sheetNumber(rows[r].bai), to = sheetNumber(next);
            // The product has to be whole, not the typed number: 1.5 with a multiplier of 1000 is
            // 1500 people and passes, while 1.5 with a multiplier of 1 is refused. Blank cells
            // fail as well, so both sexes are needed in every row.
            if (!v || scaled <= 0 || scaled != std::floor(scaled)
                || !groupCountFault(Quantity::Population, scaled, from.value_or(0), to.value_or(-1)).isEmpty())
                return CellFault{int(r), c, populationFault(rows[r].bai, c, t, mul, next)};
        }
    }
    return std::nullopt;
}

ConfirmResult confirmPopulation(db::Database &db, const QString &bpu, int16_t year, const std::vector<AgeRow> &rows,
                                const QString &multiplier, const AskOverwrite &askOverwrite)
{
    ConfirmResult out;
    if ((out.fault = inSheet(checkPopulation(rows, multiplier), sheetgrid::population)))
        return out;
    // The check has already refused a multiplier that is not a number, so the value can be taken
    // directly.
    const double factor = multiplier.trimmed().isEmpty() ? 1 : *sheetNumber(multiplier);
    bool anyStored = false;
    // Once one stored row is found, the remaining ages are not queried.
    for (const AgeRow &r : rows)
        anyStored = anyStored || rowStored(db, QStringLiteral("DatPOP"), bpu, year, r.bai);
    if (anyStored && !(askOverwrite && askOverwrite())) {
        out.outcome = ConfirmOutcome::Declined;
        return out;
    }
    inTransaction(db, [&] {
        // Each age is deleted and inserted again, so stored rows at ages outside the sheet are
        // left alone. The products were checked to be whole, so the conversion to int drops no
        // fraction. The stored count already includes the multiplier.
        for (const AgeRow &r : rows) {
            db.execute(QStringLiteral("DELETE FROM DatPOP WHERE BPUID = ? AND YEAR = ? AND Bai = ?"),
                       {vb::Variant(bpu), vb::Variant(year), vb::Variant(r.bai.toInt())});
            db.execute(QStringLiteral("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F, UpdDt) VALUES (?, ?, ?, ?, ?, ?)"),
                       {vb::Variant(bpu), vb::Variant(year), vb::Variant(r.bai.toInt()),
                        vb::Variant(int(*sheetNumber(r.male) * factor)),
                        vb::Variant(int(*sheetNumber(r.female) * factor)), today()});
            ++out.written;
        }
    });
    out.outcome = ConfirmOutcome::Stored;
    return out;
}

std::optional<CellFault> checkAsdr(const std::vector<AgeRow> &rows, const QString &denominator)
{
    // The denominator is settled first, because it is both the upper limit for the typed rates and
    // the divisor that turns them into rates per person-year.
    const double d = denominatorOf(denominator);
    if (d < 1 || d != std::floor(d))
        return CellFault{-1, -1, QStringLiteral("The denominator must be a whole number of at least 1.")};
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const SexCell &sex : kSexCells) {
            const int c = ageSheetColumn(sex.key);
            const QString &t = rows[r].*sex.text;
            const QString where = cellNamed(rows[r].bai, c, t);
            if (t.trimmed().isEmpty()) {
                // An empty rate would reach the deaths as 0 or break their build: every row needs both.
                return CellFault{int(r), c,
                                 QStringLiteral("Please check the data input.Number of rows which are totally filled "
                                                "in, are not to be less than the age intervals specified in the "
                                                "grid.")
                                     + where};
            }
            const auto v = sheetNumber(t);
            // Limits the typed figure, before division: with a denominator of 1000, 1000 passes
            // this test and 1001 does not.
            if (!v || *v < 0 || *v > d)
                return CellFault{int(r), c, asdrRateFault(rows[r].bai, c, t, denominator)};
            // The one rule for a rate. No open group's floor: the rates serve the run's YLL, which takes a group
            // without deaths, and DALE names the life tables they cannot close.
            const auto next = r + 1 < rows.size() ? sheetNumber(rows[r + 1].bai) : std::nullopt;
            const auto here = sheetNumber(rows[r].bai);
            // The width is the gap to the next start, 4 for ages 1 and 5. The last row has no next
            // start and passes 0.
            const double width = next && here ? *next - *here : 0;
            // The bound is tested on the rate per person-year: 250 typed per 100000 is tested as
            // 0.0025.
            if (const QString why = deathRateFault(*v / d, width); !why.isEmpty())
                return CellFault{int(r), c,
                                 QStringLiteral("The death rate %1 per person-year ").arg(boundNumber(*v / d)) + why
                                     + QStringLiteral(".") + where};
        }
    }
    return std::nullopt;
}

ConfirmResult confirmAsdr(db::Database &db, const QString &bpu, int16_t year, const std::vector<AgeRow> &rows,
                          const std::vector<AgeRow> &population, const QString &denominator,
                          const AskOverwrite &askOverwrite)
{
    ConfirmResult out;
    if ((out.fault = inSheet(checkAsdr(rows, denominator), sheetgrid::deathRates)))
        return out;
    const double d = denominatorOf(denominator);
    bool anyStored = false;
    for (const AgeRow &r : rows)
        anyStored = anyStored || rowStored(db, QStringLiteral("DatASDR"), bpu, year, r.bai);
    if (anyStored && !(askOverwrite && askOverwrite())) {
        out.outcome = ConfirmOutcome::Declined;
        return out;
    }
    // Stores rates per person-year whatever the denominator typed, so 250 per 100000 is written as
    // 0.0025.
    auto scaled = [d](const QString &t) -> vb::Variant {
        const auto v = rate(t);
        return v ? vb::Variant(*v / d) : vb::Variant::null();
    };
    inTransaction(db, [&] {
        for (const AgeRow &r : rows) {
            double pm = 0, pf = 0;
            // Weights are matched by age and not by row position, so the population sheet may have
            // its rows in another order. Typed counts will do without their multiplier, since a
            // factor common to both sexes cancels out in personsRate.
            for (const AgeRow &p : population)
                if (sheetNumber(p.bai) == sheetNumber(r.bai)) {
                    pm = sheetNumber(p.male).value_or(0);
                    pf = sheetNumber(p.female).value_or(0);
                }
            const bool none = !rate(r.male) && !rate(r.female);
            db.execute(QStringLiteral("DELETE FROM DatASDR WHERE BPUID = ? AND YEAR = ? AND Bai = ?"),
                       {vb::Variant(bpu), vb::Variant(year), vb::Variant(r.bai.toInt())});
            // F comes before M here, unlike in DatPOP, and the values below follow that order.
            // personsRate works on the typed rates, so its result is divided by the denominator
            // like the other two.
            db.execute(
                QStringLiteral("INSERT INTO DatASDR (BPUID, YEAR, Bai, F, M, P, UpdDt) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {vb::Variant(bpu), vb::Variant(year), vb::Variant(r.bai.toInt()), scaled(r.female), scaled(r.male),
                 none ? vb::Variant::null() : vb::Variant(personsRate(r.male, r.female, pm, pf) / d), today()});
            ++out.written;
        }
    });
    out.outcome = ConfirmOutcome::Stored;
    return out;
}

std::optional<DemogParams> loadDemogParams(db::Database &db, const QString &bpu, int16_t year)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Cdmdl, PGR, IMR FROM DatDmgphyPrmtrs WHERE BPUID = ? AND YEAR = ?"),
        {vb::Variant(bpu), vb::Variant(year)});
    // No row is told apart from a row with blank values, and confirmDemogParams uses that to
    // decide whether to ask before replacing.
    if (rs.eof())
        return std::nullopt;
    return DemogParams{storedText(rs.value(0)), storedText(rs.value(1)), storedText(rs.value(2))};
}

std::optional<CellFault> checkDemogParams(const DemogParams &p)
{
    // The comparison ignores surrounding spaces but not case, so " West " passes and "west" does
    // not. The fault columns 0, 1 and 2 stand for model, PGR and IMR.
    if (!regionWords().contains(p.model.trimmed()))
        return CellFault{0, 0,
                         QStringLiteral("CDMdl must be one of West, South, North or East, not \"") + p.model
                             + QStringLiteral("\".")};
    if (!sheetNumber(p.pgr))
        return CellFault{0, 1,
                         QStringLiteral("PGR must be a number (a decimal fraction, negative for a shrinking "
                                        "population), not \"")
                             + p.pgr + QStringLiteral("\".")};
    // Only rates no population has are refused; the run names a rate outside the coefficients' fitted range.
    if (const QString why = boundFault(Quantity::GrowthRate, *sheetNumber(p.pgr)); !why.isEmpty())
        return CellFault{0, 1, QStringLiteral("PGR \"") + p.pgr + QStringLiteral("\" ") + why + QStringLiteral(".")};
    // Text that is not a number and a number out of bounds share one message, so the bound's own
    // reason is not shown.
    const auto imr = sheetNumber(p.imr);
    if (!imr || !boundFault(Quantity::InfantMortality, *imr).isEmpty())
        return CellFault{0, 2,
                         QStringLiteral("IMR must be a number from 0 to 1000 (per 1000 live births), not \"") + p.imr
                             + QStringLiteral("\".")};
    return std::nullopt;
}

ConfirmResult confirmDemogParams(db::Database &db, StudyContext &ctx, const QString &bpu, int16_t year,
                                 const DemogParams &p, const AskOverwrite &askUpdate)
{
    ConfirmResult out;
    if ((out.fault = inSheet(checkDemogParams(p), sheetgrid::parameters)))
        return out;
    const bool stored = loadDemogParams(db, bpu, year).has_value();
    if (stored && !(askUpdate && askUpdate())) {
        out.outcome = ConfirmOutcome::Declined;
        return out;
    }
    // Both values exist because checkDemogParams refused anything that is not a number.
    const double pgr = *sheetNumber(p.pgr), imr = *sheetNumber(p.imr);
    inTransaction(db, [&] {
        db.execute(QStringLiteral("DELETE FROM DatDmgphyPrmtrs WHERE BPUID = ? AND YEAR = ?"),
                   {vb::Variant(bpu), vb::Variant(year)});
        db.execute(QStringLiteral("INSERT INTO DatDmgphyPrmtrs (BPUID, YEAR, Cdmdl, PGR, IMR) VALUES (?, ?, ?, ?, ?)"),
                   {vb::Variant(bpu), vb::Variant(year), vb::Variant(p.model.trimmed()), vb::Variant(pgr),
                    vb::Variant(imr)});
    });
    // Reached only after the commit, as a failed write throws out of inTransaction. The study's
    // copy below therefore does not get ahead of the table.
    out.written = 1;
    // The computation reads the study's copy: it gets the new row now, not at the next study load.
    vb::VArray a = ctx.ArrDmgphyPrmtrs.isArray() ? ctx.ArrDmgphyPrmtrs.array() : vb::VArray();
    // -1 means that no row of the copy matches the BPU, compared without case or outer spaces, and
    // the year. If several match, the last one is updated.
    int row = -1;
    if (a.isAllocated())
        for (int i = a.lbound(1); i <= a.ubound(1); ++i)
            if (a(i, 0).toString().trimmed().compare(bpu.trimmed(), Qt::CaseInsensitive) == 0
                && a(i, 1).toDouble() == year)
                row = i;
    if (row < 0) {
        // Rows count from 0, so the size is the last index plus 2: a last index of 3 means four
        // rows, and the new array gets five, with the new row at index 4. An empty copy starts
        // with one row.
        vb::VArray b = vb::VArray::make2D(a.isAllocated() ? a.ubound(1) + 2 : 1, 5);
        if (a.isAllocated())
            for (int i = 0; i <= a.ubound(1); ++i)
                for (int c = 0; c < 5; ++c)
                    b(i, c) = a(i, c);
        row = b.ubound(1);
        a = b;
    }
    // The column order is BPU, year, model, PGR, IMR; the search above relies on the first two.
    a(row, 0) = vb::Variant(bpu);
    a(row, 1) = vb::Variant(year);
    a(row, 2) = vb::Variant(p.model.trimmed());
    a(row, 3) = vb::Variant(pgr);
    a(row, 4) = vb::Variant(imr);
    // The changes were made on a local array, which may be the enlarged one, so it has to be put
    // back into the study.
    ctx.ArrDmgphyPrmtrs = vb::Variant(a);
    out.outcome = ConfirmOutcome::Stored;
    return out;
}

} // namespace vorn
