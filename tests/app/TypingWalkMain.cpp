// The typing walk's entry: runs every typed window test, then says which of the windows where a person types were
// typed through to what they store or compute. The summary comes after the test framework's own lines.
#include "TypingWalk.h"
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace typingwalk {

std::map<std::string, std::string> &registry()
{
    static std::map<std::string, std::string> tests;
    return tests;
}

} // namespace typingwalk

namespace {

// The windows where a person types values the program keeps or computes from.
const std::vector<std::string> kWindows = {
    "Inputs: Population",
    "Inputs: Death Rates",
    "Inputs: Demographic Parameters",
    "Inputs: Cause of Death",
    "Inputs: Epidemiology By Cause",
    "Inputs: Epidemiology By Sequela",
    "Inputs: Disability Weights",
    "Study Setup",
    "Population Units",
    "Dictionary Editor",
    "Life Table Entry",
    "Interpolator",
    "YLL/YLD Calculator",
    "DALY Calculator",
    "Pyramid Tool",
    "Preferences",
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();

    std::map<std::string, int> passed, failed;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(t);
            const auto it = typingwalk::registry().find(std::string(suite.name()) + "." + info.name());
            if (it == typingwalk::registry().end() || !info.should_run())
                continue;
            if (info.result()->Passed())
                ++passed[it->second];
            else
                ++failed[it->second];
        }
    }
    std::fflush(stdout);
    int typed = 0;
    for (const std::string &w : kWindows) {
        const bool ok = passed[w] > 0 && failed[w] == 0;
        typed += ok ? 1 : 0;
        std::printf("  %-32s %s\n", w.c_str(), ok ? "typed" : (failed[w] ? "FAILED" : "no typed test"));
    }
    for (const auto &[test, window] : typingwalk::registry())
        if (std::find(kWindows.begin(), kWindows.end(), window) == kWindows.end())
            std::printf("  %s names an unknown window \"%s\"\n", test.c_str(), window.c_str());
    std::printf("windows typed: %d of %d\n", typed, int(kWindows.size()));
    return rc;
}
