// The registry of exchange-file kinds, built from each driver's name filter and capabilities.
#include "platform/formats/FileKinds.h"
#include "platform/formats/DatabaseDriver.h"
#include "platform/formats/BiffFormat.h"
#include "platform/formats/DbfDriver.h"
#include "platform/formats/DbfFormat.h"
#include "platform/formats/Wk1Format.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/TextDriver.h"
#include "platform/formats/WorksheetDrivers.h"
#include <QDir>
#include <QFileInfo>
#include <functional>

namespace vorn::formats {

namespace {

// Answers which exchange-file kind a name belongs to, which driver handles it and which endings a
// dialog or refusal lists, all from one table of kinds. Each row ties a kind to a factory for its
// driver and to its column limit. The lookups walk the kinds in table order, ask the shared
// drivers from driverOf for capabilities and filters, and pass over kinds that do not serve the
// wanted use. The table, the list of kinds and the shared drivers are built on first use and then
// kept.
struct Entry {
    Kind kind;
    std::function<std::unique_ptr<ExchangeDriver>()> make;
    int maxFields; // the columns a table of the kind holds (0: no limit)
};

// The kinds in dialog order: one line per kind. A database table holds SQLite's 2000 columns.
const std::vector<Entry> &entries()
{
    // The order of the rows matters beyond the dialogs: kindOfPath returns the first kind that
    // matches, and both refusal lists name their endings in this order.
    static const std::vector<Entry> list = {
        {Kind::Wk1, [] { return std::make_unique<Wk1Driver>(); }, Wk1Limits::maxCols},
        {Kind::Xls, [] { return std::make_unique<XlsDriver>(); }, BiffLimits::maxCols},
        {Kind::Database, [] { return std::make_unique<DatabaseDriver>(); }, 2000},
        {Kind::Dbf, [] { return std::make_unique<DbfDriver>(); }, DbfLimits::maxFields},
        {Kind::Text, [] { return std::make_unique<TextDriver>(); }, 0},
    };
    return list;
}

const Entry *entryOf(Kind kind)
{
    for (const Entry &e : entries())
        if (e.kind == kind)
            return &e;
    return nullptr;
}

bool serves(const ExchangeDriver &d, Use use)
{
    return d.capabilities() & (use == Use::Read ? Capability::Read : Capability::Write);
}

// Reading takes the wider filter, so an ending that a kind reads but does not write is offered for
// opening and left out for saving.
QString filterOf(const ExchangeDriver &d, Use use)
{
    return use == Use::Read ? d.readNameFilter() : d.nameFilter();
}

} // namespace

const std::vector<Kind> &exchangeKinds()
{
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> k;
        for (const Entry &e : entries())
            k.push_back(e.kind);
        return k;
    }();
    return kinds;
}

const ExchangeDriver &driverOf(Kind kind)
{
    // The references handed out stay valid because these drivers are never replaced. They are
    // const, so the non-const open() cannot be called on them and no error text is shared between
    // callers.
    static const std::vector<std::unique_ptr<ExchangeDriver>> drivers = [] {
        std::vector<std::unique_ptr<ExchangeDriver>> d;
        for (const Entry &e : entries())
            d.push_back(e.make());
        return d;
    }();
    // The driver's own kind() is compared, not the table's, so a row whose two kinds differ would
    // not be found under the table's kind.
    for (const auto &d : drivers)
        if (d->kind() == kind)
            return *d;
    throw std::logic_error("a kind without a driver");
}

std::unique_ptr<ExchangeDriver> makeDriver(Kind kind)
{
    const Entry *e = entryOf(kind);
    // Each call makes a new driver that the caller owns; a kind without a row gives null here,
    // where driverOf throws.
    return e ? e->make() : nullptr;
}

QStringList kindEndings(Kind kind, Use use)
{
    const ExchangeDriver &d = driverOf(kind);
    return serves(d, use) ? detail::filterEndings(filterOf(d, use)) : QStringList();
}

std::optional<Kind> kindOfPath(const QString &path, Use use)
{
    for (Kind k : exchangeKinds())
        if (serves(driverOf(k), use) && detail::hasFilterEnding(path, filterOf(driverOf(k), use)))
            return k;
    return std::nullopt;
}

QString withEnding(const QString &name, Kind kind)
{
    // A name with no known ending gives nullopt, which equals no kind, so it gets one. An ending
    // of another kind is kept and added to: "a.txt" asked for as Dbf becomes "a.txt.dbf".
    if (kindOfPath(name, Use::Read) == kind)
        return name;
    const QStringList endings = kindEndings(kind, Use::Read);
    return endings.isEmpty() ? name : name + endings.first().toLower();
}

QString exchangeFileFilter(Use use)
{
    QStringList parts;
    for (Kind k : exchangeKinds())
        if (serves(driverOf(k), use))
            parts << filterOf(driverOf(k), use);
    return parts.join(QLatin1Char('|'));
}

QString kindRefusal(const QString &path, Use use)
{
    QStringList endings;
    for (Kind k : exchangeKinds())
        for (const QString &e : kindEndings(k, use))
            endings << e.toLower();
    // Fewer than two endings need no joining word; otherwise the last is set off by "or" and the
    // ones before it by commas.
    const QString list = endings.size() < 2 ? endings.join(QString())
                                            : QStringList(endings.mid(0, endings.size() - 1)).join(QStringLiteral(", "))
                                                  + QStringLiteral(" or ") + endings.last();
    return QStringLiteral("'%1' is not a kind of file VORN %2: choose a name ending in %3.")
        .arg(QFileInfo(path.trimmed()).fileName(),
             use == Use::Read ? QStringLiteral("reads") : QStringLiteral("writes"), list);
}

QString kindsHoldingFields(int fields)
{
    QStringList endings;
    for (const Entry &e : entries()) {
        const QStringList own = kindEndings(e.kind, Use::Write);
        // Only the first ending of each kind is listed. A limit of 0 holds any number of fields
        // and a limit itself still fits: 2000 fields keep Database in the list, 2001 drop it, and
        // Text stays either way.
        if (!own.isEmpty() && e.kind != Kind::Wk1 && e.kind != Kind::Xls && (e.maxFields == 0 || fields <= e.maxFields))
            endings << own.front().toLower();
    }
    if (endings.size() < 2)
        return endings.join(QString());
    return endings.mid(0, endings.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + endings.last();
}

} // namespace vorn::formats
