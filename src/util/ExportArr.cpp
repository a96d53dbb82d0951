// ExportArr: form selection, create and append modes, the text form and the engine's error messages.
#include "util/ExportArr.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/FieldInference.h"
#include "platform/formats/FileKinds.h"
#include "platform/formats/TextCodec.h"
#include "platform/formats/TextDriver.h"
#include "platform/ui/Notice.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "util/DelimitedText.h"
#include "util/UtilErrors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vorn {

namespace fmt = vorn::formats;

// Writes a two-dimensional array into an exchange file and works out column types for one.
// ExportArr picks the form from the path, or from the table name for dBase, and hands over to
// writeTextForm or writeDatabaseForm. The latter normally fills a StagedCopy through createAndFill
// or appendTo and commits it once the driver is closed. Quiet refusals travel as Refused and end
// in a plain false; other failures pass through reportFailure to the notices. ExportArrOver puts a
// further replace guard around ExportArr, so the target changes only after the export succeeded.
QString titleToFirstDot(const QString &title)
{
    const qsizetype dot = title.indexOf(QLatin1Char('.'));
    // A title that begins with a dot gives an empty text.
    return dot < 0 ? title : title.left(dot);
}

namespace {

// A refusal: the call answers false and shows nothing.
struct Refused {
};

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

// For dBase the path is a folder that must already be there, even in create mode; create matters
// only to the kinds that are a single file.
std::unique_ptr<fmt::ExchangeDatabase> openTarget(fmt::Kind kind, const QString &path, bool create)
{
    fmt::OpenMode mode = fmt::OpenMode::ReadWrite;
    if (kind == fmt::Kind::Dbf) {
        if (!QFileInfo(path).isDir())
            throw Refused();
    } else if (!fileExists(path)) {
        if (!create)
            throw Refused();
        mode = fmt::OpenMode::Create;
    }
    return fmt::makeDriver(kind)->open(path, mode);
}

// The result counts from 0 whatever the list's lower bound, so name k belongs to the k-th column
// of the array.
QStringList listNames(const vb::Variant &list)
{
    const vb::VArray &l = list.array();
    if (l.rank() != 1)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    QStringList names;
    for (int i = l.lbound(1); i <= l.ubound(1); ++i)
        names << util::cellText(l(i));
    return names;
}

int columnCount(const vb::VArray &a)
{
    return a.ubound(2) - a.lbound(2) + 1;
}

// The columns of a from its first one, count of them (a copy only when some are left out).
vb::VArray firstColumns(const vb::VArray &a, int count)
{
    if (count >= columnCount(a))
        return a;
    // The row bounds and the lower column bound are kept: columns 1 to 5 cut to a count of 3
    // become 1 to 3.
    vb::VArray out({a.dims()[0], vb::Dim{a.lbound(2), a.lbound(2) + count - 1}});
    for (int r = a.lbound(1); r <= a.ubound(1); ++r)
        for (int c = 0; c < count; ++c)
            out(r, a.lbound(2) + c) = a(r, a.lbound(2) + c);
    return out;
}

// The copy an export writes: the file (with its companions, and a database's log) copied into a scratch folder
// beside it, put back in its place by commit(); without a commit the file stays as it was and the copy goes.
class StagedCopy
{
public:
    StagedCopy(const QString &target, const QStringList &companions) : m_replace(target)
    {
        if (!m_replace.isReady())
            throw m_replace.failure();
        const QDir from = QFileInfo(m_replace.target()).absoluteDir();
        for (const QString &c : companions) {
            // A companion is registered whether or not it exists now; only an existing one is
            // copied.
            m_replace.addCompanion(c);
            if (from.exists(c) && !QFile::copy(from.filePath(c), QDir(folder()).filePath(c)))
                throw vb::VbError(vb::err::PathFileAccess,
                                  QStringLiteral("'%1' cannot be copied to be written.")
                                      .arg(QDir::toNativeSeparators(vb::userPath(QDir(folder()).filePath(c)))));
        }
        if (!m_replace.copyExisting())
            throw m_replace.failure();
    }
    QString file() const { return m_replace.writePath(); }
    // Taken from the staged file's path, so a driver that opens a whole folder works on the copy
    // and not on the original.
    QString folder() const { return QFileInfo(file()).absolutePath(); }
    void commit()
    {
        if (!m_replace.commit())
            throw m_replace.failure();
    }

private:
    vb::SafeReplace m_replace;
};

void createAndFill(fmt::ExchangeDatabase &db, const vb::VArray &a, const QString &table, const vb::Variant &fieldNames,
                   ExportReport &rep)
{
    const bool haveList = fieldNames.isArray();
    // Without a name list the first row supplies the names and is no data; with one, every row is
    // data.
    std::vector<fmt::FieldDef> fields = fmt::inferFields(a, !haveList);
    if (haveList) {
        const QStringList names = listNames(fieldNames);
        // Names are taken by position, so the list needs at least as many entries as there are
        // fields. writeDatabaseForm compares the upper bounds before it comes here.
        for (size_t k = 0; k < fields.size(); ++k)
            fields[k].name = names[qsizetype(k)];
    }
    db.createTable(table, fields);
    fmt::AppendOptions opt;
    // For rows 0 to 10, adding starts at row 1 without a list (10 records) and at row 0 with one
    // (11 records).
    opt.firstRow = a.lbound(1) + (haveList ? 0 : 1);
    opt.exactNumbers = true;
    // An array of nothing but a heading row still makes its table, with no records.
    if (opt.firstRow <= a.ubound(1))
        rep.written += db.appendRows(table, a, opt).written;
}

void appendTo(fmt::ExchangeDatabase &db, fmt::Kind kind, const vb::VArray &a, const QString &table,
              const vb::Variant &fieldNames, ExportReport &rep)
{
    fmt::AppendOptions opt;
    opt.firstRow = a.lbound(1);
    vb::VArray rows = a;
    // Read before the column counts are compared, so that a missing table is reported by a message
    // and does not end as a silent refusal.
    const int nfields = int(db.fields(table).size()); // 3011 when the table is missing
    if (fieldNames.isArray()) {
        const QStringList names = listNames(fieldNames);
        // Three names for five columns: a database append stores the first three columns, the
        // other kinds refuse. More names than columns is a refusal there too, but an error for a
        // database.
        if (kind != fmt::Kind::Database && names.size() != columnCount(a))
            throw Refused();
        if (names.size() > columnCount(a))
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        rows = firstColumns(a, int(names.size()));
        opt.fieldNames = names;
    } else {
        const bool dictionary = kind == fmt::Kind::Database
                                && table.trimmed().compare(QLatin1String("_DctBDM"), Qt::CaseInsensitive) == 0;
        // A dBase table and the dictionary table go to the driver without a column count check.
        const bool checked = kind != fmt::Kind::Dbf && !dictionary;
        if (checked && columnCount(a) != nfields)
            throw Refused();
    }
    // A row whose key is there already refuses the whole append (error 3022 naming the row): skipping it would
    // leave a table that holds neither the old rows nor the given ones.
    const fmt::AppendResult r = db.appendRows(table, rows, opt);
    rep.written += r.written;
}

void writeDatabaseForm(fmt::Kind kind, const vb::VArray &a, const QString &path, const QString &table, bool create,
                       const vb::Variant &fieldNames, ExportReport &rep)
{
    // Append mode has its own rules for the list, in appendTo. Here the check comes before
    // anything is opened or staged.
    if (create && fieldNames.isArray()) {
        const vb::VArray &l = fieldNames.array();
        if (l.rank() != 1 || l.ubound(1) != a.ubound(2))
            throw Refused();
    }
    // The name is a parameter because the dBase branch passes the table's file name, which can
    // differ from the given table text.
    auto fill = [&](fmt::ExchangeDatabase &db, const QString &name) {
        if (create)
            createAndFill(db, a, name, fieldNames, rep);
        else
            appendTo(db, kind, a, name, fieldNames, rep);
    };
    // A table made and then refused halfway would stay as a file of field names only: the export works on a copy
    // beside the file (or the dBase table) and puts it in place only once every row is written.
    if (kind == fmt::Kind::Dbf) {
        // Opened on the real folder just to list its tables; the normal path below writes through
        // a second driver on the staged copy.
        std::unique_ptr<fmt::ExchangeDatabase> folder = openTarget(kind, path, create);
        QString name = fmt::withEnding(table.trimmed(), fmt::Kind::Dbf);
        QString existing;
        for (const QString &t : folder->tables())
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                existing = t;
        // True in the two mismatched cases: create with the table found (false == false) and
        // append with none found (true == true).
        if (existing.isEmpty() == !create) {
            fill(*folder, table); // a table to make that is there, or one to add to that is not: the driver's error
            return;
        }
        // An append takes the spelling found in the folder: where case matters, DEATHS.dbf must
        // not be staged as deaths.dbf.
        if (!existing.isEmpty())
            name = existing;
        const QString base = QFileInfo(name).completeBaseName();
        StagedCopy stage(QDir(path).filePath(name), {base + QStringLiteral(".cpg"), base + QStringLiteral(".CPG")});
        std::unique_ptr<fmt::ExchangeDatabase> db = fmt::makeDriver(kind)->open(stage.folder(),
                                                                                fmt::OpenMode::ReadWrite);
        fill(*db, name);
        // The driver must let go of the staged file before commit puts that file in place; the
        // same order holds for the other kinds below.
        db.reset();
        stage.commit();
        return;
    }
    // Create mode accepts a file that is there: its copy is opened for reading and writing and
    // gets the new table beside its others. Only when there is no file does the driver make one.
    const bool exists = fileExists(path);
    if (!exists && !create)
        throw Refused();
    StagedCopy stage(path, {});
    std::unique_ptr<fmt::ExchangeDatabase> db = fmt::makeDriver(kind)->open(stage.file(), exists
                                                                                              ? fmt::OpenMode::ReadWrite
                                                                                              : fmt::OpenMode::Create);
    fill(*db, table);
    db.reset();
    stage.commit();
}

// Rows each ended by CR LF, as every other text the program writes (the readers take any line end).
void writeTextForm(const vb::VArray &a, const QString &path, ExportReport &rep)
{
    // The text is gathered whole before saving, because the encoding is chosen from all of it.
    // Each array row is written, the first included, as this form has no separate heading.
    QString text;
    for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
        QStringList cells;
        for (int c = a.lbound(2); c <= a.ubound(2); ++c)
            cells << util::cellText(a(r, c));
        text += fmt::TextDriver::formatLine(cells, QLatin1Char(';'));
        text += QStringLiteral("\r\n");
        ++rep.written;
    }
    fmt::saveFile(path, fmt::encodeText(text, fmt::chooseEncoding(text)));
}

