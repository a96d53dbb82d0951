// What the typed tests of Life Table entry share: the program on the demo study with Tools > Life Table opened
// through its menu item and a new table chosen by a click on its option.
#pragma once
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/LifeTableForms.h"
#include <QRadioButton>

namespace lifetabletyping {

struct EntryProgram {
    demotest::DemoFolder folder;
    shelltest::ShellRun run{folder.path};
    vorn::FRMMAINMENU *w = run.start();
    // Null when the menu item or the window is missing.
    vorn::FrmLifeTableEntry *entry = open();

private:
    vorn::FrmLifeTableEntry *open()
    {
        if (!w || !typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("Life Table")}))
            return nullptr;
        auto *e = typing::openWindow<vorn::FrmLifeTableEntry>(QString::fromLatin1(vorn::kFrmLifeTableEntry));
        if (e)
            typing::click(e->Optnewell);
        return e;
    }
};

} // namespace lifetabletyping
