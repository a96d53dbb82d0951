// StudyIds: the input rules of the study tab's id, year and title boxes, the parser of the years of a new study,
// and the check that lets a study id become a column name of the cause dictionary.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <vector>

namespace vorn {

namespace db {
class Database;
}

// Longest study id (the width of _DctBDS.BDSId).
inline constexpr int kStudyIdMaxLength = 5;

// What a key press in one of the boxes comes to.
struct KeyVerdict {
    int keyAscii = 0;      // the key to let through; 0 when it is discarded
    bool clearBox = false; // the box is to be emptied (after the notices are shown)
    std::vector<ui::Notice> notices;
};

// Id box: a box whose text already begins with a digit tells "The StudyId should start with a character",
// drops the key and is emptied; otherwise control keys, digits, letters and codes from 128 up pass, and any
// other key tells "No data other than alphabets and Numerics is allowed " and is dropped (both as information).
KeyVerdict studyIdKeyPress(const QString &boxText, int keyAscii);
// Title box: a box whose text begins with a blank tells "The Studytitle should not begin with the space", drops
// the key and is emptied.
KeyVerdict studyTitleKeyPress(const QString &boxText, int keyAscii);
// Year box: digits, ",", "-" and Backspace pass; everything else is dropped without a word.
KeyVerdict studyYearKeyPress(int keyAscii);

// The years typed for a new study, as the year box reads them when it loses the focus.
struct YearEntry {
    bool valid = false;       // years holds the list
    bool clearBox = false;    // the box is to be emptied
    bool showMessage = false; // with "Not a valid Entry for Date"
    vb::Variant years;        // 1-D list from 0 (texts as typed, or the numbers of a range)
};

inline constexpr const char *kNotValidDate = "Not a valid Entry for Date";

// "2000": one element; "1999,2001": the parts as typed; "1996-2000": the numbers 1996 to 2000; three or more
// hyphen parts: the parts as typed. Refused with the message: both separators, a part that is not four digits
// (a comma part: whose value is not four digits), a range that does not rise, a year given twice, nothing at
// all. A range part that is not a number empties the box without a message.
YearEntry parseStudyYears(const QString &text);

// Whether a study id may name the study's selection column of _DctBDM: a letter followed by letters and digits,
// at most five characters, not the name of a column the table already has (compared without case, the other
// studies' columns included), not a word the database reserves. Returns the message to show, empty when the id
// is acceptable. Reads the table's fields from db when it is open.
QString studyIdColumnProblem(db::Database &db, const QString &id);

} // namespace vorn
