// The rules the sources are held to by scans, in one table: what each refuses, where it looks, the files allowed
// to hold it and what to use instead. SourceRules.AreHeldByEverySource (tests/platform/value) reads them all; a new
// rule is a row here with a line it must find and one it must let pass.
#pragma once
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace vorntest {

struct SourceRule {
    const char *name;           // what the rule holds
    QRegularExpression pattern; // a line that breaks it (line comments and #include lines are not read)
    QStringList folders;        // where it looks, below the repository
    QStringList allowed;        // the files that may hold the pattern: their homes, below the repository
    const char *use;            // what to use instead
    QString finds;              // a line the pattern must find
    QString passes;             // a line it must let pass
};

inline const std::vector<SourceRule> &sourceRules()
{
    static const QStringList product{QStringLiteral("src")};
    static const std::vector<SourceRule> rules{
        {"background work has one home: no thread, lock, condition or semaphore of its own",
         QRegularExpression(QStringLiteral(
             R"(\bstd::(thread|jthread|async|\w*mutex|condition_variable\w*|counting_semaphore|binary_semaphore|latch|barrier)\b|)"
             R"(\bQ(Mutex|RecursiveMutex|ReadWriteLock|WaitCondition|Semaphore|ThreadPool|Future|Promise)\b|\bQtConcurrent\b|)"
             R"(\bpthread_create\b|\bQThread\b(?!::(msleep|usleep|sleep|currentThread|yieldCurrentThread)\b))")),
         {QStringLiteral("src"), QStringLiteral("bench"), QStringLiteral("fuzz"), QStringLiteral("data")},
         {QStringLiteral("src/platform/value/Background.h"), QStringLiteral("src/platform/value/Background.cpp")},
         "vb::BackgroundJobs, vb::BoundedPipe and vb::Monitor (platform/value/Background.h)",
         QStringLiteral("QSemaphore free(4); std::counting_semaphore<2> s(0); QMutexLocker hold(&m);"),
         QStringLiteral("QThread::msleep(5); std::this_thread::yield();")},
        {"an array's flat place comes from vb::CellIndex, never a stride multiplied by hand from bounds",
         QRegularExpression(
             QStringLiteral(R"(ubound\(\w*\)\s*-\s*[\w.>\-]*lbound\(\w*\)\s*\+\s*1\)\s*\*|\*=[^;]*ubound\()")),
         product,
         {QStringLiteral("src/platform/value/CellIndex.h")},
         "vb::CellIndex: stride(d), place(...), offset(d, i) (platform/value/CellIndex.h)",
         QStringLiteral("s *= size_t(m_a->ubound(d) - m_a->lbound(d) + 1);"),
         QStringLiteral("const int n = a.ubound(1) - a.lbound(1) + 1;")},
        {"vb::CellIndex goes by its own name",
         QRegularExpression(QStringLiteral(R"(using\s+\w+\s*=\s*(vb::)?CellIndex\b|using\s+vb::CellIndex\s*;)")),
         product,
         {QStringLiteral("src/platform/value/CellIndex.h")},
         "vb::CellIndex by that name",
         QStringLiteral("using Flat6 = vb::CellIndex;"),
         QStringLiteral("vb::CellIndex at(bounds);")},
        {"a window places itself through ScreenFit, not by sums of its own over the screen",
         QRegularExpression(QStringLiteral(R"(\bavailableGeometry\s*\()")),
         product,
         {QStringLiteral("src/platform/ui/ScreenFit.cpp"), QStringLiteral("src/platform/ui/FormRegistry.cpp")},
         "ui::placeOnScreen, ui::centreOnScreen, ui::centreOverMainWindow, ui::freeScreenArea (platform/ui/ScreenFit.h)",
         QStringLiteral("const QRect room = screen->availableGeometry();"),
         QStringLiteral("ui::centreOverMainWindow(*this);")},
        {"a table name for an export is asked in one place",
         QRegularExpression(QStringLiteral(R"(Enter a destination table name)")),
         product,
         {QStringLiteral("src/util/ExportBoxes.cpp")},
         "the export boxes (util/ExportBoxes.h)",
         QStringLiteral("p.inputBox(\"Enter a destination table name\");"),
         QStringLiteral("askTableName(p);")},
        {"a failed Save As is worded in one place",
         QRegularExpression(QStringLiteral(R"(Operation Terminated:)")),
         product,
         {QStringLiteral("src/util/ExportBoxes.cpp")},
         "the export boxes (util/ExportBoxes.h)",
         QStringLiteral("msg + \"\\rOperation Terminated:\""),
         QStringLiteral("sayTerminated(msg);")},
        {"a database connection is opened in one place",
         QRegularExpression(QStringLiteral(R"(\bsqlite3_open)")),
         product,
         {QStringLiteral("src/platform/db/Connection.cpp")},
         "db::Database (platform/db/Database.h)",
         QStringLiteral("sqlite3_open_v2(path, &h, flags, nullptr);"),
         QStringLiteral("db.open(path);")},
    };
    return rules;
}

} // namespace vorntest
