/*
 * Collects errors as rows in memory and mirrors them to a text log. Recording a row formats the
 * entire list again as one dated block, encodes it and appends it to the file, so the log repeats
 * earlier rows. Failures on the log side end up as a message and a false return, while the rows
 * can still be fetched as a two-dimensional array.
 */
#include "compinputs/ErrList.h"
#include "platform/value/Runtime.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

namespace vorn {

namespace {

// Log text is written in CP1252 where it fits; CP1252 and Latin-1 agree outside 0x80-0x9F, so Latin-1 serves for
// every text without those code points, and anything else is written as UTF-8.
QByteArray encodeLogText(const QString &text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // One such character decides for the whole block: "é" (0xE9) alone stays Latin-1, "€"
        // (0x20AC) turns it all to UTF-8.
        if (u > 0xFF || (u >= 0x80 && u <= 0x9F))
            return text.toUtf8();
    }
    return text.toLatin1();
}

QString cellText(const vb::Variant &v)
{
    return v.isEmpty() ? QString() : vb::CStr(v);
}

} // namespace

QString ErrList::logPath() const
{
    // QDir takes an empty path as the current directory, so without this check the log would land
    // there.
    if (m_folder.isEmpty())
        return QString();
    return QDir(m_folder).filePath(QStringLiteral("errorsrec.stp"));
}

bool ErrList::StoreError(int number, const QString &description, const QString &source)
{
    Row row;
    if (number != 0) {
        row.number = vb::Variant(int(number));
        row.description = vb::Variant(description);
        row.source = vb::Variant(source);
    }
    // Added before logging, so the new block already includes this row.
    m_rows.push_back(std::move(row));
    return appendLogBlock();
}

vb::VArray ErrList::ArrErrStore() const
{
    if (m_rows.empty())
        return vb::VArray();
    vb::VArray a = vb::VArray::make2D(int(m_rows.size()), 3);
    vb::Variant *d = a.data();
    const size_t n = m_rows.size();
    for (size_t i = 0; i < n; ++i) {
        // First index fastest: column c of row i sits at i + c * n.
        d[i] = m_rows[i].number;
        // With 4 rows, row 1 has its description at d[5] and its source at d[9].
        d[i + n] = m_rows[i].description;
        d[i + 2 * n] = m_rows[i].source;
    }
    return a;
}

bool ErrList::appendLogBlock()
{
    const QString path = logPath();
    if (path.isEmpty()) {
        m_logError = QStringLiteral("No statistical-output folder is set; errorsrec.stp was not written.");
        return false;
    }
    QString block = QStringLiteral("[Date : ") + vb::systemDateText(QDate::currentDate()) + QStringLiteral("   Time : ")
                    + vb::systemTimeText(QTime::currentTime()) + QStringLiteral("]\r\n");
    // Three errors recorded in a row leave 1 + 2 + 3 = 6 row lines in the log.
    for (const Row &r : m_rows) {
        block += QStringLiteral("       ") + cellText(r.number) + QLatin1Char(',') + cellText(r.description)
                 + QLatin1Char(',') + cellText(r.source) + QStringLiteral("\r\n");
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_logError = QStringLiteral("%1 could not be opened: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    const QByteArray bytes = encodeLogText(block);
    // QFile buffers writes, so a full disk may only show at the flush.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        m_logError = QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    m_logError.clear();
    return true;
}

} // namespace vorn
