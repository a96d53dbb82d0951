// What the file-road tests share: the demonstration study's program, its windows, and the callers of a writer.
#pragma once
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "platform/ui/Notice.h"
#include <QAction>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QPushButton;
class QWidget;
namespace vorn {
class frmLifeTable;
}

namespace fileroads {

// The sink that shows a writer's notices as the program's boxes.
extern vorn::ui::PrompterNotices programBoxes;

// The .cpp files under src/ (relative paths) that call one of the functions, a call being the name then "(";
// the files that define them are left out. Each test of a kind of road starts from them: a road added to the code
// and not in the test fails it.
std::set<QString> callersOf(const QStringList &functions, const QStringList &definedIn);

std::set<QString> keys(const std::vector<const char *> &files);

std::string joined(const std::set<QString> &s);

// The window's button whose caption, "&" left out, is this.
QPushButton *buttonCaptioned(QWidget *window, const QString &caption);

void click(QPushButton *b);

// The program on the demonstration study with its DALYs and DALE computed.
struct Demo {
    demotest::DemoFolder folder;
    shelltest::ShellRun run{folder.path};
    vorn::FRMMAINMENU *w = nullptr;
    std::unique_ptr<QTemporaryDir> out = vorntest::makeTempDir();

    Demo();
    template <class W> W *open(const char *item, const char *form)
    {
        QAction *a = w->item(QString::fromLatin1(item));
        EXPECT_NE(a, nullptr) << item;
        if (!a)
            return nullptr;
        a->trigger();
        EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        run.ui.prompter.reset();
        auto *win = qobject_cast<W *>(run.ui.forms.loaded(QString::fromLatin1(form)));
        EXPECT_NE(win, nullptr) << item;
        return win;
    }
};

// The life table window, computed from typed rates through the tool's entry window.
vorn::frmLifeTable *lifeTable(Demo &d);

} // namespace fileroads
