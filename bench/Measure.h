// What the benchmarks measure with besides the clock: pieces counted on their own under callgrind, this thread's
// processor time, the peak memory of a stretch of a run, and the median of alternated pairs.
#pragma once
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <sys/resource.h>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace vorn::bench {

// A piece counted on its own under callgrind (every thread's instructions): the counts are zeroed before it and
// dumped, named, after it. Instrumentation is switched on for the outermost piece and off after it, so a run
// with --instr-atstart=no counts the pieces alone (several times faster); a piece inside another is dumped on
// its own and leaves the outer one instrumented.
class Counted
{
public:
    explicit Counted(const char *name) : m_name(name)
    {
#ifdef CALLGRIND_ZERO_STATS
        if (depth()++ == 0) {
            CALLGRIND_START_INSTRUMENTATION;
            // Callgrind's "summary:" (callgrind_annotate's PROGRAM TOTALS) of a dump subtracts the other threads'
            // part of the dump before it, which zeroing does not undo: after a piece that ran threads (the loader,
            // a floor read side by side) the next piece's total would wrap below zero. A dump of its own here
            // takes that miscount; it holds no work of any piece.
            CALLGRIND_DUMP_STATS_AT("(between pieces: callgrind's thread carry-over, not a piece)");
        }
        CALLGRIND_ZERO_STATS;
#endif
    }
    ~Counted()
    {
#ifdef CALLGRIND_DUMP_STATS_AT
        CALLGRIND_DUMP_STATS_AT(m_name);
        if (--depth() == 0)
            CALLGRIND_STOP_INSTRUMENTATION;
#endif
    }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;

private:
    static int &depth()
    {
        thread_local int d = 0;
        return d;
    }
    const char *m_name;
};

// This thread's processor time: steadier than the clock when other work shares the machine.
inline double threadCpuSeconds()
{
    struct rusage u {
    };
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A line of /proc/self/status in GiB ("VmRSS", "VmHWM"); 0 where the system has none.
inline double statusGiB(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / (1024.0 * 1024.0);
    return 0;
}

// The peak memory (RSS) since the last resetPeakRss() that set it back, from the kernel's high-water mark; the
// process's lifetime peak where the kernel keeps no such mark.
inline double peakRssGiB()
{
    if (const double hwm = statusGiB("VmHWM"); hwm > 0)
        return hwm;
    struct rusage u {
    };
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / (1024.0 * 1024.0);
}

// Starts a new peak: the high-water mark is set back to the memory held now ("5" to clear_refs). False where it
// cannot be (clear_refs not writable, as in some containers, or a kernel that ignores it), with the reason in why:
// the next peak is then the process's lifetime peak, and a step's own peak is not measured.
inline bool resetPeakRss(QByteArray *why = nullptr)
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1 || !refs.flush()) {
        if (why)
            *why = "/proc/self/clear_refs cannot be written (" + refs.errorString().toUtf8() + ")";
        return false;
    }
    refs.close();
    // The mark set back is the memory held now, give or take what the reads themselves touch.
    if (statusGiB("VmHWM") > statusGiB("VmRSS") + 16.0 / 1024.0) {
        if (why)
            *why = "the kernel did not set the high-water mark back";
        return false;
    }
    return true;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace vorn::bench
