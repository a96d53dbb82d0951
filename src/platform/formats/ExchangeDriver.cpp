// The guarded open.
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/DriverSupport.h"

namespace vorn::formats {

// Clears the last error, refuses any mode but ReadOnly with 3027 for a kind without the Write
// capability, then runs the subclass's doOpen through guardedCall, which is handed m_errorString.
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

} // namespace vorn::formats
