// Reading and rewriting Vorn.stp. One layout table drives both, so what is written is what is read back.
#include "setup/SetupFile.h"
#include "setup/StpBlockReaders.h"
#include "setup/StpLineReader.h"
#include "setup/StdLifeTable.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "platform/value/VbError.h"
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <variant>

namespace vorn {

namespace {

// Turns the setup file into settings and back. openfile walks the lines, finds the current section
// and key in the table that layout builds over the caller's VornSettings, and lets readItem
// convert the text; the life tables and the OAIGD block come through their own block readers.
// composeSetupText goes through the same table in order and adds the blocks. Write_To_Vorn_Stp
// refuses to replace the file unless openfile has set stpLoaded, because whatever was not read
// would be lost. Problems travel back to the caller as notices, and nothing is displayed here.
const QString kVornTitle = QStringLiteral("VORN");
const QString kCRLF = QStringLiteral("\r\n");

// Texts of the messages (exact, as the users know them).
const QString kMsgOAIGDMissing = QStringLiteral(
    "Some Values are missed in the STP file,LTS values are not loaded.You can use the copy of STP  ");
const QString kMsgLifeTableMissing = QStringLiteral(
    "Some Values are missing in the STP file,Panel values are not loaded.You can use the copy of STP");
const QString kMsgPanelMissing = QStringLiteral(
    "Some Values are missing in the STP file,Interpolator coefficients are not loaded.You can use the copy of VORN.STP  ");
const QString kMsgPanel3Missing = QStringLiteral(
    "Some Values are missing  in the STP file,Interpolator coefficients are not loaded.You can use the copy of VORN.STP  ");
const QString kMsgCheckVornPath = QStringLiteral(
    " Check VORN path in the File - Setup,Wrong format reported from VORN.stp");
const QString kMsgNotRewritten = QStringLiteral(
    "The setup file Vorn.stp was not read completely, so it is not rewritten and your changes are not saved. "
    "Restore Vorn.stp from its copy and start VORN again.");
const QString kMsgCannotWrite = QStringLiteral("The setup file Vorn.stp could not be written: %1");
const QString kMsgBadCell = QStringLiteral(
    "The setup file Vorn.stp is not rewritten: a value of the table under %1 holds a \"|\" or a line break.");
const QString kMsgNoVornLine = QStringLiteral(
    "The setup file '%1', line 1: the file must begin with the line [VORN], which heads the study database's "
    "folder and name, but it begins with \"%2\". The study database is not read from it, and Vorn.stp is not "
    "rewritten until the line is put back.");
const QString kMsgBadSetting = QStringLiteral(
    "%1 is \"%2\": %3. %4, and Vorn.stp is not rewritten until the value is mended.");
const QString kMsgCutShort = QStringLiteral(
    "The setup file '%1' ends at line %2, in %3, with \"%4\": the rest of the file is missing, and Vorn.stp is not "
    "rewritten until it is restored.");
const QString kMsgTableRefused = QStringLiteral(
    "The standard life table under %1 in the setup file '%2' is not loaded: %3\r\nYou can use the copy of STP.");
const QString kMsgUserTableRefused = QStringLiteral(
    "The user defined standard life table kept in the setup file '%1' is not used: %2\r\nImport a table that "
    "passes the checks (File > Import > User Defined Standard Life Table); until then the table stays in the file "
    "as it is.");

// The kind decides both the conversion and which pointer Item::target must hold: QString for Text,
// Folder and TableName, Variant for Any, and the matching number type for the rest. A mismatch
// makes std::get throw, so a new kind needs a helper below and a case in both readItem and
// writeItem.
enum class Kind { Text, Folder, TableName, Any, Long, Int16, Real };

using ValueRule = QString (*)(const vb::Variant &);

// One line "key=value" of the file, tied to the member it fills. The target points into a
// VornSettings, so an Item must not outlive the settings it was built from.
struct Item {
    // Written exactly as it stands, but compared trimmed and without regard to case. That is why
    // "[IMINMAXAGE] " keeps its blank: it is written as "[IMINMAXAGE] =45" and still matches when
    // read.
    QString key;
    Kind kind;
    std::variant<QString *, vb::Variant *, int32_t *, int16_t *, double *> target;
    QString defaultName;      // TableName: what an empty value stands for
    // -1 writes the item for every method. Reading ignores this field, so a line for another
    // method is still taken if the file has one.
    int onlyForMethod = -1;   // [ABGLTBL]: written only for this life-table method
    ValueRule rule = nullptr; // Any: why a value is refused (empty when it passes)
};

// The header is stored without brackets and matched case-insensitively; composeSetupText puts the
// brackets back.
struct Section {
    QString header; // without brackets
    std::vector<Item> items;
};

// Like the helpers after it, this takes the member by reference and keeps its address, so the
// argument has to be a real member and not a temporary.
Item text(const char *key, QString &v)
{
    return {QString::fromLatin1(key), Kind::Text, &v, {}, -1};
}
Item folder(const char *key, QString &v)
{
    return {QString::fromLatin1(key), Kind::Folder, &v, {}, -1};
}
Item any(const char *key, vb::Variant &v, int method = -1)
{
    return {QString::fromLatin1(key), Kind::Any, &v, {}, method};
}
// The rule returns the reason for a refusal, or an empty text to accept; readItem asks it before
// the member is changed.
Item ruled(const char *key, vb::Variant &v, ValueRule rule)
{
    return {QString::fromLatin1(key), Kind::Any, &v, {}, -1, rule};
}
Item decimals(const char *key, vb::Variant &v)
{
    return ruled(key, v, decimalsFault);
}
Item lng(const char *key, int32_t &v)
{
    return {QString::fromLatin1(key), Kind::Long, &v, {}, -1};
}
Item i16(const char *key, int16_t &v)
{
    return {QString::fromLatin1(key), Kind::Int16, &v, {}, -1};
}
Item real(const char *key, double &v)
{
    return {QString::fromLatin1(key), Kind::Real, &v, {}, -1};
}
// The default stands in for a blank name in both directions, so a blank name is never written to
// the file.
Item name(const char *key, QString &v, const char *dflt)
{
    return {QString::fromLatin1(key), Kind::TableName, &v, QString::fromLatin1(dflt), -1};
}

// The simple sections in file order. "[LIFE TABLE]" also carries the life-table blocks, written after its
// items; the constant blocks follow the last section.
std::vector<Section> layout(VornSettings &s)
{
    // VORN has to stay first, since openfile checks that the file's first line is that header. For
    // the other sections the order matters to writing alone: the reader looks each header up by
    // name wherever it appears.
    return {
        {QStringLiteral("VORN"), {folder("txtwklocation", s.txtwklocation), text("txtVORNObj", s.txtVORNObj)}},
        {QStringLiteral("Statistical Output Path"), {folder("sStatOutPath", s.sStatOutPath)}},
        {QStringLiteral("ImportData Location Path"), {folder("sImpDataPath", s.sImpDataPath)}},
        {QStringLiteral("TEMPORARY AREA"), {folder("txtTempArea", s.txtTempArea)}},
        {QStringLiteral("Prefer"),
         {ruled("NleadingCauses", s.NleadingCauses, leadingCausesFault), decimals("LSumDecPlcs", s.LSumDecPlcs),
          decimals("RsltDecPlcs", s.RsltDecPlcs), decimals("RptDecPlcs", s.RptDecPlcs),
          decimals("LDthDecPlcs", s.LDthDecPlcs), decimals("LfTbDecPlcs", s.LfTbDecPlcs),
          decimals("LDaleDecPlcs", s.LDaleDecPlcs), decimals("ToolDecPlcs", s.ToolDecPlcs), text("sLBussy", s.sLBussy),
          text("sLSuccess", s.sLSuccess), text("sLFailure", s.sLFailure), text("cmbVORNADW", s.cmbVORNADW)}},
        {QStringLiteral("COLUMN WIDTH"),
         {lng("vwc1", s.vwc1),   lng("vwc2", s.vwc2),   lng("vwc3", s.vwc3),   lng("vdc1", s.vdc1),
          lng("vdc2", s.vdc2),   lng("vdc3", s.vdc3),   lng("Rdc1", s.Rdc1),   lng("Rdc2", s.Rdc2),
          lng("Rdc3", s.Rdc3),   lng("Rsc1", s.Rsc1),   lng("Rsc2", s.Rsc2),   lng("Rsc3", s.Rsc3),
          lng("sicc1", s.sicc1), lng("sicc2", s.sicc2), lng("sicc3", s.sicc3), lng("siec1", s.siec1),
          lng("siec2", s.siec2), lng("siec3", s.siec3), lng("vpc1", s.vpc1),   lng("vpc2", s.vpc2),
          lng("vpc3", s.vpc3),   lng("sscc1", s.sscc1), lng("sscc2", s.sscc2), lng("sscc3", s.sscc3)}},
        {QStringLiteral("LIFE TABLE"), {i16("iLTSType", s.iLTSType)}},
        {QStringLiteral("ABGLTBL"),
         {real("Radix", s.LtRadix), i16("Method", s.iLtMethod), any("vKFlwrlmt", s.vKFlwrlmt, 1),
          any("vKFupprlmt", s.vKFupprlmt, 1), any("vGreval", s.vGreval, 3)}},
        {QStringLiteral("POPULATION PYRAMID"),
         {text("Scale", s.SCALE), lng("XMajTicks", s.XMAJTICKS), lng("XMax", s.XMAX)}},
        {QStringLiteral("DCTTBLNM"),
         {name("GRPDCTTBLNM", s.GRPDCTTBLNM, "_DctBDMGrps"), name("SGRPDCTTBLNM", s.SGRPDCTTBLNM, "_DctBDMSGrps"),
          name("CLSTRDCTTBLNM", s.CLSTRDCTTBLNM, "_DctBDMClstr"), name("COBDCTTBLNM", s.COBDCTTBLNM, "_DctBDM"),
          name("SQLADCTTBLNM", s.SQLADCTTBLNM, "_DctBDMSqla"), name("MAPDCTTBLNM", s.MAPDCTTBLNM, "_MapBDMSqla")}},
        {QStringLiteral("POPDCTTBLNM"),
         {name("BPUTBLNM", s.BPUTBLNM, "_DctBPU"), name("PAG1TBLNM", s.PAG1TBLNM, "_DctPAG1"),
          name("PAG2TBLNM", s.PAG2TBLNM, "_DctPAG2")}},
        {QStringLiteral("USRLTS"), {name("USRLTSTBLNM", s.USRLTSTBLNM, "USRLTS")}},
        {QStringLiteral("INTPLTRTBLNM"),
         {name("POPTblNm", s.POPTBLNM, "POPDATA"), name("DTHSTblNm", s.DTHSTBLNM, "DTHSDATA"),
          name("BOTHTblNm", s.BOTHTBLNM, "TOTDATA")}},
        // Literal forms: "[IMINMAXAGE] =" directly followed by the value, and so on.
        {QStringLiteral("MINMAX"), {i16("[IMINMAXAGE] ", s.IMINMAXAGE), i16("[IMAXMAXAGE] ", s.IMAXMAXAGE)}},
        {QStringLiteral("OPNCLSAGEINTVL"),
         {any("[Choice For Five Years] ", s.vFiveYrChoice), any("[Upper Age Interval] ", s.vUprAgeIntvl)}},
    };
}

// Empty, Null and the empty string count as blank. A string of spaces does not, and neither does
// the number 0, so a choice of 0 is kept as a real value.
bool isBlankValue(const vb::Variant &v)
{
    return v.isEmpty() || v.isNull() || (v.isString() && v.toString().isEmpty());
}

QString cellText(const vb::Variant &v)
{
    // Empty and Null are answered here, before CStr is asked to convert them, so a cell without a
    // value becomes an empty field between two bars.
    if (v.isEmpty() || v.isNull())
        return {};
    return vb::CStr(v);
}

QString oneLine(QString t)
{
    // A line break inside a value would start a new line in the file, which could be read back as
    // a header or another setting. The two characters are replaced one by one, so "a\r\nb" becomes
    // "a", two spaces, "b".
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// A setting that is not a number, named by its place ("The setup file 'Vorn.stp', line 12: [GENERAL] XMAX").
vb::VbError typeMismatch(const QString &where, const QString &value)
{
    const QString shown = value.size() > 60 ? value.left(57) + QStringLiteral("...") : value;
    return vb::VbError(vb::err::TypeMismatch, QStringLiteral("%1 is \"%2\", which is not a number.").arg(where, shown),
                       where);
}

// Numbers of the file: empty counts as 0; anything else must be numeric as a whole.
vb::Variant numericValue(const QString &value, const QString &where)
{
    // The result still holds the trimmed text; readItem converts it to the width of its setting. A
    // blank value returns before the numeric test, which is what makes it 0 and not a type
    // mismatch.
    const QString t = value.trimmed();
    if (t.isEmpty())
        return vb::Variant(int16_t(0));
    const vb::Variant v(t);
    if (!vb::IsNumeric(v))
        throw typeMismatch(where, t);
    return v;
}

QString shownValue(const QString &value)
{
    // Keeps a quoted value to 60 characters at most: one of 61 is cut to its first 57 plus three
    // dots, while one of exactly 60 is shown whole.
    return value.size() > 60 ? value.left(57) + QStringLiteral("...") : value;
}

// Reads one setting. A value its rule refuses is not taken: the setting keeps what it held, and the returned text
// names the place and the fault (empty when the value was taken).
QString readItem(const Item &it, const QString &value, const QString &where)
{
    switch (it.kind) {
    case Kind::Text: *std::get<QString *>(it.target) = value; break;
    case Kind::Folder: *std::get<QString *>(it.target) = normaliseFolder(value); break;
    case Kind::TableName: *std::get<QString *>(it.target) = value.trimmed().isEmpty() ? it.defaultName : value; break;
    case Kind::Any: {
        // An empty value becomes an Empty variant and not an empty string, and that is what the
        // rule sees. Other text is stored as it came, untrimmed.
        vb::Variant v = value.isEmpty() ? vb::Variant() : vb::Variant(value);
        vb::Variant &target = *std::get<vb::Variant *>(it.target);
        if (it.rule) {
            const QString fault = it.rule(v);
            if (!fault.isEmpty())
                return kMsgBadSetting.arg(
                    where, shownValue(value), fault,
                    isBlankValue(target) ? QStringLiteral("The setting keeps its default")
                                         : QStringLiteral("The value held before (%1) is kept").arg(vb::CStr(target)));
        }
        // Reached when there is no rule or the rule has passed the value, so a refusal above
        // leaves the old value untouched.
        target = std::move(v);
        break;
    }
    case Kind::Long:
    case Kind::Int16:
    case Kind::Real: {
        // Called outside the try on purpose: its type mismatch already names the place, and inside
        // it would be caught and reported as a number that is too large.
        const vb::Variant v = numericValue(value, where);
        // The member is assigned after the conversion returns, so a number out of range leaves it
        // as it was. For an Int16 setting, 32767 fits and 32768 does not.
        try {
            if (it.kind == Kind::Long)
                *std::get<int32_t *>(it.target) = vb::CLng(v);
            else if (it.kind == Kind::Int16)
                *std::get<int16_t *>(it.target) = vb::CInt(v);
            else
                *std::get<double *>(it.target) = vb::CDbl(v);
        } catch (const vb::VbError &e) {
            // A number too large for its setting names the setting, not just the failure.
            const QString range = it.kind == Kind::Long    ? QStringLiteral("-2147483648 to 2147483647")
                                  : it.kind == Kind::Int16 ? QStringLiteral("-32768 to 32767")
                                                           : QStringLiteral("a finite number");
            // Unlike a refusal by a rule, which is returned as text and lets reading go on, this
            // exception leaves openfile's line loop. The settings on later lines are then not
            // read, and the file counts as not read completely.
            throw vb::VbError(e.number(),
                              QStringLiteral("%1 is \"%2\", which is too large: the setting takes %3.")
                                  .arg(where, shownValue(value.trimmed()), range),
                              where);
        }
        break;
    }
    }
    return {};
}

QString writeItem(const Item &it)
{
    // The counterpart of readItem, kind by kind. The text kinds pass through oneLine so that one
    // item stays one line; the numbers need no such step.
    switch (it.kind) {
    case Kind::Text:
    case Kind::Folder: return oneLine(*std::get<QString *>(it.target));
    case Kind::TableName: {
        const QString v = oneLine(*std::get<QString *>(it.target));
        return v.trimmed().isEmpty() ? it.defaultName : v;
    }
    case Kind::Any: return oneLine(cellText(*std::get<vb::Variant *>(it.target)));
    case Kind::Long: return QString::number(*std::get<int32_t *>(it.target));
    case Kind::Int16: return QString::number(*std::get<int16_t *>(it.target));
    case Kind::Real: return vb::CStr(vb::Variant(*std::get<double *>(it.target)));
    }
    return {};
}

// Section header of the simple sections: "[name]" alone on its line.
bool sectionName(const QString &line, QString *out)
{
    const QString t = line.trimmed();
    // The test for "=" keeps a setting whose key is in brackets from passing as a header: "[Upper
    // Age Interval] =[1]" begins and ends with brackets but is a value. When the answer is false,
    // *out is left alone, which openfile's backward search for a header relies on.
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))
        || t.contains(QLatin1Char('=')))
        return false;
    *out = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// A table is writable as a block when it is a 2-D array; its cells may not break the row syntax.
bool isTable(const vb::Variant &v)
{
    // The array test comes first because the rank and the bounds are asked of the array itself.
    // The helpers below that call array() directly count on this check having been made.
    if (!v.isArray() || v.array().rank() != 2)
        return false;
    const vb::VArray &a = v.array();
    return a.ubound(1) >= a.lbound(1) && a.ubound(2) >= a.lbound(2);
}

int rowCount(const vb::Variant &table)
{
    // Counts from the bounds, so the base of the array does not matter: rows 0 to 35 and rows 1 to
    // 36 both give 36. The argument must already be known to be an array.
    return table.array().ubound(1) - table.array().lbound(1) + 1;
}

bool cellsFit(const vb::Variant &v)
{
    // Goes through the stored elements in a single run, since the position of a cell does not
    // matter for this test. A "|" would split a cell in two when the row is read back, and a line
    // break would split the row.
    const vb::VArray &a = v.array();
    for (size_t i = 0; i < a.size(); ++i) {
        const QString t = cellText(a.data()[i]);
        if (t.contains(QLatin1Char('|')) || t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')))
            return false;
    }
    return true;
}

// Cells joined by "|"; a single cell gets a trailing "|" so that it reads back as a row.
QString joinRow(const QStringList &cells)
{
    // Empty cells keep their place, so "a", "" and "c" give "a||c". A lone "5" gives "5|".
    QString row = cells.join(QLatin1Char('|'));
    if (cells.size() == 1)
        row += QLatin1Char('|');
    return row;
}

QString tableRow(const vb::VArray &a, int r)
{
    QStringList cells;
    for (int c = a.lbound(2); c <= a.ubound(2); ++c)
        cells.append(cellText(a(r, c)));
    return joinRow(cells);
}

QString lifeTableLine(const vb::VArray &a, int col)
{
    // The block is stored on its side: one line of the file runs down one column of the table,
    // with a cell for each row.
    QStringList cells;
    for (int r = a.lbound(1); r <= a.ubound(1); ++r)
        cells.append(col <= a.ubound(2) ? cellText(a(r, col)) : QString());
    return joinRow(cells);
}

void appendLifeTable(QString &out, const char *header, const vb::Variant &table)
{
    // Without a table not even the header is written. This is how a user table that was never
    // imported stays out of the file.
    if (!isTable(table))
        return;
    const vb::VArray &a = table.array();
    const int c0 = a.lbound(2);
    out += QString::fromLatin1(header) + kCRLF;
    // The lines do not follow the column order: the first column goes under [BAI], the third under
    // [EXM] and the second under [EXF]. Swapping the offsets would exchange the two sets of values
    // without any error.
    out += QStringLiteral("[BAI]:") + lifeTableLine(a, c0) + kCRLF;
    out += QStringLiteral("[EXM]:") + lifeTableLine(a, c0 + 2) + kCRLF;
    out += QStringLiteral("[EXF]:") + lifeTableLine(a, c0 + 1) + kCRLF;
}

void appendTableRows(QString &out, const vb::Variant &table)
{
    // Writes rows alone; the caller has already written the header and any line of hyphens, so a
    // value that is no table leaves an empty block.
    if (!isTable(table))
        return;
    const vb::VArray &a = table.array();
    for (int r = a.lbound(1); r <= a.ubound(1); ++r)
        out += tableRow(a, r) + kCRLF;
}

void addNotice(std::vector<ui::Notice> &notices, ui::Notice n)
{
    // Two notices are the same when text and severity agree; the title is not compared. The life
    // tables and the OAIGD block are loaded separately, so one failure could otherwise be told
    // twice.
    for (const ui::Notice &old : notices)
        if (old.text == n.text && old.severity == n.severity)
            return;
    notices.push_back(std::move(n));
}

} // namespace

ui::Notice noticeForReadError(int number, const QString &description)
{
    // This error gets a fixed text whatever the description says. For other errors the description
    // is shown, and the standard text for the number when there is none.
    if (number == vb::err::BadFileNameOrNumber)
        return {QStringLiteral("Please check Path"), kMsgExclamation, kVornTitle};
    return {description.isEmpty() ? vb::errorText(number) : description};
}

// Tests the form alone, not whether the file exists. "study.mdb" has 9 characters and a dot at
// index 5, so it passes; "study" has none at index 1 and fails.
bool hasDatabaseNameForm(const QString &fileName)
{
    // Like "*.???": a dot as the fourth character from the end.
    return fileName.size() >= 4 && fileName.at(fileName.size() - 4) == QLatin1Char('.');
}

QString firstLineOfSetupFile(const VornSettings &s)
{
    // A file that cannot be read, an empty file and a blank first line all give an empty text, so
    // the caller cannot tell them apart from the result.
    try {
        StpLineReader in(setupFilePath(s));
        return in.atEnd() ? QString() : in.next();
    } catch (const vb::VbError &) {
        return {};
    }
}

OpenFileResult openfile(VornSettings &s)
{
    OpenFileResult res;
    // Cleared before anything is read and set again at the very end, so a reading that stops early
    // leaves the file barred from being rewritten.
    s.stpLoaded = false;
    const QString path = setupFilePath(s);
    const QString fileName = QFileInfo(path).fileName();
    bool tablesOk = true;
    bool readOk = true;
    bool valuesOk = true; // every value was taken: a refused one would be lost by the next rewrite

    // Each table passes the checks every standard life table passes, or is not used.
    auto loadLifeTables = [&]() {
        bool missing = false;
        for (auto [header, target] :
             {std::pair{kHdrLifeTableTAV, &s.MtxLTSTAV}, std::pair{kHdrLifeTableZEV, &s.MtxLTSZEV}}) {
            // The table goes into a local first and reaches the settings after the checks, so a
            // missing or refused one leaves the table held before in place.
            const vb::Variant t = LoadStdLifeExp(path, QString::fromLatin1(header));
            if (!t.isArray()) {
                missing = true;
                continue;
            }
            const QString fault = lifeTableFault(t);
            if (!fault.isEmpty()) {
                tablesOk = false;
                addNotice(res.notices,
                          {kMsgTableRefused.arg(QString::fromLatin1(header), fileName, fault), kMsgCritical});
                continue;
            }
            *target = t;
        }
        // Reported after the loop, so two missing tables give one notice.
        if (missing) {
            tablesOk = false;
            addNotice(res.notices, {kMsgLifeTableMissing, kMsgCritical});
        }
        // This table is optional: when it is absent there is no notice and both members keep what
        // they held. A refused one does not clear tablesOk, because it can be written back
        // unchanged.
        const vb::Variant usr = LoadStdLifeExp(path, QString::fromLatin1(kHdrLifeTableUser));
        if (usr.isArray()) {
            const QString fault = lifeTableFault(usr);
            if (fault.isEmpty()) {
                // Of DatLts and DatLtsRefused one holds the table and the other is emptied;
                // composeSetupText prefers the first and falls back on the second.
                s.DatLts = usr;
                s.DatLtsRefused = vb::Variant();
            } else {
                s.DatLts = vb::Variant();
                s.DatLtsRefused = usr; // written back as it is, so the file keeps what the user put there
                addNotice(res.notices, {kMsgUserTableRefused.arg(fileName, fault), kMsgExclamation, kVornTitle});
            }
        }
    };

    try {
        const vb::Variant oaigd = LoadOAIGD(path);
        if (oaigd.isArray()) {
            s.ArrOAIGD = oaigd;
        } else {
            tablesOk = false;
            addNotice(res.notices, {kMsgOAIGDMissing, kMsgExclamation});
        }

        StpLineReader in(path);
        // The first line heads the study database's section: without it that section's lines belong to none, and
        // the next rewrite would empty the study path.
        const QString first = in.lines().isEmpty() ? QString() : in.lines().first();
        if (!isStpHeader(first, QStringLiteral("[VORN]"))) {
            valuesOk = false;
            addNotice(res.notices, {kMsgNoVornLine.arg(fileName, shownValue(first)), kMsgExclamation, kVornTitle});
        }
        // The items point into s, and current points into this vector, so the vector must not be
        // changed while the loop runs.
        std::vector<Section> sections = layout(s);
        const Section *current = nullptr;
        bool lifeTablesRead = false;
        bool nGiven = false, nRefused = false;
        QSet<QString> seen; // the sections found
        for (qsizetype lineNo = 0; lineNo < in.lines().size(); ++lineNo) {
            const QString &line = in.lines().at(lineNo);
            QString sec;
            if (sectionName(line, &sec)) {
                // An unknown header leaves no current section, so the lines below it are skipped
                // until a known one appears. The OAIGD and panel blocks pass through the loop this
                // way.
                current = nullptr;
                for (const Section &candidate : sections)
                    if (candidate.header.compare(sec, Qt::CaseInsensitive) == 0)
                        current = &candidate;
                if (current)
                    seen.insert(current->header);
                // The block reader scans the file on its own, so one call at the first such header
                // is enough. If no header is found, the call after the loop makes sure the missing
                // tables are still reported.
                if (current && current->header == QLatin1String("LIFE TABLE") && !lifeTablesRead) {
                    lifeTablesRead = true;
                    loadLifeTables();
                }
                continue;
            }
            if (!current)
                continue;
            // The first "=" divides the line, so "key=a=b" gives the value "a=b". Lines without
            // one, such as the rows of the life tables, are passed over.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1);
            for (const Item &it : current->items) {
                if (it.key.trimmed().compare(key, Qt::CaseInsensitive) != 0)
                    continue;
                // A key that appears twice is read twice, and the later accepted value stands. The
                // line number in the place counts from 1.
                const QString refused = readItem(it, value,
                                                 QStringLiteral("The setup file '%1', line %2: [%3] %4")
                                                     .arg(in.fileName())
                                                     .arg(lineNo + 1)
                                                     .arg(current->header, key));
                if (!refused.isEmpty()) {
                    valuesOk = false;
                    nRefused = nRefused || it.key == QLatin1String("NleadingCauses");
                    addNotice(res.notices, {refused, kMsgExclamation, kVornTitle});
                } else if (it.key == QLatin1String("NleadingCauses")) {
                    // An empty value does not count as given, so the default after the loop still
                    // applies to it.
                    nGiven = !value.isEmpty();
                }
                break;
            }
        }
        if (!lifeTablesRead)
            loadLifeTables();
        // A file cut short (a full disk, a copy stopped halfway) lacks what came after its last line: say where
        // it ends.
        const QStringList &lines = in.lines();
        qsizetype last = lines.size() - 1;
        while (last >= 0 && lines.at(last).trimmed().isEmpty())
            --last;
        // Two signs that something is missing: a required table was not loaded, or a section of
        // the layout was never seen. Neither alone proves a cut, so the last line is looked at
        // next.
        const bool lacking = !tablesOk || std::any_of(sections.begin(), sections.end(), [&](const Section &c) {
            return !seen.contains(c.header);
        });
        // composeSetupText ends the file with this line of hyphens, so a file that still has it
        // was not cut at the end, even if something in it is missing. An index of -1 means no line
        // with text at all.
        if (lacking && last >= 0 && lines.at(last) != QLatin1String(kStp27Hyphens)) {
            QString within;
            // Goes back from the last line to the nearest header. If there is none, within stays
            // empty and the notice says the file ends before its first section.
            for (qsizetype k = last; k >= 0 && within.isEmpty(); --k)
                if (sectionName(lines.at(k), &within))
                    within = QLatin1Char('[') + within + QLatin1Char(']');
            valuesOk = false;
            // The cut is the cause, said first and once: the notices that what follows it is missing (the tables,
            // with no place named) only repeat it.
            std::erase_if(res.notices, [](const ui::Notice &n) {
                return n.text == kMsgOAIGDMissing || n.text == kMsgLifeTableMissing;
            });
            res.notices.insert(res.notices.begin(),
                               {kMsgCutShort.arg(in.fileName())
                                    .arg(last + 1)
                                    .arg(within.isEmpty() ? QStringLiteral("before its first section") : within,
                                         shownValue(lines.at(last))),
                                kMsgExclamation, kVornTitle});
        }
        // The default of 10 applies when no value was given. After a refusal it applies just when
        // nothing was held: with 15 held and the file's value refused, 15 stays.
        if (!nGiven && (!nRefused || isBlankValue(s.NleadingCauses)))
            s.NleadingCauses = vb::Variant(int16_t(10));
    } catch (const vb::VbError &e) {
        // Settings taken before the failure stay in s; readOk is what keeps the half-read state
        // from being written over the file.
        readOk = false;
        addNotice(res.notices, noticeForReadError(e.number(), e.description()));
    } catch (const std::exception &e) {
        readOk = false;
        addNotice(res.notices, {QString::fromLocal8Bit(e.what())});
    }

    // These stand after the try block, so they also apply when reading failed. Zero, which is also
    // what an empty value reads as, is replaced by 1 for the radix and by 100 for the end of the
    // axis.
    if (s.LtRadix == 0.0)
        s.LtRadix = 1.0;
    if (s.XMAX == 0)
        s.XMAX = 100;
    s.sWkLocation = s.txtwklocation;

    const QString dbName = s.txtVORNObj.trimmed();
    const QString dbPath = studyDatabasePath(s);
    // The reply is about the study database and complete is about the setup file. They are
    // independent: a sound file that names no study gives complete without a reply.
    res.reply = hasDatabaseNameForm(dbName) && !dbPath.isEmpty() && QFileInfo(dbPath).isFile();
    if (!res.reply) {
        // A setup file that is sound but names no study, or one that is not there, is no format fault: say what is
        // missing and how to get it.
        QString text = kMsgCheckVornPath;
        // With no name the user is told to make or open a study, and with a well-formed name whose
        // file is absent the path is shown. What remains, such as a name without a three-character
        // ending, keeps the format message.
        if (dbName.isEmpty())
            text = QStringLiteral("No study database is set up yet. Make one with File > New, or open one with "
                                  "File > Open.");
        else if (hasDatabaseNameForm(dbName) && !dbPath.isEmpty())
            text = QStringLiteral("The study database %1 that Vorn.stp names is not there. Open a study with File > "
                                  "Open, make one with File > New, or name its folder in File > Preferences.")
                       .arg(QDir::toNativeSeparators(dbPath));
        addNotice(res.notices, {text, kMsgExclamation, kVornTitle});
    }

    res.complete = readOk && tablesOk && valuesOk;
    // This opens the gate that Write_To_Vorn_Stp checks. It depends on the reading alone, so the
    // file can be rewritten while no study is open.
    s.stpLoaded = res.complete;
    return res;
}

QString composeSetupText(const VornSettings &settings, const std::vector<vb::Variant> &panels)
{
    VornSettings s = settings; // layout() needs addressable members; the copy shares the tables
    QString out;
    for (const Section &sec : layout(s)) {
        out += QLatin1Char('[') + sec.header + QLatin1Char(']') + kCRLF;
        for (const Item &it : sec.items) {
            // With method 1 the two vKF limits are written, with method 3 vGreval, and with other
            // methods none of the three.
            if (it.onlyForMethod >= 0 && it.onlyForMethod != s.iLtMethod)
                continue;
            out += it.key + QLatin1Char('=') + writeItem(it) + kCRLF;
        }
        if (sec.header == QLatin1String("LIFE TABLE")) {
            appendLifeTable(out, kHdrLifeTableTAV, s.MtxLTSTAV);
            appendLifeTable(out, kHdrLifeTableZEV, s.MtxLTSZEV);
            // Only while it holds a table; a table the reader refused goes back as it came until one replaces it.
            appendLifeTable(out, kHdrLifeTableUser, isTable(s.DatLts) ? s.DatLts : s.DatLtsRefused);
        }
    }
    out += QString::fromLatin1(kHdrOAIGD) + kCRLF;
    out += QString::fromLatin1(kStp28Hyphens) + kCRLF;
    appendTableRows(out, s.ArrOAIGD);
    out += QString::fromLatin1(kStp27Hyphens) + kCRLF;
    for (size_t k = 0; k < panels.size(); ++k) {
        // Numbered from 0, so the five panels become [PANEL 0] to [PANEL 4], the same numbers
        // LoadPanel is asked for.
        out += QStringLiteral("[PANEL %1]").arg(k) + kCRLF;
        appendTableRows(out, panels[k]);
    }
    // This must remain the last line: openfile takes it as the sign that the file is whole.
    out += QString::fromLatin1(kStp27Hyphens) + kCRLF;
    return out;
}

WriteResult Write_To_Vorn_Stp(VornSettings &s)
{
    WriteResult res;
    const QString path = setupFilePath(s);
    // The tables are tested as well as the flag, because the settings may have changed since they
    // were read and appendLifeTable would leave out a block without a word.
    if (!s.stpLoaded || !isTable(s.ArrOAIGD) || !isTable(s.MtxLTSTAV) || !isTable(s.MtxLTSZEV)) {
        res.notices.push_back({kMsgNotRewritten, kMsgExclamation, kVornTitle});
        return res;
    }

    // A block its reader returned short (a row of another width is dropped) would be written back short and
    // refused at the next start; the file keeps the block as it is instead.
    if (rowCount(s.ArrOAIGD) != 36) {
        res.notices.push_back({kMsgOAIGDMissing, kMsgExclamation});
        return res;
    }

    // The panels are not kept in memory: they come back from the file being replaced.
    std::vector<vb::Variant> panels;
    // Must come before the write, which replaces the one place the panels are kept. A single panel
    // that is missing or does not have 5 rows stops the whole rewrite, and the file stays as it
    // is.
    try {
        for (int k = 0; k < 5; ++k) {
            const vb::Variant p = LoadPanel(k, path);
            if (!isTable(p) || rowCount(p) != 5) {
                res.notices.push_back({k == 3 ? kMsgPanel3Missing : kMsgPanelMissing, kMsgExclamation});
                return res;
            }
            panels.push_back(p);
        }
    } catch (const vb::VbError &e) {
        res.notices.push_back(noticeForReadError(e.number(), e.description()));
        return res;
    }

    // The user header appears twice because either member may hold that table. Entries that are no
    // table are skipped, and composeSetupText writes one of the two.
    const std::pair<const char *, const vb::Variant *> tables[] = {{kHdrLifeTableTAV, &s.MtxLTSTAV},
                                                                   {kHdrLifeTableZEV, &s.MtxLTSZEV},
                                                                   {kHdrLifeTableUser, &s.DatLts},
                                                                   {kHdrLifeTableUser, &s.DatLtsRefused},
                                                                   {kHdrOAIGD, &s.ArrOAIGD}};
    for (const auto &[header, table] : tables) {
        // isTable has to come first, since cellsFit goes straight to the array.
        if (isTable(*table) && !cellsFit(*table)) {
            res.notices.push_back({kMsgBadCell.arg(QString::fromLatin1(header)), kMsgExclamation, kVornTitle});
            return res;
        }
    }

    // s is the caller's own object, so these defaults change the settings in memory as well as the
    // file, and they stay even if the write then fails. An age of 0 counts as not set here,
    // whereas the two choices below are replaced when blank and keep a 0.
    if (s.IMINMAXAGE == 0)
        s.IMINMAXAGE = 45;
    if (s.IMAXMAXAGE == 0)
        s.IMAXMAXAGE = 85;
    if (isBlankValue(s.vFiveYrChoice))
        s.vFiveYrChoice = vb::Variant(int16_t(0));
    if (isBlankValue(s.vUprAgeIntvl))
        s.vUprAgeIntvl = vb::Variant(int16_t(1));

    // The whole text is built in memory before the file is touched, so a failure while composing
    // it leaves the old file alone.
    const QByteArray bytes = composeSetupText(s, panels).toUtf8();
    QString why;
    if (!vb::SafeSave::writeFile(path, bytes, &why)) {
        res.notices.push_back({kMsgCannotWrite.arg(why), kMsgExclamation, kVornTitle});
        return res;
    }
    // Set after a successful write and nowhere else; every earlier return leaves it unset and adds
    // a notice with the reason.
    res.written = true;
    return res;
}

} // namespace vorn
