// ExchangeRows: file kinds, text lines, row checks and the one insert every import uses.
#include "exchange/ExchangeRows.h"
#include "util/DelimitedText.h"
#include "platform/db/Identifier.h"
#include "platform/formats/TextCodec.h"
#include "platform/value/Runtime.h"
#include "platform/value/SafeSave.h"
#include "util/ExportArr.h"
#include <QFileInfo>
#include "platform/value/VbError.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace vorn::exchange {

namespace fmt = vorn::formats;

FileKind fileKindOf(const QString &file)
{
    const QString f = file.trimmed();
    auto ends = [&](const char *ext) { return f.endsWith(QLatin1String(ext), Qt::CaseInsensitive); };
    if (ends(".txt"))
        return FileKind::Text;
    if (ends(".wk1") || ends(".xls"))
        return FileKind::Worksheet;
    if (ends(".mdb") || ends(".accdb"))
        return FileKind::Database;
    if (ends(".dbf"))
        return FileKind::Dbf;
    return FileKind::None;
}

QString unreadableKindText(const QString &file)
{
    return QStringLiteral("'%1' is not a kind of file VORN reads: choose a name ending in .wk1, .xls, .mdb, .dbf or "
                          ".txt.")
        .arg(QFileInfo(file).fileName());
}

QStringList readTextLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vb::VbError(
            vb::err::FileNotFound,
            QStringLiteral("'%1' cannot be read: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QString text = fmt::decodeExchangeText(f.readAll());
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line opens no line
    return lines;
}

int rowCount(const vb::Variant &rows)
{
    if (!rows.isArray() || rows.array().rank() != 2)
        return 0;
    return rows.array().ubound(1) - rows.array().lbound(1) + 1;
}

int columnCount(const vb::Variant &rows)
{
    if (!rows.isArray() || rows.array().rank() != 2)
        return 0;
    return rows.array().ubound(2) - rows.array().lbound(2) + 1;
}

namespace {

QString keyText(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull() || v.isArray() || v.isError())
        return {};
    return vb::CStr(v).trimmed();
}

// A row's key as the user reads it: its key fields' texts joined by "/".
QString shownKey(const vb::VArray &rows, int r, const std::vector<int> &keyColumns)
{
    QStringList parts;
    for (int c : keyColumns)
        parts << (rows.lbound(2) + c <= rows.ubound(2) ? keyText(rows(r, rows.lbound(2) + c)) : QString());
    return parts.join(QLatin1Char('/'));
}

} // namespace

QStringList duplicateKeys(const vb::VArray &rows, const std::vector<int> &keyColumns)
{
    QStringList out;
    if (keyColumns.empty() || rows.rank() != 2)
        return out;
    QSet<QString> seen, reported;
    for (int r = rows.lbound(1); r <= rows.ubound(1); ++r) {
        const QString shown = shownKey(rows, r, keyColumns);
        const QString key = shown.toCaseFolded();
        if (seen.contains(key)) {
            if (!reported.contains(key))
                out << shown;
            reported.insert(key);
        }
        seen.insert(key);
    }
    return out;
}

QStringList splitTextLine(const QString &line)
{
    const std::vector<QStringList> rows = util::splitDelimited(line, QStringLiteral("\r\n"), QStringLiteral(";"),
                                                               false);
    return rows.empty() ? QStringList{QString()} : rows.front();
}

RepeatedKey firstRepeatedKey(const vb::VArray &rows, const std::vector<int> &keyColumns)
{
    RepeatedKey out;
    if (keyColumns.empty() || rows.rank() != 2)
        return out;
    QHash<QString, int> seen;
    for (int r = rows.lbound(1); r <= rows.ubound(1); ++r) {
        const QString shown = shownKey(rows, r, keyColumns);
        const QString key = shown.toCaseFolded();
        const int at = r - rows.lbound(1);
        if (const auto it = seen.constFind(key); it != seen.constEnd()) {
            out.row = at;
            out.first = it.value();
            out.key = shown;
            return out;
        }
        seen.insert(key, at);
    }
    return out;
}

QString repeatedKeyRefusal(const QString &file, const db::TableDef &table, const vb::VArray &rows,
                           const std::vector<int> &lines)
{
    const std::vector<int> keys = keyPositions(table);
    const RepeatedKey k = firstRepeatedKey(rows, keys);
    if (!k.found())
        return {};
    QStringList fields;
    for (int c : keys)
        fields << table.fields[size_t(c)].name;
    const bool text = !lines.empty();
    auto place = [&](int row) {
        return text ? QStringLiteral("line %1").arg(row < int(lines.size()) ? lines[size_t(row)] : row + 1)
                    : QStringLiteral("record %1").arg(row + 1);
    };
    return QStringLiteral("'%1', %2: the key %3 \"%4\" of the table %5 is given again (first at %6).")
        .arg(QFileInfo(file).fileName(), place(k.row), fields.join(QLatin1Char('/')), k.key, table.name,
             place(k.first));
}

