// The inputs window opens over the main window (within it where it fits, else over its middle) and keeps the width it opened with while a BPU is chosen and its
// tabs are shown (a caption or a cause's name that comes with the BPU does not widen it).
#include "InputsTyping.h"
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
