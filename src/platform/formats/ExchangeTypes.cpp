// Error sentences and type words of the exchange drivers.
#include "platform/formats/ExchangeTypes.h"
#include "platform/files/SafeSave.h"
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

namespace vorn::formats {

// Turns field types and error numbers into text, and writes whole exchange files with failures
// reported as vb::VbError. The sentences come from errorSentence: raise adds a detail to one and
// throws it, and saveFailure builds its 3051 text on one. A save runs from saveFile through
// vb::SafeSave and, when the commit fails without a refusal, on to saveFailure, which chooses
// between disk full and 3051. saveFailure and diskFullFailure return the error and leave the
// throwing to their caller.
QString fieldTypeWord(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Long: return QStringLiteral("Long");
    case FieldType::Single: return QStringLiteral("Single");
    case FieldType::Double: return QStringLiteral("Double");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Logical: return QStringLiteral("Logical");
    case FieldType::String: break;
    }
    return QStringLiteral("String");
}

QString errorSentence(int number)
{
    switch (number) {
    case err::TableExists: return QStringLiteral("The table already exists.");
    case err::TableNotFound: return QStringLiteral("Could not find the table or range.");
    case err::DuplicateKey:
        return QStringLiteral(
            "The changes you requested to the table were not successful because they would create duplicate values in the index, primary key, or relationship.");
    case err::FileNotFound: return QStringLiteral("Could not find file.");
    case err::ReadOnly: return QStringLiteral("Cannot update. Database or object is read-only.");
    case err::InvalidPath: return QStringLiteral("The path is not valid.");
    case err::CannotOpenFile: return QStringLiteral("Could not open or write the file.");
    case err::InvalidName: return QStringLiteral("The name is not valid.");
    case err::FieldTooSmall:
        return QStringLiteral(
            "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data.");
    case err::TooManyFields: return QStringLiteral("Too many fields defined.");
    case err::DuplicateField: return QStringLiteral("Cannot define field more than once.");
    case err::RelatedRecordRequired:
        return QStringLiteral("You cannot add or change a record because a related record is required.");
    case err::TableLocked: return QStringLiteral("The table is in use by another person or process.");
    case err::NotSupported: return QStringLiteral("Operation is not supported for this type of object.");
    case err::ItemNotFound: return QStringLiteral("Item not found in this collection.");
    case err::ExternalFormat: return QStringLiteral("External table is not in the expected format.");
    case err::NullNotAllowed: return QStringLiteral("The field cannot contain a Null value.");
    case err::ValidationRule:
        return QStringLiteral("One or more values are prohibited by the validation rule set for the table.");
    case err::NotADatabase: return QStringLiteral("Unrecognized database format.");
    case err::NumericOverflow: return QStringLiteral("Numeric field overflow.");
    case err::ConversionError: return QStringLiteral("Data type conversion error.");
    default: break;
    }
    // Numbers without a case above get their text here: 3026, 3043 and 3049 fall in the engine's
    // range of 3000 to 3999 and go to engineMessage, while a number such as 53 goes to errorText.
    return number >= 3000 && number < 4000 ? db::engineMessage(number) : vb::errorText(number);
}

void raise(int number, const QString &detail)
{
    QString text = errorSentence(number);
    // The blank is added only together with a detail, so a bare sentence ends at its full stop.
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    throw vb::VbError(number, text, QStringLiteral("formats"));
}

vb::VbError diskFullFailure(const QString &path)
{
    const QString named = vb::userPath(path);
    // Folder and file name go into one arg call, which fills both places in a single pass; with
    // two chained calls a folder named "a%2" would have its own "%2" replaced.
    return vb::VbError(err::DiskFull,
                       QStringLiteral("The disk holding '%1' is full: '%2' could not be written (a file of that name "
                                      "is kept as it was). Make room on the disk or save to another one.")
                           .arg(QDir::toNativeSeparators(QFileInfo(named).absolutePath()), QFileInfo(named).fileName()),
                       QStringLiteral("formats"));
}

vb::VbError saveFailure(const QString &path, const QString &why, qint64 needed)
{
    // The folder is asked, not the file, because a file being saved for the first time does not
    // exist yet and would give no valid storage.
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    // The reason counts as disk full only when it equals the system's ENOSPC text exactly;
    // otherwise the free room decides. With 4096 bytes available a save of 5000 is reported as
    // full, one of 4096 is not. A negative size means the room is unknown and proves nothing.
    const bool full = why == QString::fromLocal8Bit(std::strerror(ENOSPC))
                      || (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < needed);
    if (full)
        return diskFullFailure(path);
    return vb::VbError(
        err::CannotOpenFile,
        errorSentence(err::CannotOpenFile) + QLatin1Char(' ')
            + QStringLiteral("'%1' could not be written: %2.").arg(QDir::toNativeSeparators(vb::userPath(path)), why),
        QStringLiteral("formats"));
}

void saveFile(const QString &path, QByteArrayView bytes)
{
    vb::SafeSave s(path);
    s.write(bytes);
    if (s.commit())
        return;
    // A refusal is sorted out before saveFailure, which knows only disk full and 3051 and would
    // report it under one of those numbers.
    if (s.wasRefused())
        throw vb::VbError(vb::kWriteRefused, s.errorString(), QStringLiteral("formats"));
    throw saveFailure(path, s.errorString(), bytes.size());
}

} // namespace vorn::formats
