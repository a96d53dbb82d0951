// make_demo_study: writes the demonstration study database that the program opens on its first start.
//
//   make_demo_study <path> [--if-missing]
// With --if-missing an existing file is left as it is (it may hold the user's work).
#include "StudyGenerator.h"
#include "platform/value/VbError.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: make_demo_study <path> [--if-missing]\n");
        return 2;
    }
    const QString path = QFileInfo(args[0]).absoluteFilePath();
    if (QFileInfo::exists(path)) {
        if (args.contains(QStringLiteral("--if-missing")))
            return 0;
        std::fprintf(stderr, "make_demo_study: %s exists; it is not replaced\n", qPrintable(path));
        return 1;
    }
    try {
        const vorn::demo::GeneratedCounts n = vorn::demo::generateStudy(path, vorn::demo::demoShape());
        std::printf("demo study written to %s (%lld input rows)\n", qPrintable(path),
                    static_cast<long long>(n.total()));
    } catch (const vb::VbError &e) {
        std::fprintf(stderr, "make_demo_study: %d %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
