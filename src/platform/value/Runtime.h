// The old runtime's string, number and date functions with its rules, independent of the locale.
#pragma once
#include "Variant.h"
#include <QString>

namespace vb {

// CStr / Str: Single prints up to 7 significant digits, Double 15; exponent form "1E-05", "1.5E+20".
// Str puts a leading blank before non-negative numbers.
QString CStr(const Variant &v);
QString Str(const Variant &v);
// Val: the leading number of a text (blanks, tabs and line feeds skipped anywhere; '.' only; "&H"/"&O"
// prefixes; "1e3" exponents); 0 when there is none.
double Val(const QString &s);
// IsNumeric: true for numbers, Empty, and texts that convert as a whole (blanks around allowed).
bool IsNumeric(const Variant &v);
// Banker's rounding (half to even), as CInt/CLng and Round do. Round works on the value's 15-digit decimal
// form, so Round(2.675, 2) is 2.68 as written, not as stored; decimals < 0 is error 5.
int16_t CInt(const Variant &v);
int32_t CLng(const Variant &v);
double CDbl(const Variant &v);
float CSng(const Variant &v);
double Round(double x, int decimals = 0);
// Round on a cell: Null stays Null, a Single rounds on its 7-digit form and stays Single, Integer and Long stay,
// Currency stays Currency, anything else gives a Double.
Variant Round(const Variant &v, int decimals = 0);
// Int rounds toward minus infinity, Fix toward zero. Both keep Null and the number's type (Empty gives Integer 0;
// a numeric text gives Double).
Variant Int(const Variant &v);
Variant Fix(const Variant &v);
double Int(double x);
double Fix(double x);
// Format with the patterns the program uses: "0", "0.00", "#.##", "#,##0", "#,##0.00", "0.000E+00",
// "Percent", "Fixed", "Standard", "General Number", and date patterns ("dd/mm/yyyy", "hh:mm:ss",
// "General Date", "Long Time"...). Up to four sections "positive;negative;zero;null". Number patterns round half
// away from zero and always use '.' and ','. Null gives "" (or the fourth section); a text that is not a number
// comes back unchanged. Quirks kept: Format(5, "#.##") is "5.", Format(0, "#.##") is ".".
QString Format(const Variant &v, const QString &pattern = {});
// Trim and its siblings remove blanks (spaces) only, not tabs or line ends.
QString Trim(const QString &s);
QString LTrim(const QString &s);
QString RTrim(const QString &s);
QString UCase(const QString &s);
QString LCase(const QString &s);
// Left, Right, Mid, InStr: a negative length or a start below 1 is error 5.
QString Left(const QString &s, int n);
QString Right(const QString &s, int n);
QString Mid(const QString &s, int start1, int length = -1);           // 1-based start
int InStr(const QString &s, const QString &find, int start1 = 1);     // 0 when absent; case-sensitive
int InStrText(const QString &s, const QString &find, int start1 = 1); // case-blind
// Like with ?, *, #, [list], [!list]; case-sensitive (Option Compare Binary) unless caseBlind. An unclosed '['
// is error 93.
bool Like(const QString &s, const QString &pattern, bool caseBlind = false);
// Dates: Now as a Date serial; formatting of a serial with the runtime's date tokens (d dd ddd dddd ddddd m mm
// mmm mmmm yy yyyy h hh n nn s ss AM/PM ...; "m" right after "h" is the minute). English names, '/' and ':'.
Variant Now();
QString FormatDate(double serial, const QString &pattern);
// The runtime's Date and Time texts as the logs print them: the system's short date, and its time of day with
// seconds and without a time zone ("HH:mm:ss" when the system gives no format). These follow the system's
// settings, as the old runtime's did; nothing that is read back is written with them.
QString systemDateText(const QDate &d);
QString systemTimeText(const QTime &t);

// Cell equality of the array routines: numbers by value (Boolean True is -1); texts character for character;
// a number never equals a text; Empty equals "", 0 and Empty; Null equals nothing, not even Null.
// A cell is blank when it is Empty, "" or Null (isBlank).
bool cellEquals(const Variant &a, const Variant &b);
bool isBlank(const Variant &v);

// Building blocks the conversions share.
double roundHalfEven(double x);
// CDbl's text rule: the whole text (blanks around allowed) is a number: sign, digits, '.', exponent, or an
// "&H"/"&O" literal. The locale plays no part.
bool parseNumber(const QString &s, double &out);
// The same rule as a conversion: error 6 for a number out of range, 13 for anything else.
double textToDouble(const QString &s);
QString formatSingle(float f);  // 7 significant digits
QString formatDouble(double d); // 15 significant digits
QString formatCurrency(int64_t scaledBy10000);
// Date serials: days since 1899-12-30, the fraction being the time of day.
double dateTimeToSerial(const QDateTime &dt);
// Error 6 (Overflow) for a serial outside the years 100 to 9999, as Format and a Date's text give for one.
QDateTime serialToDateTime(double serial);
QString formatDateGeneral(double serial); // "dd/mm/yyyy", "hh:mm:ss" or both, as General Date shows them
bool parseDate(const QString &s, double &serial);

} // namespace vb
