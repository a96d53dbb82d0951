/*
 * Splits five-year age groups into single years, either with Sprague weights or evenly, and keeps
 * the weight panels. LoadSpragueCoefficients has to fill the panels before SpragueInterpolate is
 * used; without them the conversion in numericPanel raises an error, which comes back as an Empty
 * result and a notice. SpragueInterpolate codes its outcome in the type and value it returns, so
 * callers test for an array first. FnSpreadAgeGrp needs no panels and lets its errors pass to the
 * caller.
 */
#include "compinputs/Sprague.h"
#include "compinputs/InputRun.h"
#include "platform/value/Runtime.h"
#include "setup/StpBlockReaders.h"
#include <array>
#include <cmath>
#include <optional>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

const Variant &SpragueCoefficients::panel(int k) const
{
    switch (k) {
    case 0: return ArrPanel0;
    case 1: return ArrPanel1;
    case 2: return ArrPanel2;
    case 3: return ArrPanel3;
    case 4: return ArrPanel4;
    default: throw VbError(vb::err::SubscriptOutOfRange);
    }
}

Variant &SpragueCoefficients::panel(int k)
{
    // Reuses the const overload's switch, so the mapping and the range error exist once. Casting
    // const away is legal because this overload works on a non-const object.
    return const_cast<Variant &>(static_cast<const SpragueCoefficients *>(this)->panel(k));
}

PanelLoad LoadSpragueCoefficients(const QString &stpPath, SpragueCoefficients &coefficients, ui::NoticeSink *messages)
{
    // Panels are replaced one by one in order, and the first failure stops the loop. If panel 2 is
    // missing, panels 0 and 1 are already the new ones and 2 to 4 keep what they held, so only
    // PanelLoad::Loaded means a complete set.
    for (int k = 0; k < 5; ++k) {
        try {
            // The block is held apart until it is known to be an array, so a missing panel does
            // not overwrite the one in memory.
            Variant block = LoadPanel(k, stpPath);
            if (!block.isArray()) {
                const QString text
                    = k == 3
                          ? QStringLiteral("Some Values are missing  in the STP file,Interpolator coefficients are not "
                                           "loaded.You can use the copy of VORN.STP  ")
                          : QStringLiteral("Some Values are missing in the STP file,Interpolator coefficients are not "
                                           "loaded.You can use the copy of VORN.STP  ");
                ui::notify(messages, {text, ui::Severity::Exclamation});
                return PanelLoad::Missing;
            }
            coefficients.panel(k) = std::move(block);
        } catch (const VbError &e) {
            if (e.number() == vb::err::BadFileNameOrNumber)
                ui::notify(messages,
                           {QStringLiteral("Please check Path"), ui::Severity::Exclamation, QStringLiteral("VORN")});
            else
                ui::notify(messages, {e.description(), ui::Severity::Plain});
            return PanelLoad::ReadFailed;
        }
    }
    return PanelLoad::Loaded;
}

void EraseSpragueCoefficients(SpragueCoefficients &coefficients)
{
    // Loading stores panel 0 first, so a set filled from empty holds nothing when panel 0 is not
    // an array.
    if (!coefficients.ArrPanel0.isArray())
        return;
    for (int k = 0; k < 5; ++k)
        coefficients.panel(k) = Variant();
}

namespace {

using Panel = std::array<std::array<double, 5>, 5>;

// A panel's cells as numbers; a panel that is not a 5 x 5 table or a cell that is not a number raises its error.
Panel numericPanel(const Variant &p)
{
    const VArray &a = p.array();
    Panel out{};
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 5; ++c)
            out[size_t(i)][size_t(c)] = a.at({i, c}).toDouble();
    return out;
}

} // namespace

