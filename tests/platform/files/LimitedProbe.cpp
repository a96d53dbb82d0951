// limited_probe: the write check of a file, asked by a program that can start no process (its user may have none;
// root, which the limit does not bind, first becomes the unprivileged user "nobody"). It says "fork works" and
// ends when a process can still be started; else it prints what the checks answer: the holder of the study
// lock, the write refusal, and whether a replace of the file would be ready. With "open" after the file it keeps
// a handle of the file while it asks.
#include "platform/files/SafeSave.h"
#include "platform/files/StudyLock.h"
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: limited_probe <file> [open]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        std::printf("cannot become nobody\n");
        return 2;
    }
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_NPROC, &none);
    if (const pid_t child = ::fork(); child >= 0) {
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        std::printf("fork works\n");
        return 3;
    }
    const int kept = argc > 2 && std::strcmp(argv[2], "open") == 0 ? ::open(argv[1], O_RDONLY) : -1;
    const auto holder = vb::studyLockHolder(file);
    std::printf("holder: %s\n", holder ? vb::describeHolder(*holder).toUtf8().constData() : "none");
    std::printf("refusal: %s\n", vb::writeRefusal(file).toUtf8().constData());
    vb::SafeReplace replace(file);
    std::printf("replace: %s\n", replace.isReady() ? "ready" : replace.errorString().toUtf8().constData());
    if (kept >= 0)
        ::close(kept);
    return 0;
}
