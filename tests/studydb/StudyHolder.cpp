// study_holder: another copy of the program on a study, for the tests of two programs on one study. It opens the
// study as the program does and says how ("held": open for changes, "read-only"), then obeys one line at a time
// on its standard input: "write" adds a row to UserComments and answers "written" (or the error); "quit", or the
// end of the input, closes the study and ends.
#include "studydb/StudyDatabase.h"
#include "platform/value/VbError.h"
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: study_holder <study database>\n");
        return 2;
    }
    vorn::StudyDbState state;
    try {
        vorn::OpenStudyDatabase(state, QString::fromLocal8Bit(argv[1]));
    } catch (const vb::VbError &e) {
        std::printf("error %s\n", e.description().toUtf8().constData());
        std::fflush(stdout);
        return 1;
    }
    std::printf("%s\n", state.readOnlyNotice.isEmpty() ? "held" : "read-only");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        if (line != "write")
            continue;
        try {
            state.dbMain.execute(QStringLiteral("INSERT INTO UserComments (FldName, Comment) VALUES (?, ?)"),
                                 {vb::Variant(QStringLiteral("holder")),
                                  vb::Variant(QStringLiteral("written by the holder"))});
            std::printf("written\n");
        } catch (const vb::VbError &e) {
            std::printf("error %s\n", e.description().toUtf8().constData());
        }
        std::fflush(stdout);
    }
    vorn::CloseStudyDatabase(state);
    return 0;
}
