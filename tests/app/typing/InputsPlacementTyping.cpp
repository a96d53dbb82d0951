// The inputs window opens over the main window (within it where it fits, else over its middle) and keeps the width it opened with while a BPU is chosen and its
// tabs are shown (a caption or a cause's name that comes with the BPU does not widen it).
#include "InputsTyping.h"
#include "Overlaps.h"
#include "TypingWalk.h"

using namespace vorn;

TYPED_WINDOW_TEST(InputsPlacementTyping, OpensOverTheMainWindowAndKeepsItsWidth, "Inputs: Placement")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.w->setGeometry(QRect(QPoint(24, 20), QSize(980, 700)).intersected(p.w->screen()->availableGeometry()));
    typing::settle();
    const QRect main = p.w->frameGeometry();
    p.open([&](NewFrmInputs &in) {
        const QRect opened = in.frameGeometry();
        const bool fits = opened.width() <= main.width() && opened.height() <= main.height();
        EXPECT_TRUE(fits ? main.contains(opened) : main.contains(opened.center()))
            << "opened at " << opened.x() << "," << opened.y() << " " << opened.width() << "x" << opened.height()
            << " over the main window at " << main.x() << "," << main.y() << " " << main.width() << "x"
            << main.height();
        inputstyping::chooseFirstBpu(in);
        for (int t = 0; t < in.SSTabInputs->count(); ++t) {
            inputstyping::clickTab(in.SSTabInputs, t);
            EXPECT_EQ(in.frameGeometry().size(), opened.size()) << "on tab " << t;
        }
    });
}

// With a BPU chosen and a cause shown, no page of the window (nor a page within one) draws a label or a control
// over another: the captions keep their places beside the codes, names and years they name.
TYPED_WINDOW_TEST(InputsPlacementTyping, NoPageDrawsALabelOverAnother, "Inputs: Placement")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        QStringList seen;
        // Every enabled page of every tab strip, shown in turn by a click on its tab.
        const std::function<void(QTabWidget *)> walk = [&](QTabWidget *tabs) {
            for (int t = 0; t < tabs->count(); ++t) {
                if (!tabs->isTabEnabled(t))
                    continue;
                inputstyping::clickTab(tabs, t);
                const QString page = tabs->tabText(t).remove(QLatin1Char('&'));
                seen << page;
                for (const QString &f : vorntest::overlapsIn(&in))
                    ADD_FAILURE() << page.toStdString() << ": " << f.toStdString();
                for (QTabWidget *inner : tabs->widget(t)->findChildren<QTabWidget *>(Qt::FindDirectChildrenOnly))
                    walk(inner);
                for (QWidget *child : tabs->widget(t)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    for (QTabWidget *inner : child->findChildren<QTabWidget *>(Qt::FindDirectChildrenOnly))
                        walk(inner);
            }
        };
        walk(in.SSTabInputs);
        EXPECT_TRUE(seen.contains(QStringLiteral("Epidemiological"))) << seen.join(", ").toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("Sequelae"))) << seen.join(", ").toStdString();
    });
}
