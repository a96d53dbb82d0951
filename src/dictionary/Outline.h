// Outline: the cause hierarchy and the population schema of a study read as trees, and the lines their
// printouts are made of.
#pragma once
#include <QString>
#include <vector>

namespace vorn::db {
class Database;
}

namespace vorn::dict {

// A node of an outline: the text shown ("Injuries;(3)"), the code it stands for (empty for the root) and its
// children in the order read. Children hang under their parent node itself, so two rows with the same name or
// code never attach the rows after them to the wrong parent.
struct OutlineNode {
    QString text;
    QString code;
    std::vector<OutlineNode> children;
    int count() const; // this node and every node below it
};

enum class OutlineKind { Causes = 1, Population = 2 };

// The window's caption: the study id, ":" and " Causes of Burden Outline" / " Population Schema Outline".
QString outlineCaption(OutlineKind kind, const QString &studyId);

// "Cause of Burden" > groups > subgroups (by code) > clusters > causes. When _DctBDM has a column named exactly
// as the study id (a valid name), only the causes ticked there are listed.
OutlineNode buildCauseOutline(db::Database &db, const QString &studyId);
// "Population Schema" > the study's PAG2 > its PAG1 (by id) > its BPUs.
OutlineNode buildPopulationOutline(db::Database &db, const QString &studyId);

// One printed line: depth 0 the title, 1.. the levels; indent in twips, font size in points.
struct PrintLine {
    int depth = 0;
    double indent = 0;
    double fontSize = 10;
    bool bold = false;
    QString text;
};
// The printouts: the title, then each level depth first as "name(code)"; the cause printout lists every cause,
// whatever the study's column says.
std::vector<PrintLine> causePrintLines(db::Database &db, const QString &title);
std::vector<PrintLine> populationPrintLines(db::Database &db, const QString &studyId, const QString &title);

} // namespace vorn::dict
