// ChartsMenu: the chart entries of the Results menu and the chart window's registration.
#include "charts/ChartsMenu.h"
#include "charts/GraphDataExport.h"
#include "charts/frmnew.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/Prompter.h"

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

void showGraphs(ChartHost &host, ChartLevel level)
{
    host.state.vChartSize = 6415;
    if (const auto failed = buildGraphs(level, host.inputs(level), host.state)) {
        ui::prompter().msgBox(failed->text, failed->style, failed->title);
        return;
    }
    if (auto *w = ui::forms().form<frmnew>(QString::fromLatin1(frmnew::kForm))) {
        // The chart widens by 500 twips at each build, up to 9,000.
        host.state.vChartSize = std::min(9000.0, w->chartModel().width + 500);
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
    g_host = std::make_shared<ChartHost>();
    g_host->env = std::move(env);
    std::shared_ptr<ChartHost> host = g_host;
    forms.registerForm(QString::fromLatin1(frmnew::kForm), [host] { return new frmnew(*host, ui::mainWindow()); });
    auto leaf = [&](const char *item, std::function<void(ChartHost &)> run, bool needYll) {
        commands[QString::fromLatin1(item)] = [host, run, needYll] {
            ui::guardHandler(
                [&] {
                if (resultsLoaded(*host, needYll))
                    run(*host);
                },
                ui::plainError());
        };
    };
    leaf("mnu_bpuGraphs", ShowBpuGraphs, true);
    leaf("mnu_pag1Graphs", ShowPag1Graphs, true);
    leaf(
        "mnu_bpuGraphExptDat", [](ChartHost &h) { ExpGraphData(h, ChartLevel::Bpu); }, false);
    leaf(
        "mnu_Pag1GraphExportdata", [](ChartHost &h) { ExpGraphData(h, ChartLevel::Pag1); }, false);
}

} // namespace vorn::charts
