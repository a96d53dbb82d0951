// A kept file of expected lines, a cell written with its kind to compare, and a comparison that names the first
// line that differs.
#pragma once
#include "TestDirs.h"
#include "platform/value/Runtime.h"
#include <QStringList>
#include <gtest/gtest.h>

namespace vorntest {

// The file's lines, without the empty one after its last line break.
inline QStringList goldenLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(readFileBytes(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A cell as its kind's letter and its exact figure or text; an array as its cells in brackets.
inline QString kindAndText(const vb::Variant &v)
{
    using vb::VarType;
    switch (v.type()) {
    case VarType::Empty: return QStringLiteral("E");
    case VarType::Null: return QStringLiteral("N");
    case VarType::Integer: return QStringLiteral("I") + QString::number(v.toInt());
    case VarType::Single: return QStringLiteral("F") + QString::number(double(v.toSingle()), 'g', 9);
    case VarType::Double: return QStringLiteral("D") + QString::number(v.toDouble(), 'g', 17);
    case VarType::String: return QStringLiteral("S") + *v.textOrNull();
    case VarType::Array: {
        const vb::VArray &a = v.array();
        QStringList cells;
        for (size_t i = 0; i < a.size(); ++i)
            cells << kindAndText(a.cellAt(i));
        return QStringLiteral("[") + cells.join(QLatin1Char(' ')) + QStringLiteral("]");
    }
    default: return QStringLiteral("?%1").arg(int(v.type()));
    }
}

// Stops at the first line that differs, naming it and the line before it.
inline void expectSameLines(const QStringList &actual, const QStringList &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i])
            << "line " << i + 1 << " (" << (i > 0 ? actual[i - 1] : QString()).toStdString() << ")";
}

} // namespace vorntest
