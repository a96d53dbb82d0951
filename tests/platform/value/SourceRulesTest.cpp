// The rules of tests/common/SourceRules.h, read over every source they look at.
#include "SourceRules.h"
#include "SourceScan.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {

// The lines of code that break the rule, "path:line: text"; #include lines say nothing about what code does.
QStringList breaches(const vorntest::SourceRule &rule, const QString &rel, const QString &code)
{
    QStringList found;
    const QStringList lines = code.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].trimmed().startsWith(QLatin1String("#include")) && rule.pattern.match(lines[i]).hasMatch())
            found << QStringLiteral("%1:%2: %3").arg(rel).arg(i + 1).arg(lines[i].trimmed());
    return found;
}

} // namespace

TEST(SourceRules, AreHeldByEverySource)
{
    const QDir root(QStringLiteral(VORN_ROOT_DIR));
    for (const vorntest::SourceRule &rule : vorntest::sourceRules()) {
        SCOPED_TRACE(rule.name);
        ASSERT_TRUE(rule.pattern.isValid()) << rule.pattern.errorString().toStdString();
        // The rule sees what it is for, and lets its ordinary neighbour pass.
        EXPECT_FALSE(breaches(rule, QStringLiteral("probe"), rule.finds).isEmpty()) << rule.finds.toStdString();
        EXPECT_TRUE(breaches(rule, QStringLiteral("probe"), rule.passes).isEmpty()) << rule.passes.toStdString();
        int files = 0;
        QStringList found;
        for (const QString &folder : rule.folders)
            for (const vorntest::SourceFile &f : vorntest::productSources(root.filePath(folder))) {
                ++files;
                const QString rel = folder + QLatin1Char('/') + f.rel;
                if (!rule.allowed.contains(rel))
                    found << breaches(rule, rel, f.code);
            }
        EXPECT_GT(files, 100) << "the rule reads the sources";
        for (const QString &home : rule.allowed)
            EXPECT_TRUE(QFileInfo::exists(root.filePath(home))) << "the home " << home.toStdString() << " is gone";
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString() << "\n(use " << rule.use << ")";
    }
}
