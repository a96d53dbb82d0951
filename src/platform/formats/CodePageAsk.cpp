// The code-page question and the session's answer.
#include "platform/formats/CodePageAsk.h"
#include "platform/formats/DriverSupport.h"
#include "platform/ui/Notice.h"
#include <QLocale>
#include <algorithm>

namespace vorn::formats {

namespace {

// Settles which 8-bit code page a text is read in, by asking once and keeping the answer. The
// answer lives in one static optional, handed out by reference so that the functions below can
// read, set and clear it. askCodePage returns a kept answer at once; otherwise it decodes a piece
// of the sample in each page from codePageChoices, lets the user pick, and stores the pick for
// later files until forgetCodePage clears it.
std::optional<TextEncoding> &sessionChoice()
{
    static std::optional<TextEncoding> choice;
    return choice;
}

} // namespace

TextEncoding desktopCodePage()
{
    const QLocale locale = QLocale::system();
    switch (locale.language()) {
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
    case QLocale::Bosnian: return TextEncoding::Cp1250;
    case QLocale::Serbian:
        // Serbian is written in two scripts, so the language alone does not settle the page.
        return locale.script() == QLocale::CyrillicScript ? TextEncoding::Cp1251 : TextEncoding::Cp1250;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh: return TextEncoding::Cp1251;
    case QLocale::Greek: return TextEncoding::Cp1253;
    case QLocale::Turkish:
    case QLocale::Azerbaijani: return TextEncoding::Cp1254;
    case QLocale::Hebrew: return TextEncoding::Cp1255;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu: return TextEncoding::Cp1256;
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian: return TextEncoding::Cp1257;
    case QLocale::Thai: return TextEncoding::Cp874;
    default: return TextEncoding::Cp1252;
    }
}

std::vector<TextEncoding> codePageChoices()
{
    std::vector<TextEncoding> out{desktopCodePage()};
    // The desktop's page is skipped here if it is already first: a Greek desktop gets 8 choices, a
    // Hebrew one 9, as Cp1255 is not in this list.
    for (TextEncoding e : {TextEncoding::Cp1252, TextEncoding::Cp1250, TextEncoding::Cp1251, TextEncoding::Cp1253,
                           TextEncoding::Cp437, TextEncoding::Cp850, TextEncoding::Cp852, TextEncoding::Cp866})
        if (std::find(out.begin(), out.end(), e) == out.end())
            out.push_back(e);
    return out;
}

QByteArray firstLineOutsideAscii(QByteArrayView bytes)
{
    qsizetype at = 0;
    // The cast matters: where char is signed, bytes from 0x80 up would compare as negative and
    // pass for ASCII.
    while (at < bytes.size() && uchar(bytes[at]) < 0x80)
        ++at;
    if (at >= bytes.size())
        return {};
    // Grows both ways from the byte found, up to a CR, an LF or an edge of the data. Empty or pure
    // ASCII input has already returned an empty array.
    qsizetype start = at, end = at;
    while (start > 0 && bytes[start - 1] != '\n' && bytes[start - 1] != '\r')
        --start;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    return bytes.sliced(start, end - start).toByteArray();
}

TextEncoding askCodePage(QByteArrayView sample, const QString &path)
{
    // An earlier answer wins before sample or path is looked at, even for a different file.
    if (const std::optional<TextEncoding> kept = sessionChoice())
        return *kept;
    const QString file = path.isEmpty() ? QStringLiteral("The text")
                                        : QStringLiteral("'%1'").arg(detail::nativePath(path));
    // A long line is cut where the eye stops; the letters that tell the pages apart are usually near its start.
    QByteArray shown = sample.toByteArray();
    if (shown.size() > 70) {
        qsizetype first = 0;
        while (first < shown.size() && uchar(shown[first]) < 0x80)
            ++first;
        // Keeps up to 30 bytes of context before the first byte outside ASCII: found at 100, bytes
        // 70 to 139 are shown; found at 10, the cut starts at 0.
        shown = shown.mid(std::max<qsizetype>(0, first - 30), 70);
    }
    const std::vector<TextEncoding> pages = codePageChoices();
    ui::ListQuestion q;
    q.title = QStringLiteral("Code page");
    q.text = QStringLiteral("%1 is not UTF-8 text, and its code page cannot be told from its bytes. Which code page "
                            "is it in? Each one shows the file's first line outside ASCII as it would read:")
                 .arg(file);
    // The items must stay in the order of pages, since the index chosen is used to look up the
    // page.
    for (TextEncoding e : pages)
        q.items << QStringLiteral("%1:  %2").arg(encodingName(e), decodeText(shown, e));
    const int chosen = ui::programQuestions().choose(q);
    // Thrown before anything is stored, so a cancelled question is asked again for the next file.
    if (chosen < 0 || chosen >= int(pages.size()))
        throw vb::VbError(
            err::ExternalFormat,
            QStringLiteral("%1 was not read: no code page was chosen for it. Nothing was imported.").arg(file),
            QStringLiteral("formats"));
    sessionChoice() = pages[size_t(chosen)];
    return pages[size_t(chosen)];
}

std::optional<TextEncoding> sessionCodePage()
{
    return sessionChoice();
}

void forgetCodePage()
{
    sessionChoice().reset();
}

} // namespace vorn::formats
