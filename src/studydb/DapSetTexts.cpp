// The built-in DAP sets and a set's words.
#include "studydb/DapSetTexts.h"
#include "platform/value/Runtime.h"

namespace vorn {

// Handles DAP sets as text throughout: a fixed table, a reader giving a matrix row the same
// five-text form, and a formatter that turns only K into a number, to choose its wording.
const std::array<DapSetTexts, 4> &builtInDapSets()
{
    // Built once, on the first call, so the returned reference stays valid until the program
    // exits.
    static const std::array<DapSetTexts, 4> sets{{
        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(), QString()},
        {QStringLiteral("1"), QStringLiteral("0.03"), QStringLiteral("1"), QStringLiteral("0.04"),
         QStringLiteral("0.1658")},
        {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0.04"),
         QStringLiteral("0.1658")},
        {QStringLiteral("3"), QStringLiteral("0.03"), QStringLiteral("0"), QString(), QString()},
    }};
    return sets;
}

DapSetTexts dapSetOfMatrix(const vb::VArray &MtxDAP, int i)
{
    auto text = [&](int c) {
        const vb::Variant &v = MtxDAP.at({i, c});
        return vb::isBlank(v) ? QString() : vb::CStr(v).trimmed();
    };
    // Filled by position: the column order must match the member order of DapSetTexts.
    return {text(0), text(1), text(2), text(3), text(4)};
}

QString dapSetWords(const DapSetTexts &set)
{
    const QString rate = set.r.trimmed().isEmpty() ? QStringLiteral("0") : set.r.trimmed();
    const QString words = QStringLiteral("DAP ") + set.id.trimmed() + QStringLiteral(": discount rate ") + rate;
    // K is tested as a number, so "0.0" also counts as no age weights, and Beta and C are then
    // dropped even if filled. Set 3 gives "DAP 3: discount rate 0.03, K 0 (no age weights)".
    if (set.K.trimmed().isEmpty() || vb::Val(set.K) == 0)
        return words + QStringLiteral(", K 0 (no age weights)");
    return words + QStringLiteral(", K ") + set.K.trimmed() + QStringLiteral(", Beta ") + set.beta.trimmed()
           + QStringLiteral(", C ") + set.C.trimmed();
}

} // namespace vorn
