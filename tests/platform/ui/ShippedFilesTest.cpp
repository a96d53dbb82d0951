// The files the build lays out in the program folder for the ui services: the wave files the shipped setup file
// names, and the help document the help command opens.
#include "TestDirs.h"
#include "platform/ui/HelpLauncher.h"
#include "platform/ui/WavePlayer.h"
#include "setup/SetupFile.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace vorn;

namespace {

QString programFolder()
{
    // An unset variable gives an empty string, and QDir takes an empty path as the current folder.
    // The tests for the sounds and the links therefore assert first that it is not empty.
    return qEnvironmentVariable("VORN_PROGRAM_DIR");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened and an empty one both give an empty array. The callers catch
    // either: readWave finds no header, and the help tests assert that the text is not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian number of up to four bytes. It goes from the last byte to the first,
// shifting as it goes: 44 AC 00 00 (hex) becomes AC44, which is 44100. Nothing is checked here, so
// the caller must know that all the bytes lie within b.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    // The cast to quint8 keeps a byte of 80 hex or more from being sign-extended and spoiling the
    // higher bits.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// What a 16-bit PCM wave file holds, or why it is not one.
struct Wave {
    // Empty when the file was read to the end of its data; the other fields count only then.
    QString fault;
    int channels = 0, rate = 0;
    double seconds = 0;
    int peak = 0; // largest sample magnitude
};

// Walks the chunks after the 12-byte header, takes the format from "fmt " and returns at the first
// "data" chunk. In the failing returns the comma operator sets fault first and then gives back w.
Wave readWave(const QByteArray &b)
{
    Wave w;
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE")
        return w.fault = QStringLiteral("no RIFF WAVE header"), w;
    // The RIFF size leaves out the first eight bytes, so a file of 1644 bytes must say 1636.
    if (le(b, 4, 4) + 8 != quint32(b.size()))
        return w.fault = QStringLiteral("RIFF size %1 for a file of %2 bytes").arg(le(b, 4, 4)).arg(b.size()), w;
    int bits = 0, frame = 0;
    bool format = false;
    // A chunk header takes eight bytes. A shorter rest ends the loop, and the file is reported as
    // having no data.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const quint32 size = le(b, at + 4, 4);
        const qsizetype body = at + 8;
        // This must come before the chunk's contents are read, since le does no checking and the
        // reads below rely on it.
        if (body + qsizetype(size) > b.size())
            return w.fault = QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id)), w;
        if (id == "fmt ") {
            // The size is tested first because the fields read below reach 16 bytes into the
            // chunk. Format code 1 is plain PCM.
            if (size < 16 || le(b, body, 2) != 1)
                return w.fault = QStringLiteral("not PCM"), w;
            w.channels = int(le(b, body + 2, 2));
            w.rate = int(le(b, body + 4, 4));
            frame = int(le(b, body + 12, 2));
            bits = int(le(b, body + 14, 2));
            // A frame is one 16-bit sample for each channel, and the byte rate is rate times
            // frame: mono at 8000 gives frames of 2 bytes and 16000 bytes a second. At least one
            // channel also means a frame is never 0, which the divisions below need.
            if (bits != 16 || w.channels < 1 || frame != w.channels * 2
                || le(b, body + 8, 4) != quint32(w.rate * frame))
                return w.fault = QStringLiteral("inconsistent 16-bit format"), w;
            format = true;
        } else if (id == "data") {
            // Until the format has been read frame is 0, and the remainder below would divide by
            // it.
            if (!format)
                return w.fault = QStringLiteral("data before format"), w;
            if (size % quint32(frame) != 0)
                return w.fault = QStringLiteral("data not whole frames"), w;
            // For example, 1600 bytes in frames of 2 at a rate of 8000 last 0.1 seconds.
            w.seconds = double(size) / frame / w.rate;
            // The cast to qint16 brings back the sign, so FFFF hex counts as -1 and not 65535. The
            // magnitude is taken as an int, where even -32768 has a positive counterpart.
            for (qsizetype s = body; s + 1 < body + qsizetype(size); s += 2)
                w.peak = std::max(w.peak, std::abs(int(qint16(le(b, s, 2)))));
            return w;
        }
        // Chunks start at even offsets: one of 5 bytes is followed by a padding byte that its size
        // does not count, so the step is 6.
        at = body + size + (size & 1);
    }
    return w.fault = QStringLiteral("no data chunk"), w;
}

} // namespace