// Answers false in every case, so ExportArr can return its result directly. A number of 0 or below
// gives no message; an error such as 3022 outside the two named cases is titled VORN3022.
bool reportFailure(const vb::VbError &e, ui::NoticeSink *notices)
{
    switch (e.number()) {
    case vb::err::TableNotFound:
        ui::notify(notices, ui::Notice(QStringLiteral("Specified table not found.\rplease specify a valid name:")));
        break;
    case vb::err::RelatedRecordRequired:
        ui::notify(notices, ui::Notice(QStringLiteral("The Data  you are trying to import is a part of hirearchy of "
                                                      "dictionaries. Some entries do not have corresponding entries "
                                                      "in linked dictionaries"),
                                       ui::Severity::Information));
        break;
    default:
        if (e.number() > 0)
            ui::notify(notices, ui::Notice(vb::errorDescription(e), ui::Severity::Plain,
                                           QStringLiteral("VORN%1").arg(e.number())));
        break;
    }
    return false;
}

} // namespace

bool ExportArr(const vb::Variant &arr, const QString &path, const QString &table, bool create, ui::NoticeSink *notices,
               const vb::Variant &fieldNames, ExportReport *report)
{
    ExportReport local;
    ExportReport &rep = report ? *report : local;
    // Cleared before the first check, so a refused call does not leave the count of an earlier one
    // in the caller's report.
    rep = ExportReport();
    if (path.isEmpty() || table.isEmpty() || !arr.isArray() || arr.array().rank() != 2)
        return false;
    const vb::VArray &a = arr.array();

    // The path names the kind; a dBase table is named by the table, the path being its folder.
    std::optional<fmt::Kind> kind = fmt::kindOfPath(path, fmt::Use::Write);
    // A dBase ending on the path alone is not enough: the table name must carry it. A folder path
    // with table deaths.dbf is dBase; the same path with table deaths has no kind and is refused
    // below.
    if (kind == fmt::Kind::Dbf || !kind)
        kind = fmt::kindOfPath(table, fmt::Use::Write) == fmt::Kind::Dbf ? std::optional(fmt::Kind::Dbf) : std::nullopt;
    if (!kind) {
        // Nothing can be written: saying so beats answering as if the file had been written.
        ui::notify(notices,
                   ui::Notice(fmt::kindRefusal(vb::userPath(path), fmt::Use::Write), ui::Severity::Exclamation));
        return false;
    }
    try {
        if (*kind == fmt::Kind::Text) {
            writeTextForm(a, vb::Trim(path), rep);
            return true;
        }
        writeDatabaseForm(*kind, a, path, table, create, fieldNames, rep);
    } catch (const Refused &) {
        return false;
    } catch (const std::exception &e) {
        return reportFailure(vb::asVbError(e), notices);
    }
    return true;
}

