// Time.stp: appended lines of the DALY computation's step times.
#include "results/TimeLog.h"
#include "platform/value/Runtime.h"

namespace vorn {

// Appends text lines to a log file, flushing each one; open() has to succeed first, since
// writeStart and writeStep both end in writeLine, which refuses a closed file.
bool TimeLog::open(const QString &path)
{
    // QFile must not be renamed while open, so an earlier log is closed first.
    close();
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

QString TimeLog::startLine(const QDateTime &when)
{
    return QStringLiteral("Start Application  = [Date: ") + vb::systemDateText(when.date())
           + QStringLiteral(" And Time: ") + vb::systemTimeText(when.time()) + QStringLiteral(" ]");
}

bool TimeLog::writeStart(const QDateTime &when)
{
    return writeLine(startLine(when));
}

bool TimeLog::writeStep(const QString &text, const QString &seconds)
{
    return writeLine(text + seconds);
}

bool TimeLog::writeLine(const QString &line)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    // True only when the whole line was accepted and flushed.
    return m_file.write(bytes) == bytes.size() && m_file.flush();
}

void TimeLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}

} // namespace vorn
