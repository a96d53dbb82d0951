// Small helpers shared by tests: a fresh temporary folder per test, the folder of shipped data and the shipped
// setup file.
#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vorntest {

// A temporary folder that lives as long as the returned object.
std::unique_ptr<QTemporaryDir> makeTempDir();

// Folder of shipped data (data/).
QString sharedDataDir();

// The setup file shipped with the program (data/Vorn.stp).
QString shippedSetupFile();
// Copies the shipped setup file to path as a writable file; false when it cannot.
bool copyShippedSetup(const QString &path);

// Writes text to a file (UTF-8, exactly as given); returns false on failure.
bool writeTextFile(const QString &path, const QByteArray &bytes);
QByteArray readFileBytes(const QString &path);

} // namespace vorntest