QString saveAsFate(const QString &file, bool existed)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(file.trimmed()).absoluteFilePath());
    return existed ? QStringLiteral("'%1' is as it was.").arg(shown)
                   : QStringLiteral("No file '%1' was made.").arg(shown);
}

bool ExportArrOver(const vb::Variant &arr, const QString &file, const QString &table, ui::NoticeSink *notices,
                   const vb::Variant &fieldNames, ExportReport *report)
{
    // The guard works outside ExportArr's try block, so its failures reach the caller as errors
    // and not as notices.
    vb::SafeReplace guard(vb::Trim(file));
    if (!guard.isReady())
        throw guard.failure();
    const QFileInfo fi(guard.target());
    bool ok = false;
    if (fmt::kindOfPath(fi.fileName(), fmt::Use::Write) == fmt::Kind::Dbf) {
        guard.addCompanion(fi.completeBaseName() + QStringLiteral(".cpg"));
        guard.addCompanion(fi.completeBaseName() + QStringLiteral(".CPG"));
        // The scratch folder takes the place of the path and the file's own name serves as the
        // table; the table argument is not used for dBase.
        ok = ExportArr(arr, guard.writeFolder(), fi.fileName(), true, notices, fieldNames, report);
    } else {
        ok = ExportArr(arr, guard.writePath(), table, true, notices, fieldNames, report);
    }
    // Leaving without commit keeps whatever was at the target.
    if (!ok)
        return false;
    if (!guard.commit())
        throw guard.failure();
    return true;
}

