// The study tab's input rules: the id, title and year boxes, the parser of the years of a new study, and the check
// that lets a study id name a column of the cause dictionary.
#include "StudyTestBed.h"
#include "GTestServices.h"
#include "ScriptedPrompter.h"
#include "platform/value/Runtime.h"
#include "study/StudyIds.h"
#include <gtest/gtest.h>

using namespace vorn;

namespace {

QStringList years(const vb::Variant &v)
{
    QStringList out;
    if (!v.isArray())
        return out;
    for (int i = 0; i <= v.array().ubound(1); ++i)
        out << vb::CStr(v.array()(i));
    return out;
}

} // namespace

TEST(StudyYears, EntriesGiveTheirListsOrAreRefused)
{
    struct Case {
        const char *text;
        QStringList years; // empty: refused
        bool message;
    };
    const Case cases[] = {
        {"2000", {"2000"}, false},
        {" 2000 ", {"2000"}, false},
        {"1999,2001", {"1999", "2001"}, false},
        {"1996-2000", {"1996", "1997", "1998", "1999", "2000"}, false},
        {"1996-1998-2000", {"1996", "1998", "2000"}, false},
        {"02000,1999", {"02000", "1999"}, false}, // its value has four digits
        {"2000-1996", {}, true},
        {"2000-2000", {}, true},
        {"1999,2001-2003", {}, true},
        {"20001", {}, true},
        {"199", {}, true},
        {"", {}, true},
        {"1999,1999", {}, true}, // the same year twice would collide on the key
        {"1996-1996-2000", {}, true},
        {"19a9", {}, true}, // pasted past the key filter
        {"1999,19x9", {}, true},
    };
    for (const Case &c : cases) {
        const YearEntry e = parseStudyYears(QString::fromLatin1(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(e.valid, !c.years.isEmpty());
        EXPECT_EQ(years(e.years), c.years);
        if (!e.valid) {
            EXPECT_TRUE(e.clearBox);
            EXPECT_EQ(e.showMessage, c.message);
        }
    }
    // A range gives numbers, a list the texts as typed.
    EXPECT_TRUE(parseStudyYears(QStringLiteral("1996-1997")).years.array()(0).isNumberType());
    EXPECT_TRUE(parseStudyYears(QStringLiteral("1996,1997")).years.array()(0).isString());
}

TEST(StudyYears, ARangePartThatIsNotANumberEmptiesTheBoxSilently)
{
    // Only digits reach the box through the keys; pasted text can still hold other characters.
    const YearEntry e = parseStudyYears(QStringLiteral("19x6-2000"));
    EXPECT_FALSE(e.valid);
    EXPECT_TRUE(e.clearBox);
    EXPECT_FALSE(e.showMessage);
}

TEST(StudyBoxes, KeyRulesOfTheIdTitleAndYearBoxes)
{
    ui::GTestServices svc; // the rules tell, the window shows: a box shown here fails the test
    auto told = [](const KeyVerdict &v) {
        QStringList texts;
        for (const ui::Notice &n : v.notices)
            texts << n.text;
        return texts;
    };

    // The digit 1 into the empty id box is taken; the next key finds a box starting with a digit.
    KeyVerdict v = studyIdKeyPress(QString(), '1');
    EXPECT_EQ(v.keyAscii, '1');
    EXPECT_TRUE(v.notices.empty());
    v = studyIdKeyPress(QStringLiteral("1"), 'A');
    EXPECT_EQ(v.keyAscii, 0);
    EXPECT_TRUE(v.clearBox);
    EXPECT_EQ(told(v), QStringList{"The StudyId should start with a character"});
    EXPECT_EQ(v.notices.at(0).severity, ui::Severity::Information);
    for (int key : {' ', '-', '_'}) {
        v = studyIdKeyPress(QStringLiteral("AB"), key);
        EXPECT_EQ(v.keyAscii, 0);
        EXPECT_FALSE(v.clearBox);
        EXPECT_EQ(told(v), QStringList{"No data other than alphabets and Numerics is allowed "});
        EXPECT_EQ(v.notices.at(0).severity, ui::Severity::Information);
    }
    for (int key : {8, int('z')}) {
        v = studyIdKeyPress(QStringLiteral("AB"), key);
        EXPECT_EQ(v.keyAscii, key);
        EXPECT_TRUE(v.notices.empty());
    }

    v = studyTitleKeyPress(QStringLiteral(" x"), 'a');
    EXPECT_EQ(v.keyAscii, 0);
    EXPECT_TRUE(v.clearBox);
    EXPECT_EQ(told(v), QStringList{"The Studytitle should not begin with the space"});
    EXPECT_EQ(v.notices.at(0).severity, ui::Severity::Plain);
    v = studyTitleKeyPress(QStringLiteral("x"), ' ');
    EXPECT_EQ(v.keyAscii, ' ');
    EXPECT_TRUE(v.notices.empty());

    for (int key : {int('0'), int('9'), int(','), int('-'), 8})
        EXPECT_EQ(studyYearKeyPress(key).keyAscii, key);
    for (int key : {'a', ' ', '.', '/'})
        EXPECT_EQ(studyYearKeyPress(key).keyAscii, 0);
}

TEST(StudyIdColumn, OnlyIdsThatCanNameTheirOwnColumnPass)
{
    studytest::StudyTestBed bed;
    bed.addStudy(QStringLiteral("OLD1"), 2000, true);
    struct Case {
        const char *id;
        const char *problem; // a part of the message; null: accepted
    };
    const Case cases[] = {
        {"S1", nullptr},
        {"Abc12", nullptr},
        {"1S", "is not valid"},
        {"AB12X3", "is not valid"},    // six characters
        {"A\xc3\x97", "is not valid"}, // a code from 128 up passes the keys, not the column rule
        {"Sqla", "already the name of a column"},
        {"cobcd", "already the name of a column"},
        {"Disease", "is not valid"},              // seven characters
        {"old1", "already the name of a column"}, // another study's column
        {"Year", "reserved word"},
        {"Order", "reserved word"},
        {"SELEC", nullptr},
        {"Group", "reserved word"},
        {"rowid", "reserved word"},
    };
    for (const Case &c : cases) {
        const QString problem = studyIdColumnProblem(bed.db.dbMain, QString::fromUtf8(c.id));
        SCOPED_TRACE(c.id);
        if (c.problem)
            EXPECT_TRUE(problem.contains(QString::fromLatin1(c.problem))) << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
}
