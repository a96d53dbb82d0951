// StpLineReader: the setup file read line by line, as the block readers and the setup reader need it.
#pragma once
#include <QString>
#include <QStringList>

namespace vorn {

// Reads a whole text file once and hands out its lines. Lines may end with CR LF, CR or LF; a last line
// without a line end is still a line. Text is UTF-8 when it is valid UTF-8, otherwise Latin-1.
class StpLineReader
{
public:
    // Throws vb::VbError 53 when the file does not exist, 75 when it cannot be read.
    explicit StpLineReader(const QString &path);

    bool atEnd() const { return m_next >= m_lines.size(); }
    // The next line; reading past the last line throws vb::VbError 62, saying that the file ends too soon.
    QString next();
    const QStringList &lines() const { return m_lines; }
    // The number (from 1) of the line next() gave last; 0 before the first.
    int lineNumber() const { return int(m_next); }
    // The file's name, for messages.
    QString fileName() const { return m_fileName; }

    static QStringList splitLines(const QString &text);
    static QString decode(const QByteArray &bytes);

private:
    QString m_fileName;
    QStringList m_lines;
    qsizetype m_next = 0;
};

} // namespace vorn
