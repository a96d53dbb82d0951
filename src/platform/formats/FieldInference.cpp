// Type and width inference over every row of a column.
#include "platform/formats/FieldInference.h"
#include "platform/formats/DriverSupport.h"
#include "platform/value/Runtime.h"
#include <cmath>

namespace vorn::formats {

namespace {

// Decimals needed to write x without changing it (at most 18: a dBase number holds "0." and 18 digits), and the
// digits before the point.
void digitsOf(double x, int &intDigits, int &decimals)
{
    const double a = std::fabs(x);
    intDigits = 1;
    decimals = 0;
    if (!std::isfinite(a))
        return; // an infinity or NaN has no digits to make room for
    if (a >= 1)
        intDigits = detail::wholeNumber<int>(std::floor(std::log10(a))).value_or(0) + 1;
    while (decimals < 18) {
        const double r = std::round(a * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        if (std::fabs(r - a) <= a * 1e-15)
            break;
        ++decimals;
    }
}

// Decimals that give back the same single-precision value (at most 18: dBase's 20 digits hold "0." and 18).
int singleDecimals(double x)
{
    const float want = float(x);
    const double a = std::fabs(double(want));
    for (int decimals = 0; decimals < 18; ++decimals) {
        const double p = std::pow(10.0, decimals);
        if (std::fabs(float(std::round(a * p) / p)) == std::fabs(want))
            return decimals;
    }
    return 18;
}

} // namespace

std::vector<FieldDef> inferFields(const vb::VArray &rows, bool namesInFirstRow)
{
    std::vector<FieldDef> out;
    if (rows.rank() != 2)
        return out;
    const int r0 = rows.lbound(1), r1 = rows.ubound(1), c0 = rows.lbound(2), c1 = rows.ubound(2);
    for (int c = c0; c <= c1; ++c) {
        FieldDef f;
        f.name = namesInFirstRow ? detail::cellText(rows(r0, c)) : QStringLiteral("Field%1").arg(c - c0);
        enum { None, Int, Long, Dbl, Sgl, Date, Bool, Text } kind = None;
        int textWidth = 1, intDigits = 1, decimals = 0;
        bool negative = false;
        for (int r = namesInFirstRow ? r0 + 1 : r0; r <= r1; ++r) {
            const vb::Variant &v = rows(r, c);
            if (vb::isBlank(v) || v.isError())
                continue;
            textWidth = std::max<int>(textWidth, detail::cellText(v).size());
            decltype(kind) k;
            switch (v.type()) {
            case vb::VarType::Integer: k = Int; break;
            case vb::VarType::Long: k = Long; break;
            case vb::VarType::Single: k = Sgl; break;
            case vb::VarType::Double:
            case vb::VarType::Currency: k = Dbl; break;
            case vb::VarType::Date: k = Date; break;
            case vb::VarType::Boolean: k = Bool; break;
            default: k = Text; break;
            }
            if ((k == Int || k == Long || k == Sgl || k == Dbl) && std::isfinite(v.toDouble())) {
                // An infinity or NaN keeps the column's type but widens nothing: dBase refuses it when written.
                int id = 0, dec = 0;
                digitsOf(v.toDouble(), id, dec);
                intDigits = std::max(intDigits, id);
                // A Single keeps its own digits, which below 0.1 need more than seven decimals.
                decimals = std::max(decimals, k == Sgl ? singleDecimals(v.toDouble()) : dec);
                negative = negative || v.toDouble() < 0;
            }
            if (kind == None)
                kind = k;
            else if (kind != k) {
                const bool numA = kind == Int || kind == Long || kind == Sgl || kind == Dbl;
                const bool numB = k == Int || k == Long || k == Sgl || k == Dbl;
                if (numA && numB)
                    kind = (kind == Sgl && k == Sgl)                                    ? Sgl
                           : ((kind == Int || kind == Long) && (k == Int || k == Long)) ? Long
                                                                                        : Dbl;
                else
                    kind = Text;
            }
        }
        switch (kind) {
        case Int: f.type = FieldType::Integer; break;
        case Long: f.type = FieldType::Long; break;
        case Sgl: f.type = FieldType::Single; break;
        case Dbl: f.type = FieldType::Double; break;
        case Date: f.type = FieldType::Date; break;
        case Bool: f.type = FieldType::Logical; break;
        default: f.type = FieldType::String; break;
        }
        if (f.type == FieldType::String)
            f.width = textWidth;
        else if (f.type == FieldType::Single || f.type == FieldType::Double) {
            // Within dBase's 20 digits the decimals give way first.
            const int fixed = intDigits + (negative ? 1 : 0) + 1;
            f.decimals = std::max(0, std::min(decimals, 20 - fixed));
            f.width = std::min(20, fixed + std::max(f.decimals, 1));
        }
        out.push_back(f);
    }
    return out;
}

} // namespace vorn::formats
