// The program as main starts it on a study of its own, driven through its File menu: text files written into its
// folder, menu items triggered by caption, the study's rows read back and every box it showed.
#pragma once
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "platform/db/Database.h"
#include "platform/value/Runtime.h"
#include <gtest/gtest.h>

struct MenuDriving {
    QString write(const QString &name, const QStringList &lines)
    {
        const QString p = pf.file(name);
        EXPECT_TRUE(vorntest::writeTextFile(p, (lines.join("\r\n") + "\r\n").toUtf8()));
        return p;
    }
    void menu(const QStringList &captions)
    {
        ASSERT_TRUE(typing::trigger(*w, captions)) << captions.join(" > ").toStdString();
    }
    QStringList rows(const char *sql)
    {
        QStringList out;
        for (vorn::db::Recordset rs = run.state.db.dbMain.openRecordset(QString::fromLatin1(sql)); !rs.eof();
             rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << vb::CStr(rs.value(i));
            out << cells.join('|');
        }
        return out;
    }
    QString said() const { return run.ui.prompter.texts().join(" | "); }

    shelltest::ProgramFolder pf;
    shelltest::ShellRun run{pf.path};
    vorn::FRMMAINMENU *w = nullptr;
};
