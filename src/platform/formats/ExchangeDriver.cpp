// The driver factory, the shared dialog filter and the guarded open.
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/DatabaseDriver.h"
#include "platform/formats/DbfDriver.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/TextDriver.h"
#include "platform/formats/WorksheetDrivers.h"

namespace vorn::formats {

ExchangeDriver::~ExchangeDriver() = default;

std::unique_ptr<ExchangeDatabase> ExchangeDriver::open(const QString &location, OpenMode mode)
{
    m_errorString.clear();
    if (mode != OpenMode::ReadOnly && !(capabilities() & Capability::Write)) {
        m_errorString = errorSentence(err::ReadOnly);
        throw vb::VbError(err::ReadOnly, m_errorString, QStringLiteral("formats"));
    }
    return detail::guardedCall(m_errorString, [&] { return doOpen(location, mode); });
}

std::unique_ptr<ExchangeDriver> makeDriver(Kind kind)
{
    switch (kind) {
    case Kind::Text: return std::make_unique<TextDriver>();
    case Kind::Wk1: return std::make_unique<Wk1Driver>();
    case Kind::Xls: return std::make_unique<XlsDriver>();
    case Kind::Dbf: return std::make_unique<DbfDriver>();
    case Kind::Database: return std::make_unique<DatabaseDriver>();
    }
    return nullptr;
}

QString exchangeFileFilter()
{
    return QStringLiteral("Lotus Worksheet(*.WK1)|*.WK1|Excel Worksheet(*.xls)|*.xls|Access Database(*.mdb)|*.mdb|"
                          "Database File(*.dbf)|*.dbf|Text Files(*.txt)|*.txt");
}

} // namespace vorn::formats