vb::Variant FnColTypes(const vb::Variant &arr, int16_t startRow, ui::NoticeSink *notices)
{
    try {
        const vb::VArray &a = arr.array();
        if (a.rank() != 2)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        // A start row below the array's lower bound is raised to it. With rows 0 to 10, start row
        // 1 gives n = 10; start row 11 gives n = 0 and the branch without data.
        const int first = std::max<int>(startRow, a.lbound(1));
        const int n = a.ubound(1) - first + 1;
        std::vector<fmt::FieldDef> fields;
        if (n > 0) {
            // The rows are copied so that inferFields sees none before the start row; they are
            // numbered from 0 there, while the columns keep their bounds.
            vb::VArray rows({vb::Dim{0, n - 1}, a.dims()[1]});
            for (int r = 0; r < n; ++r)
                for (int c = a.lbound(2); c <= a.ubound(2); ++c)
                    rows(r, c) = a(first + r, c);
            fields = fmt::inferFields(rows, false);
        } else {
            // With no rows to judge by, each column is answered as String of width 1.
            fields.assign(size_t(columnCount(a)), fmt::FieldDef{QString(), fmt::FieldType::String, 1, -1});
        }
        vb::VArray out({vb::Dim{0, a.ubound(2) - a.lbound(2)}, vb::Dim{0, 1}});
        for (size_t k = 0; k < fields.size(); ++k) {
            out(int(k), 0) = vb::Variant(fmt::fieldTypeWord(fields[k].type));
            out(int(k), 1) = vb::Variant(fields[k].width);
        }
        return vb::Variant(out);
    } catch (const std::exception &e) {
        // A wrong rank and any failure while the types are worked out also end here, so a caller
        // must check that it got an array before indexing the result.
        util::notifyError(vb::asVbError(e), notices);
        return vb::Variant(QString());
    }
}

} // namespace vorn
