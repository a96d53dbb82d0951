// ExchangeFixture: a study database with dictionaries, population units and inputs of one study, made by the
// program's own schema code; a prompter that answers every box as a willing user does and keeps them; and the
// dump of tables that tells two databases apart.
#pragma once
#include "ShownRoutines.h"
#include "TestDirs.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QStringList>
#include <map>
#include <memory>

namespace exchangetest {

// Answers Yes, OK, or the answer queued for a box whose text starts with a given prefix; keeps every box.
class WillingPrompter : public vorn::ui::Prompter
{
public:
    struct Box {
        QString text;
        int style = 0;
        QString title;
    };
    std::vector<Box> boxes;
    std::map<QString, int> answers; // by text prefix

    int msgBox(const QString &prompt, int style, const QString &title) override;
    QString inputBox(const QString &, const QString &, const QString &, bool *cancelled) override;
    vorn::ui::FileDialogResult getOpenFileName(const vorn::ui::FileDialogRequest &) override { return {}; }
    vorn::ui::FileDialogResult getSaveFileName(const vorn::ui::FileDialogRequest &) override { return {}; }

    bool saw(const QString &prefix) const;
    QString texts() const; // every box's text, for failure messages
};

// Installs a WillingPrompter as the program's prompter while it lives.
class ScopedWilling
{
public:
    ScopedWilling() : m_old(vorn::ui::setPrompter(&prompter)) {}
    ~ScopedWilling() { vorn::ui::setPrompter(m_old); }
    WillingPrompter prompter;

private:
    vorn::ui::Prompter *m_old;
};

// The study "ST1" (year 2000, a second year 2001 of inputs) with two BPUs B1, B2 under PAG1 A1 and PAG2 P2, a
// second study "ST2" with its own BPU, the six dictionaries (ST1 has chosen A01), inputs of both BPUs, weights.
void buildFixtureStudy(const QString &path);

// A study database with nothing but its tables, and the study rows of ST1 (so units can be imported for it).
void buildEmptyStudy(const QString &path);

// Every row of the tables, every field, in key order, as text.
std::map<QString, QStringList> dump(vorn::db::Database &db, const QStringList &tables);

const QStringList &dictionaryTables();

} // namespace exchangetest
