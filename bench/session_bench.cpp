// Working-session benchmark, through the program's windows as a user meets them: the program started on the
// generated study of two years, DALYs of the four DAP sets computed through the computation window (its label and bar painted), the
// current year switched, Load Stored Results, the charts. Prints each step's time and the memory (RSS) it holds
// and peaks at, against one Compute's peak.
//
//   session_bench [--bpus N] [--causes N] [--sequelae N] [--groups N] [--dir FOLDER] [--computes N]
//                 [--only-compute 1] [--in-use 1]
//
// --computes N (10 unless given) computes the current year N times in the session; --only-compute 1 starts the
// program and computes once (for callgrind: the "compute through the window" dump holds the run, its painting
// included); --in-use 1 prints after each step what is left in use once the allocator gives back its free memory
// (which it then does: the later peaks are lower for it).
#include "HeadlessStudy.h"
#include "Measure.h"
#include "StudyGen.h"
#include "app/AppState.h"
#include "app/FRMMAINMENU.h"
#include "app/ShellForms.h"
#include "charts/frmnew.h"
#include "platform/ui/FormRegistry.h"
#include "results/frmCompDALY.h"
#include "results/frmLoadStatus.h"
#include "study/StudyRecords.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

using namespace vorn;

namespace {

// Yes to Load Stored Results' question whether the results in memory may be replaced; every other box as the
// benchmarks answer it (OK, No).
class SessionPrompter : public bench::AutoPrompter
{
public:
    int msgBox(const QString &prompt, int style, const QString &title) override
    {
        if (prompt.startsWith(QLatin1String("Data Already exists")))
            return ui::vbYes;
        return AutoPrompter::msgBox(prompt.left(150), style, title);
    }
};

using bench::statusGiB;

struct Session {
    AppState &state;
    double oneComputePeak = 0, sessionPeak = 0;
    bool peakPerStep = false; // the kernel's high-water mark can be set back: each step's own peak is measured
    bool showInUse = false;