TEST(ShippedFiles, TheSoundsTheSetupFileNamesAreShortAudibleWaveFiles)
{
    ASSERT_FALSE(programFolder().isEmpty());
    VornSettings s;
    // Has to be set before openfile, which looks for the setup file there and fills in the three
    // sound names.
    s.sCurDir = vorntest::sharedDataDir();
    ASSERT_TRUE(openfile(s).complete);
    const QStringList names = {s.sLBussy, s.sLSuccess, s.sLFailure};
    EXPECT_EQ(names,
              QStringList({QStringLiteral("busy.wav"), QStringLiteral("success.wav"), QStringLiteral("failure.wav")}));

    // The player finds them in the program folder, as the program plays them.
    ui::WaveSoundPlayer player(programFolder());
    // Holds whole file contents, not names, so two identical files under different names leave
    // fewer than three entries.
    QSet<QByteArray> distinct;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = player.resolve(name);
        EXPECT_EQ(file, QDir(programFolder()).filePath(name));
        const QByteArray bytes = readAll(file);
        const Wave w = readWave(bytes);
        ASSERT_TRUE(w.fault.isEmpty()) << w.fault.toStdString();
        EXPECT_GE(w.rate, 8000);
        EXPECT_GT(w.seconds, 0.1);
        EXPECT_LT(w.seconds, 1.5);     // a short tone, not a tune that outlasts the message after it
        // 32767 / 10 is 3276 in whole numbers, about a tenth of full scale. The upper bound also
        // turns away 32768, the magnitude of the lowest sample.
        EXPECT_GT(w.peak, 32767 / 10); // audible
        EXPECT_LT(w.peak, 32767);      // and not clipped
        distinct.insert(bytes);
    }
    EXPECT_EQ(distinct.size(), 3) << "busy, success and failure sound alike";
}

TEST(ShippedFiles, TheHelpDocumentIsWellFormedAndItsLinksLeadSomewhere)
{
    ASSERT_FALSE(programFolder().isEmpty());
    const QString document = ui::helpDocumentFor(QDir(programFolder()).filePath(QStringLiteral("vornhelp.hlp")));
    EXPECT_EQ(document, QDir(programFolder()).filePath(QStringLiteral("vornhelp.html")));
    const QByteArray html = readAll(document);
    ASSERT_FALSE(html.isEmpty()) << document.toStdString();

    // The guide is read as XML, which is stricter than HTML: a br left unclosed, which a browser
    // accepts, is an error here.
    QXmlStreamReader xml(html);
    QSet<QString> ids;
    QStringList links, headings;
    QString title;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Taken before readElementText below moves the reader on to the end of the element.
        const auto attrs = xml.attributes();
        if (attrs.hasAttribute(QLatin1String("id"))) {
            const QString id = attrs.value(QLatin1String("id")).toString();
            EXPECT_FALSE(ids.contains(id)) << "id twice: " << id.toStdString();
            ids.insert(id);
        }
        // Only links within the document are collected, without their leading # so that they
        // compare with the ids. They are checked after the loop, because a link may point to a
        // place further down.
        if (xml.name() == QLatin1String("a") && attrs.value(QLatin1String("href")).startsWith(QLatin1Char('#')))
            links << attrs.value(QLatin1String("href")).mid(1).toString();
        if (xml.name() == QLatin1String("title"))
            title = xml.readElementText();
        else if (xml.name() == QLatin1String("h2"))
            headings << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // An error also ends the loop above, leaving the lists incomplete, so it is ruled out before
    // they are judged.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    EXPECT_EQ(title, QStringLiteral("VORN Help"));
    EXPECT_GE(links.size(), 10);
    for (const QString &link : links)
        EXPECT_TRUE(ids.contains(link)) << "link to a missing place: #" << link.toStdString();
    // A section for each menu of the main window.
    for (const char *menu : {"File menu", "Study menu", "View menu", "Compute menu", "Results menu", "Tools menu"})
        EXPECT_EQ(headings.filter(QString::fromLatin1(menu)).size(), 1) << menu;
}

// What a new user had to find out by trying: the guide says it where the window it concerns is described.
TEST(ShippedFiles, TheHelpDocumentAnswersWhatANewStudyNeeds)
{
    const QByteArray html = readAll(QDir(programFolder()).filePath(QStringLiteral("vornhelp.html")));
    ASSERT_FALSE(html.isEmpty());
    // Turns each run of blanks and line breaks into one blank, so a phrase still matches where the
    // source wraps it. Tags stay in the text, which is why some phrases below contain them.
    const QString text = QString::fromUtf8(html).simplified();
    // The words are matched letter for letter, so rewording the guide means changing them here
    // too; the topic only labels a failure.
    const struct {
        const char *topic, *words;
    } answers[] = {
        {"the minimum of age groups", "needs at least six groups once the groups below age 5 are counted as one"},
        {"cause ticks", "a double-click on a cause's row sets or clears its tick"},
        {"disability weights store with Update", "once its rows are in the database <em>Confirm</em> is disabled"},
        {"sequelae store with Add Records", "The <em>Sequelae</em> sheet of the Epidemiological tab is stored with"},
        {"codes typed whole", "a subgroup code two (A1)"},
        {"codes and their parent", "Codes need not begin with their parent's code"},
        {"Reed-Merrell figures differ", "its figures differ from those of earlier builds"},
    };
    for (const auto &a : answers)
        EXPECT_TRUE(text.contains(QString::fromUtf8(a.words))) << a.topic;
}
