// The benchmark's study shape.
#include "StudyGen.h"
#include <algorithm>

namespace vorn::bench {

demo::StudyShape benchShape(const StudySize &size)
{
    demo::StudyShape s;
    s.studyId = QStringLiteral("BENCH");
    s.title = QStringLiteral("Benchmark study");
    // The shape's own years are dropped first. At least one must be added, since back() below
    // needs an element; readStudyOptions keeps years at 1 or more.
    s.years.clear();
    for (int y = 0; y < size.years; ++y)
        s.years.push_back(kFirstYear + y);
    s.currentYear = s.years.back();
    s.bpus = size.bpus;
    // The groups never outnumber what they divide: 200 BPUs give 10 PAG1 and 2 PAG2, a single BPU
    // gives 1 and 1.
    s.pag1 = std::max(1, std::min(10, size.bpus));
    s.pag2 = std::max(1, std::min(2, s.pag1));
    // 0, 1, 2, then five-year groups: with 20 groups the open one starts at 85, the last start the open-interval
    // coefficients cover.
    std::vector<int> starts;
    for (int g = 0; g < size.groupsPerSex; ++g)
        starts.push_back(g < 3 ? g : 5 * (g - 2));
    s.pndStarts = starts;
    s.yldStarts = starts;
    s.yllStarts.clear();
    // Taking every second start merges groups in pairs: 0, 1, 2, 5, 10, 15 becomes 0, 2, 10.
    for (size_t g = 0; g < starts.size(); g += size.coarserYll ? 2 : 1)
        s.yllStarts.push_back(starts[g]);
    s.generatedCauses = size.causes;
    s.sequelae = size.sequelae;
    return s;
}

void readStudyOptions(const QStringList &args, StudySize &size, QString &folder,
                      const std::function<void(const QString &option, int value)> &other)
{
    // Arguments are read in pairs after the program's name, so a last option without a value is
    // ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &a = args[i];
        // Text that is no number becomes 0.
        const int v = args[i + 1].toInt();
        if (a == QLatin1String("--years"))
            size.years = std::max(1, v);
        else if (a == QLatin1String("--bpus"))
            size.bpus = v;
        else if (a == QLatin1String("--causes"))
            size.causes = v;
        else if (a == QLatin1String("--sequelae"))
            size.sequelae = v;
        else if (a == QLatin1String("--groups"))
            size.groupsPerSex = v;
        else if (a == QLatin1String("--dir"))
            folder = args[i + 1];
        else if (other)
            other(a, v);
    }
}

} // namespace vorn::bench
