// EngineError: the message texts of the engine errors the layer raises.
#include "platform/db/EngineError.h"

namespace vorn::db {

// Chooses the wording by error number and fills in name, whose role depends on the number: an
// object's name shown in quotes, a count, a piece of free text or a whole message. Several texts
// have no place for it and ignore it, so passing a name is harmless there but does not show.
QString engineMessage(int number, const QString &name)
{
    // Decides between two wordings where a text can do without a name. The cases that use q
    // without asking this print '' for an empty name, so their callers should supply one.
    const bool named = !name.isEmpty();
    const QString q = u'\'' + name + u'\'';
    switch (number) {
    case err::TableExists: return QStringLiteral("Table %1 already exists.").arg(q);
    case err::TableNotFound: return QStringLiteral("Could not find the table %1.").arg(q);
    case err::UpdateWithoutEdit: return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
    case err::NoCurrentRecord: return QStringLiteral("No current record.");
    case err::DuplicateKey:
        return QStringLiteral("The changes you requested to the table were not successful because they would create "
                              "duplicate values in the index, primary key, or relationship. Change the data in the "
                              "field or fields that contain duplicate data, remove the index, or redefine the index "
                              "to permit duplicate entries and try again.");
    // Database::open() passes the absolute path, so the user sees where a relative path was
    // actually looked for.
    case err::FileNotFoundDb: return QStringLiteral("Could not find file %1.").arg(q);
    case err::DiskFull: return QStringLiteral("Not enough space on disk.");
    // Fixed text for a refused write; Database::setWriteRefusal() exists to put a more specific
    // description in its place.
    case err::ReadOnly: return QStringLiteral("Cannot update. Database or object is read-only.");
    // Raised by commit() and rollback() at depth 0, and by commit() also when the engine has
    // already ended the transaction on its own.
    case err::NoTransaction:
        return QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction.");
    case err::DiskError: return QStringLiteral("Disk or network error.");
    case err::InvalidPath:
        return QStringLiteral("%1 is not a valid path. Make sure that the path name is spelled correctly and that you "
                              "are connected to the server on which the file resides.")
            .arg(q);
    case err::CorruptDatabase:
        return QStringLiteral("Cannot open database %1. It may not be a database that your application recognizes, "
                              "or the file may be corrupt.")
            .arg(q);
    // Database::open() uses this for a directory as well as for a file it cannot read. In the
    // second case the system's own reason travels as the error's source, since this wording has no
    // room for it.
    case err::CannotOpenFile:
        return QStringLiteral("The database engine cannot open the file %1. It is already opened exclusively by "
                              "another user, or you need permission to view its data.")
            .arg(q);
    case err::NullInKey: return QStringLiteral("Index or primary key cannot contain a Null value.");
    case err::TooFewParameters:
        // Here name is the expected count as text and is printed without quotes: "3" gives
        // "Expected 3.", and an empty name is taken as 1.
        return QStringLiteral("Too few parameters. Expected %1.").arg(named ? name : QStringLiteral("1"));
    // Raised by execute() and prepare() for any statement with result columns; the SQL goes into
    // the source and not into this text.
    case err::CannotExecuteSelect: return QStringLiteral("Cannot execute a select query.");
    case err::SyntaxError:
        return named ? QStringLiteral("Syntax error in query expression near %1.").arg(q)
                     : QStringLiteral("Syntax error in query expression.");
    case err::InvalidName:
        return QStringLiteral("%1 is not a valid name. Make sure that it does not include invalid characters or "
                              "punctuation and that it is not too long.")
            .arg(q);
    case err::UnknownInsertField:
        return QStringLiteral("The INSERT INTO statement contains the following unknown field name: %1. Make sure "
                              "you have typed the name correctly, and try the operation again.")
            .arg(q);
    case err::InvalidStatement:
        return QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or "
                              "'UPDATE'.");
    case err::TextAfterStatement: return QStringLiteral("Characters found after end of SQL statement.");
    case err::FieldTooSmall:
        return QStringLiteral("The field is too small to accept the amount of data you attempted to add. Try "
                              "inserting or pasting less data.");
    case err::FieldNotUpdatable: return QStringLiteral("Field cannot be updated.");
    case err::RecordDeleted: return QStringLiteral("Record is deleted.");
    case err::TooManyFields: return QStringLiteral("Too many fields defined.");
    case err::FieldDefinedTwice: return QStringLiteral("Cannot define field more than once.");
    case err::RelatedRecordsExist:
        return named ? QStringLiteral("The record cannot be deleted or changed because table %1 includes related "
                                      "records.")
                           .arg(q)
                     : QStringLiteral("The record cannot be deleted or changed because a related table includes "
                                      "related records.");
    case err::RelatedRecordRequired:
        return named ? QStringLiteral("You cannot add or change a record because a related record is required in "
                                      "table %1.")
                           .arg(q)
                     : QStringLiteral("You cannot add or change a record because a related record is required in "
                                      "a related table.");
    // Takes no name: Database::create() hands the path over as the source, so it has to be read
    // from there.
    case err::DatabaseExists: return QStringLiteral("Database already exists.");
    case err::TableLocked:
        return named ? QStringLiteral("The database engine could not lock table %1 because it is already in use by "
                                      "another person or process.")
                           .arg(q)
                     : QStringLiteral("The database engine could not lock the table because it is already in use "
                                      "by another person or process.");
    // The answer to BEGIN, COMMIT and the like given as plain SQL. The refused statement is in the
    // error's source.
    case err::InvalidOperation: return QStringLiteral("Invalid operation.");
    case err::NotSupported: return QStringLiteral("Operation is not supported for this type of object.");
    case err::ExternalFormat: return QStringLiteral("External table isn't in the expected format.");
    // Does not say which item is meant; dropColumn() puts table.column into the source for that.
    case err::ItemNotFound: return QStringLiteral("Item not found in this collection.");
    case err::FieldInIndex:
        return QStringLiteral("Cannot delete a field that is part of an index or is needed by the system.");
    case err::RequiredIsNull:
        return QStringLiteral("The field %1 cannot contain a Null value because the Required property for this "
                              "field is set to True. Enter a value in this field.")
            .arg(q);
    case err::ValidationRule:
        return named ? QStringLiteral("One or more values are prohibited by the validation rule set for %1. Enter "
                                      "a value that the expression for this field can accept.")
                           .arg(q)
                     : QStringLiteral("One or more values are prohibited by the validation rule set for the table. "
                                      "Enter a value that the expression for this field can accept.");
    // Database::open() raises this when the first 16 bytes are not SQLite's signature, which
    // includes an empty file.
    case err::NotADatabase: return QStringLiteral("Unrecognized database format %1.").arg(q);
    case err::NumericOverflow: return QStringLiteral("Numeric field overflow.");
    // The two wordings differ in more than the name: the named one asks for a primary key or
    // unique index on the parent side, the unnamed one for matching data types.
    case err::InvalidRelation:
        return named ? QStringLiteral("Relationship %1 must be on the same number of fields, from the primary key "
                                      "or a unique index of its table.")
                           .arg(q)
                     : QStringLiteral("Relationship must be on the same number of fields with the same data types.");
    // What Database::conn() throws when no file is open, so it can come from nearly any call made
    // after close().
    case err::ObjectInvalid: return QStringLiteral("Object invalid or no longer set.");
    case err::ConversionError: return QStringLiteral("Data type conversion error.");
    case err::InvalidArgument:
        // name is an explanation here, not an identifier, and so stays unquoted: openRecordset()
        // produces "Invalid argument: a table takes no parameters."
        return named ? QStringLiteral("Invalid argument: %1").arg(name) : QStringLiteral("Invalid argument.");
    default:
        // For a number without a case above, a given name is the complete message. dropColumn()
        // relies on this when it passes its sentence about the SQLite version with err::Reserved;
        // adding a case for that number would hide the sentence. Without a name the number itself
        // is shown, so 5000 reads "Reserved error (5000); ...".
        return named ? name : QStringLiteral("Reserved error (%1); there is no message for this error.").arg(number);
    }
}

// Builds the error and leaves the throwing to the caller. name only shapes the message, while
// source is carried beside it unchanged, so details such as a path or the SQL belong there when
// the text has no place for them. To give a source without a name, callers pass {} as the second
// argument.
vb::VbError engineError(int number, const QString &name, const QString &source)
{
    return vb::VbError(number, engineMessage(number, name), source);
}

} // namespace vorn::db
