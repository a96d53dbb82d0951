// The typing walk's entry: runs every typed window test, then says which of the windows where a person types were
// typed through to what they store or compute. The summary comes after the test framework's own lines.
#include "TypingWalk.h"
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace typingwalk {

// The map lives inside the function so that it is built on first call. Registration objects in
// other test files fill it while static objects are being constructed, before main, and a map at
// namespace scope might not exist yet at that point.
std::map<std::string, std::string> &registry()
{
    static std::map<std::string, std::string> tests;
    return tests;
}

std::vector<std::string> &derivedWindows()
{
    static std::vector<std::string> windows;
    return windows;
}

std::map<std::string, bool> &sharedRulesTyped()
{
    static std::map<std::string, bool> typed;
    return typed;
}

std::map<std::string, std::vector<std::string>> &sharedRuleFindings()
{
    static std::map<std::string, std::vector<std::string>> findings;
    return findings;
}

std::vector<std::pair<std::string, std::vector<std::string>>> &gridsTyped()
{
    static std::vector<std::pair<std::string, std::vector<std::string>>> grids;
    return grids;
}

std::vector<std::pair<std::string, std::vector<std::string>>> &boxesTyped()
{
    static std::vector<std::pair<std::string, std::vector<std::string>>> boxes;
    return boxes;
}

} // namespace typingwalk

namespace {

// The windows the hand-written tests name, by the form that shows them.
std::string formOf(const std::string &window)
{
    // The keys must match the names given to TYPED_WINDOW_TEST exactly; a name not listed here
    // comes back unchanged, so a test may also give the form name directly.
    static const std::map<std::string, std::string> forms = {
        {"Study Setup", "DEFINESTUDY1"},
        {"Population Units", "defpopunits"},
        {"Dictionary Editor", "FRMBULDMAINCLDIC"},
        {"Life Table Entry", "FrmLifeTableEntry"},
        {"Interpolator", "frmInterpolate"},
        {"YLL/YLD Calculator", "frmYLLCal"},
        {"DALY Calculator", "frmDALYCal"},
        {"DALY Computation", "frmCompDALY"},
        {"Pyramid Tool", "frmToolsPP"},
        {"Calculator for the Open Age Intervals (OIAGD)", "frmoiagd"},
        {"Preferences", "frmVORNSetup"},
    };
    // With a start position of 0, rfind matches only a prefix, so all windows named "Inputs:..."
    // share one form and their test results are pooled.
    if (window.rfind("Inputs:", 0) == 0)
        return "NewFrmInputs";
    const auto it = forms.find(window);
    return it == forms.end() ? window : it->second;
}

// Each grid or box the walk typed with what it found wrong there, then "<what> typed: N of M".
void printTyped(const char *what, const std::vector<std::pair<std::string, std::vector<std::string>>> &typed,
                const char *ok, const char *failed)
{
    int n = 0;
    for (const auto &[name, findings] : typed) {
        n += findings.empty() ? 1 : 0;
        std::printf("  %-48s %s\n", name.c_str(), findings.empty() ? ok : failed);
        for (const std::string &f : findings)
            std::printf("      %s\n", f.c_str());
    }
    // The total counts entries, not distinct names: three entries of which one has findings print
    // "2 of 3".
    std::printf("%s typed: %d of %d\n", what, n, int(typed.size()));
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so this has to come first. A value
    // already set in the environment is kept, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The exit code comes from the tests alone; the summary below only prints and does not change
    // it.
    const int rc = RUN_ALL_TESTS();

    std::map<std::string, int> passed, failed;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(t);
            const auto it = typingwalk::registry().find(std::string(suite.name()) + "." + info.name());
            // Tests left out by a filter or disabled count neither as passed nor as failed, so
            // they cannot make a window fail.
            if (it == typingwalk::registry().end() || !info.should_run())
                continue;
            // Passed() is false for a skipped test as well, so a skip counts against its window.
            if (info.result()->Passed())
                ++passed[formOf(it->second)];
            else
                ++failed[formOf(it->second)];
        }
    }
    std::fflush(stdout);
    const std::vector<std::string> &windows = typingwalk::derivedWindows();
    int typed = 0;
    for (const std::string &w : windows) {
        // A window without an entry gets false from operator[], so one that was found but never
        // walked is reported as failing the shared rules.
        const bool shared = typingwalk::sharedRulesTyped()[w];
        // One failing test is enough: with the shared rules met, three passed and one failed, the
        // window reads "FAILED its own tests".
        const bool ok = shared && failed[w] == 0;
        typed += ok ? 1 : 0;
        std::printf("  %-24s %s\n", w.c_str(),
                    ok ? (passed[w] ? "typed (shared rules and its own tests)" : "typed (shared rules)")
                       : (shared ? "FAILED its own tests" : "FAILED the shared rules"));
        for (const std::string &f : typingwalk::sharedRuleFindings()[w])
            std::printf("      %s\n", f.c_str());
    }
    // An empty window list means none were collected in this run, and without that check every
    // registered test would be reported here.
    for (const auto &[test, window] : typingwalk::registry())
        if (!windows.empty() && std::find(windows.begin(), windows.end(), formOf(window)) == windows.end())
            std::printf("  %s names a window the menus do not open \"%s\"\n", test.c_str(), window.c_str());
    std::printf("windows typed: %d of %d\n", typed, int(windows.size()));
    printTyped("grids", typingwalk::gridsTyped(), "typed by the contract", "FAILED the contract");
    printTyped("boxes", typingwalk::boxesTyped(), "typed by the box rule", "FAILED the box rule");
    return rc;
}
