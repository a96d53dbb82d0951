// Helpers of the study-database tests: a recording error list, settings pointing into a temporary folder, and
// the fixture study database built with the program's own schema code.
#pragma once
#include "TestErrors.h"
#include "platform/db/Database.h"
#include "setup/VornSettings.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace studytest {

using RecordedError = vorntest::RecordedError;
using RecordingSink = vorntest::RecordingErrorSink;

// Settings whose program folder, output folder and database live in dir.
vorn::VornSettings settingsIn(const QString &dir, const QString &dbFile = QStringLiteral("study.mdb"));

// Creates the database at path with the program's schema and fills the fixture study:
// S1 (2000, current, scheme SC1 "Region"/"Province"/"Country") with BPUs B3 (Prty 1), B1 (2), B2 (3) in PAG1s
// A1 and A2, age groups YLL 0,5 / YLD 0 / PND 0,5,10, causes A01 (no sequelae), A02 (sequelae SQ1, SQ2) and
// A03 (marked with sequelae but unmapped) ticked, A04 not ticked, demographic parameters of B1 and B3, population
// and death rates of B1 in 2000; S2 (2001, not current) with BPU B9 and its own parameters.
void buildFixture(const QString &path);

// Runs statements on the database at path (opened and closed around them).
void run(const QString &path, const QStringList &statements);

} // namespace studytest
