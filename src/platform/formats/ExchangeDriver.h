// ExchangeDriver: the one interface behind which each exchange-file kind sits (capabilities, name filter,
// supportsFile, open, errorString).
#pragma once
#include "platform/formats/ExchangeDatabase.h"
#include <memory>

namespace vorn::formats {

enum class OpenMode {
    ReadOnly,  // the file (folder) must exist; nothing is ever written
    ReadWrite, // the file (folder) must exist
    Create     // like ReadWrite, but a missing file is allowed and made by the first write
};

class ExchangeDriver
{
public:
    virtual ~ExchangeDriver();

    virtual Kind kind() const = 0;
    virtual Capabilities capabilities() const = 0;
    // One pair of the shared file-dialog filter, e.g. "Lotus Worksheet(*.WK1)|*.WK1".
    virtual QString nameFilter() const = 0;
    // The pair the open dialogs show: nameFilter() unless the kind reads endings it does not write.
    virtual QString readNameFilter() const { return nameFilter(); }
    // True when the path has this kind's extension and, for an existing file, its content is of this kind.
    virtual bool supportsFile(const QString &path) const = 0;

    // Opens a file (a folder for dBase). Throws vb::VbError: 3024 missing file, 3044 missing folder,
    // 3274 / 3343 content of another kind or damaged (3049 a damaged database), 3027 writing a kind that can only
    // be read.
    std::unique_ptr<ExchangeDatabase> open(const QString &location, OpenMode mode = OpenMode::ReadOnly);

    // Text of the last failure of open(); empty after an open that succeeded.
    QString errorString() const { return m_errorString; }

protected:
    virtual std::unique_ptr<ExchangeDatabase> doOpen(const QString &location, OpenMode mode) = 0;

private:
    QString m_errorString;
};

// A driver of its own for the kind (the registry in FileKinds.h holds the list).
std::unique_ptr<ExchangeDriver> makeDriver(Kind kind);

} // namespace vorn::formats
