// Line-by-line reading of the setup file.
#include "setup/StpLineReader.h"
#include "platform/value/VbError.h"
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vorn {

StpLineReader::StpLineReader(const QString &path) : m_fileName(QFileInfo(path).fileName())
{
    QFileInfo info(path);
    // A folder of that name is reported as a missing file (53), not as one that cannot be read
    // (75).
    if (!info.exists() || info.isDir())
        throw vb::VbError(vb::err::FileNotFound, QStringLiteral("File not found"), path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vb::VbError(vb::err::PathFileAccess, QStringLiteral("Path/File access error"), path);
    m_lines = splitLines(decode(f.readAll()));
}

QString StpLineReader::next()
{
    if (atEnd())
        throw vb::VbError(62, QStringLiteral("The setup file '%1' ends at line %2, in the middle of a block: the rest "
                                             "of the block is missing (input past end of file).")
                                  .arg(m_fileName)
                                  .arg(m_lines.size()));
    // m_next is moved past the line handed out, so lineNumber() gives 1 after the first call.
    return m_lines.at(m_next++);
}

QString StpLineReader::decode(const QByteArray &bytes)
{
    // Stateless, because the whole file is decoded in one call and a sequence cut off at its end
    // must count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // One invalid sequence turns the whole file to Latin-1, not just its line; each byte has a
    // character there, so this cannot fail.
    return QString::fromLatin1(bytes);
}

QStringList StpLineReader::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR LF is taken as one line end; otherwise "a\r\nb" would give an empty line between
            // a and b and shift the line numbers.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // A text that ends with a line end gets no extra empty line: "a\n" and "a" both give one line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace vorn
