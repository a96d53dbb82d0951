// TextDriver: ";"-separated text files; the file is the database and its one table, the first line the field names.
#pragma once
#include "platform/formats/ExchangeDriver.h"

namespace vorn::formats {

// Line ends CR LF, CR or LF are read (the last line may have none); lines are written with CR LF. A cell holding
// the separator or a line break, or starting with '"', is written between quotes with its quotes doubled, and read
// back the same way, so every cell keeps its column.
class TextDriver : public ExchangeDriver
{
public:
    explicit TextDriver(QChar separator = QLatin1Char(';')) : m_separator(separator) {}

    Kind kind() const override { return Kind::Text; }
    Capabilities capabilities() const override { return Capability::Read | Capability::Write | Capability::Lines; }
    QString nameFilter() const override { return QStringLiteral("Text Files(*.txt)|*.txt"); }
    // A spreadsheet's ".csv" is text of its separator too; VORN writes ".txt".
    QString readNameFilter() const override { return QStringLiteral("Text Files(*.txt;*.csv)|*.txt;*.csv"); }
    bool supportsFile(const QString &path) const override;

    // The rows of a text (no header handling), width of the widest row, short rows padded with Empty.
    static vb::VArray parse(const QString &text, QChar separator);
    // One line without its line end.
    static QString formatLine(const QStringList &cells, QChar separator);

protected:
    std::unique_ptr<ExchangeDatabase> doOpen(const QString &path, OpenMode mode) override;

private:
    QChar m_separator;
};

} // namespace vorn::formats
