// lock_holder: another program holding a file's study lock, for the tests of two programs on one file. It takes
// the lock of the file it is given and says how ("held": taken, "read-only": another holds it, "unavailable"),
// then obeys one line at a time: "who" answers the holder it found or why it could take no lock; "quit", or the
// end of its input, lets the lock go.
#include "platform/files/StudyLock.h"
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lock_holder <file>\n");
        return 2;
    }
    vb::StudyLock lock;
    const vb::StudyLock::Outcome outcome = lock.take(QString::fromLocal8Bit(argv[1]));
    const char *said = outcome == vb::StudyLock::Outcome::Taken  ? "held"
                       : outcome == vb::StudyLock::Outcome::Held ? "read-only"
                                                                 : "unavailable";
    std::printf("%s\n", said);
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        if (line != "who")
            continue;
        const QString who = outcome == vb::StudyLock::Outcome::Held ? vb::describeHolder(lock.holder()) : lock.reason();
        std::printf("%s\n", who.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
