// Start-up benchmark, the way a user meets it: the program started on the generated study (the file seen for the
// first time), DALYs computed and stored, File > Exit, and the program started again on the file the computation
// wrote. Times the main window's start with its initialiser each time (target for the second start: 1 s).
//
//   startup_bench [--bpus N] [--causes N] [--sequelae N] [--groups N] [--dir FOLDER] [--unclean 1]
//
// --unclean 1 leaves the first session without File > Exit (the program killed), for comparison.
#include "HeadlessStudy.h"
#include "StudyGen.h"
#include "app/AppState.h"
#include "app/FRMMAINMENU.h"
#include "app/ShellForms.h"
#include "results/ComputeHost.h"
#include "results/DapGrid.h"
#include "studydb/StudyDatabase.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace vorn;

namespace {

// The main window made and loaded as the splash leaves it, and its initialiser run to its end.
double startProgram(AppState &state)
{
    QElapsedTimer t;
    t.start();
    registerShellForms();
    registerProgramForms();
    FRMMAINMENU *w = FRMMAINMENU::showMainWindow();
    if (w->Timer1().isEnabled())
        w->Timer1().fireNow();
    QCoreApplication::processEvents();
    const double s = t.nsecsElapsed() / 1e9;
    if (!state.db.dbMain.isOpen())
        std::printf("  (the study database is not open)\n");
    return s;
}

const char *pageCheckText(PageCheck c)
{
    switch (c) {
    case PageCheck::FirstSeen: return "every page (file not seen before)";
    case PageCheck::LeftOver: return "every page (a journal beside it)";
    case PageCheck::Changed: return "every page (changed since it was found sound)";
    case PageCheck::StructureOnly: return "structure only (closed cleanly)";
    }
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::StudySize size;
    QString folder;
    bool unclean = false;
    bench::readStudyOptions(app.arguments(), size, folder, [&](const QString &option, int value) {
        if (option == QLatin1String("--unclean"))
            unclean = value != 0;
    });
    QTemporaryDir temp(bench::scratchPattern(folder, "startup_bench"));
    const QString dir = temp.path();
    const QString path = QDir(dir).filePath(QStringLiteral("bench.mdb"));
    std::printf("startup_bench: %d year x %d BPUs x 4 DAP sets x %d causes (%d sequelae each) x %d age groups x 2 "
                "sexes\n",
                size.years, size.bpus, size.causes, size.sequelae, size.groupsPerSex);
    bench::writeBenchSetup(dir);
    demo::generateStudy(path, bench::benchShape(size));
    bench::AutoPrompter prompter;
    bench::QuietSounds sounds;
    ui::setPrompter(&prompter);
    ui::setSounds(&sounds);

    double first = 0;
    {
        AppState state;
        ScopedAppState scope(state);
        state.programFolder = dir;
        state.hooks.endProgram = [] {}; // the event loop is not running: nothing to tell
        first = startProgram(state);
        std::printf("first start (%s): %8.2f s\n", "the file seen for the first time", first);

        // Compute > DALYs: the computation window's run, all four DAP sets.
        grid::FlexGridModel dap;
        dap.setRows(5);
        dap.setCols(6);
        BuldDapArray(dap);
        for (int r = 1; r <= 4; ++r)
            dap.setTextMatrix(r, 5, QStringLiteral("True"));
        // The sensitivity mode computes several DAP sets at once.
        *state.computeHost->session.CalChos = kModeSensitivity;
        bench::HeadlessWindow window;
        window.session = &state.computeHost->session;
        QElapsedTimer t;
        t.start();
        ui::PrompterNotices notices(prompter);
        const RunResult run = ID_COMPUTE_Click(state.computeHost->session, dap, window, notices);
        std::printf("compute and store:                          %8.2f s (%s)\n", t.nsecsElapsed() / 1e9,
                    run.store.committed ? "stored" : "NOT STORED");
        if (!run.store.committed)
            return 1;

        if (!unclean) {
            t.restart();
            FRMMAINMENU::instance()->item(QStringLiteral("mnu_exit"))->trigger();
            std::printf("File > Exit:                                %8.2f s\n", t.nsecsElapsed() / 1e9);
        }
        delete FRMMAINMENU::instance();
        state.db.dbMain.close();
    }
    const PageCheck next = pageCheckNeeded(QDir(dir).filePath(QString::fromLatin1(kSoundFilesName)), path);
    std::printf("the next start checks:                      %s\n", pageCheckText(next));

    double second = 0;
    {
        AppState state;
        ScopedAppState scope(state);
        state.programFolder = dir;
        state.hooks.endProgram = [] {};
        second = startProgram(state);
        std::printf("start again after %s: %8.2f s (target <= 1 s)\n",
                    unclean ? "a session that did not end" : "compute and File > Exit", second);
        delete FRMMAINMENU::instance();
    }
    ui::setPrompter(nullptr);
    ui::setSounds(nullptr);
    return second <= 1.0 ? 0 : 2;
}
