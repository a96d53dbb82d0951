// ErrList: the program-wide error list (ArrErrStore), StoreError and its log errorsrec.stp.
#pragma once
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QString>
#include <vector>

namespace vorn {

// Errors that loading and computing step over are collected here, so the user reviews them at the end. Every
// recorded error also appends a block (a date/time header and the whole list) to errorsrec.stp in the
// statistical-output folder.
class ErrList : public vb::ErrorSink
{
public:
    // The statistical-output folder (sStatOutPath). The log is joined to it as a file name; an empty folder
    // means no log is written (the list itself still records).
    void setStatOutPath(const QString &folder) { m_folder = folder; }
    const QString &statOutPath() const { return m_folder; }
    QString logPath() const;

    // Adds one row (number, description, source) and appends a log block. A row is added for number 0 too,
    // but left empty. Never throws: a failed log write is kept in logError() and false is returned; the row
    // stays in the list.
    bool StoreError(int number, const QString &description, const QString &source);
    void record(int number, const QString &description, const QString &source) override
    {
        StoreError(number, description, source);
    }

    // ArrErrStore: (0 To n - 1, 0 To 2) of number, description, source; no array while nothing is recorded.
    vb::VArray ArrErrStore() const;
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The viewers empty the list after asking the user.
    void clear() { m_rows.clear(); }

    // Why the last log write failed; empty when it succeeded.
    const QString &logError() const { return m_logError; }

private:
    struct Row {
        vb::Variant number; // Long, or Empty for a row recorded with number 0
        vb::Variant description;
        vb::Variant source;
    };
    bool appendLogBlock();

    std::vector<Row> m_rows;
    QString m_folder;
    QString m_logError;
};

} // namespace vorn
