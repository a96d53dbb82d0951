// DictionaryCascade: deleting a group, subgroup or cluster with everything below it: the hierarchy rows, the
// sequela map rows and the input and result rows of its causes, in one transaction after the user agreed.
#pragma once
#include "dictionary/CauseDictionary.h"
#include "platform/ui/Notice.h"
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vorn::dict {

// What deleting a code takes with it, as stored (codes exactly as the database holds them).
struct CascadePlan {
    Level level = Level::Group;
    QString code;       // as asked
    QString storedCode; // as stored; empty when the database has no such row
    QStringList subgroups, clusters, causes;
    // The other tables with a cause column and how many of their rows name one of the causes (tables with none
    // are left out), in the database's table order.
    std::vector<std::pair<QString, int>> dataRows;
    bool found() const { return !storedCode.isEmpty(); }
    int childCount() const; // the direct children the first question names
};

// The tables, other than the cause dictionary itself, that have a cause-code column ("COBCd", any case), read
// from the database's own definitions: inputs, results and the sequela map, whatever the study.
QStringList causeTables(db::Database &db);

// Subgroup and cluster codes are compared without blanks around them and without case; group codes as they are.
CascadePlan planCascade(db::Database &db, const QString &code, Level level);

// The question naming what goes: one line per table with its row count.
QString cascadeSummary(const CascadePlan &plan);

// Deletes the plan's rows child first, in one transaction; an error rolls everything back and is thrown.
void executeCascade(db::Database &db, const CascadePlan &plan);

// What a delete came to: deleted or not; error holds the database's message when it failed (nothing deleted).
struct CascadeOutcome {
    bool deleted = false;
    QString error;
};

// DelBDMCascade: plans, asks (the level's warning when it has children, then the summary of rows when more
// than its own row goes; declining either deletes nothing), deletes.
// The questions go through `questions`: the window answers them with a box, nothing here shows one.
CascadeOutcome DelBDMCascade(db::Database &db, const QString &code, Level level, ui::Questions &questions);

} // namespace vorn::dict
