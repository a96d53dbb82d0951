// TimeLog: the DALY computation's timing log Time.stp in the statistical-output folder (start line and step lines).
#pragma once
#include <QDateTime>
#include <QFile>
#include <QString>

namespace vorn {

inline constexpr const char *kTimeLogName = "Time.stp";

// The log only grows: it is opened for appending at the start of a computation and closed at its end. Each line
// ends in CR LF. A line that cannot be written is left out (write() returns false).
class TimeLog
{
public:
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }
    // "Start Application  = [Date: <date> And Time: <time> ]", the system's short date and time formats.
    bool writeStart(const QDateTime &when);
    // The step text followed by the seconds ("Computing YLD,YLL,DALY... =  " "2.5").
    bool writeStep(const QString &text, const QString &seconds);
    bool writeLine(const QString &line);
    void close();

    static QString startLine(const QDateTime &when);

private:
    QFile m_file;
};

// The seven step texts, in the run's order.
namespace timelog {
inline constexpr const char *Population = "Loading population and Mortality data to Memory...  =  ";
inline constexpr const char *CauseOfDeath = "Loading Cause of Death data into Memory... =  ";
inline constexpr const char *Epidemiology = "Loading Epidemiological Data into Memory...  =  ";
inline constexpr const char *Kernel = "Computing YLD,YLL,DALY... =  ";
inline constexpr const char *StoreYld = "Storing YLD Results into Table... =  ";
inline constexpr const char *StoreYll = "Storing YLL Results into Table... =  ";
inline constexpr const char *StoreDaly = "Storing DALY Results into Table... =  ";
} // namespace timelog

} // namespace vorn
