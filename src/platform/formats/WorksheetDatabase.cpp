// Worksheet tables: a named range (or a whole sheet) whose first row holds the field names.
#include "platform/formats/WorksheetDatabase.h"
#include "platform/ui/Notice.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/FileKinds.h"
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace vorn::formats {

using detail::nativePath;

// Offers the named ranges and filled sheets of one Workbook in memory as tables with their field
// names in the first row. A table name goes through resolve to a sheet, a rectangle and perhaps a
// range index, and readArea then trims that rectangle to the cells in use before names, types or
// rows are taken from it. Creating and appending change m_book in place and save the whole book
// through the codec; if a step throws, a copy taken beforehand is put back, so memory does not
// keep a change that failed.
WorksheetDatabase::WorksheetDatabase(Kind kind, const QString &path, bool writable, WorksheetCodec codec, Workbook book)
    : ExchangeDatabase(kind, path, writable), m_codec(std::move(codec)), m_book(std::move(book))
{
}

// Ranges come before sheets, and a name that differs only in case is listed once. A sheet sharing
// its name with a range is therefore hidden, just as resolve would find the range first.
QStringList WorksheetDatabase::doTables()
{
    QStringList out;
    QSet<QString> seen;
    for (const NamedRange &n : m_book.names) {
        const QString key = n.name.toCaseFolded();
        if (!seen.contains(key)) {
            seen.insert(key);
            out << n.name;
        }
    }
    for (const Sheet &s : m_book.sheets)
        if (!s.cells.empty() && !seen.contains(s.name.toCaseFolded())) {
            seen.insert(s.name.toCaseFolded());
            out << s.name;
        }
    return out;
}

// Looks for a range under the name as given, then under the codec's stored form, and last for a
// sheet that has cells. Returns nothing when none matches, but raises when several ranges match
// and no choice is made. It may put a question to the person, even though it is const.
std::optional<WorksheetDatabase::TableRef> WorksheetDatabase::resolve(const QString &name) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    auto rangeRef = [&](int i) {
        TableRef r;
        r.sheet = m_book.names[i].sheet;
        r.rect = m_book.names[i].rect;
        r.range = i;
        return r;
    };
    // A table created under a name that the codec alters is still found by the name it was asked
    // for.
    const QString stored = m_codec.storedName(wanted);
    for (const QString &name : stored == wanted ? QStringList{wanted} : QStringList{wanted, stored}) {
        std::vector<int> found;
        for (int i = 0; i < int(m_book.names.size()); ++i)
            if (m_book.names[i].name.compare(name, Qt::CaseInsensitive) == 0)
                found.push_back(i);
        if (found.empty())
            continue;
        // A copied sheet keeps a name of its own beside the workbook's: the workbook's is the table. Where no
        // single one is the workbook's, picking one would read a sheet the person may not mean.
        std::vector<int> global;
        for (int i : found)
            if (m_book.names[size_t(i)].scope < 0)
                global.push_back(i);
        // With scopes -1 and 2 the range of scope -1 is taken; with scopes 0 and 2 there is no
        // such range and the choice goes on below.
        if (found.size() == 1 || global.size() == 1)
            return rangeRef(found.size() == 1 ? found.front() : global.front());
        // An earlier answer is used again, so the person is asked once per name. The index kept
        // stays right because m_book.names only grows at its end.
        const QString key = name.toCaseFolded();
        if (const auto kept = m_picked.find(key); kept != m_picked.end())
            return rangeRef(kept->second);
        QStringList sheets;
        std::vector<int> onSheet; // the first name of each sheet, in the order listed
        for (int i : found) {
            const int s = m_book.names[size_t(i)].sheet;
            const QString sheet = s >= 0 && s < int(m_book.sheets.size())
                                      ? QStringLiteral("'%1'").arg(m_book.sheets[size_t(s)].name)
                                      : QStringLiteral("sheet %1").arg(s + 1);
            // Several matches on one sheet make one entry, which stands for the first of them;
            // sheets and onSheet must stay in step, as the answer is an index into both.
            if (!sheets.contains(sheet)) {
                sheets << sheet;
                onSheet.push_back(i);
            }
        }
        // Only the person knows which sheet is meant: asked, never picked here.
        ui::ListQuestion q;
        q.title = QStringLiteral("Range name");
        q.text = QStringLiteral("The range name %1 of '%2' is given on %3 sheets. Which sheet holds the table?")
                     .arg(m_book.names[size_t(found.front())].name, nativePath(location()))
                     .arg(sheets.size());
        // The quotes serve the error text only; the list shows the bare sheet name.
        for (const QString &sheet : sheets)
            q.items << sheet.mid(sheet.startsWith(QLatin1Char('\'')) ? 1 : 0)
                           .chopped(sheet.endsWith(QLatin1Char('\'')) ? 1 : 0);
        // With a single sheet in the list there is nothing to choose between, and that case
        // raises, as does a question left unanswered.
        if (sheets.size() > 1) {
            const int chosen = ui::programQuestions().choose(q);
            if (chosen >= 0 && chosen < int(onSheet.size())) {
                m_picked[key] = onSheet[size_t(chosen)];
                return rangeRef(onSheet[size_t(chosen)]);
            }
        }
        raise(err::ExternalFormat,
              QStringLiteral("The range name %1 of '%2' is given on %3 sheets (%4), so which one holds the table "
                             "cannot be told. Keep the name on one sheet (delete it, or the copied sheet, on the "
                             "others) and import again.")
                  .arg(m_book.names[size_t(found.front())].name, nativePath(location()))
                  .arg(found.size())
                  .arg(sheets.join(QStringLiteral(", "))));
    }
    // r.range keeps its default here, and callers test it to tell a whole sheet from a named
    // range. The rectangle is the sheet's used area at this moment, so a TableRef should not be
    // kept across a change of the cells.
    for (int s = 0; s < int(m_book.sheets.size()); ++s)
        if (m_book.sheets[s].name.compare(wanted, Qt::CaseInsensitive) == 0 && !m_book.sheets[s].cells.empty()) {
            TableRef r;
            r.sheet = s;
            r.rect = m_book.sheets[s].usedArea();
            return r;
        }
    return std::nullopt;
}

