// The product's sources as the tests that find a rule's users from the code read them.
#pragma once
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <vector>

namespace vorntest {

struct SourceFile {
    QString rel;  // the path below src/
    QString code; // the text, line comments cut (a comment may name what the code does not do)
};

// Every .cpp and .h under src/ (VORN_SOURCE_DIR), in no set order.
inline std::vector<SourceFile> productSources(const QString &srcDir)
{
    const QDir src(srcDir);
    std::vector<SourceFile> out;
    for (QDirIterator it(src.path(), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        SourceFile s{src.relativeFilePath(path), QString()};
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            s.code += line.section(QStringLiteral("//"), 0, 0) + QLatin1Char('\n');
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace vorntest
