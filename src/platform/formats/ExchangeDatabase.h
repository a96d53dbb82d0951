// ExchangeDatabase: one opened exchange "database" (a file, or a folder of dBase tables) with its tables.
#pragma once
#include "platform/formats/ExchangeTypes.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::formats {

// A table read for an import. Rows the reading left out (a worksheet's rows just below its named range) are
// named in leftNote, which travels with the rows so that no import leaves them in silence.
struct [[nodiscard]] TableRows {
    vb::VArray rows;  // as readTable gives them
    QString leftNote; // empty when everything there is was read
    vb::VArray left;  // the rows left, in the table's columns (none when nothing was left)
};

// Every operation throws vb::VbError with an engine-style number (ExchangeTypes.h) and keeps its text in
// errorString(); no other exception leaves it. Reading never changes a file; each write reaches the file
// through vb::SafeSave (or one transaction for the database kind), so a failed call leaves the file as it was.
class ExchangeDatabase
{
public:
    virtual ~ExchangeDatabase();
    ExchangeDatabase(const ExchangeDatabase &) = delete;
    ExchangeDatabase &operator=(const ExchangeDatabase &) = delete;

    Kind kind() const { return m_kind; }
    const QString &location() const { return m_location; }

    // Tables, named ranges and sheets, in the file's order.
    QStringList tables();
    // Names compare without regard to case.
    bool hasTable(const QString &name);
    std::vector<FieldDef> fields(const QString &table);
    // The whole table as a two-dimensional array from (0, 0): row 0 the field names, then one row per record.
    vb::VArray readTable(const QString &table);
    // The table as an import reads it: the rows with what the reading left out, which the import passes on.
    TableRows readRows(const QString &table);
    // Database kind only: the rows of one SELECT statement, row 0 the column names.
    vb::VArray readQuery(const QString &select);
    // A new table with these fields and no records (error 3010 when the name is taken).
    void createTable(const QString &table, const std::vector<FieldDef> &fields);
    // Adds the array's rows; all of them or, on an error, none.
    AppendResult appendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options = {});

    // Text of the last failure of this object; empty after a call that succeeded.
    QString errorString() const { return m_errorString; }

protected:
    ExchangeDatabase(Kind kind, QString location, bool writable);

    virtual QStringList doTables() = 0;
    virtual std::vector<FieldDef> doFields(const QString &table) = 0;
    virtual vb::VArray doReadTable(const QString &table) = 0;
    virtual vb::VArray doReadQuery(const QString &select);
    virtual void doCreateTable(const QString &table, const std::vector<FieldDef> &fields) = 0;
    virtual AppendResult doAppendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options) = 0;

    // The matching table name as stored, or an empty text.
    virtual QString findTable(const QString &name);
    void requireWritable() const;
    // What the last readTable left out and the user should hear of (a worksheet's rows just below its named
    // range); empty when it read everything there is. m_readLeft: those rows, in the table's columns.
    QString m_readNote;
    vb::VArray m_readLeft;

private:
    template <class F> auto guarded(F &&fn) -> decltype(fn());

    Kind m_kind;
    QString m_location;
    bool m_writable;
    QString m_errorString;
};

} // namespace vorn::formats
