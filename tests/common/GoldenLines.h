// A kept file of expected lines, and a comparison that names the first line that differs.
#pragma once
#include "TestDirs.h"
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

// Stops at the first line that differs, naming it and the line before it.
inline void expectSameLines(const QStringList &actual, const QStringList &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i])
            << "line " << i + 1 << " (" << (i > 0 ? actual[i - 1] : QString()).toStdString() << ")";
}

} // namespace vorntest
