// Format's number and date patterns.
#include "platform/value/Runtime.h"
#include "QtPrint.h"
#include "platform/value/VbError.h"
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace vb;

// Holds Format, FormatDate and the date serial functions to exact texts and values. Number
// patterns are tested first, then date patterns on one fixed moment, then the conversions between
// serials, QDateTime and date texts that the date patterns rest on. The last tests cover the
// limits of the date range and the system's own time text, where only the parts common to the
// expected system formats can be checked.
TEST(Format, NumberPatterns)
{
    const struct {
        // Empty formats as zero and a numeric text as its number; other text comes back unchanged.
        // Null gives "" unless the pattern has a fourth section for it.
        Variant v;
        // Sections split by semicolons serve positive, negative, zero and Null. A negative section
        // replaces the minus, so "0;(0)" shows (5); an empty one falls back to the first and keeps
        // it, giving -5. A comma after the last digit place divides by 1000: 1234567 shows as
        // 1,235.
        const char *pattern;
        // A 0 forces a digit and a # shows one only if needed, so zero under "#.##" leaves just
        // the point. Rounding can carry into the exponent: 9.9999 becomes 10.00 and is shown as
        // 1.00E+01. The Single 0.1 shows its stored value once ten decimals are asked for.
        const char *text;
    } cases[] = {
        {Variant(0.5), "#.##", ".5"},
        {Variant(0.0), "#.##", "."},
        {Variant(5), "#.##", "5."},
        {Variant(1.255), "#.##", "1.26"},
        {Variant(-0.5), "#.##", "-.5"},
        {Variant(12.3456), "#.", "12."},
        {Variant(2.5), "#.", "3."}, // Format rounds half away from zero
        {Variant(2.5), "0", "3"},
        {Variant(-2.5), "0", "-3"},
        {Variant(0.125), "0.00", "0.13"},
        {Variant(1.005), "0.00", "1.01"}, // on the shown decimal form
        {Variant(3.14159), "0.00", "3.14"},
        {Variant(-0.001), "0.00", "0.00"}, // no "-0.00"
        {Variant(0.25), "0.00000000", "0.25000000"},
        {Variant(1e-05), "0.00000", "0.00001"},
        {Variant(12.5), "0.000", "12.500"},
        {Variant(1234567.891), "#,##0", "1,234,568"},
        {Variant(1234567.891), "#,##0.00", "1,234,567.89"},
        {Variant(-1234.5), "#,##0.00", "-1,234.50"},
        {Variant(999), "#,##0", "999"},
        {Variant(0), "#,##0", "0"},
        {Variant(7), "000", "007"},
        {Variant(12345), "0", "12345"},
        {Variant(12345), "0.000E+00", "1.235E+04"},
        {Variant(0.00012345), "0.000E+00", "1.235E-04"},
        {Variant(0.00012345), "0.00E-00", "1.23E-04"},
        {Variant(12345), "0.00E-00", "1.23E04"},
        {Variant(0), "0.00E+00", "0.00E+00"},
        {Variant(9.9999), "0.00E+00", "1.00E+01"},
        {Variant(-12345), "0.0E+0", "-1.2E+4"},
        {Variant(0.256), "0%", "26%"},
        {Variant(0.256), "0.0%", "25.6%"},
        {Variant(1234567), "#,##0,", "1,235"},
        {Variant(5), "0.00 \"kg\"", "5.00 kg"},
        {Variant(5), "\\$0", "$5"},
        {Variant(-5), "0;(0)", "(5)"},
        {Variant(5), "0;(0)", "5"},
        {Variant(0), "0;(0);\"nil\"", "nil"},
        {Variant(-5), "0;;\"nil\"", "-5"},
        {Variant(1.5), ".00", "1.50"},
        {Variant(1.5), "0.0#", "1.5"},
        {Variant(1.256), "0.0#", "1.26"},
        {Variant(1234.5), "Fixed", "1234.50"},
        {Variant(1234.5), "Standard", "1,234.50"},
        {Variant(0.1234), "Percent", "12.34%"},
        {Variant(1234.5), "Scientific", "1.23E+03"},
        {Variant(0.1), "General Number", "0.1"},
        {Variant(3), "Yes/No", "Yes"},
        {Variant(0), "True/False", "False"},
        {Variant(true), "0", "-1"},
        {Variant(float(0.1)), "0.0000000000", "0.1000000015"},
        {Variant(), "0.00", "0.00"},
        {Variant("12.5"), "0.00", "12.50"},
        {Variant(" 3 "), "0.0", "3.0"},
        {Variant("abc"), "0.00", "abc"},
        {Variant::currency(12345), "0.00", "1.23"},
        {Variant::null(), "0.00", ""},
        {Variant::null(), "0;0;0;\"none\"", "none"},
        {Variant(1.5), "", "1.5"},
        {Variant(), "", ""},
        {Variant("text"), "", "text"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(c.v, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text))
            << c.v.debugText().toStdString() << " with " << c.pattern;
}

TEST(Format, DatePatterns)
{
    // 2024-03-05 14:07:09 (a Tuesday).
    const double serial = dateTimeToSerial(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // The whole part counts days from 30 December 1899 and the fraction is the time: 14:07:09 is
    // 50829 of 86400 seconds, about 0.588.
    EXPECT_EQ(serial, 45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0);
    const struct {
        // mm means minutes after an hour and months elsewhere, while n means minutes by itself. An
        // AM/PM mark switches to the 12-hour clock and sets the case of the output. y is the day
        // of the year, 31 + 29 + 5 = 65, and w counts from Sunday as 1, so Tuesday is 3.
        const char *pattern;
        const char *text;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"hh:mm:ss", "14:07:09"},
        {"h:n", "14:7"},
        {"hh:mm AM/PM", "02:07 PM"},
        {"h:mm am/pm", "2:07 pm"},
        {"h A/P", "2 P"},
        {"ddd dd mmm yyyy", "Tue 05 Mar 2024"},
        {"dddd, mmmm d", "Tuesday, March 5"},
        {"yyyy-mm-dd hh:nn", "2024-03-05 14:07"},
        {"\"day\" y", "day 65"},
        {"q", "1"},
        {"w", "3"},
        {"ddddd", "05/03/2024"},
        {"General Date", "05/03/2024 14:07:09"},
        {"Short Date", "05/03/2024"},
        {"Long Time", "14:07:09"},
        {"Short Time", "14:07"},
        {"Medium Date", "05-Mar-24"},
        {"Long Date", "Tuesday 5 March 2024"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatDate(serial, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text)) << c.pattern;
        // Format has to recognise the same pattern as one for dates and agree with FormatDate.
        EXPECT_EQ(Format(Variant::date(serial), QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text))
            << c.pattern;
    }
    // A number with a date pattern is a serial; a date text is read day first.
    EXPECT_EQ(Format(Variant(45356), "dd/mm/yyyy"), "05/03/2024");
    EXPECT_EQ(Format(Variant("05/03/2024"), "yyyy-mm-dd"), "2024-03-05");
    EXPECT_EQ(Format(Variant("2024-03-05 14:07"), "dd/mm/yyyy hh:mm"), "05/03/2024 14:07");
    // A number pattern shows the serial itself, even for a Date.
    EXPECT_EQ(Format(Variant::date(serial), "0.00"), "45356.59");
    EXPECT_EQ(FormatDate(0.0, "dd/mm/yyyy"), "30/12/1899");
    // Below zero the whole part counts days back but the fraction still runs forward from
    // midnight. So -1.5 is noon on the 29th, not noon on the 28th as plain subtraction would give.
    EXPECT_EQ(FormatDate(-1.5, "dd/mm/yyyy hh:nn"), "29/12/1899 12:00");
    // Seconds round to the nearest one and may carry into the next day.
    EXPECT_EQ(FormatDate(45356.0 - 0.2 / 86400.0, "dd/mm/yyyy hh:nn:ss"), "05/03/2024 00:00:00");
}

TEST(Format, DateSerials)
{
    EXPECT_EQ(dateTimeToSerial(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_EQ(dateTimeToSerial(QDateTime(QDate(1899, 12, 29), QTime(12, 0))), -1.5);
    EXPECT_EQ(dateTimeToSerial(QDateTime(QDate(1900, 1, 1), QTime(6, 0))), 2.25);
    // The way back has to undo the line for -1.5 above, or dates before the epoch would shift by a
    // day.
    EXPECT_EQ(serialToDateTime(-1.5), QDateTime(QDate(1899, 12, 29), QTime(12, 0)));
    EXPECT_EQ(serialToDateTime(45356.5), QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    double s = 0;
    EXPECT_TRUE(parseDate("5/3/2024", s));
    EXPECT_EQ(s, 45356.0);
    EXPECT_TRUE(parseDate("14:30", s));
    // A time alone has no day part: 14:30 is 14.5 hours of 24.
    EXPECT_EQ(s, 14.5 / 24);
    // The year 24 is read as 2024, and PM turns 2:30 into 14.5 hours.
    EXPECT_TRUE(parseDate("05/03/24 2:30 PM", s));
    EXPECT_EQ(s, 45356.0 + 14.5 / 24);
    // Day and month must exist together, so 31 February is refused and not moved into March.
    EXPECT_FALSE(parseDate("31/02/2024", s));
    EXPECT_FALSE(parseDate("", s));
    // A bare number is no date text, although Format takes a numeric Variant as a serial.
    EXPECT_FALSE(parseDate("12", s));
    EXPECT_EQ(Variant("05/03/2024").toDateSerial(), 45356.0);
    EXPECT_EQ(Variant::date(QDateTime(QDate(2024, 3, 5), QTime(0, 0))).toDateSerial(), 45356.0);
    const double now = Now().toDateSerial();
    // The clock is read twice, so the two may differ by up to five seconds.
    EXPECT_NEAR(now, dateTimeToSerial(QDateTime::currentDateTime()), 1.0 / 86400.0 * 5);
    EXPECT_EQ(Now().type(), VarType::Date);
}

// Serials beyond the years 100 to 9999 (a damaged file's date cell) are the overflow error, wherever a date is
// made of them; the first and last days are dates.
TEST(Format, SerialsBeyondAnyDateAreAnOverflow)
{
    auto overflowOf = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const VbError &e) {
            // The text is checked too, so that an overflow from some other cause does not count.
            return e.number() == err::Overflow && e.description().contains("not a date between the years 100 and 9999");
        }
        // Reached when nothing was thrown, which is a failure for the callers below.
        return false;
    };
    // 2958466 is the day after 31 December 9999 and -657435 the day before 1 January 100. NaN
    // compares false with both limits, so a test for "too small or too large" alone would let it
    // through. 1e19 does not fit a 64-bit integer, so the range must be checked before any
    // conversion to one.
    for (const double serial : {2.3e38, -2.3e38, 2958466.0, -657435.0, 1e19, -1e19, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(serial);
        EXPECT_TRUE(overflowOf([&] { FormatDate(serial, "dd/mm/yyyy"); }));
        EXPECT_TRUE(overflowOf([&] { Format(Variant::date(serial), "dd/mm/yyyy hh:nn"); }));
        EXPECT_TRUE(overflowOf([&] { Variant::date(serial).toString(); }));
        EXPECT_TRUE(overflowOf([&] { serialToDateTime(serial); }));
    }
    EXPECT_EQ(FormatDate(-657434.0, "dd/mm/yyyy"), "01/01/0100");
    // Noon on the last day lies above 2958465 but is still a date; the upper limit is the next
    // midnight.
    EXPECT_EQ(FormatDate(2958465.5, "dd/mm/yyyy hh:nn"), "31/12/9999 12:00");
    EXPECT_EQ(serialToDateTime(2958465.0).date(), QDate(9999, 12, 31));
}

// The logs' time of day: the system's format, always with seconds and never with a time zone.
TEST(Format, SystemTimeOfDayText)
{
    const QString t = systemTimeText(QTime(13, 5, 9));
    // Only minutes and seconds are matched, with one non-digit between them, because the hour may
    // be written as 13 or as 1.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("05\\D09")))) << t.toStdString();
    QString letters = t;
    letters.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    // With everything but Latin letters removed, at most "pm" may remain; the letters of a zone
    // name would be left over and fail.
    EXPECT_TRUE(letters.isEmpty() || letters.compare(QStringLiteral("pm"), Qt::CaseInsensitive) == 0)
        << t.toStdString();
    // The system decides the date's form, so only its presence can be checked.
    EXPECT_FALSE(systemDateText(QDate(2024, 3, 5)).isEmpty());
}
