// EngineError: the database engine's error numbers and their messages, as VbError values the db layer throws.
// This is the one table of engine numbers: the exchange drivers' numbers alias these.
#pragma once
#include "platform/value/VbError.h"
#include <QString>

namespace vorn::db {

namespace err {
using namespace vb::err;       // 3011, 3022, 3061, 3163, 3201, 3211, 3316, 3343, 3021, 3265, 3051, 3075 ...
constexpr int Reserved = 3000; // no better number: the engine's own text is the description
constexpr int InvalidArgument = 3001;
constexpr int TableExists = 3010;
constexpr int UpdateWithoutEdit = 3020;
constexpr int FileNotFoundDb = 3024; // "Could not find file '...'."
constexpr int DiskFull = 3026;
constexpr int ReadOnly = 3027;
constexpr int NoTransaction = 3034;
constexpr int DiskError = 3043;
constexpr int InvalidPath = 3044; // a folder that does not exist
constexpr int CorruptDatabase = 3049;
constexpr int NullInKey = 3058; // a primary-key field left Null
constexpr int CannotExecuteSelect = 3065;
constexpr int InvalidName = 3125;
constexpr int UnknownInsertField = 3127;
constexpr int InvalidStatement = 3129;
constexpr int TextAfterStatement = 3142;
constexpr int FieldNotUpdatable = 3164;
constexpr int RecordDeleted = 3167;
constexpr int TooManyFields = 3190;
constexpr int FieldDefinedTwice = 3191;
constexpr int RelatedRecordsExist = 3200; // deleting a parent that still has children
constexpr int DatabaseExists = 3204;
constexpr int InvalidOperation = 3219;
constexpr int NotSupported = 3251;   // an operation this kind of object does not offer
constexpr int ExternalFormat = 3274; // an exchange file damaged, or of another kind than its name says
constexpr int FieldInIndex = 3280;
constexpr int RequiredIsNull = 3314;
constexpr int NumericOverflow = 3349;
constexpr int InvalidRelation = 3368;
constexpr int ObjectInvalid = 3420; // database closed
constexpr int ConversionError = 3421;
} // namespace err

// The engine's message for an error number, with `name` (a table, field or file) put where the message
// names one; messages that name something read sensibly when `name` is empty. `source` is kept as the
// error's source (the db layer puts SQLite's own text there, for diagnosis).
vb::VbError engineError(int number, const QString &name = {}, const QString &source = {});

// The description alone.
QString engineMessage(int number, const QString &name = {});

} // namespace vorn::db
