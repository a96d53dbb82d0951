// StudyHolder: another copy of the program holding a study, run as a process of its own (tests/studydb's
// study_holder, whose path the test program gets as VORN_STUDY_HOLDER).
#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>

namespace vorntest {

class StudyHolder
{
public:
    // Starts the holder on the study and waits for it to say how it opened the study ("held", "read-only").
    explicit StudyHolder(const QString &study)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VORN_STUDY_HOLDER), {study});
        if (m_process.waitForStarted(10000))
            opened = readLine();
    }
    ~StudyHolder()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    StudyHolder(const StudyHolder &) = delete;
    StudyHolder &operator=(const StudyHolder &) = delete;

    QString opened; // its first line: "held", "read-only" or "error ..."; empty when it did not start
    qint64 pid() const { return m_process.processId(); }

    // Sends one command; returns the holder's answer.
    QString ask(const QByteArray &command)
    {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten(10000);
        return readLine();
    }
    // Ends the holder normally: it closes the study. Returns its exit code.
    int quit()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
        return m_process.exitCode();
    }
    // Ends it as a crash would: nothing of it runs after this, and it cleaned nothing up.
    void crash()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
    }

private:
    QString readLine()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QProcess m_process;
};

} // namespace vorntest
