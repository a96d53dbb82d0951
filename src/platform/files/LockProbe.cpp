// The lock probe: a child process opens each file and asks the kernel, so no lock of this process is touched.
#include "platform/files/LockProbe.h"
#include <QFile>
#include <QFileInfo>
#include <QByteArray>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vb::detail {

QString throughLinks(const QString &path)
{
    QFileInfo fi(QFileInfo(path).absoluteFilePath());
    for (int depth = 0; depth < 40 && fi.isSymLink(); ++depth) {
        const QString next = fi.symLinkTarget();
        if (next.isEmpty())
            break;
        fi.setFile(next);
    }
    return fi.isSymLink() ? QFileInfo(path).absoluteFilePath() : fi.absoluteFilePath();
}

namespace {

// Only calls a child of a threaded program may make: open, fcntl, flock.
bool lockedInChild(const char *name, Probe kind)
{
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    switch (kind) {
    case Probe::StudyByte: {
        struct flock fl {
        };
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kStudyLockByte;
        fl.l_len = 1;
        return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }
    case Probe::WholeFile: return ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    case Probe::AnyRecord: {
        // Below the study's lock byte, where SQLite's locks lie: a save holding that byte asks this of its file.
        struct flock fl {
        };
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_len = kStudyLockByte;
        return ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }
    }
    return false;
}

} // namespace

std::vector<bool> probeLocks(const std::vector<std::pair<QString, Probe>> &probes)
{
    std::vector<bool> out(probes.size(), false);
    if (probes.empty() || probes.size() > 7)
        return out;
    std::vector<QByteArray> names;
    for (const auto &p : probes)
        names.push_back(QFile::encodeName(p.first));
    const pid_t child = ::fork();
    if (child < 0)
        return out;
    if (child == 0) {
        int bits = 0x80; // the child ran
        for (size_t i = 0; i < probes.size(); ++i)
            if (lockedInChild(names[i].constData(), probes[i].second))
                bits |= 1 << i;
        ::_exit(bits);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || !(WEXITSTATUS(status) & 0x80))
        return out;
    for (size_t i = 0; i < probes.size(); ++i)
        out[i] = (WEXITSTATUS(status) >> i) & 1;
    return out;
}

} // namespace vb::detail
