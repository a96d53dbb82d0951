// WorksheetDatabase: tables of a worksheet file (named ranges, else whole sheets) over a Workbook, shared by the
// WK1 and XLS drivers.
#pragma once
#include "platform/formats/ExchangeDatabase.h"
#include "platform/formats/Workbook.h"
#include <functional>
#include <map>
#include <optional>

namespace vorn::formats {

struct WorksheetCodec {
    QString kindName; // "a Lotus 1-2-3 worksheet"
    int maxRows = 0;
    int maxCols = 0;
    int maxLabel = 0; // characters in one text cell
    // The range name a table name is stored under (Lotus keeps 15 characters; Excel names take no blanks).
    std::function<QString(const QString &)> storedName;
    // The texts the kind holds so that other programs read them as written (null: any text), and the words that
    // say which ("ASCII and the accented Latin letters").
    std::function<bool(QStringView)> textFits;
    QString textsHeld;
    std::function<QByteArray(const Workbook &)> write;
};

class WorksheetDatabase : public ExchangeDatabase
{
public:
    WorksheetDatabase(Kind kind, const QString &path, bool writable, WorksheetCodec codec, Workbook book);

    const Workbook &workbook() const { return m_book; }

protected:
    QStringList doTables() override;
    std::vector<FieldDef> doFields(const QString &table) override;
    vb::VArray doReadTable(const QString &table) override;
    QString findTable(const QString &name) override;
    void doCreateTable(const QString &table, const std::vector<FieldDef> &fields) override;
    AppendResult doAppendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options) override;

private:
    struct TableRef {
        int sheet = 0;
        CellRect rect;  // the range as stored, or the sheet's used area
        int range = -1; // index into the names, -1 for a whole sheet
    };
    std::optional<TableRef> resolve(const QString &name) const;
    TableRef require(const QString &name) const;
    CellRect readArea(const TableRef &ref) const;
    QStringList headerNames(const TableRef &ref) const;
    // The value as a cell holds it; where names it in a refusal ("row 3, field 'Name'").
    vb::Variant storable(const vb::Variant &v, const QString &table, const QString &where) const;
    // The first character of text the kind does not hold, for a refusal that names it.
    QString firstUnfitting(const QString &text) const;
    void save();

    WorksheetCodec m_codec;
    Workbook m_book;
    // The range chosen by the person for a name given on several sheets, by the name's folded case.
    mutable std::map<QString, int> m_picked;
};

} // namespace vorn::formats