std::vector<int> keyPositions(const db::TableDef &def)
{
    std::vector<int> out;
    if (const db::IndexDef *pk = def.primaryKey())
        for (const QString &f : pk->fields)
            for (size_t i = 0; i < def.fields.size(); ++i)
                if (def.fields[i].name.compare(f, Qt::CaseInsensitive) == 0)
                    out.push_back(int(i));
    return out;
}

void insertRows(db::Database &db, const QString &table, const vb::VArray &rows, const std::vector<vb::Variant> &prefix)
{
    const db::TableDef def = db.tableDef(table);
    const int cols = rows.rank() == 2 ? rows.ubound(2) - rows.lbound(2) + 1 : 0;
    const int n = std::min(int(def.fields.size()), int(prefix.size()) + cols);
    QStringList names, marks;
    for (int i = 0; i < n; ++i) {
        names << db::quoteName(def.fields[size_t(i)].name);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(db::quoteName(def.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (int r = rows.lbound(1); rows.rank() == 2 && r <= rows.ubound(1); ++r) {
        db::Params p;
        for (int i = 0; i < n; ++i) {
            vb::Variant v = i < int(prefix.size()) ? prefix[size_t(i)]
                                                   : rows(r, rows.lbound(2) + i - int(prefix.size()));
            if (def.fields[size_t(i)].type == db::FieldType::Boolean && v.isString()) {
                const QString t = v.toString().trimmed().toUpper();
                if (t == QLatin1String("YES"))
                    v = vb::Variant(true);
                else if (t == QLatin1String("NO"))
                    v = vb::Variant(false);
            }
            p.push_back(v);
        }
        db.execute(sql, p);
    }
}

bool writeDbfFile(const vb::Variant &rows, const QString &file, const vb::Variant &fieldNames, ui::NoticeSink *notices)
{
    const QFileInfo fi(file);
    if (!fi.exists())
        return ExportArr(rows, fi.absolutePath(), fi.fileName(), true, notices, fieldNames);
    vb::SafeReplace replace(fi.absoluteFilePath());
    if (!replace.isReady())
        throw vb::VbError(vb::err::PathFileAccess, replace.errorString());
    const QFileInfo scratch(replace.writePath());
    if (!ExportArr(rows, scratch.absolutePath(), scratch.fileName(), true, notices, fieldNames))
        return false;
    if (!replace.commit())
        throw vb::VbError(vb::err::PathFileAccess, replace.errorString());
    return true;
}

bool isSafeFileName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n != name || n.contains(QLatin1String("..")) || n.startsWith(QLatin1Char('.')))
        return false;
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    for (QChar c : n)
        if (c.unicode() < 0x20 || refused.contains(c))
            return false;
    return true;
}

QString failureText(const std::exception &e)
{
    const vb::VbError err = vb::asVbError(e);
    if (err.number() == vb::err::RelatedRecordRequired)
        return QStringLiteral("The Data  you are trying to import is a part of hirearchy of dictionaries. Some entries "
                              "do not have corresponding entries in linked dictionaries");
    return vb::errorDescription(err);
}

CauseSelections saveCauseSelections(db::Database &db)
{
    CauseSelections out;
    const db::TableDef def = db.tableDef(QStringLiteral("_DctBDM"));
    for (size_t i = 4; i < def.fields.size(); ++i)
        if (def.fields[i].type == db::FieldType::Boolean)
            out.columns << def.fields[i].name;
    if (out.columns.isEmpty())
        return out;
    for (db::Recordset rs = db.openRecordset(QStringLiteral("_DctBDM")); !rs.eof(); rs.moveNext()) {
        std::vector<bool> chosen;
        bool any = false;
        for (const QString &c : out.columns) {
            const vb::Variant v = rs.value(c);
            const bool on = !v.isNull() && !v.isEmpty() && v.toBool();
            chosen.push_back(on);
            any = any || on;
        }
        if (any) {
            out.codes.push_back(vb::CStr(rs.value(0)));
            out.chosen.push_back(chosen);
        }
    }
    return out;
}

int restoreCauseSelections(db::Database &db, const CauseSelections &saved)
{
    int kept = 0;
    for (size_t i = 0; i < saved.codes.size(); ++i) {
        QStringList sets;
        db::Params p;
        for (int c = 0; c < int(saved.columns.size()); ++c) {
            sets << db::quoteName(saved.columns[c]) + QStringLiteral(" = ?");
            p.push_back(vb::Variant(bool(saved.chosen[i][size_t(c)])));
        }
        p.push_back(vb::Variant(saved.codes[i]));
        db.execute(QStringLiteral("UPDATE \"_DctBDM\" SET %1 WHERE CobCd = ?").arg(sets.join(QStringLiteral(", "))), p);
        if (db.recordsAffected() > 0)
            ++kept;
    }
    return kept;
}

} // namespace vorn::exchange
