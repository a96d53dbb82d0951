/*
 * Supplies message text for error numbers and turns other exceptions into VbError. The constructor
 * asks errorText for a text when it is given an empty description, so an error thrown with a
 * number alone can still be shown. asVbError relies on this too: for std::bad_alloc it passes no
 * description and lets the constructor find the text for 7.
 */
#include "platform/value/VbError.h"
#include <new>

namespace vb {

QString errorText(int number)
{
    switch (number) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 28: return QStringLiteral("Out of stack space");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 67: return QStringLiteral("Too many files");
    case 68: return QStringLiteral("Device unavailable");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 93: return QStringLiteral("Invalid pattern string");
    case 94: return QStringLiteral("Invalid use of Null");
    // Database engine numbers end here too: 3022 gets this general text unless the thrower passes
    // its own description.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

VbError::VbError(int number, QString description, QString source)
    : m_number(number), m_description(description.isEmpty() ? errorText(number) : std::move(description)),
      m_source(std::move(source))
{
    // Kept as a member so that the pointer what() returns lives as long as the object. VbError(13)
    // gives "Error 13: Type mismatch". The description is put in last, so a %1 inside it is not
    // taken for a placeholder.
    m_what = QStringLiteral("Error %1: %2").arg(m_number).arg(m_description).toUtf8();
}

QString errorDescription(const VbError &e)
{
    return e.description().isEmpty() ? errorText(e.number()) : e.description();
}

VbError asVbError(const std::exception &e, const QString &source)
{
    // The error keeps its own source; the source argument is not used for it.
    if (auto *v = dynamic_cast<const VbError *>(&e))
        return *v;
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return VbError(err::OutOfMemory, {}, source);
    return VbError(err::InvalidCall, QString::fromLocal8Bit(e.what()), source);
}

} // namespace vb
