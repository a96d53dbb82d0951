// PacedProgress on a real label and bar: what reaches them while work reports a step many times a second.
#include "platform/ui/PacedProgress.h"
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

using vorn::ui::PacedProgress;

namespace {

QString storing(const char *kind, const QString &seconds)
{
    return QStringLiteral("Loading %1 results into Table...   %2Secs").arg(QLatin1String(kind), seconds);
}

} // namespace

// A tick (a count, the seconds, the bar's value) reaches the controls at most every interval; a new stage's text
// and a new range's first value at once; flush() shows what was kept. Painting the window for every step cost a
// tenth of a national run.
TEST(PacedProgress, TicksArePacedANewStageIsShownAtOnce)
{
    QLabel label;
    QProgressBar bar;
    bar.setRange(0, 13);
    PacedProgress paced(&label, &bar);
    paced.setMaximum(500);
    paced.setValue(1);
    paced.setText(storing("Yld", QStringLiteral("0.01")));
    EXPECT_EQ(label.text(), storing("Yld", QStringLiteral("0.01")));
    EXPECT_EQ(bar.value(), 1);
    // Within the interval ticks are kept, however many come.
    for (int i = 2; i < 200; ++i) {
        paced.setValue(i);
        paced.setText(storing("Yld", QStringLiteral("0.%1").arg(i)));
    }
    EXPECT_EQ(label.text(), storing("Yld", QStringLiteral("0.01")));
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(paced.text(), storing("Yld", QStringLiteral("0.199")));
    EXPECT_EQ(paced.value(), 199);
    // Another stage is shown at once, with the value kept.
    paced.setText(storing("YlL", QStringLiteral("0")));
    EXPECT_EQ(label.text(), storing("YlL", QStringLiteral("0")));
    EXPECT_EQ(bar.value(), 199);
    // A new range's first value too.
    paced.setMaximum(13);
    paced.setValue(11);
    EXPECT_EQ(bar.value(), 11);
    // flush() shows the tick kept; values beyond the range are clamped.
    paced.setText(storing("YlL", QStringLiteral("0.5")));
    paced.setValue(40);
    EXPECT_EQ(label.text(), storing("YlL", QStringLiteral("0")));
    paced.flush(false);
    EXPECT_EQ(label.text(), storing("YlL", QStringLiteral("0.5")));
    EXPECT_EQ(bar.value(), 13);
    // Once the interval has passed, a tick is shown again.
    int tick = 6;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        paced.setText(storing("YlL", QStringLiteral("0.%1").arg(tick++)));
        return label.text() == paced.text();
    }));
}
