// NumberText: the shortest digits that give the value back (std::to_chars), in the runtime's layout.
#include "platform/formats/NumberText.h"
#include "platform/value/Runtime.h"
#include <charconv>
#include <cmath>
#include <string>

namespace vorn::formats {

namespace {

// sig: the significant digits CStr shows for the type; the exponent form begins where CStr's does, or past all
// the digits the value needs.
template <class T> QString shortestText(T x, int sig)
{
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    std::string out;
    if (!s.empty() && s[0] == '-') {
        out = "-";
        s.erase(0, 1);
    }
    const size_t epos = s.find('e');
    std::string digits;
    for (char c : s.substr(0, epos))
        if (c != '.')
            digits += c;
    const int e = std::stoi(s.substr(epos + 1));
    const int n = int(digits.size());
    if (e < -4 || e >= std::max(sig, n)) {
        out += digits[0];
        if (n > 1)
            out += "." + digits.substr(1);
        out += e < 0 ? "E-" : "E+";
        const std::string ed = std::to_string(std::abs(e));
        out += (ed.size() < 2 ? "0" : "") + ed;
    } else if (e < 0) {
        out += "0." + std::string(size_t(-e - 1), '0') + digits;
    } else if (n <= e + 1) {
        out += digits + std::string(size_t(e + 1 - n), '0');
    } else {
        out += digits.substr(0, size_t(e + 1)) + "." + digits.substr(size_t(e + 1));
    }
    return QString::fromLatin1(out.c_str());
}

} // namespace

QString exactText(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull() || v.isError() || v.isArray())
        return {};
    if (v.type() == vb::VarType::Single) {
        const float f = v.toSingle();
        if (std::isfinite(f) && f != 0)
            return shortestText(f, 7);
    } else if (v.type() == vb::VarType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d != 0)
            return shortestText(d, 15);
    }
    return vb::CStr(v);
}

} // namespace vorn::formats
