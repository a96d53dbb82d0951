// UserLifeTable: reading a user standard life table from its text file (RtvValues), a dBase file or a database
// (RtvValuesDBF), the consistency checks every life-table import applies (DoChk), and writing it again.
#pragma once
#include "exchange/ExchangeRows.h"
#include "platform/value/Variant.h"
#include "setup/StdLifeTable.h"
#include "setup/VornSettings.h"
#include <QString>

namespace vorn {

// lifeTableFault, lifeTableConsistencyMessage and lifeTableRefusal: the checks of setup/StdLifeTable.h, which
// every road a standard life table comes in by applies.

// DoChk: lifeTableFault finds nothing.
bool DoChk(const vb::Variant &table);

// A user life table read, or Empty, with what the user is told.
struct LifeTableRead {
    vb::Variant table;
    std::vector<ui::Notice> notices;
};

// The table when it passes, with "The User defined life table Data is imported succesfully"; otherwise the
// consistency message with the fault, and Empty, so the table held before stays.
LifeTableRead acceptUserLifeTable(const vb::Variant &table);

// RtvValuesDBF(fileName): the user standard life table of a ".dbf" or ".mdb" file (extension in any case).
// - ".dbf": the chosen dBase file itself.
// - ".mdb": the table named by USRLTSTBLNM ("USRLTS" when blank) in that database (our own database files,
//   and files made by Microsoft Access).
// The result has one row per record in stored order and one column per field, each cell as stored. When DoChk
// passes it is returned with "The User defined life table Data is imported succesfully"; when it fails the
// consistency message naming the fault is told and the result is Empty.
// Errors are thrown as vb::VbError with a description that names the file and what is wrong, and show nothing:
// another extension (5), a missing or unreadable file or folder, a file of another kind (the drivers' numbers),
// an invalid table-name setting (3125), a missing table (3011), a table without records (3021), fewer than
// three fields (3265), a cell of the first three fields that is not a number (13).
LifeTableRead RtvValuesDBF(const QString &fileName, const VornSettings &settings);

// RtvValues(fileName): the user standard life table of a text file, its lines read as parseUserLifeTableLines
// (UserLifeTableText.h) reads them: the ages line first, each of the three lines once, one life expectancy per
// age. Values are kept as text. When DoChk passes the table is returned with the success message; when it fails
// the consistency message naming the fault is told and the result is Empty. Format errors are thrown as
// vb::VbError naming the line.
LifeTableRead RtvValues(const QString &fileName);

// The text the user-life-table export writes: a title line, then "[BAI]:", "[EXM]:" and "[EXF]:" lines, each
// value followed by "|" (the layout of the setup file's user block), lines ended by CR LF.
QString userLifeTableText(const vb::Variant &table);

// Writes the user table to the chosen file, its kind told by its ending: the text above; a database or worksheet
// the table or range named by USRLTSTBLNM with the columns Age, EXF, EXM; a dBase file the chosen file. Without
// a table: "No User Defined Standard Life Table is available. ..." (information icon). A text file there already
// is replaced after a Yes. ok when written; the notices say the outcome.
exchange::Outcome exportUserLifeTable(const vb::Variant &DatLts, const QString &fileName, const VornSettings &settings,
                                      ui::Questions &questions);

} // namespace vorn
