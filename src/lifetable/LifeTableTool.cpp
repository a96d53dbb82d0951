// LifeTableTool: the life-table tool's generation over the entry window's texts.
#include "lifetable/LifeTableTool.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "setup/Bounds.h"
#include <cmath>

namespace vorn {

namespace {

// Turns the entry window's texts into a rounded life table with headers, and supplies the age
// column, last-age check and export field names around it. generateLifeTable drops empty rows,
// checks the texts, scales the rates, hands a numeric array to FnLifeTable and cuts the result
// down to the columns shown. Checks run in a fixed order and the first failure ends the run with a
// message. The settings object is shared state: the Greville constant and Keyfitz limits are
// stored in it first and read back for the computation.
const QString kNoData = QStringLiteral("Make sure that you have entered data on the grid:");

// Returns false so that a failing check can show its message and leave generateLifeTable in one
// statement.
bool stop(ui::NoticeSink *messages, const QString &text, ui::Severity severity = ui::Severity::Plain,
          const QString &title = {})
{
    ui::notify(messages, ui::Notice(text, severity, title));
    return false;
}

double numberOf(const QString &text)
{
    return vb::Val(vb::Trim(text));
}

bool blank(const QString &text)
{
    return vb::Trim(text).isEmpty();
}

// A row shorter than the column asked for reads as an empty cell; c must not be negative.
QString cell(const QStringList &row, int c)
{
    return c < row.size() ? row[c] : QString();
}

} // namespace

// With ZeroOneFour, step 5 and last age 85 the loop runs 17 times, giving 0, 1, 5, 10 up to 85. A
// last age of 82 gives 16.4, rounded to 16, so the ages end at 80.
QStringList ltGeneratedAges(LtInitialAges pattern, int step, double lastAge)
{
    QStringList ages;
    switch (pattern) {
    case LtInitialAges::ZeroOneFour: ages << QStringLiteral("0") << QStringLiteral("1"); break;
    case LtInitialAges::ZeroOneTwo: ages << QStringLiteral("0") << QStringLiteral("1") << QStringLiteral("2"); break;
    case LtInitialAges::FiveYears:
    case LtInitialAges::TenYears: ages << QStringLiteral("0"); break;
    }
    // Guards the division below; the pattern's fixed starts are still returned.
    if (step <= 0)
        return ages;
    const int n = int(vb::roundHalfEven(lastAge / step));
    for (int i = 1; i <= n; ++i)
        ages << QString::number(i * step);
    return ages;
}

QString ltLastAgeMessage(const QString &text, int step)
{
    // Rounds to a whole age first, so 85.4 passes for step 5 while 87 leaves remainder 2 and gets
    // the message. An empty box counts as 0 and passes.
    const double n = vb::roundHalfEven(numberOf(text));
    if (step <= 0 || std::fmod(n, step) == 0)
        return {};
    return QStringLiteral("GIVEN VALUE DOSENOT FALL UNDER %1 YEAR AGE INTERVAL, \rENTER A VALID NUMBER FOR LAST AGE "
                          "GROUP")
        .arg(step);
}

// The order must follow LtColumn, because headers are matched to table columns by position; the
// method's own column comes twelfth, counting from 0.
QStringList ltHeaders(int method)
{
    QStringList h{QStringLiteral("X"),  QStringLiteral("Mx"), QStringLiteral("n"),  QStringLiteral("ax"),
                  QStringLiteral("qx"), QStringLiteral("px"), QStringLiteral("lx"), QStringLiteral("dx"),
                  QStringLiteral("Lx"), QStringLiteral("mx"), QStringLiteral("Tx"), QStringLiteral("Ex")};
    if (method == LtKeyfitz)
        h << QStringLiteral("POP");
    else if (method == LtReedMerrell)
        h << QStringLiteral("RSlx");
    return h;
}

// Same column order as ltHeaders, as a zero-based one-dimensional array. Besides the extra column,
// the name at position 9 also depends on the method.
vb::Variant ltFieldNames(int method)
{
    QStringList names{QStringLiteral("Agex"), QStringLiteral("ASDR"),
                      QStringLiteral("Agen"), QStringLiteral("AX"),
                      QStringLiteral("QX"),   QStringLiteral("PX"),
                      QStringLiteral("SLX"),  QStringLiteral("Ltdx"),
                      QStringLiteral("Blx"),  method == LtStandard ? QStringLiteral("LTMX") : QStringLiteral("Lmtx"),
                      QStringLiteral("TX"),   QStringLiteral("EX")};
    if (method == LtKeyfitz)
        names << QStringLiteral("POP");
    else if (method == LtReedMerrell)
        names << QStringLiteral("RSlx");
    vb::VArray out({vb::Dim{0, int(names.size()) - 1}});
    for (int i = 0; i < names.size(); ++i)
        out(i) = vb::Variant(names[i]);
    return vb::Variant(out);
}

void roundLtColumns(vb::VArray &arr, int first, int last, int decimals)
{
    // The column range is clamped to the array's bounds, so a caller may pass a wider one.
    for (int r = arr.lbound(1); r <= arr.ubound(1); ++r)
        for (int c = std::max(first, arr.lbound(2)); c <= std::min(last, arr.ubound(2)); ++c) {
            vb::Variant &v = arr(r, c);
            if (v.isNumberType())
                v = vb::Variant(vb::Round(v.toDouble(), decimals));
        }
}

// out is filled at the very end, so a failed run leaves it untouched. Settings are written before
// the rows are checked, so a later failure leaves the new values in place.
bool generateLifeTable(const LtEntry &entry, VornSettings &settings, ui::NoticeSink *messages, LtGenerated &out)
{
    try {
        // Rows with at least one non-empty cell.
        std::vector<QStringList> rows;
        // Dropping empty rows makes neighbours in the list neighbouring age groups, which the
        // width calculation below relies on. Cells are not trimmed here, so a cell holding a space
        // keeps its row.
        for (const QStringList &r : entry.rows) {
            bool any = false;
            for (const QString &c : r)
                any = any || !c.isEmpty();
            if (any)
                rows.push_back(r);
        }
        // Runs when both boxes are filled. For example, 50 over 1000 gives the ratio 0.05, and the
        // bound is checked on 50 per 1,000.
        if (!blank(entry.imr) && !blank(entry.imrDenominator)) {
            const double den = numberOf(entry.imrDenominator);
            if (den == 0)
                throw vb::VbError(vb::err::DivisionByZero);
            bool typed = false;
            const double imr = vb::Trim(entry.imr).toDouble(&typed);
            if (!typed)
                return stop(messages, QStringLiteral("Enter proper values for IMR and IMR Dinominator: the IMR \"%1\" "
                                                     "is not a number")
                                          .arg(vb::Trim(entry.imr)));
            const double ratio = imr / den;
            if (const QString why = boundFault(Quantity::InfantMortality, ratio * 1000); !why.isEmpty())
                return stop(messages, QStringLiteral("Enter proper values for IMR and IMR Dinominator: the IMR %1 "
                                                     "per 1,000 live births ")
                                              .arg(boundNumber(ratio * 1000))
                                          + why);
        }
        // A blank or zero box keeps the stored constant, so the check below looks at the setting
        // rather than the text.
        const double greville = numberOf(entry.greville);
        if (greville != 0)
            settings.vGreval = vb::Variant(greville);
        if (entry.method == LtGreville
            && (settings.vGreval.isEmpty() || settings.vGreval.isNull() || vb::Val(vb::CStr(settings.vGreval)) == 0))
            return stop(messages, QStringLiteral("Grevil Constant Should Not be 0 (Zero)"));
        if (entry.method == LtKeyfitz) {
            settings.vKFlwrlmt = vb::Variant(numberOf(entry.kfLower));
            settings.vKFupprlmt = vb::Variant(numberOf(entry.kfUpper));
        }
        if (rows.empty())
            return stop(messages, kNoData, ui::Severity::Information, QStringLiteral("Vorn:"));
        // The Keyfitz correction's age range matters to Keyfitz only.
        if (entry.method == LtKeyfitz) {
            // Needs at least one row, ensured by the empty check above. A limit equal to the first
            // or last age passes here; computeLifeTable is stricter and rejects a range touching
            // the first or open row.
            const double first = numberOf(cell(rows.front(), 0)), last = numberOf(cell(rows.back(), 0));
            const double lower = settings.vKFlwrlmt.toDouble(), upperLimit = settings.vKFupprlmt.toDouble();
            if (lower < first || lower > last)
                return stop(messages, QStringLiteral("Enter valid Lower limit for Keyfitz method:"));
            if (upperLimit < first || upperLimit > last)
                return stop(messages, QStringLiteral("Enter valid Upper limit for Keyfitz method:"));
            if (!(upperLimit > lower))
                return stop(messages, QStringLiteral("The Upper limit for Keyfitz method should aleays be greater "
                                                     "then the Lower limit:"));
        }
        for (const QStringList &r : rows)
            if (cell(r, 1).isEmpty())
                return stop(messages, kNoData, ui::Severity::Information, QStringLiteral("Vorn:"));

        // Keyfitz needs the population as a third column; without it FnLifeTable returns False.
        const int cols = entry.method == LtKeyfitz ? 3 : 2;
        vb::VArray input({{0, int(rows.size()) - 1}, {0, cols - 1}});
        const double d = numberOf(entry.asdrDenominator);
        for (int r = 0; r < int(rows.size()); ++r) {
            const QStringList &row = rows[size_t(r)];
            input(r, 0) = vb::Variant(cell(row, 0));
            if (cols == 3)
                input(r, 2) = vb::Variant(cell(row, 2));
            // Each typed rate is read here and asked of the one rule for a rate in its group (0 denominator: the
            // rate as typed), so a text is named with its age rather than failing later or becoming a rate of 0.
            const QString typed = vb::Trim(cell(row, 1));
            bool number = false;
            const double value = typed.toDouble(&number);
            // A typed 250 with denominator 100000 becomes 0.0025.
            const double rate = d == 0 ? value : value / d;
            // Ages 5 and 10 give width 5; the last row is the open group and passes 0.
            const double width = r + 1 < int(rows.size())
                                     ? numberOf(cell(rows[size_t(r + 1)], 0)) - numberOf(cell(row, 0))
                                     : 0;
            const QString why = number ? deathRateFault(rate, width, numberOf(cell(row, 0)))
                                       : QStringLiteral("is not a number");
            if (!why.isEmpty()) {
                if (number && (rate < 0 || rate > 1))
                    return stop(messages, QStringLiteral("The ASDR (") + vb::formatDouble(value)
                                              + QStringLiteral(") for the BAI ") + cell(row, 0)
                                              + QStringLiteral(" divided by the ASDR denominator should be between "
                                                               "the range of 0 to 1.\rPlease Check your entry."));
                // A typed "nan" parses as a number but fails both range comparisons above, so
                // finiteness is tested before the division is mentioned.
                const QString divided = number && std::isfinite(rate)
                                            ? QStringLiteral(" divided by the ASDR denominator")
                                            : QString();
                return stop(messages, QStringLiteral("The ASDR (") + typed + QStringLiteral(") for the BAI ")
                                          + cell(row, 0) + divided + QLatin1Char(' ') + why
                                          + QStringLiteral(".\rPlease Check your entry."));
            }
            input(r, 1) = vb::Variant(rate);
        }

        const double imr = numberOf(entry.imr);
        // Empty tells FnLifeTable that no infant mortality rate is known, which a plain 0 would
        // not.
        const vb::Variant IMR = imr == 0 ? vb::Variant() : vb::Variant(imr);
        // Catches an IMR typed beside a blank denominator, a pair the earlier check skips.
        if (imr != 0 && numberOf(entry.imrDenominator) == 0)
            throw vb::VbError(vb::err::DivisionByZero);
        LifeTableSettings lt;
        lt.LtRadix = settings.LtRadix;
        // IsNumeric comes first because the settings are variants that may hold no number. A zero
        // or non-numeric Greville constant leaves the default of LifeTableSettings.
        lt.vKFlwrlmt = vb::IsNumeric(settings.vKFlwrlmt) ? vb::CDbl(settings.vKFlwrlmt) : 0.0;
        lt.vKFupprlmt = vb::IsNumeric(settings.vKFupprlmt) ? vb::CDbl(settings.vKFupprlmt) : 0.0;
        if (vb::IsNumeric(settings.vGreval) && vb::CDbl(settings.vGreval) != 0)
            lt.vGreval = vb::CDbl(settings.vGreval);
        const vb::Variant table = FnLifeTable(vb::Variant(input), IMR, vb::Variant(numberOf(entry.imrDenominator)),
                                              numberOf(entry.pgr), entry.method, vb::Variant(), lt, messages);
        if (!table.isArray())
            return stop(messages, QStringLiteral("Unable to compute life table:\rPlease check the source data:"));

        const vb::VArray &full = table.array();
        // The last three columns are DaleLx, DaleTx and DaleEx, not shown since no per-capita YLD
        // is passed. Standard's last column 14 gives 11 (Ex); Keyfitz's 15 gives 12 (POP).
        const int lastShown = full.ubound(2) - 3;
        vb::VArray shown({{0, full.ubound(1) - full.lbound(1)}, {0, lastShown}});
        for (int r = full.lbound(1); r <= full.ubound(1); ++r)
            for (int c = 0; c <= lastShown; ++c)
                shown(r - full.lbound(1), c) = full(r, c);
        const double decimals = settings.LfTbDecPlcs.isEmpty() || settings.LfTbDecPlcs.isNull()
                                    ? 0.0
                                    : vb::Val(vb::CStr(settings.LfTbDecPlcs));
        // Starting at ax leaves ages, rates and group widths unrounded. A missing or negative
        // decimals setting rounds to whole numbers.
        roundLtColumns(shown, LtAx, lastShown, std::max(0, int(decimals)));
        out.table = vb::Variant(shown);
        out.headers = ltHeaders(entry.method);
        out.method = entry.method;
        return true;
    } catch (const std::exception &ex) {
        // The division-by-zero errors thrown above also end here, as a message and false, so no
        // standard exception reaches the caller from the block.
        return stop(messages, vb::errorDescription(vb::asVbError(ex)));
    }
}

} // namespace vorn
