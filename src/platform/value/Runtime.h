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
bool IsEmpty(const Variant &v);
bool IsNull(const Variant &v);
bool IsArray(const Variant &v);
// Banker's rounding (half to even), as CInt/CLng and Round do.
int16_t CInt(const Variant &v);
int32_t CLng(const Variant &v);
double CDbl(const Variant &v);
float CSng(const Variant &v);
double Round(double x, int decimals = 0);
// Int rounds toward minus infinity, Fix toward zero. Both keep Null.
Variant Int(const Variant &v);
Variant Fix(const Variant &v);
double Int(double x);
double Fix(double x);
// Format with the patterns the program uses: "0", "0.00", "#.##", "#,##0", "#,##0.00", "0.000E+00",
// "Percent", "Fixed", "Standard", "General Number", and date patterns ("dd/mm/yyyy", "hh:mm:ss",
// "General Date", "Long Time"...).
QString Format(const Variant &v, const QString &pattern = {});
QString Trim(const QString &s);
QString LTrim(const QString &s);
QString RTrim(const QString &s);
QString UCase(const QString &s);
QString LCase(const QString &s);
QString Left(const QString &s, int n);
QString Right(const QString &s, int n);
QString Mid(const QString &s, int start1, int length = -1);   // 1-based start
int InStr(const QString &s, const QString &find, int start1 = 1); // 0 when absent; case-sensitive
int InStrText(const QString &s, const QString &find, int start1 = 1); // case-blind
// Like with ?, *, #, [list], [!list]; case-sensitive (Option Compare Binary) unless caseBlind.
bool Like(const QString &s, const QString &pattern, bool caseBlind = false);
// Dates: Now as a Date serial; formatting of a serial.
Variant Now();
QString FormatDate(double serial, const QString &pattern);

// Cell equality of the array routines: numbers by value (Boolean True is -1); texts character for character;
// a number never equals a text; Empty equals "", 0 and Empty; Null equals nothing, not even Null.
// A cell is blank when it is Empty, "" or Null (isBlank).
bool cellEquals(const Variant &a, const Variant &b);
bool isBlank(const Variant &v);

} // namespace vb
