// StudyReport: the messages and menu switches a study-database step produces, handed to the shell to show and apply.
#pragma once
#include "platform/ui/Notice.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn {

// One main-window menu item switched on or off, named as the main window names it (mnu_Daly, mns_lsr, ...).
struct MenuEffect {
    QString item;
    bool enabled = false;
};

// What a step asks the shell to show and switch, in order. Steps never show boxes themselves, so tests and
// the initialiser can run them without a window.
struct StudyReport {
    std::vector<ui::Notice> messages; // the boxes, as the step would show them
    std::vector<MenuEffect> menus;

    void say(const QString &text, ui::Severity severity = ui::Severity::Plain, const QString &title = {})
    {
        messages.push_back({text, severity, title});
    }
    void menu(const QStringList &items, bool enabled)
    {
        for (const QString &item : items)
            menus.push_back({item, enabled});
    }
    void append(const StudyReport &other)
    {
        messages.insert(messages.end(), other.messages.begin(), other.messages.end());
        menus.insert(menus.end(), other.menus.begin(), other.menus.end());
    }
    QStringList texts() const
    {
        QStringList t;
        for (const ui::Notice &m : messages)
            t << m.text;
        return t;
    }
    // The state a menu item is left in by the effects, in order; -1 when no effect names it.
    int menuState(const QString &item) const
    {
        int state = -1;
        for (const MenuEffect &e : menus)
            if (e.item == item)
                state = e.enabled ? 1 : 0;
        return state;
    }
};

} // namespace vorn
