// The DAP set parameters' entry ranges.
#include "kernel/DapEntry.h"
#include "setup/EntryRule.h"
#include "setup/Bounds.h"
#include <QRegularExpression>
#include <cmath>

namespace vorn {

// Lays out the columns of a DAP grid with the range each cell takes, and checks a set's four typed
// texts before they count as numbers. checkDapEntry first converts all the texts, then judges r,
// K, Beta and C in that order; the first fault ends the check, so a set gets one refusal at a
// time. The column numbers of a refusal follow the order of dapColumns, where the id is 0.
// dapEntryMessage turns a refusal into the sentence shown.
grid::GridColumns dapColumns()
{
    return {{QStringLiteral("DAP Id"), 0, grid::readOnlyCells(), dapkey::id},
            {QStringLiteral("r"), 0, grid::numberIn(0, kDapMaxDiscountRate), dapkey::r},
            {QStringLiteral("K"), 0, entryRule(Entry::Share), dapkey::K},
            {QStringLiteral("Beta"), 0, grid::numberIn(0, kDapMaxBeta), dapkey::beta},
            {QStringLiteral("C"), 0, grid::numberIn(0, kDapMaxC), dapkey::C},
            {QStringLiteral("Select"), 0, grid::readOnlyCells(), dapkey::select}};
}

grid::GridContract &dapValueColumns(grid::GridContract &c)
{
    return grid::declareColumns(c, dapColumns());
}

namespace {

// A typed figure: digits with at most one decimal point and a power of ten ("1e-300"), a leading minus allowed
// (so a negative value is told its range rather than refused as text).
bool typedNumber(const QString &text, double &out)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!shape.match(text).hasMatch())
        return false;
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

QString number(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

DapEntryCheck checkDapEntry(const QString &r, const QString &K, const QString &Beta, const QString &C)
{
    DapEntryCheck out;
    auto refuse = [&](int col, const QString &why) {
        out.col = col;
        out.why = why;
        return out;
    };
    const QString *texts[4] = {&r, &K, &Beta, &C};
    // A refusal names the value as it was typed.
    auto typed = [&](int c) { return texts[c]->trimmed(); };
    double v[4] = {0, 0, 0, 0};
    bool given[4] = {false, false, false, false};
    for (int c = 0; c < 4; ++c) {
        if (texts[c]->trimmed().isEmpty())
            continue;
        if (!typedNumber(*texts[c], v[c]))
            return refuse(c + 1, QStringLiteral("\"") + texts[c]->trimmed() + QStringLiteral("\" is not a number"));
        // Tells a typed 0 from a blank cell, since v holds 0 for both.
        given[c] = true;
    }
    out.r = v[0];
    out.K = v[1];
    out.beta = v[2];
    out.C = v[3];
    // Read before the K 0 rule below clears given, so a typed 0 still counts as present here.
    out.hasBeta = given[2];
    out.hasC = given[3];
    if (!given[0])
        return refuse(1, QStringLiteral("enter the discount rate"));
    if (!(out.r >= 0 && out.r <= kDapMaxDiscountRate))
        return refuse(
            1, QStringLiteral("the discount rate %1 must be from 0 to %2").arg(typed(0), number(kDapMaxDiscountRate)));
    if (!given[1])
        return refuse(2, QStringLiteral("enter the age-weight modulation"));
    if (!(out.K >= 0 && out.K <= 1))
        return refuse(2, QStringLiteral("the age-weight modulation %1 must be from 0 to 1").arg(typed(1)));
    const bool weighted = out.K > 0;
    // Without age weighting Beta and C play no part: a 0 there says as much, and is no Beta or C to check.
    if (!weighted)
        for (int c : {2, 3})
            given[c] = given[c] && v[c] != 0;
    // With K 0, Beta 0 and C 0.16, the 0 was dropped above, so C stands alone and Beta is asked
    // for. With K 0 and both blank or 0, neither is checked.
    if (!given[2] && (weighted || given[3]))
        return refuse(3, weighted ? QStringLiteral("enter Beta (age weighting with K above 0 needs it)")
                                  : QStringLiteral("enter Beta as well: Beta and C go together"));
    if (given[2] && !(out.beta > 0 && out.beta <= kDapMaxBeta))
        return refuse(3, QStringLiteral("Beta %1 must be above 0 and at most %2").arg(typed(2), number(kDapMaxBeta)));
    if (!given[3] && (weighted || given[2]))
        return refuse(4, weighted ? QStringLiteral("enter C (age weighting with K above 0 needs it)")
                                  : QStringLiteral("enter C as well: Beta and C go together"));
    if (given[3] && !(out.C > 0 && out.C <= kDapMaxC))
        return refuse(4, QStringLiteral("C %1 must be above 0 and at most %2").arg(typed(3), number(kDapMaxC)));
    // Judges the three values together, so it comes after their own ranges; its text is reported
    // on the C cell.
    if (const QString why = ageWeightFault(out.K, out.beta, out.C); !why.isEmpty())
        return refuse(4, why);
    return out;
}

QString dapEntryMessage(const QString &set, const DapEntryCheck &check)
{
    static const char *const columns[] = {"r", "K", "Beta", "C"};
    // A set that passed has col 0, which would index before the table; it gets an empty column
    // name.
    const QString column = check.col >= 1 && check.col <= 4 ? QString::fromLatin1(columns[check.col - 1]) : QString();
    return set + QStringLiteral(", ") + column + QStringLiteral(": ") + check.why;
}

} // namespace vorn
