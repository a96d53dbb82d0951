// StudyGenerator: builds a synthetic study database with the program's own schema: one study over some years,
// BPUs grouped into PAG1 and PAG2 aggregates, age groups, a cause dictionary with sequelae, and plausible
// population, death rates, demographic parameters, cause-of-death proportions, epidemiology and disability weights.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::demo {

struct StudyShape {
    QString studyId = QStringLiteral("DEMO");
    QString title = QStringLiteral("Demonstration study");
    std::vector<int> years{2020, 2021};
    int currentYear = 2021; // the study year marked current
    int bpus = 5;
    int pag1 = 2; // BPUs are split over the PAG1 aggregates in order
    int pag2 = 1;
    // Start ages of the three age-group sets; the last group of each is open.
    std::vector<int> pndStarts{0, 1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85};
    std::vector<int> yldStarts{0, 5, 15, 30, 45, 60, 70, 80};
    std::vector<int> yllStarts{0, 5, 15, 30, 45, 60, 70, 80};
    // 0: the demonstration's named causes; otherwise this many generated causes with `sequelae` sequelae each.
    int generatedCauses = 0;
    int sequelae = 2;
    unsigned seed = 20240611;
};

// The demonstration study: one study, two years, five BPUs in two PAG1 and one PAG2, six causes (three with
// sequelae).
StudyShape demoShape();

// Row counts written, by table.
struct GeneratedCounts {
    qint64 population = 0, deathRates = 0, causeOfDeath = 0, epidemiology = 0, weights = 0;
    qint64 total() const { return population + deathRates + causeOfDeath + epidemiology + weights; }
};

// Creates the study database at path (it must not exist) and fills it, all in one transaction. Throws
// vb::VbError; a failure leaves no file behind.
GeneratedCounts generateStudy(const QString &path, const StudyShape &shape);

// The study's age-sex labels of a set of start ages, as the program builds them (both sexes, sorted as text).
QStringList ageSexLabels(const std::vector<int> &starts);

} // namespace vorn::demo