// Gives the name in the spelling the book holds, or an empty string when there is no such table.
QString WorksheetDatabase::findTable(const QString &name)
{
    const auto ref = resolve(name);
    if (!ref)
        return {};
    return ref->range >= 0 ? m_book.names[ref->range].name : m_book.sheets[ref->sheet].name;
}

WorksheetDatabase::TableRef WorksheetDatabase::require(const QString &name) const
{
    auto ref = resolve(name);
    if (!ref || ref->sheet < 0 || ref->sheet >= int(m_book.sheets.size()))
        raise(err::TableNotFound, QStringLiteral("'%1' is neither a named range nor a sheet of '%2'.")
                                      .arg(name.trimmed(), nativePath(location())));
    return *ref;
}

CellRect WorksheetDatabase::readArea(const TableRef &ref) const
{
    // A range may reach far beyond the cells; the table ends with the sheet's last row and column in use.
    CellRect r = ref.rect;
    const CellRect used = m_book.sheets[ref.sheet].usedArea();
    if (!used.isEmpty()) {
        // A range over rows 0 to 8191 on a sheet used down to row 40 becomes rows 0 to 40. The
        // outer max keeps the header row and one column when the range starts beyond the used
        // cells.
        r.row2 = std::max(r.row1, std::min(r.row2, used.row2));
        r.col2 = std::max(r.col1, std::min(r.col2, used.col2));
    } else {
        // On a sheet without cells the table shrinks to a single header cell.
        r.row2 = r.row1;
        r.col2 = std::max(r.col1, std::min(r.col2, r.col1));
    }
    // Multiplied in 64 bits, as rows times columns can pass the range of int before the limit is
    // tested.
    const qint64 cells = qint64(r.rows()) * r.cols();
    if (cells > detail::kMaxCells)
        raise(err::ExternalFormat,
              QStringLiteral("The table is too large (%1 rows by %2 columns).").arg(r.rows()).arg(r.cols()));
    // The cells in use may lie far apart: a table of mostly blank cells far beyond what the file holds is not read.
    const qint64 bytes = QFileInfo(location()).size();
    if (cells > detail::maxCellsFor(bytes))
        raise(err::ExternalFormat, QStringLiteral("'%1' is damaged: its table spans %2 rows by %3 columns, far more "
                                                  "cells than its %4 bytes hold.")
                                       .arg(nativePath(location()))
                                       .arg(r.rows())
                                       .arg(r.cols())
                                       .arg(bytes));
    return r;
}

// Returns one name for each column of readArea, so the name of sheet column c is at c - col1. A
// blank header cell is handed on as Empty with its position from 0.
QStringList WorksheetDatabase::headerNames(const TableRef &ref) const
{
    const CellRect r = readArea(ref);
    const Sheet &sheet = m_book.sheets[ref.sheet];
    QStringList names;
    for (int c = r.col1; c <= r.col2; ++c) {
        const vb::Variant *v = sheet.cell(r.row1, c);
        names << detail::headerName(v ? *v : vb::Variant(), c - r.col1);
    }
    return names;
}