    // The events the step left (windows closing, deferred deletes) handled, as the event loop would.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    double step(const char *what, const std::function<bool()> &work)
    {
        peakPerStep = bench::resetPeakRss();
        QElapsedTimer t;
        t.start();
        const bool ok = work();
        settle();
        const double s = t.nsecsElapsed() / 1e9;
        const double peak = statusGiB("VmHWM"), held = statusGiB("VmRSS");
        sessionPeak = std::max(sessionPeak, peak);
        // What the step's objects keep, apart from free memory the allocator has not given back yet (given back
        // here, so the later steps start without it).
        QByteArray inUse;
        if (showInUse) {
            malloc_trim(0);
            inUse = " (" + QByteArray::number(statusGiB("VmRSS"), 'f', 2) + " in use)";
        }
        std::printf("  %-40s %7.2f s  holds %5.2f GiB%s, peak %s%5.2f GiB%s\n", what, s, held, inUse.constData(),
                    peakPerStep ? "" : "(lifetime) ", peak, ok ? "" : "  (FAILED)");
        return peak;
    }
};

FRMMAINMENU *openMainWindow()
{
    registerShellForms();
    registerProgramForms();
    FRMMAINMENU *w = FRMMAINMENU::showMainWindow();
    if (w->Timer1().isEnabled())
        w->Timer1().fireNow();
    QCoreApplication::processEvents();
    return w;
}

// Compute > DALYs - Sensitivity Analysis, the four DAP sets chosen, "Compute DALYs" clicked.
bool computeThroughTheWindow(FRMMAINMENU &w)
{
    w.item(QStringLiteral("mnu_sens"))->trigger();
    auto *win = qobject_cast<frmCompDALY *>(ui::forms().loaded(QString::fromLatin1(frmCompDALY::kFormName)));
    if (!win)
        return false;
    QCoreApplication::processEvents();
    for (int r = 1; r <= 4; ++r)
        win->dapGrid().setTextMatrix(r, 5, QStringLiteral("True"));
    win->ID_COMPUTE()->click();
    return appState().results.ArrDaly.isAllocated();
}

// The year made current as Study Setup's year list makes it, and the initialiser run as it then runs.
bool switchYear(FRMMAINMENU &w, int year)
{
    AppState &state = appState();
    if (!makeStudyCurrent(state.db.dbMain, state.ctx.sBDSId, year))
        return false;
    w.setInitialiserArmed(true);
    if (w.Timer1().isEnabled())
        w.Timer1().fireNow();
    return state.ctx.iBDSYear == year;
}

// Compute > Load Stored Results, the four DAP sets marked, OK.
bool loadStored(FRMMAINMENU &w)
{
    w.item(QStringLiteral("mns_lsr"))->trigger();
    auto *status = qobject_cast<frmLoadStatus *>(ui::forms().loaded(QString::fromLatin1(frmLoadStatus::kFormName)));
    if (!status)
        return false;
    QCoreApplication::processEvents();
    if (status->choiceFaceShown()) {
        for (int r = 1; r <= 4; ++r)
            status->dapGrid().setTextMatrix(r, 5, QStringLiteral("True"));
        status->cmdOK()->click();
    }
    while (ui::forms().loaded(QString::fromLatin1(frmLoadStatus::kFormName)) && status->Timer1().isEnabled())
        status->Timer1().fireNow();
    return appState().results.ArrDaly.isAllocated();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::StudySize size;
    size.years = 2;
    QString folder;
    int computes = 10;
    bool onlyCompute = false, inUse = false;
    bench::readStudyOptions(app.arguments(), size, folder, [&](const QString &option, int value) {
        if (option == QLatin1String("--computes"))
            computes = std::max(1, value);
        if (option == QLatin1String("--only-compute"))
            onlyCompute = value != 0;
        if (option == QLatin1String("--in-use"))
            inUse = value != 0;
    });
    QTemporaryDir temp(bench::scratchPattern(folder, "session_bench"));
    const QString dir = temp.path();
    std::printf("session_bench: %d years x %d BPUs x 4 DAP sets x %d causes (%d sequelae each) x %d age groups x 2 "
                "sexes\n",
                size.years, size.bpus, size.causes, size.sequelae, size.groupsPerSex);
    bench::writeBenchSetup(dir);
    QFile::copy(QDir(QStringLiteral(VORN_DATA_DIR)).filePath(QStringLiteral("Gph.stp")),
                QDir(dir).filePath(QStringLiteral("Gph.stp")));
    demo::generateStudy(QDir(dir).filePath(QStringLiteral("bench.mdb")), bench::benchShape(size));
    SessionPrompter prompter;
    bench::QuietSounds sounds;
    ui::setPrompter(&prompter);
    ui::setSounds(&sounds);
    const int last = bench::kFirstYear + size.years - 1;
    {
        AppState state;
        ScopedAppState scope(state);
        state.programFolder = dir;
        state.hooks.endProgram = [] {};
        Session s{state};
        s.showInUse = inUse;
        FRMMAINMENU *w = nullptr;
        s.step("program started", [&] { return (w = openMainWindow()) != nullptr && state.db.dbMain.isOpen(); });
        if (!w)
            return 1;
        s.oneComputePeak = s.step("compute through the window", [&] {
            bench::Counted counted("compute through the window");
            return computeThroughTheWindow(*w);
        });
        if (onlyCompute) {
            delete FRMMAINMENU::instance();
            return 0;
        }
        for (int i = 2; i <= computes; ++i)
            s.step(qPrintable(QStringLiteral("compute %1 of %2").arg(i).arg(computes)),
                   [&] { return computeThroughTheWindow(*w); });
        s.step("switch to the first year", [&] {
            bench::Counted counted("switch year");
            return switchYear(*w, bench::kFirstYear);
        });
        s.step("compute the first year", [&] { return computeThroughTheWindow(*w); });
        s.step("switch to the last year", [&] { return switchYear(*w, last); });
        s.step("Load Stored Results, last year", [&] { return loadStored(*w); });
        s.step("switch to the first year", [&] { return switchYear(*w, bench::kFirstYear); });
        s.step("Load Stored Results, first year", [&] { return loadStored(*w); });
        s.step("charts by BPU (Graphs)", [&] {
            w->item(QStringLiteral("mnu_bpuGraphs"))->trigger();
            return ui::forms().loaded(QString::fromLatin1(charts::frmnew::kForm)) != nullptr;
        });
        std::printf("session peak %.2f GiB, one Compute's peak %.2f GiB: %.2fx (target <= 1.3)%s\n", s.sessionPeak,
                    s.oneComputePeak, s.oneComputePeak > 0 ? s.sessionPeak / s.oneComputePeak : 0.0,
                    s.peakPerStep ? ""
                                  : "; peaks are the process's lifetime peak: /proc/self/clear_refs cannot be "
                                    "written here");
        delete FRMMAINMENU::instance();
        state.db.dbMain.close();
    }
    ui::setPrompter(nullptr);
    ui::setSounds(nullptr);
    return 0;
}
