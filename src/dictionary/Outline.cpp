// The outline trees and the printout lines of the cause hierarchy and the population schema.
#include "dictionary/Outline.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include <functional>

namespace vorn::dict {

namespace {

// Reads the cause hierarchy or the population schema from the database and turns it into a tree or
// into print lines. causeLevels and populationLevels give one query per level; walk runs them
// depth first, handing each row's code down as the parent of the next level. It reports a row
// through visit and the return from its children through up. buildTree needs both to know which
// node is open, while printLines goes by depth alone. Each query must select the name first and
// the code second, as rowsOf reads them by position.
struct Row {
    QString name;
    QString code;
};

QString text(const vb::Variant &v)
{
    // A null name or code becomes an empty string, so the labels can be joined without further
    // checks.
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

// Reads all rows before returning, so walk does not hold a recordset open while it queries the
// levels below.
std::vector<Row> rowsOf(db::Database &db, const QString &sql, const db::Params &params)
{
    std::vector<Row> out;
    db::Recordset rs = db.openRecordset(sql, params);
    for (; !rs.eof(); rs.moveNext())
        out.push_back({text(rs.value(0)), text(rs.value(1))});
    return out;
}

// The study's own column of the cause table, quoted; empty when there is none of exactly that name.
QString studyColumn(db::Database &db, const QString &studyId)
{
    // A column name cannot be bound as a parameter and has to go into the SQL text, so it must
    // pass as an identifier and also be found among the table's fields.
    if (!db::isValidIdentifier(studyId) || !db.tableExists(QStringLiteral("_DctBDM")))
        return {};
    for (const db::FieldDef &f : db.tableDef(QStringLiteral("_DctBDM")).fields)
        if (f.name == studyId)
            return db::quoteIdentifier(studyId);
    // An empty result means no filter: causeLevels then lists the causes of every study.
    return {};
}

// The levels of an outline: the query of each level's rows under a parent code (the first level takes none).
struct LevelQuery {
    QString sql;
    bool withParent = true;
};

using Visit = std::function<void(int depth, const Row &row)>;

void walk(db::Database &db, const std::vector<LevelQuery> &levels, const db::Params &extra, size_t depth,
          const QString &parent, const Visit &visit, const std::function<void()> &up)
{
    if (depth >= levels.size())
        return;
    db::Params params;
    // The parent comes before the extra values because the placeholders stand in that order: PAG1
    // is queried with PAG2Id first and BDSId second.
    if (levels[depth].withParent)
        params.push_back(vb::Variant(parent));
    params.insert(params.end(), extra.begin(), extra.end());
    for (const Row &r : rowsOf(db, levels[depth].sql, params)) {
        visit(int(depth) + 1, r);
        walk(db, levels, extra, depth + 1, r.code, visit, up);
        // Called once for each visit, after the row's whole subtree, and also for a row without
        // children; buildTree's path depends on this pairing.
        up();
    }
}

std::vector<LevelQuery> causeLevels(const QString &column)
{
    QString causes = QStringLiteral("SELECT Disease, CobCd FROM _DctBDM WHERE ClstrCd = ?");
    // Keeps the causes whose study column is not zero; a null there fails the comparison too, so
    // such a cause is left out.
    if (!column.isEmpty())
        causes += QStringLiteral(" AND ") + column + QStringLiteral(" <> 0");
    return {
        {QStringLiteral("SELECT \"Group\", GrpCd FROM _DctBDMGrps ORDER BY rowid"), false},
        {QStringLiteral("SELECT Subgroup, SGrpCd FROM _DctBDMSGrps WHERE GrpCd = ? ORDER BY SGrpCd")},
        {QStringLiteral("SELECT Cluster, ClstrCd FROM _DctBDMClstr WHERE SGrpCd = ? ORDER BY rowid")},
        {causes + QStringLiteral(" ORDER BY rowid")},
    };
}

std::vector<LevelQuery> populationLevels()
{
    return {
        {QStringLiteral("SELECT PAG2Name, PAG2Id FROM _DctPAG2 WHERE BDSId = ? ORDER BY rowid"), false},
        {QStringLiteral("SELECT PAG1Name, PAG1Id FROM _DctPAG1 WHERE PAG2Id = ? AND BDSId = ? ORDER BY PAG1Id")},
        {QStringLiteral("SELECT BPUName, BPUID FROM _DctBPU WHERE PAG1Id = ? AND BDSId = ? ORDER BY rowid")},
    };
}

OutlineNode buildTree(db::Database &db, const QString &rootText, const std::vector<LevelQuery> &levels,
                      const db::Params &extra)
{
    OutlineNode root{rootText, {}, {}};
    // Holds the open nodes from the root down. The pointers stay valid although children is a
    // growing vector: a sibling is added only after the previous one has been popped.
    std::vector<OutlineNode *> path{&root};
    walk(
        db, levels, extra, 0, {},
        [&](int, const Row &r) {
            path.back()->children.push_back({r.name + QStringLiteral(";(") + r.code + QStringLiteral(")"), r.code, {}});
            path.push_back(&path.back()->children.back());
        },
        [&] { path.pop_back(); });
    return root;
}

std::vector<PrintLine> printLines(db::Database &db, const QString &title, const std::vector<LevelQuery> &levels,
                                  const db::Params &extra)
{
    // Indexed by depth, where 0 is the title and the causes reach 4. A fifth level in a hierarchy
    // would need a further entry in both tables.
    static const double kIndent[] = {300, 500, 900, 1300, 1700};
    static const double kSize[] = {18, 16, 14, 12, 10};
    std::vector<PrintLine> out{{0, kIndent[0], kSize[0], true, title}};
    walk(
        db, levels, extra, 0, {},
        [&](int depth, const Row &r) {
            out.push_back({depth, kIndent[depth], kSize[depth], depth == 1,
                           r.name + QStringLiteral("(") + r.code + QStringLiteral(")")});
        },
        [] {});
    return out;
}

} // namespace

int OutlineNode::count() const
{
    // Counts the node itself, so a root with two childless children gives 3.
    int n = 1;
    for (const OutlineNode &c : children)
        n += c.count();
    return n;
}

QString outlineCaption(OutlineKind kind, const QString &studyId)
{
    return studyId + QStringLiteral(":")
           + (kind == OutlineKind::Causes ? QStringLiteral(" Causes of Burden Outline")
                                          : QStringLiteral(" Population Schema Outline"));
}

OutlineNode buildCauseOutline(db::Database &db, const QString &studyId)
{
    return buildTree(db, QStringLiteral("Cause of Burden"), causeLevels(studyColumn(db, studyId)), {});
}

OutlineNode buildPopulationOutline(db::Database &db, const QString &studyId)
{
    return buildTree(db, QStringLiteral("Population Schema"), populationLevels(), {vb::Variant(studyId)});
}

std::vector<PrintLine> causePrintLines(db::Database &db, const QString &title)
{
    // The empty column leaves out the study filter, so the printout lists every cause under its
    // cluster, unlike the outline of a study.
    return printLines(db, title, causeLevels({}), {});
}

std::vector<PrintLine> populationPrintLines(db::Database &db, const QString &studyId, const QString &title)
{
    return printLines(db, title, populationLevels(), {vb::Variant(studyId)});
}

} // namespace vorn::dict
