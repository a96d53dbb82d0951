// A double-click acts only through a road that gives it its keys: a grid's double-click (the grid layer gives it
// Space and Return) or ui::onDoubleClickOrKey for a list or table, so no window acts on a double-click alone.
#include "SourceScan.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The lines of a source that act on a Qt view's double-click or catch the double-click event themselves.
QStringList doubleClicksWithoutKeys(const QString &rel, const QString &code)
{
    static const QRegularExpression own(
        QStringLiteral(R"(\b(doubleClicked|itemDoubleClicked|cellDoubleClicked|mouseDoubleClickEvent)\b)"));
    QStringList found;
    const QStringList lines = code.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (own.match(lines[i]).hasMatch())
            found << QStringLiteral("%1:%2: %3").arg(rel).arg(i + 1).arg(lines[i].trimmed());
    return found;
}

} // namespace

TEST(DoubleClickScan, EveryDoubleClickComesWithItsKeys)
{
    QStringList found;
    int grids = 0, views = 0;
    static const QRegularExpression gridDouble(QStringLiteral(R"(FlexGridModel::dblClick)"));
    static const QRegularExpression viewDouble(QStringLiteral(R"(onDoubleClickOrKey\()"));
    for (const vorntest::SourceFile &f : vorntest::productSources(QStringLiteral(VORN_SOURCE_DIR))) {
        // The two homes: the grid widget's own double-click and the item views' one way.
        if (f.rel.startsWith(QLatin1String("platform/grid/"))
            || f.rel.startsWith(QLatin1String("platform/ui/ChoiceKeys")))
            continue;
        grids += int(f.code.count(gridDouble));
        views += int(f.code.count(viewDouble));
        found << doubleClicksWithoutKeys(f.rel, f.code);
    }
    EXPECT_GE(grids, 8) << "the scan finds the windows' grid double-clicks";
    EXPECT_GE(views, 3) << "the scan finds the lists' and tables' double-clicks";
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(DoubleClickScan, TheScanFindsADoubleClickOfItsOwn)
{
    const QString planted = QStringLiteral("connect(list, &QListWidget::itemDoubleClicked, this, f);\n"
                                           "connect(view, &QTableView::doubleClicked, this, g);\n"
                                           "void mouseDoubleClickEvent(QMouseEvent *e) override;\n"
                                           "ui::onDoubleClickOrKey(view, f);\n");
    EXPECT_EQ(doubleClicksWithoutKeys(QStringLiteral("planted.cpp"), planted).size(), 3);
}