Variant SpragueInterpolate(const VArray &values, int16_t openFlag, Variant &output,
                           const SpragueCoefficients &coefficients, ui::NoticeSink *messages)
{
    VArray out;
    try {
        // n is the upper bound and also the number of groups to split, since the last value is the
        // final interval. The windows span five groups, hence the minimum of n = 5, or six values.
        const int n = values.ubound(1);
        if (n < 5)
            return Variant(int16_t(0));
        std::array<Panel, 5> panels;
        for (int k = 0; k < 5; ++k)
            panels[size_t(k)] = numericPanel(coefficients.panel(k));

        // Eighteen values give n = 17, so 85 elements for ages 0 to 84, or 86 when the last
        // interval gets its own element.
        const int size = openFlag == 0 ? 5 * n : 5 * n + 1;
        out = VArray::make1D(size);

        // Values are converted as the windows reach them, so a bad cell stops the run where it is first used.
        std::vector<std::optional<double>> cache(size_t(n) + 1);
        auto value = [&](int g) {
            std::optional<double> &v = cache[size_t(g)];
            if (!v)
                v = values.at({g}).toDouble();
            return *v;
        };

        // With n = 17, groups 0 and 1 use panels 0 and 1 on window 0 to 4, groups 2 to 14 use
        // panel 2 centred on themselves, group 15 uses panel 4 and group 16 panel 3. The last two
        // share start 12 and skip column 0, so they read groups 13 to 16 and the final interval at
        // index 17 never enters a window.
        for (int g = 0; g < n; ++g) {
            const Panel *panel = nullptr;
            int first = 0; // first window column read
            int start = 0; // group of window column 0
            if (g == 0) {
                panel = &panels[0];
            } else if (g == 1) {
                panel = &panels[1];
            } else if (g <= n - 3) {
                panel = &panels[2];
                start = g - 2;
            } else {
                panel = g == n - 2 ? &panels[4] : &panels[3];
                first = 1;
                start = n - 5;
            }
            // A group of 0 (no deaths, no one) has 0 at each of its single years: the only split of its total
            // that has no negative year, where the panel would give its neighbours' curvature.
            const bool none = value(g) == 0;
            for (int i = 0; i < 5; ++i) {
                double sum = 0.0;
                for (int c = first; c < 5 && !none; ++c) {
                    const double product = (*panel)[size_t(i)][size_t(c)] * value(start + c);
                    sum += product;
                }
                // Tested before the year is stored, so output never receives the negative figure;
                // a sum of exactly 0 passes.
                if (sum < 0) {
                    output = Variant(out);
                    return Variant(int16_t(1));
                }
                out.at({5 * g + i}) = Variant(sum);
            }
        }
        if (openFlag == 1)
            out.at({5 * n}) = Variant(values.at({n}).toDouble());
        output = Variant(out);
        return Variant(out);
    } catch (const VbError &e) {
        // An error before the allocation, such as a bad panel, leaves the caller's output as it
        // was; a later one hands over the years finished so far.
        if (out.isAllocated())
            output = Variant(out);
        if (e.number() > 0)
            ui::notify(messages,
                       {QStringLiteral("Error from Sprague Interpolator ") + e.description(), ui::Severity::Plain});
        return Variant();
    }
}

Variant FnSpreadAgeGrp(const Variant &values, int16_t mode, const Variant &starts)
{
    if (!values.isArray())
        return Variant(int16_t(0));
    const VArray &v = values.array();
    const VArray &s = starts.array();
    const int ub = v.ubound(1);
    if (ub != s.ubound(1))
        return Variant(int16_t(0));

    // The last start fixes the length: starts 0, 5 and 10 give ten elements in mode 0 and eleven
    // in mode 1, where index 10 holds the last value.
    const int last = int(vb::roundHalfEven(s.at({ub}).toDouble()));
    VArray result;
    if (mode == 1)
        result = VArray::make1D(last + 1);
    else if (mode == 0)
        result = VArray::make1D(last);
    else
        throw VbError(vb::err::SubscriptOutOfRange);

    // Stops before the last value, which has no next start to give it a width.
    for (int i = 0; i < ub; ++i) {
        const double lo = s.at({i}).toDouble();
        const double hi = s.at({i + 1}).toDouble();
        if (hi == lo)
            throw VbError(vb::err::DivisionByZero);
        // A value of 100 between starts 0 and 5 gives 20 at each of the ages 0 to 4.
        const double per = vb::Val(vb::CStr(v.at({i}))) / (hi - lo);
        for (double a = lo; a <= hi - 1; a += 1.0)
            result.at({int(vb::roundHalfEven(a))}) = Variant(per);
    }
    if (mode == 1)
        result.at({last}) = Variant(vb::Val(vb::CStr(v.at({ub}))));
    return Variant(result);
}

} // namespace vorn
