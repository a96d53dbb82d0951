// What the typed tests of the calculators share: the program on the demo study with a calculator opened through
// its Tools menu item.
#pragma once
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingDriver.h"

namespace calculatortyping {

template <class Form> struct CalculatorProgram {
    demotest::DemoFolder folder;
    shelltest::ShellRun run{folder.path};
    vorn::FRMMAINMENU *w = run.start();
    // Null when the menu item or the window is missing.
    Form *form = nullptr;

    CalculatorProgram(const char *item, const char *window)
    {
        if (w && typing::trigger(*w, {QStringLiteral("Tools"), QString::fromLatin1(item)}))
            form = typing::openWindow<Form>(QString::fromLatin1(window));
    }
};

} // namespace calculatortyping
