// Safe saving over QSaveFile with the drivers' error numbers.
#include "platform/formats/SafeSave.h"
#include "platform/formats/ExchangeTypes.h"
#include <QDir>
#include <QFileInfo>

namespace vorn::formats {

SafeSave::SafeSave(const QString &path)
    : m_file(path)
{
    // Never fall back to writing in place: a half-written file is what this class exists to prevent.
    m_file.setDirectWriteFallback(false);
    m_opened = m_file.open(QIODevice::WriteOnly);
    if (!m_opened)
        m_failure = m_file.errorString();
}

void SafeSave::write(QByteArrayView bytes)
{
    if (!m_opened || !m_failure.isEmpty() || bytes.isEmpty())
        return;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        m_failure = m_file.errorString();
}

void SafeSave::commit()
{
    const QString path = QDir::toNativeSeparators(m_file.fileName());
    if (!m_opened || !m_failure.isEmpty()) {
        m_file.cancelWriting();
        raise(err::CannotOpenFile, QStringLiteral("'%1' could not be written: %2.").arg(path, m_failure));
    }
    if (!m_file.commit())
        raise(err::CannotOpenFile, QStringLiteral("'%1' could not be written: %2.").arg(path, m_file.errorString()));
}

void SafeSave::writeFile(const QString &path, QByteArrayView bytes)
{
    SafeSave s(path);
    s.write(bytes);
    s.commit();
}

} // namespace vorn::formats
