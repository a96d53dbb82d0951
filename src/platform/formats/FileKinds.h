// FileKinds: the one registry of exchange-file kinds. Every dialog takes its filter from it, every road asks it
// which kind a name is and which driver writes it, and every refusal of a name takes its words from it. It is
// built from the drivers: their name filters give the endings, their capabilities what each kind is used for.
// A new kind is its driver and one line in the list in FileKinds.cpp.
#pragma once
#include "platform/formats/ExchangeDriver.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vorn::formats {

// What a name is asked for: a file read (imports, the open dialogs) or a file written (exports, Save As).
enum class Use { Read, Write };

// The kinds in the order the dialogs list them.
const std::vector<Kind> &exchangeKinds();

// The driver of a kind (one shared, stateless instance per kind; open() with makeDriver for an own instance).
const ExchangeDriver &driverOf(Kind kind);

// The endings with their dot, as the kind's dialog filter lists them (".WK1", ".xls", ".mdb", ".accdb", ...).
QStringList kindEndings(Kind kind, Use use);

// The kind the name's ending names for that use (blanks around the name ignored, any letter case); none for a
// name no kind reads (or writes): ".accdb" is read as a database and written by none.
std::optional<Kind> kindOfPath(const QString &path, Use use = Use::Read);

// name itself when its ending names kind, else name with the kind's first ending ("weights" -> "weights.dbf").
QString withEnding(const QString &name, Kind kind);

// The dialog filter for that use ("Lotus Worksheet(*.WK1)|*.WK1|...") made of the drivers' own filters.
QString exchangeFileFilter(Use use = Use::Write);

// The refusal of a name that no kind reads (or writes), naming the file and the endings that are:
// "'a.ods' is not a kind of file VORN reads: choose a name ending in .wk1, .xls, .mdb, .accdb, .dbf, .txt or .csv."
QString kindRefusal(const QString &path, Use use);

// The endings of the kinds written whose tables stand alone (not side by side on one sheet, as a worksheet's
// ranges do) and hold that many fields, as a refusal lists them (".mdb, .dbf or .txt").
QString kindsHoldingFields(int fields);

} // namespace vorn::formats
