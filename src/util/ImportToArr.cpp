// ImportToArr: kind by extension, existence tests, reading through the drivers or the text splitter.
#include "util/ImportToArr.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/FileKinds.h"
#include "platform/formats/TextCodec.h"
#include "platform/ui/Notice.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "util/ArrayManager.h"
#include "util/UtilErrors.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vorn {

namespace fmt = vorn::formats;

namespace {

// The records of a table read with its header row, from (0, 0); the empty text when it has none.
vb::Variant withoutHeader(const vb::VArray &t)
{
    // The first row holds the field names, so a table needs at least two rows to have a record.
    if (t.rank() != 2 || t.ubound(1) - t.lbound(1) < 1)
        return vb::Variant(QString());
    // The header is left out of n: row bounds 0 to 3 give 3 records. The copy starts one row below
    // the lower bound and moves the result to (0, 0), whatever bounds the table has.
    const int n = t.ubound(1) - t.lbound(1), m = t.ubound(2) - t.lbound(2) + 1;
    vb::VArray out = vb::VArray::make2D(n, m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            out(i, j) = t(t.lbound(1) + 1 + i, t.lbound(2) + j);
    return vb::Variant(out);
}

// "select * from <name>" (the only statement a worksheet or dBase table answers) gives the name; anything else
// is taken as the name itself.
QString tableOfStatement(const QString &name, bool *isStatement)
{
    // Brackets and a closing semicolon are optional and are not part of the captured name: "select
    // * from [Rates];" gives Rates.
    static const QRegularExpression star(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+\\[?([^\\]]+?)\\]?\\s*;?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // This wider pattern matches any text starting with the word select and a blank, so the caller
    // can tell a statement that gave no table name from a plain name.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\s"), QRegularExpression::CaseInsensitiveOption);
    *isStatement = select.match(name).hasMatch();
    const QRegularExpressionMatch m = star.match(name);
    return m.hasMatch() ? m.captured(1).trimmed() : name.trimmed();
}

// Table files are found without regard to case, as the dBase driver finds them.
bool hasFileNamed(const QString &folder, const QString &file)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.contains(file, Qt::CaseInsensitive);
}

vb::Variant readDatabaseKind(fmt::Kind kind, const QString &location, const QString &name, ui::NoticeSink *notices)
{
    std::unique_ptr<fmt::ExchangeDatabase> db = fmt::makeDriver(kind)->open(location, fmt::OpenMode::ReadOnly);
    bool statement = false;
    const QString table = tableOfStatement(name, &statement);
    // Only the Database kind runs a SELECT as written; the other kinds can merely read the table
    // that the statement names.
    if (kind == fmt::Kind::Database && statement)
        return withoutHeader(db->readQuery(name));
    // A name that comes back unchanged from a statement means the "select * from" pattern did not
    // match, for example when single fields are listed.
    if (statement && table == name.trimmed())
        throw vb::VbError(fmt::err::NotSupported, QStringLiteral("Only \"select * from <name>\" can be read from ")
                                                      + QDir::toNativeSeparators(location) + QLatin1Char('.'));
    // This error number is what ImportToArr's handler looks for to show the not-found message and
    // return the empty text instead of the empty value.
    if (!db->hasTable(table))
        throw vb::VbError(vb::err::TableNotFound);
    const fmt::TableRows read = db->readRows(kind == fmt::Kind::Xls ? table.toUpper() : table);
    // The note is only a message; the rows that were read are still returned.
    if (!read.leftNote.isEmpty())
        ui::notify(notices, ui::Notice(read.leftNote, ui::Severity::Exclamation));
    return withoutHeader(read.rows);
}

vb::Variant readText(const QString &path, const QString &name, ui::NoticeSink *notices)
{
    if (!QFileInfo(path).isFile())
        return vb::Variant(QString());
    if (name.size() < 2) {
        // Without both separators the text cannot be split.
        util::notifyError(vb::VbError(vb::err::InvalidCall), notices);
        return vb::Variant(QString());
    }
    const QString text = fmt::decodeExchangeText(fmt::detail::readWholeFile(path), path);
    if (text.isEmpty())
        return vb::Variant(QString());
    // The splitter takes the line end first, so the two characters of name are passed in reverse
    // order. For a comma followed by CR and LF, CR is the line end, the comma is the separator and
    // the LF is not used.
    return FnTextToArr(text, name.mid(1, 1), name.left(1), notices);
}

} // namespace

// Picks the reader from the kind of the path or name. Blank arguments and missing files return the
// empty text directly, while errors thrown by the readers end in the one handler below, which
// turns them into a notice and a result, so callers need not catch them.
vb::Variant ImportToArr(const QString &path, const QString &name, ui::NoticeSink *notices)
{
    const QString p = vb::Trim(path), n = vb::Trim(name);
    if (p.isEmpty() || n.isEmpty())
        return vb::Variant(QString());
    try {
        // A dBase table is named by the table, the path being its folder.
        std::optional<fmt::Kind> kind = fmt::kindOfPath(p);
        // A path of any kind but Dbf settles the matter, even if the name ends in .dbf. Otherwise
        // the name decides: with a folder as path, "rates.dbf" gives Dbf, while "rates" gives no
        // kind and so the empty value.
        if (kind == fmt::Kind::Dbf || !kind)
            kind = fmt::kindOfPath(n) == fmt::Kind::Dbf ? std::optional(fmt::Kind::Dbf) : std::nullopt;
        if (kind == fmt::Kind::Dbf) {
            if (!QFileInfo(p).isDir() || !hasFileNamed(p, n))
                return vb::Variant(QString());
            return readDatabaseKind(*kind, p, n, notices);
        }
        // The untrimmed name is passed on, because a blank may itself be the field separator and
        // trimming would lose it.
        if (kind == fmt::Kind::Text)
            return readText(p, name, notices);
        if (kind) {
            if (!QFileInfo(p).isFile())
                return vb::Variant(QString());
            return readDatabaseKind(*kind, p, n, notices);
        }
        return vb::Variant();
    } catch (const std::exception &ex) {
        const vb::VbError e = vb::asVbError(ex);
        // A missing table counts as nothing read and gives the empty text; any other error gives
        // the empty value, so the caller can tell the two apart.
        if (e.number() == vb::err::TableNotFound) {
            ui::notify(notices, ui::Notice(QStringLiteral("Specified table/ Range name not found. Make sure that the "
                                                          "table exists or the range is named appropriately and try "
                                                          "again. Click Ok to continue "),
                                           ui::Severity::Information, QStringLiteral("VORN Message")));
            return vb::Variant(QString());
        }
        ui::notify(notices, ui::Notice(vb::errorDescription(e), ui::Severity::Plain,
                                       ui::applicationTitle() + QString::number(e.number())));
        return vb::Variant();
    }
}

} // namespace vorn
