// ChartsMenu: the chart entries of the Results menu and the chart window's registration.
#include "charts/ChartsMenu.h"
#include "charts/GraphDataExport.h"
#include "charts/frmnew.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/Prompter.h"
#include "platform/value/VbError.h"
#include <QApplication>

namespace vorn::charts {

namespace {

std::shared_ptr<ChartHost> g_host;

const char kNotLoaded[] = "Results are not Loaded, Please select [Load stored results] from the Compute menu item";

bool resultsLoaded(const ChartHost &host, bool needYll)
{
    const ComputeSession &s = *host.env.session;
    const bool ok = s.study->MtxDAP.isArray() && s.results->ArrDaly.isAllocated() && s.results->ArrYld.isAllocated()
                    && (!needYll || s.results->ArrYll.isAllocated());
    if (!ok)
        ui::prompter().msgBox(QString::fromLatin1(kNotLoaded), ui::vbInformation);
    return ok;
}

// Building and drawing the charts of a national study takes seconds: the wait cursor shows it from the start until
// the charts are up or a box says why not, and the main bar (which the builders drive) stays up while the first
// chart is drawn.
class ChartsBusy
{
public:
    explicit ChartsBusy(ui::Progress *bar) : m_bar(bar) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ChartsBusy() { end(); }
    ChartsBusy(const ChartsBusy &) = delete;
    ChartsBusy &operator=(const ChartsBusy &) = delete;
    void drawing()
    {
        if (!m_bar || !m_on)
            return;
        m_bar->setShown(true);
        m_bar->setMaximum(2);
        m_bar->setValue(1);
        m_shown = true;
    }
    void end()
    {
        if (!m_on)
            return;
        m_on = false;
        if (m_shown) {
            m_bar->setValue(2);
            m_bar->setShown(false);
        }
        QApplication::restoreOverrideCursor();
    }

private:
    ui::Progress *m_bar;
    bool m_on = true, m_shown = false;
};

void showGraphs(ChartHost &host, ChartLevel level)
{
    ChartsBusy busy(host.env.session ? host.env.session->mainProgress : nullptr);
    host.state.vChartSize = 6415;
    if (const auto failed = buildGraphs(level, host.inputs(level), host.state)) {
        busy.end();
        ui::showNotices({*failed});
        return;
    }
    if (auto *w = ui::forms().form<frmnew>(QString::fromLatin1(frmnew::kForm))) {
        // The chart widens by 500 twips at each build, up to 9,000.
        host.state.vChartSize = std::min(9000.0, w->chartModel().width + 500);
        busy.drawing();
        w->showCharts();
    }
}

} // namespace

ChartHost *chartHost()
{
    return g_host.get();
}

void ShowBpuGraphs(ChartHost &host)
{
    showGraphs(host, ChartLevel::Bpu);
}

void ShowPag1Graphs(ChartHost &host)
{
    showGraphs(host, ChartLevel::Pag1);
}

bool showCallerChart(const chart::ChartModel &model)
{
    auto *w = ui::forms().form<frmnew>(QString::fromLatin1(frmnew::kForm));
    if (!w)
        return false;
    w->showInterpolatorChart(model);
    return true;
}

void registerChartForms(ui::FormRegistry &forms, ChartEnv env, std::map<QString, std::function<void()>> &commands)
{
    // The builders' messages are shown at once, through the program's prompter as it is when each is shown.
    static ui::PrompterNotices boxes;
    g_host = std::make_shared<ChartHost>();
    g_host->env = std::move(env);
    g_host->notices = &boxes;
    std::shared_ptr<ChartHost> host = g_host;
    forms.registerForm(QString::fromLatin1(frmnew::kForm), [host] { return new frmnew(*host, ui::mainWindow()); });
    auto leaf = [&](const char *item, std::function<void(ChartHost &)> run, bool needYll,
                    ui::ErrorFormatter failure = ui::plainError()) {
        commands[QString::fromLatin1(item)] = [host, run, needYll, failure] {
            ui::guardHandler(
                [&] {
                    if (resultsLoaded(*host, needYll))
                        run(*host);
                },
                failure);
        };
    };
    auto exportFailure = [](ChartLevel level) -> ui::ErrorFormatter {
        return [level](const vb::VbError &e) { return graphExportFailure(level, vb::errorDescription(e)); };
    };
    leaf("mnu_bpuGraphs", ShowBpuGraphs, true);
    leaf("mnu_pag1Graphs", ShowPag1Graphs, true);
    leaf(
        "mnu_bpuGraphExptDat", [](ChartHost &h) { ExpGraphData(h, ChartLevel::Bpu); }, false,
        exportFailure(ChartLevel::Bpu));
    leaf(
        "mnu_Pag1GraphExportdata", [](ChartHost &h) { ExpGraphData(h, ChartLevel::Pag1); }, false,
        exportFailure(ChartLevel::Pag1));
}

} // namespace vorn::charts