// Finds each column's type by going through all its data rows, since a worksheet states none.
std::vector<FieldDef> WorksheetDatabase::doFields(const QString &table)
{
    const TableRef ref = require(table);
    const CellRect r = readArea(ref);
    const Sheet &sheet = m_book.sheets[ref.sheet];
    const QStringList names = headerNames(ref);
    std::vector<FieldDef> out;
    for (int c = r.col1; c <= r.col2; ++c) {
        FieldDef f;
        f.name = names[c - r.col1];
        std::optional<FieldType> type;
        bool mixed = false;
        int width = 0;
        for (int row = r.row1 + 1; row <= r.row2; ++row) {
            const vb::Variant *v = sheet.cell(row, c);
            // Blank cells have no say in the type, so a column of numbers with gaps stays Double.
            if (!v)
                continue;
            FieldType t = FieldType::String;
            if (v->type() == vb::VarType::Date)
                t = FieldType::Date;
            else if (v->type() == vb::VarType::Boolean)
                t = FieldType::Logical;
            else if (v->isNumberType())
                t = FieldType::Double;
            // Once set, mixed stays set: a number, a date and a number again still make the column
            // String.
            if (type && *type != t)
                mixed = true;
            type = t;
            // Measured for numbers and dates too, because a later cell may turn the column into
            // String and the width must then hold their texts.
            width = std::max<int>(width, detail::cellText(*v).size());
        }
        f.type = (!type || mixed) ? FieldType::String : *type;
        // A column without data becomes String of width 1; the other types carry width 0.
        f.width = f.type == FieldType::String ? std::max(width, 1) : 0;
        out.push_back(f);
    }
    return out;
}

// Row 0 of the result holds the field names and blank cells come back as Null. For a named range
// it also sets m_readLeft and m_readNote when filled rows follow the range.
vb::VArray WorksheetDatabase::doReadTable(const QString &table)
{
    const TableRef ref = require(table);
    const CellRect r = readArea(ref);
    const Sheet &sheet = m_book.sheets[ref.sheet];
    vb::VArray out = vb::VArray::make2D(r.rows(), r.cols());
    const QStringList names = headerNames(ref);
    for (int c = 0; c < r.cols(); ++c)
        out(0, c) = vb::Variant(names[c]);
    for (int row = 1; row < r.rows(); ++row)
        for (int c = 0; c < r.cols(); ++c) {
            const vb::Variant *v = sheet.cell(r.row1 + row, r.col1 + c);
            out(row, c) = v ? *v : vb::Variant::null();
        }
    // Rows typed just below a named range are not part of it: they are left, and said to be.
    if (ref.range >= 0) {
        // Texts of nothing but spaces do not make a row count as filled.
        auto filled = [&](int row) {
            for (int c = r.col1; c <= r.col2; ++c)
                if (const vb::Variant *v = sheet.cell(row, c);
                    v && !v->isEmpty() && !v->isNull() && !(v->isString() && v->toString().trimmed().isEmpty()))
                    return true;
            return false;
        };
        // A row of another range on the sheet is that range's, not one left from this one.
        auto another = [&](int row) {
            for (size_t n = 0; n < m_book.names.size(); ++n) {
                const CellRect &o = m_book.names[n].rect;
                // Two column spans meet when each starts no later than the other ends: 2 to 4
                // meets 4 to 6 but not 5 to 6.
                if (int(n) != ref.range && m_book.names[n].sheet == ref.sheet && row >= o.row1 && row <= o.row2
                    && o.col1 <= r.col2 && o.col2 >= r.col1)
                    return true;
            }
            return false;
        };
        // Counts from the range's own last row, not from the trimmed area, and stops at the first
        // blank row. With row2 = 9 and three filled rows below, the note names sheet rows 11 to
        // 13, counted from 1.
        int below = 0;
        while (below < detail::kMaxCells && filled(ref.rect.row2 + 1 + below) && !another(ref.rect.row2 + 1 + below))
            ++below;
        if (below > 0) {
            m_readLeft = vb::VArray::make2D(below, r.cols());
            for (int row = 0; row < below; ++row)
                for (int c = 0; c < r.cols(); ++c) {
                    const vb::Variant *v = sheet.cell(ref.rect.row2 + 1 + row, r.col1 + c);
                    m_readLeft(row, c) = v ? *v : vb::Variant::null();
                }
            m_readNote = QStringLiteral("%1 row(s) just below the range %2 of '%3' (sheet rows %4 to %5) are not "
                                        "part of it and were left: widen the range to read them.")
                             .arg(below)
                             .arg(m_book.names[ref.range].name, nativePath(location()))
                             .arg(ref.rect.row2 + 2)
                             .arg(ref.rect.row2 + 1 + below);
        }
    }
    return out;
}

