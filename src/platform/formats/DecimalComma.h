// Decimal commas in exchange text. A text file saved under a German or French desktop writes "0,0331" where VORN
// reads "0.0331"; its number fields are read as the file shows them, and asked where only the person knows.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::formats {

// Reads the commas of the number fields of records (the fields of ";"- or tab-separated text; a label keeps its
// commas): where a value shows the comma can only be a decimal sign ("0,0331", "12,5", "1,5E-3"), every number
// field's comma is read as the decimal point; where every comma could also group thousands ("1,234"), the person
// is asked once, with a value of the file as the example (No: the commas group thousands). The fields are
// rewritten as VORN reads numbers; the note for the closing box says what was done (empty when no number field
// holds a comma, or when the commas cannot tell one from the other: a value keeps its comma, refused as it was).
// Error 3274 naming path on Cancel: nothing is imported.
QString readDecimalCommas(std::vector<QStringList> &records, const QString &path);

} // namespace vorn::formats
