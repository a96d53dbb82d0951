// vb::CellIndex is the one index arithmetic of arrays, under its own name: read from the product's sources.
#include "SourceScan.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A stride made by hand from an array's bounds (an extent multiplied on), or the index under another name.
const QRegularExpression
    kHandStride(QStringLiteral(R"(ubound\(\w*\)\s*-\s*[\w.>\-]*lbound\(\w*\)\s*\+\s*1\)\s*\*|\*=[^;]*ubound\()"));
const QRegularExpression
    kOtherName(QStringLiteral(R"(using\s+\w+\s*=\s*(vb::)?CellIndex\b|using\s+vb::CellIndex\s*;)"));

} // namespace

TEST(CellIndex, IsTheOneIndexByItsName)
{
    // The scan sees the faults it looks for.
    EXPECT_TRUE(kHandStride.match(QStringLiteral("s *= size_t(m_a->ubound(d) - m_a->lbound(d) + 1);")).hasMatch());
    EXPECT_TRUE(
        kHandStride.match(QStringLiteral("size_t(v.ubound(1) - v.lbound(1) + 1) * size_t(v.ubound(2)")).hasMatch());
    EXPECT_TRUE(kOtherName.match(QStringLiteral("using Flat6 = vb::CellIndex;")).hasMatch());
    EXPECT_TRUE(kOtherName.match(QStringLiteral("using vb::CellIndex;")).hasMatch());
    EXPECT_FALSE(kHandStride.match(QStringLiteral("const int n = a.ubound(1) - a.lbound(1) + 1;")).hasMatch());

    const std::vector<vorntest::SourceFile> sources = vorntest::productSources(QStringLiteral(VORN_SOURCE_DIR));
    ASSERT_GT(sources.size(), 100u);
    for (const vorntest::SourceFile &s : sources) {
        if (s.rel == QLatin1String("platform/value/CellIndex.h"))
            continue;
        for (const QRegularExpression *rule : {&kHandStride, &kOtherName}) {
            const QRegularExpressionMatch m = rule->match(s.code);
            EXPECT_FALSE(m.hasMatch()) << s.rel.toStdString() << ": " << m.captured(0).toStdString()
                                       << " (use vb::CellIndex: stride(d), place(...), offset(d, i))";
        }
    }
}
