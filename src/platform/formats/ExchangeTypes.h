// Shared vocabulary of the exchange-file drivers: kinds, field definitions, append options and error numbers.
#pragma once
#include "platform/db/EngineError.h"
#include "platform/value/Variant.h"
#include <QFlags>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vorn::formats {

// The five kinds of exchange file. A "database" is a file, except for dBase, where it is a folder of .dbf files.
enum class Kind { Text, Wk1, Xls, Dbf, Database };

// Read, Write: what the kind is used for. Tables: one file holds several named tables, so a Save As may add one
// beside the others. Lines: the rows are lines of plain text, which a window may write in its own form.
enum class Capability { Read = 1, Write = 2, Tables = 4, Lines = 8 };
Q_DECLARE_FLAGS(Capabilities, Capability)

// Column types, named as the export's type words are ("Integer", "Long", ..., "Logical", "String").
enum class FieldType { Integer, Long, Single, Double, Date, Logical, String };

QString fieldTypeWord(FieldType t);

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int width = 0;     // characters for String; total digits for dBase numbers; 0 = the driver's default
    int decimals = -1; // dBase numbers only; -1 = the driver's default
};

struct AppendOptions {
    // First row of the array to write; -1 = its lower bound. Columns always run over the whole second dimension.
    int firstRow = -1;
    // When given, column k of the array goes to the field named fieldNames[k]; otherwise column k goes to field k.
    QStringList fieldNames;
    // Database kind: a row whose key already exists is skipped and counted instead of failing the append.
    bool skipDuplicateKeys = false;
    // dBase: the table was just made for these rows, so a number its field would round is refused, not rounded.
    bool exactNumbers = false;
};

struct AppendResult {
    int written = 0;
    int skippedDuplicates = 0;
};

// The drivers' error numbers: the database engine's own (platform/db/EngineError.h), under the drivers' names.
namespace err {
constexpr int TableExists = db::err::TableExists;                     // 3010
constexpr int TableNotFound = db::err::TableNotFound;                 // 3011
constexpr int DuplicateKey = db::err::DuplicateKey;                   // 3022
constexpr int FileNotFound = db::err::FileNotFoundDb;                 // 3024
constexpr int DiskFull = db::err::DiskFull;                           // 3026
constexpr int ReadOnly = db::err::ReadOnly;                           // 3027
constexpr int DiskError = db::err::DiskError;                         // 3043
constexpr int InvalidPath = db::err::InvalidPath;                     // 3044
constexpr int CorruptDatabase = db::err::CorruptDatabase;             // 3049
constexpr int CannotOpenFile = db::err::CannotOpenFile;               // 3051
constexpr int InvalidName = db::err::InvalidName;                     // 3125
constexpr int FieldTooSmall = db::err::FieldTooSmall;                 // 3163
constexpr int TooManyFields = db::err::TooManyFields;                 // 3190
constexpr int DuplicateField = db::err::FieldDefinedTwice;            // 3191
constexpr int RelatedRecordRequired = db::err::RelatedRecordRequired; // 3201
constexpr int TableLocked = db::err::TableLocked;                     // 3211
constexpr int NotSupported = db::err::NotSupported;                   // 3251
constexpr int ItemNotFound = db::err::ItemNotFound;                   // 3265
constexpr int ExternalFormat = db::err::ExternalFormat;               // 3274
constexpr int NullNotAllowed = db::err::RequiredIsNull;               // 3314
constexpr int ValidationRule = db::err::ValidationRule;               // 3316
constexpr int NotADatabase = db::err::NotADatabase;                   // 3343
constexpr int NumericOverflow = db::err::NumericOverflow;             // 3349
constexpr int ConversionError = db::err::ConversionError;             // 3421
} // namespace err

// The standard sentence of each number above, for messages built by the drivers.
QString errorSentence(int number);
// A VbError whose description is the standard sentence followed by the detail, source "formats".
[[noreturn]] void raise(int number, const QString &detail = {});
// Writes a whole exchange file through vb::SafeSave: 3051 when it cannot be written, 3026 naming the file and
// its folder when the disk is full, vb::kWriteRefused with vb::writeRefusal's reason; the old file is then as it
// was.
void saveFile(const QString &path, QByteArrayView bytes);
// The error of a save of `needed` bytes to path that failed for the reason `why` (the system's text): the disk
// full when the reason says so or the disk has less room than the bytes need, 3051 with the reason otherwise.
// Both name the file the user chose (vb::userPath), never a scratch copy.
vb::VbError saveFailure(const QString &path, const QString &why, qint64 needed);
// 3026: the disk holding path is full, naming the file the user chose.
vb::VbError diskFullFailure(const QString &path);

} // namespace vorn::formats

Q_DECLARE_OPERATORS_FOR_FLAGS(vorn::formats::Capabilities)
