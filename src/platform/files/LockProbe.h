// What the write check and the study lock share: the file a symbolic link ends at, the byte of a study file its
// holder keeps locked, and the test, from outside this process, of which files are locked.
#pragma once
#include <QString>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace vb::detail {

// The file a chain of symbolic links ends at (absolute, perhaps missing); the path itself when it is no link or
// the chain does not end.
QString throughLinks(const QString &path);

// The byte of a study file whose lock says "held for changes": far from the bytes SQLite locks (at 1 GiB), and
// within 31 bits for file systems whose locks go no further.
inline constexpr off_t kStudyLockByte = 0x7FFF0000;

enum class Probe {
    StudyByte, // the study's lock byte (an open-file-description lock)
    WholeFile, // the file itself (flock), as a lock file's holder keeps it
    AnyRecord, // any record lock below the study's lock byte, as SQLite's connections hold them
};

// What the probe found: for each file, whether another open file holds that lock on it; or why it cannot tell.
struct LockProbes {
    std::vector<bool> held;
    QString unknown; // not empty: the probe could not run, held says nothing, and this says why
    bool known() const { return unknown.isEmpty(); }
};

// Tested in a child process: closing a handle of a file here would drop every record lock this process holds on
// it (those of a connection of this process too). Where no child can be started, the kernel is asked here for
// each file this process has no handle of (it holds no record lock there to drop); a file it has open cannot be
// told then. A file that cannot be opened is not locked. At most 7 probes.
LockProbes probeLocks(const std::vector<std::pair<QString, Probe>> &probes);

} // namespace vb::detail