// Needs m_codec.textFits to be set, as it is called without a test here; both callers check it
// first.
QString WorksheetDatabase::firstUnfitting(const QString &text) const
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tested and returned as one character, since half of it alone is not
        // valid text.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (!m_codec.textFits(QStringView(text).mid(i, n)))
            return text.mid(i, n);
        i += n - 1;
    }
    return {};
}

// Gives the form in which a value goes into a cell, or raises if the cell cannot hold it; where
// says which field or row the message is about. Empty, Null and Error all become Empty, which
// Sheet::set then takes as removing the cell.
vb::Variant WorksheetDatabase::storable(const vb::Variant &v, const QString &table, const QString &where) const
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
    case vb::VarType::Error: return {};
    case vb::VarType::String: {
        const QString s = v.toString();
        // Counts UTF-16 units, and a text of exactly maxLabel still passes.
        if (s.size() > m_codec.maxLabel)
            raise(err::FieldTooSmall,
                  QStringLiteral("A cell of %1 takes at most %2 characters; the text for %3 of '%4' has %5.")
                      .arg(m_codec.kindName)
                      .arg(m_codec.maxLabel)
                      .arg(where, table)
                      .arg(s.size()));
        // A codec without textFits sets no limit on the characters.
        if (m_codec.textFits && !m_codec.textFits(s))
            raise(err::ConversionError,
                  QStringLiteral("The text '%1' for %2 of '%3' holds '%6', which %4 cannot "
                                 "store so that other programs read it (%5 only). Save "
                                 "it as an Excel or text file instead.")
                      .arg(s, where, table, m_codec.kindName, m_codec.textsHeld, firstUnfitting(s)));
        return v;
    }
    case vb::VarType::Currency: return vb::Variant(v.toDouble());
    case vb::VarType::Array:
        raise(err::ConversionError,
              QStringLiteral("An array cannot be stored in a worksheet cell (%1 of '%2').").arg(where, table));
    default: return v;
    }
}

void WorksheetDatabase::doCreateTable(const QString &table, const std::vector<FieldDef> &fields)
{
    if (!m_book.notRewritable.isEmpty())
        raise(err::ReadOnly, QStringLiteral("'%1' cannot be written back: %2. Choose a new file.")
                                 .arg(nativePath(location()), m_book.notRewritable));
    detail::checkTableName(table, 64);
    detail::checkFieldNames(fields, true);
    const QString stored = m_codec.storedName(table.trimmed());
    if (m_codec.textFits && !m_codec.textFits(stored))
        raise(err::InvalidName, QStringLiteral("'%1' holds '%4', which %2 cannot store so that other programs "
                                               "read it (%3 only).")
                                    .arg(stored, m_codec.kindName, m_codec.textsHeld, firstUnfitting(stored)));
    // Checked before anything is changed, so a name already taken leaves the book as it was.
    if (resolve(table) || resolve(stored))
        raise(err::TableExists, QStringLiteral("'%1'").arg(table.trimmed()));
    Workbook before = m_book;
    try {
        // A new file has no sheet yet; its first one is named after the file.
        if (m_book.sheets.empty()) {
            Sheet s;
            s.name = detail::fileBaseName(location());
            m_book.sheets.push_back(std::move(s));
        }
        Sheet &sheet = m_book.sheets[0];
        const CellRect used = sheet.usedArea();
        // New tables go to the right of everything, so each one can grow downwards without meeting another.
        int col0 = 0;
        // One blank column is left between tables: with cells up to column 3 the new one starts at
        // 5.
        if (!used.isEmpty())
            col0 = used.col2 + 2;
        // A range may reach further right than its filled cells, so the cells alone do not show
        // which columns are free.
        for (const NamedRange &n : m_book.names)
            if (n.sheet == 0)
                col0 = std::max(col0, n.rect.col2 + 2);
        const int n = int(fields.size());
        // With 256 columns, six fields from column 250 end at 255 and fit; a seventh does not.
        if (col0 + n > m_codec.maxCols)
            raise(err::TooManyFields,
                  QStringLiteral("%1 has %2 columns; %3 more do not fit. Save the tables as a %4 file, which "
                                 "holds each table of %3 fields on its own.")
                      .arg(m_codec.kindName)
                      .arg(m_codec.maxCols)
                      .arg(n)
                      .arg(kindsHoldingFields(n)));
        for (int k = 0; k < n; ++k)
            sheet.set(0, col0 + k,
                      storable(vb::Variant(fields[k].name.trimmed()), table,
                               QStringLiteral("the name of field %1").arg(k + 1)));
        NamedRange range;
        range.name = stored;
        range.sheet = 0;
        // The range covers the header row alone at first; appending rows extends it downwards.
        range.rect = {0, col0, 0, col0 + n - 1};
        m_book.names.push_back(range);
        // Saving stays inside the try, so that a failed write also takes the new table out of
        // memory again.
        save();
    } catch (...) {
        m_book = std::move(before);
        throw;
    }
}

