// Recordset: the rows of a table or query with DAO's navigation (EOF/BOF, Move*) and editing (AddNew, Edit,
// Update, CancelUpdate, Delete).
#pragma once
#include "platform/db/Params.h"
#include "platform/db/Schema.h"
#include <QStringList>
#include <memory>

namespace vorn::db {

namespace detail {
class Connection;
}

// The rows are read when the recordset opens, so RecordCount is always exact (the old engine's count was
// exact only after MoveLast; code written for that still works) and an open recordset never holds a lock on
// its tables. A recordset can be written to when it is a table's, or a query that reads the fields of one
// table with no DISTINCT, GROUP BY or compound; rows are addressed by their row id, or in a table stored without
// row ids by their primary key (as stored; an edit that changes the key follows the row).
//
// Values come typed by the column's declared type: Boolean as bool (non-zero is True), Byte and Integer as
// 16-bit Integer, Long, Single, Double, Currency, Date (day serial), Text and Memo as String, NULL as Null.
// A computed column comes as what its value is (a whole number as Long, else Double or String).
class Recordset
{
public:
    enum class EditMode { None, Edit, AddNew };

    Recordset(); // closed
    ~Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    bool isOpen() const;
    void close();

    // Position. An empty recordset is both BOF and EOF. Moving past either end, or MoveFirst/MoveLast on an
    // empty recordset, is error 3021 (no current record). Moving drops an unfinished Edit or AddNew.
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    int recordCount() const;

    // Fields, by position (0-based) or by name (without case). An unknown name is error 3265.
    int fieldCount() const;
    QString fieldName(int index) const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // -1 when absent
    FieldType fieldType(int index) const;
    vb::Variant value(int index) const;
    vb::Variant value(const QString &name) const;

    // Editing. During Edit or AddNew, value() reads the edit buffer and setValue() writes it, converted to the
    // field's type (3421 when it cannot be, 3349 when out of range). Update writes the changed fields: Edit
    // updates the current row; AddNew inserts a row (fields not set take their defaults), adds it at the end
    // and leaves the current record where it was. Update or CancelUpdate without Edit or AddNew is 3020;
    // writing to a read-only recordset is 3027. After deleteRecord() there is no current record (3167)
    // until the next move, which goes on from where the deleted row was.
    bool updatable() const;
    QString tableName() const; // the table written to; empty when read-only
    EditMode editMode() const;
    void addNew();
    void edit();
    void setValue(int index, const vb::Variant &v);
    void setValue(const QString &name, const vb::Variant &v);
    void update();
    void cancelUpdate();
    void deleteRecord();

    // A new recordset of the rows that also meet `condition` (an SQL expression over the field names, with
    // its own "?" parameters), as the old Filter property and OpenRecordset did. It can be written to when
    // this one can.
    Recordset filtered(const QString &condition, const Params &params = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Database;
    static Recordset openTable(const std::shared_ptr<detail::Connection> &conn, const QString &storedName);
    static Recordset openQuery(const std::shared_ptr<detail::Connection> &conn, const QString &sql,
                               const Params &params);
    Impl &impl() const;
    int checkedIndex(int index) const;
    int indexOf(const QString &name) const;
};

} // namespace vorn::db
