// StudyGen: the synthetic study of configurable size the pipeline benchmark runs on.
#pragma once
#include "StudyGenerator.h"
#include <QStringList>
#include <functional>

namespace vorn::bench {

// The study's years are kFirstYear, kFirstYear + 1, ...
constexpr int kFirstYear = 2000;

struct StudySize {
    int years = 1;
    int bpus = 200;
    int causes = 100;
    int sequelae = 2;        // per cause
    int groupsPerSex = 20;   // ages 0, 1, 2, then five-year groups; the last one open
    bool coarserYll = false; // the YLL groups each two of the YLD's (else the same groups)
};

// One study (the last year current) with the size's BPUs in ten PAG1 and two PAG2, generated causes each with
// `sequelae` sequelae, and the same five-year groups for population, YLD and YLL (with coarserYll, YLL groups of two
// YLD groups each).
demo::StudyShape benchShape(const StudySize &size);

// Reads "--years N", "--bpus N", "--causes N", "--sequelae N", "--groups N" into size and "--dir FOLDER" into folder (the folder
// the benchmark's temporary folder goes in); any other option is handed to other with its value as a number.
void readStudyOptions(const QStringList &args, StudySize &size, QString &folder,
                      const std::function<void(const QString &option, int value)> &other = {});

} // namespace vorn::bench
