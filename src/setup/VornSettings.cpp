// Derived paths and start values of the settings.
#include "setup/VornSettings.h"
#include "platform/value/Runtime.h"
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <optional>

namespace vorn {

void setColumnWidthDefaults(VornSettings &s)
{
    s.vwc1 = 900;
    s.vwc2 = 4000;
    s.vwc3 = 800;
    s.vdc1 = 900;
    s.vdc2 = 4000;
    s.vdc3 = 800;
    s.Rdc1 = 900;
    s.Rdc2 = 4000;
    s.Rdc3 = 800;
    s.Rsc1 = 900;
    s.Rsc2 = 4000;
    s.Rsc3 = 800;
    s.sicc1 = 900;
    s.sicc2 = 4000;
    s.sicc3 = 800;
    s.siec1 = 1000;
    s.siec2 = 1550;
    s.siec3 = 1550;
    s.vpc1 = 450;
    s.vpc2 = 450;
    s.vpc3 = 1200;
    s.sscc1 = 700;
    s.sscc2 = 4500;
    s.sscc3 = 700;
}

bool applyColumnWidthStartValues(VornSettings &s)
{
    // Only these two widths decide. If either is 0, all 24 are overwritten, including those the
    // file did give; if both are set, a 0 in any other width stays.
    if (s.vwc1 != 0 && s.vdc1 != 0)
        return false;
    setColumnWidthDefaults(s);
    return true;
}

namespace {

// The number a setting holds: a number, or a text that is wholly one; nothing for anything else, NaN and the
// infinities.
std::optional<double> settingNumber(const vb::Variant &v)
{
    double x = 0;
    if (v.isNumberType() && v.type() != vb::VarType::Boolean)
        x = v.toDouble();
    else if (!v.isString() || !vb::parseNumber(v.toString(), x))
        return std::nullopt;
    // decimalsFault depends on this, since NaN is neither below 0 nor above the maximum and would
    // be taken as a valid number of places.
    if (!std::isfinite(x))
        return std::nullopt;
    return x;
}

bool isBlankSetting(const vb::Variant &v)
{
    // A text of spaces counts as blank, so the two checks below take it as not set and report no
    // fault.
    return v.isEmpty() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty());
}

} // namespace

QString leadingCausesFault(const vb::Variant &v)
{
    if (isBlankSetting(v))
        return {};
    const std::optional<double> x = settingNumber(v);
    // The test for no number comes first because the others dereference x. 10 passes, while 10.5,
    // 0 and 32768 are refused; 32767 is the largest 16-bit signed value.
    if (!x || *x != std::floor(*x) || *x < 1 || *x > 32767)
        return QStringLiteral("the number of leading causes must be a whole number from 1 to 32767");
    return {};
}

QString decimalsFault(const vb::Variant &v)
{
    if (isBlankSetting(v))
        return {};
    const std::optional<double> x = settingNumber(v);
    // Fractions are not refused here, unlike in the number of causes: 2.5 passes.
    if (!x || *x < 0 || *x > kMaxDecimalPlaces)
        return QStringLiteral("a number of decimal places must be a number from 0 to %1").arg(kMaxDecimalPlaces);
    return {};
}

vb::Variant standardLifeTable(const VornSettings &s, int type)
{
    switch (type) {
    case 1: return s.MtxLTSTAV;
    // The user table may hold no array at all, so a caller must test the result before reading
    // cells from it.
    case 2: return s.DatLts;
    case 3: return s.MtxLTSZEV;
    default: return {};
    }
}

QString normaliseFolder(const QString &folder)
{
    // Separators are converted before the loop, which looks only for '/'. "/data//" becomes
    // "/data", and the length test keeps "/" from being cut to nothing.
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

// A relative folder setting (the shipped "." for instance) means a folder below the program folder, never the
// working directory the program happened to be started from.
static QString resolveFolder(const VornSettings &s, const QString &folder)
{
    const QString f = normaliseFolder(folder);
    // An empty setting stays empty instead of turning into the program folder, so that callers can
    // tell it is not set and choose their own fallback.
    if (f.isEmpty() || !QDir::isRelativePath(f) || s.sCurDir.isEmpty())
        return f;
    // cleanPath drops the dot parts: with the program folder /opt/vorn, "." gives /opt/vorn and
    // "./out" gives /opt/vorn/out.
    return QDir::cleanPath(QDir(s.sCurDir).filePath(f));
}

static QString joinIn(const QString &folder, const QString &fileName)
{
    const QString f = normaliseFolder(folder);
    // An empty path given to QDir means the working directory, so the bare name is returned
    // instead.
    if (f.isEmpty())
        return fileName;
    return QDir(f).filePath(fileName);
}

QString setupFilePath(const VornSettings &s)
{
    return joinIn(s.sCurDir, QString::fromLatin1(kSetupFileName));
}

QString studyDatabasePath(const VornSettings &s)
{
    const QString folder = resolveFolder(s, s.txtwklocation);
    const QString name = s.txtVORNObj.trimmed();
    // Without this test an empty name would give the folder's own path, which could be mistaken
    // for a database.
    if (folder.isEmpty() || name.isEmpty())
        return {};
    return QDir(folder).filePath(name);
}

QString statOutFilePath(const VornSettings &s, const QString &fileName)
{
    const QString f = resolveFolder(s, s.sStatOutPath);
    return joinIn(f.isEmpty() ? s.sCurDir : f, fileName);
}

QString saveDialogFolder(const VornSettings &s)
{
    const QString out = resolveFolder(s, s.sStatOutPath);
    // The resolved folder is compared, so a setting of "." counts as the program folder and leads
    // on to the study's folder.
    if (!out.isEmpty() && QDir(out) != QDir(s.sCurDir))
        return out;
    const QString study = studyDatabasePath(s);
    // With no study named, the result is the output folder after all, which is the program folder
    // or empty at this point.
    return study.isEmpty() ? out : QFileInfo(study).absolutePath();
}

} // namespace vorn
