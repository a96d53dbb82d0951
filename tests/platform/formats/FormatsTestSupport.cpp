/*
 * Builds arrays for the exchange-driver tests, sends them through a driver made anew for each
 * call, and turns thrown errors into values a test can compare. Writing and reading share only the
 * location and the table name.
 */
#include "FormatsTestSupport.h"
#include "TestErrors.h"
#include "platform/formats/FieldInference.h"
#include <QFile>

namespace formatstest {

using namespace vorn::formats;

VArray table(const std::vector<std::vector<Variant>> &rows)
{
    // The widest row sets the column count, so {{a, b}, {c}} gives 2 by 2 with the last cell left
    // as make2D made it.
    size_t w = 0;
    for (const auto &r : rows)
        w = std::max(w, r.size());
    VArray a = VArray::make2D(int(rows.size()), int(w));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            a(int(r), int(c)) = rows[r][c];
    return a;
}

void writeTable(Kind kind, const QString &location, const QString &name, const VArray &rows)
{
    auto driver = makeDriver(kind);
    auto db = driver->open(location, OpenMode::Create);
    db->createTable(name, inferFields(rows, true));
    AppendOptions opt;
    // Skips the row of names, whatever the array's lower bound.
    opt.firstRow = rows.lbound(1) + 1;
    db->appendRows(name, rows, opt);
}

VArray readTable(Kind kind, const QString &location, const QString &name)
{
    auto driver = makeDriver(kind);
    return driver->open(location, OpenMode::ReadOnly)->readTable(name);
}

int errorNumber(const std::function<void()> &fn)
{
    return vorntest::errorOf(fn);
}

QString errorText(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const vb::VbError &e) {
        return e.description();
    }
    // Empty when fn threw no VbError; other exceptions pass through.
    return {};
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace formatstest
