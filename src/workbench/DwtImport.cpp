// The disability-weight import: rows by code, each weight in its own column, the study checked.
#include "workbench/DwtImport.h"
#include <QFileInfo>
#include <set>

namespace vorn {

// A dBase file is a table by itself, so its name is the path's file name without the last
// extension: "dwt.2000.dbf" gives "dwt.2000".
QString dwtImportTable(ImportKind kind, const QString &path)
{
    if (kind == formats::Kind::Dbf)
        return QFileInfo(path).completeBaseName();
    return QStringLiteral("DWT");
}

// The rows are checked in file order and the first fault ends the import, so the caller gets
// either every row or a fault with no rows. Nothing is stored here.
DwtImportResult dwtImport(const std::vector<ImportRow> &source, const QStringList &fieldNames, ImportKind kind,
                          const QString &study, const QStringList &columns)
{
    DwtImportResult out;
    const bool hasStudy = kind == formats::Kind::Text
                          || (!fieldNames.isEmpty()
                              && (fieldNames[0].compare(QLatin1String("BDSId"), Qt::CaseInsensitive) == 0
                                  || fieldNames[0].compare(QLatin1String("dwsid"), Qt::CaseInsensitive) == 0));
    const int first = hasStudy ? 1 : 0; // index of the code field
    // With three weight columns a row needs 1 + 2 + 3 = 6 fields when it starts with a study, and
    // 5 when it does not.
    const int needed = first + 2 + int(columns.size());
    std::set<QString> codes;
    auto fail = [&](const ImportRow &r, const QString &why) {
        // The rows already read are dropped, so a refused file never yields a part of its weights.
        out.rows.clear();
        out.fault = QStringLiteral("%1 %2: %3")
                        .arg(kind == formats::Kind::Text ? QStringLiteral("Line") : QStringLiteral("Record"))
                        .arg(r.number)
                        .arg(why);
        return out;
    };
    for (const ImportRow &r : source) {
        // A table may carry one further field that is not read; a text line may end with a ";".
        int count = int(r.fields.size());
        // A ";" at the end of a line leaves one empty field more than needed, which is not
        // counted. An extra field with text in it still is, and refuses the line.
        if (kind == formats::Kind::Text && count == needed + 1 && importFieldText(r.fields.last()).isEmpty())
            --count;
        if (count < needed || (kind != formats::Kind::Text && count > needed + 1)
            || (kind == formats::Kind::Text && count > needed))
            return fail(r, QStringLiteral("has %1 fields; the layout is %2code, name and one weight for each of %3")
                               .arg(count)
                               .arg(hasStudy ? QStringLiteral("study, ") : QString())
                               .arg(columns.join(QStringLiteral(", "))));
        if (hasStudy && importFieldText(r.fields[0]).compare(study.trimmed(), Qt::CaseInsensitive) != 0)
            return fail(r, QStringLiteral("study \"%1\" is not the current study %2")
                               .arg(importFieldText(r.fields[0]), study.trimmed()));
        DwtRow row;
        row.code = importFieldText(r.fields[first]);
        row.name = importFieldText(r.fields[first + 1]);
        if (row.code.isEmpty())
            return fail(r, QStringLiteral("has no code"));
        // Codes are compared in upper case, so "a1" and "A1" in one file count as the same code
        // twice.
        if (!codes.insert(row.code.toUpper()).second)
            return fail(r, QStringLiteral("code %1 is given twice").arg(row.code));
        for (int c = 0; c < columns.size(); ++c) {
            const vb::Variant &f = r.fields[first + 2 + c];
            const QString text = importFieldText(f);
            if (!text.isEmpty()) {
                const std::optional<double> v = f.isNumberType() ? std::optional<double>(f.toDouble())
                                                                 : importNumber(text);
                // The bounds themselves are accepted: 0 and 1 are both weights.
                if (!v || *v < 0 || *v > 1)
                    return fail(r, QStringLiteral("%1 \"%2\" is not a weight between 0 and 1").arg(columns[c], text));
                row.cells << epiNumberText(*v);
            } else {
                // An empty weight still takes its place in the row, so that cell c goes on
                // belonging to column c.
                row.cells << QString();
            }
        }
        out.rows.push_back(std::move(row));
    }
    if (out.rows.empty())
        out.fault = QStringLiteral("No Records exists in source file");
    return out;
}

} // namespace vorn
