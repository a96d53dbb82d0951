// Helpers of the value tests: readable QString values in failure messages, and the error number a call raises.
#pragma once
#include "platform/value/VbError.h"
#include <QString>
#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// The runtime error number the call raises, or 0 when it raises none.
inline int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const vb::VbError &e) {
        return e.number();
    }
    return 0;
}