// Writes the rows under the table's last filled row and widens its range to hold them. All rows go
// in and are saved, or the book returns to its earlier state.
AppendResult WorksheetDatabase::doAppendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options)
{
    if (!m_book.notRewritable.isEmpty())
        raise(err::ReadOnly, QStringLiteral("'%1' cannot be written back: %2. Choose a new file.")
                                 .arg(nativePath(location()), m_book.notRewritable));
    const TableRef ref = require(table);
    const QStringList names = headerNames(ref);
    const std::vector<int> map = detail::mapColumns(rows, options, names, table.trimmed());
    const int first = detail::firstRowOf(rows, options);
    const int last = rows.ubound(1);
    // An array with no rows past its header gives 0, not a negative count.
    const int count = std::max(0, last - first + 1);
    const int lbCol = rows.lbound(2);

    Workbook before = m_book;
    // Refers into m_book, so it must not be used once the catch block has put the earlier book
    // back.
    Sheet &sheet = m_book.sheets[ref.sheet];
    const CellRect area = readArea(ref);
    // Starts at the header row, so a table without data gets its first row right below it. With a
    // range over rows 0 to 20 filled down to row 5, new rows begin at 6 and use up the blank ones
    // first.
    int lastUsed = area.row1;
    for (int row = area.row1; row <= std::max(area.row2, ref.rect.row2); ++row)
        for (int c = area.col1; c < area.col1 + names.size(); ++c)
            if (sheet.cell(row, c))
                lastUsed = std::max(lastUsed, row);
    // Rows count from 0, so with 8192 rows the last is 8191: one row after 8190 fits, two do not.
    if (qint64(lastUsed) + count >= m_codec.maxRows)
        raise(err::FieldTooSmall,
              QStringLiteral("%1 holds %2 rows; %3 more rows do not fit below '%4'. A %5 file holds them.")
                  .arg(m_codec.kindName)
                  .arg(m_codec.maxRows)
                  .arg(count)
                  .arg(table.trimmed(), kindsHoldingFields(int(names.size()))));
    try {
        for (int i = 0; i < count; ++i) {
            const int target = lastUsed + 1 + i;
            // Past the range's end the cells belong to something else and are not overwritten.
            // Only the table's own columns are looked at, so tables beside it do not matter.
            for (int c = 0; c < names.size(); ++c)
                if (sheet.cell(target, area.col1 + c) && target > ref.rect.row2)
                    raise(err::ReadOnly,
                          QStringLiteral("The cells below the table '%1' are not empty.").arg(table.trimmed()));
            // Column k of the input goes to field map[k]; a field that no input column maps to
            // stays blank.
            for (int k = 0; k < int(map.size()); ++k)
                sheet.set(target, area.col1 + map[k],
                          storable(rows(first + i, lbCol + k), table.trimmed(),
                                   QStringLiteral("row %1, field '%2'").arg(i + 1).arg(names.value(map[k]))));
        }
        // Without this the new rows would lie outside the table. The max keeps a range that was
        // already longer: 3 rows after row 5 leave an end at 20 unchanged. A whole sheet needs
        // nothing, as its used area grows with its cells.
        if (ref.range >= 0)
            m_book.names[ref.range].rect.row2 = std::max(ref.rect.row2, lastUsed + count);
        save();
    } catch (...) {
        m_book = std::move(before);
        throw;
    }
    AppendResult res;
    res.written = count;
    return res;
}

void WorksheetDatabase::save()
{
    // The codec builds all the bytes before saveFile is entered, so a throw while encoding leaves
    // the file on disk untouched.
    saveFile(location(), m_codec.write(m_book));
}

} // namespace vorn::formats
