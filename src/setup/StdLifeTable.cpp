// The standard-life-table checks, one rule for every road a table comes in by.
#include "setup/StdLifeTable.h"
#include "platform/value/Runtime.h"
#include <cmath>
#include <optional>

namespace vorn {

namespace {

// The index is the column's offset in the table, as in v[c] and before[c] below, so the order age,
// female, male must match the table's layout or messages name the wrong column.
const char *const kColumnNames[] = {"the age", "the life expectancy of females", "the life expectancy of males"};

// The number a cell holds, or why it holds none: numbers and numeric texts count, nothing else does.
std::optional<double> cellNumber(const vb::Variant &v, QString &why)
{
    double x = 0;
    // A Boolean is shut out here, so it falls through to the last branch and is refused as not a
    // number instead of passing as its numeric value.
    if (v.isNumberType() && v.type() != vb::VarType::Boolean) {
        x = v.toDouble();
    } else if (v.isString() && !vb::Trim(v.toString()).isEmpty()) {
        // Tables read from the setup file hold their cells as text, so their numbers come in by
        // this branch.
        if (!vb::parseNumber(v.toString(), x)) {
            why = QStringLiteral("\"%1\" is not a number").arg(v.toString());
            return std::nullopt;
        }
    } else {
        // A text of blanks only also ends up here, because the branch above takes no text that
        // trims to nothing.
        why = vb::isBlank(v) ? QStringLiteral("is empty") : QStringLiteral("is not a number");
        return std::nullopt;
    }
    // The range tests in lifeTableFault rely on this: NaN compares false with everything, so a NaN
    // life expectancy would slip past tests such as v[c] < 0.
    if (!std::isfinite(x)) {
        why = QStringLiteral("is not a finite number");
        return std::nullopt;
    }
    return x;
}

QString number(double x)
{
    return vb::formatDouble(x);
}

constexpr double kLastAge = kStandardTableLastAge;

} // namespace

QString lifeTableConsistencyMessage()
{
    // The placeholders are filled by number, not by place in the text: the first argument goes to
    // %1, the upper limit, though %2 is met first.
    return QStringLiteral("The User defined Life table failed to satisfy the following Consistency Checks \r\n"
                          " The age is Increasing and by Single Year ? \r\n"
                          " The Ex of Males and Females are decreasing ? \r\n"
                          " The last age is 100 ? \r\n"
                          " The Ex is at least %2 below the last age, and age + Ex is at most %1 ? \r\n"
                          " The Ex at age x is at least (100 - x) / 6 and x + Ex at most 100 + x / 10 ? ")
        .arg(number(kMaxAgePlusLifeExpectancy), number(kMinLifeExpectancy));
}

QString lifeTableRefusal(const QString &fault)
{
    return lifeTableConsistencyMessage() + QStringLiteral("\r\n\r\n") + fault;
}

QString lifeTableFault(const vb::Variant &table)
{
    // One text serves both refusals of shape, since without three columns and at least one row
    // there is no cell to name.
    const QString shape = QStringLiteral("The table must have rows of three columns: age, life expectancy of females "
                                         "and life expectancy of males.");
    if (!table.isArray())
        return shape;
    const vb::VArray &t = table.array();
    // Only the width is tested from below: bounds 0 to 2 or 1 to 3 both give a difference of 2 and
    // pass, and columns beyond the third are not read.
    if (t.rank() != 2 || t.ubound(1) < t.lbound(1) || t.ubound(2) - t.lbound(2) < 2)
        return shape;
    // Cells are addressed from the array's own lower bounds, so tables counted from 0 and from 1
    // are read alike; messages number the rows from 1 in either case.
    const int r0 = t.lbound(1), c0 = t.lbound(2), rows = t.ubound(1) - r0 + 1;
    // Holds the row before. The starting zeros are not compared with anything, as each test that
    // uses them first asks for i > 0.
    double before[3] = {0, 0, 0};
    for (int i = 0; i < rows; ++i) {
        double v[3];
        const QString row = QStringLiteral("Row %1: ").arg(i + 1);
        // All three cells are converted before any is judged, so an unreadable male cell is
        // reported ahead of a wrong age in the same row.
        for (int c = 0; c < 3; ++c) {
            QString why;
            const std::optional<double> x = cellNumber(t(r0 + i, c0 + c), why);
            if (!x)
                return row + QLatin1String(kColumnNames[c]) + QLatin1Char(' ') + why + QLatin1Char('.');
            v[c] = *x;
        }
        if (v[0] != std::floor(v[0]))
            return row + QStringLiteral("the age %1 is not a whole number of years.").arg(number(v[0]));
        if (i == 0 && v[0] != 0)
            return row + QStringLiteral("the age is %1; the table must begin at age 0.").arg(number(v[0]));
        // Exact comparison is sound because both ages are already known to be whole. After age 2 a
        // row with age 4 or a second age 2 is refused, since only 3 equals 2 + 1.
        if (i > 0 && v[0] != before[0] + 1)
            return row
                   + QStringLiteral("the age %1 does not follow %2; the ages must rise by one year without gaps.")
                         .arg(number(v[0]), number(before[0]));
        for (int c = 1; c < 3; ++c) {
            const QString what = QLatin1String(kColumnNames[c]) + QLatin1Char(' ') + number(v[c]);
            if (v[c] < 0)
                return row + what + QStringLiteral(" is below 0.");
            // Everyone alive below the last age has some life before them; 0 there would count no years lost.
            if (v[c] == 0 && v[0] < kLastAge)
                return row + what
                       + QStringLiteral(" at age %1 is not above 0; only the last age may have a life expectancy of 0.")
                             .arg(number(v[0]));
            // The band of a standard below the last age; the last age may hold 0, the table's end.
            if (const QString why = v[0] < kLastAge ? standardLifeExpectancyFault(v[c], v[0])
                                                    : lifeExpectancyFault(v[c], v[0]);
                !why.isEmpty() && !(v[0] == kLastAge && v[c] < kMinLifeExpectancy))
                return row + what + QLatin1Char(' ') + why + QLatin1Char('.');
            // With the next test this lets e(x) fall by 0 to 1 per year of age. After 70 at age
            // 10, age 11 may hold 69 to 70: 70.5 is refused here, and 68.5 below, as 11 + 68.5 =
            // 79.5 is less than 10 + 70 = 80.
            if (i > 0 && v[c] > before[c])
                return row + what + QStringLiteral(" rises above %1 at the age before.").arg(number(before[c]));
            // No one alive at x + 1 can expect to die before those alive at x do: x + e(x) never falls.
            if (i > 0 && v[0] + v[c] < before[0] + before[c])
                return row + what
                       + QStringLiteral(" is more than a year below %1 at the age before: age plus life "
                                        "expectancy may not fall.")
                             .arg(number(before[c]));
        }
        for (int c = 0; c < 3; ++c)
            before[c] = v[c];
    }
    // The last row's age is left in before[0]. A table that stops at 99 is caught only here, as is
    // one that runs on past the last age.
    if (before[0] != kLastAge)
        return QStringLiteral("The last age is %1; the table must end at age 100.").arg(number(before[0]));
    return {};
}

} // namespace vorn
