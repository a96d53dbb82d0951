// SheetText: the fields of a sheet saved as text (population, ASDR, cause of death, the epidemiology sheets). A
// desktop spreadsheet saves such text separated by ";" (CSV under a German or French desktop) or by tabs (its
// "Text" kind); the file's first line says which, and its number fields may hold decimal commas.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::exchange {

struct SheetText {
    std::vector<QStringList> records; // the non-blank lines' fields, blanks around each dropped
    std::vector<int> lineNos;         // the line of the file each record was read from (1 for the first)
    QString note;                     // formats::readDecimalCommas' note for the closing box (empty: nothing to say)
};

// The records of text read from path. The first non-blank line names the separator: a tab when it holds one
// outside double quotes, else ";". A field in double quotes may hold either separator and doubled quotes. Error
// 62 naming the file and the line when the first line holds both separators, or a later line holds only the
// other one (a file mixing them); 3274 from formats::readDecimalCommas when the meaning of its commas is not
// chosen.
SheetText readSheetText(const QString &text, const QString &path);

} // namespace vorn::exchange
