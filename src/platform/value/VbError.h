// VbError: the error the platform layer throws, with the old runtime's and database engine's numbers.
#pragma once
#include <QString>
#include <exception>

namespace vb {

// Error numbers the Parts test for (runtime and database engine).
namespace err {
constexpr int InvalidCall = 5; // "Invalid procedure call or argument"
constexpr int Overflow = 6;    // "Overflow"
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9; // "Subscript out of range"
constexpr int DivisionByZero = 11;     // "Division by zero"
constexpr int TypeMismatch = 13;       // "Type mismatch"
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53; // "File not found"
constexpr int FileAlreadyOpen = 55;
constexpr int FileAlreadyExists = 58;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75; // "Path/File access error"
constexpr int PathNotFound = 76;
constexpr int InvalidUseOfNull = 94;      // "Invalid use of Null"
constexpr int ObjectDefined = 0x80040000; // automation object-error base (vbObjectError)
// Database engine
constexpr int TableNotFound = 3011;         // table or query missing
constexpr int DuplicateKey = 3022;          // duplicate values in index / primary key
constexpr int TooFewParameters = 3061;      // unknown field name in a query
constexpr int FieldTooSmall = 3163;         // text too long for the field (also: empty text where not allowed)
constexpr int RelatedRecordRequired = 3201; // no related record in the parent table
constexpr int TableLocked = 3211;
constexpr int NotADatabase = 3343; // unrecognised database format
constexpr int NoCurrentRecord = 3021;
constexpr int ItemNotFound = 3265;   // item not found in this collection (field name)
constexpr int ValidationRule = 3316; // table-level validation (CHECK) violated
constexpr int CannotOpenFile = 3051;
constexpr int SyntaxError = 3075;
constexpr int GridLastRow = 30015; // "Cannot remove last non-fixed row"
} // namespace err

// The standard message text of a runtime error number ("Type mismatch", ...); "Application-defined or
// object-defined error" for numbers it does not know.
QString errorText(int number);

class VbError : public std::exception
{
public:
    VbError(int number, QString description = {}, QString source = {});
    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

// The text the user is shown for an error: its description, or the runtime's text for its number when it has none.
QString errorDescription(const VbError &e);

// Any exception as a runtime error: a VbError as it is; out of memory as 7; anything else as 5 with its text.
// source names the place for the errors it makes.
VbError asVbError(const std::exception &e, const QString &source = {});

} // namespace vb
