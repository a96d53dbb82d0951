// Picture files: each kind read back as that kind, the extension rule, the metafile's structure and failures that
// keep the old file.
#include "QtPrint.h"
#include "TestDirs.h"
#include "platform/chart/Picture.h"
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>
#include <algorithm>

using namespace vorn::chart;

namespace {

// Four flat quarters (red, green, blue, white) with a black bar: easy to check after a lossy round trip.
QImage sample(int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(200, 30, 30));
    // Taking w - w / 2 instead of w / 2 gives an odd column to the right and an odd row to the
    // bottom: at 61 by 33 the left quarters are 30 wide and the right ones 31, the upper ones 16
    // high and the lower ones 17.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 160, 40));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(20, 40, 210));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    // Drawn last, over the lower quarters. At height 48 it covers rows 46 and 47, at height 33
    // rows 31 and 32, which later checks rely on.
    p.fillRect(0, h - 2, w, 2, Qt::black);
    return img;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    // The limit holds per channel and includes its end: with 24, a red of 200 matches 176 to 224.
    // Alpha is not compared.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    // The offset counts bytes, not words, and nothing checks it here: the caller must know that
    // two bytes lie there.
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint16 i16(const QByteArray &b, qsizetype at)
{
    return qint16(u16(b, at));
}

} // namespace

TEST(Picture, EachKindReadsBackAsThatKind)
{
    struct Case {
        const char *name;
        const char *readerFormat;
        // Zero for the lossless kinds. GIF can be exact here because the sample has five colours,
        // far below the 256 a palette holds; JPEG needs room for its losses.
        int tolerance;
    };
    const Case cases[] = {
        {"chart.png", "png", 0},    {"chart.bmp", "bmp", 0}, {"chart.jpg", "jpeg", 24},
        {"chart.JPEG", "jpeg", 24}, {"chart.gif", "gif", 0},
    };
    auto dir = vorntest::makeTempDir();
    const QImage img = sample();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Png is passed for all five names, so a BMP, JPEG or GIF coming out shows that the name's
        // extension wins over the kind given.
        const QString written = savePicture(img, dir->filePath(QString::fromLatin1(c.name)), PictureKind::Png, &error);
        ASSERT_EQ(written, dir->filePath(QString::fromLatin1(c.name))) << error.toStdString();
        QImageReader reader(written);
        // Makes the reader ignore the suffix, so that a picture of another kind saved under this
        // name is caught.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(c.readerFormat));
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
        ASSERT_EQ(back.size(), img.size());
        // One point inside each quarter, which meet at x = 32 and y = 24, kept away from the
        // borders where JPEG blurs, and (30, 47) in the bar.
        for (QPoint at : {QPoint(5, 5), QPoint(50, 5), QPoint(5, 30), QPoint(50, 30), QPoint(30, 47)})
            EXPECT_TRUE(near(back.pixel(at), img.pixel(at), c.tolerance)) << at.x() << "," << at.y();
    }
}

TEST(Picture, GifOfManyColoursIsReducedNotRefused)
{
    QImage img(300, 20, QImage::Format_RGB32);
    // Red and green repeat after 256 columns, since 7 * 256 is a multiple of 256, and blue differs
    // by row: 256 * 20 = 5120 colours.
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 20; ++y)
            img.setPixel(x, y, qRgb(x % 256, (x * 7) % 256, y * 12));
    auto dir = vorntest::makeTempDir();
    QString error;
    const QString path = savePicture(img, dir->filePath(QStringLiteral("ramp.gif")), PictureKind::Png, &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("gif"));
    const QImage back = reader.read();
    ASSERT_EQ(back.size(), img.size());
    EXPECT_TRUE(near(back.pixel(100, 10), img.pixel(100, 10), 40));
}

// A picture of more colours than a GIF holds (a pyramid with smooth text: over a thousand): white, black and
// the bars' colours stay exactly what they were; the soft edges take the nearest of a palette made for them.
TEST(Picture, GifOfManyColoursKeepsWhiteBlackAndTheSeriesColoursExactly)
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < 12; ++i) {
            // Bars on whole pixels keep solid edges under antialiasing, so they supply the exact
            // colours checked later. For i = 11 the left one starts at 200 - 110 - 20 = 70 and is
            // 130 wide, ending at the middle line x = 200.
            p.fillRect(200 - 10 * i - 20, 10 + 22 * i, 10 * i + 20, 18, QColor(70, 110, 200));
            p.fillRect(200, 10 + 22 * i, 8 * i + 20, 18, QColor(220, 90, 120));
        }
        p.setPen(Qt::black);
        for (int i = 0; i < 12; ++i) {
            p.drawText(QPointF(5, 24 + 22 * i), QStringLiteral("Age %1-%2").arg(5 * i).arg(5 * i + 4));
            p.drawLine(QPointF(0, 0.5 + 23.3 * i), QPointF(400, 12.7 + 23.3 * i));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 160, 60), 2.5));
        p.drawEllipse(QPointF(300, 150), 80, 60);
    }
    int colours = 0;
    {
        QSet<QRgb> seen;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                seen.insert(img.pixel(x, y));
        colours = int(seen.size());
    }
    // With 256 colours or fewer the picture would fit a palette as it is and the reduction would
    // go untested.
    ASSERT_GT(colours, 256);
    QString error;
    const QByteArray gif = encodeGif(img, &error);
    ASSERT_FALSE(gif.isEmpty()) << error.toStdString();
    QImage back;
    ASSERT_TRUE(back.loadFromData(gif, "GIF"));
    // Brings both images to opaque pixels of one format, as the exact comparison below includes
    // the alpha byte.
    back = back.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), img.size());
    const QRgb exact[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(70, 110, 200), qRgb(220, 90, 120)};
    int checked = 0, far = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = back.pixel(x, y);
            if (std::find(std::begin(exact), std::end(exact), a) != std::end(exact)) {
                ++checked;
                ASSERT_EQ(a, b) << "at " << x << "," << y;
            } else {
                far += !near(a, b, 32);
            }
        }
    // Of 120000 pixels more than 60000 must be of the exact colours, so the loop cannot pass by
    // checking few; at most 120 may be far off.
    EXPECT_GT(checked, img.width() * img.height() / 2);
    EXPECT_LE(far, img.width() * img.height() / 1000);
}

TEST(Picture, ExtensionAddedOnlyWhenNoPictureKindIsNamed)
{
    struct Case {
        const char *path;
        PictureKind fallback;
        const char *expected;
    };
    // An extension that names a picture kind is kept in the case it was typed. Others, such as
    // .txt or the .5 of a version number, count as part of the name and get the fallback's
    // extension appended; a trailing dot stays too, giving chart..gif.
    const Case cases[] = {
        {"/o/YLD by BPU", PictureKind::Wmf, "/o/YLD by BPU.wmf"},
        {"/o/chart.Png", PictureKind::Wmf, "/o/chart.Png"},
        {"/o/chart.txt", PictureKind::Bmp, "/o/chart.txt.bmp"},
        {"/o/chart.", PictureKind::Gif, "/o/chart..gif"},
        {"/o/v1.5", PictureKind::Jpeg, "/o/v1.5.jpg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(picturePath(QString::fromLatin1(c.path), c.fallback), QString::fromLatin1(c.expected)) << c.path;
}

TEST(Picture, MetafileHoldsOneBitmapRecordAWmfReaderOpens)
{
    auto dir = vorntest::makeTempDir();
    const QImage img = sample(61, 33); // odd width: rows need padding
    QString error;
    const QString path = savePicture(img, dir->filePath(QStringLiteral("chart")), PictureKind::Wmf, &error);
    ASSERT_EQ(path, dir->filePath(QStringLiteral("chart.wmf"))) << error.toStdString();
    const QByteArray b = vorntest::readFileBytes(path);
    // The reads below are unchecked, so the file must at least hold the 22-byte placeable header
    // and the 18-byte metafile header.
    ASSERT_GT(b.size(), 22 + 18);

    // Placeable header: key, bounding box, units per inch and the checksum of its first ten words.
    EXPECT_EQ(u32(b, 0), 0x9AC6CDD7u);
    EXPECT_EQ(i16(b, 6), 0);
    EXPECT_EQ(i16(b, 8), 0);
    EXPECT_EQ(i16(b, 10), 61);
    EXPECT_EQ(i16(b, 12), 33);
    EXPECT_GT(u16(b, 14), 0);
    // The checksum is an exclusive or of the words at bytes 0 to 18; the stored one at byte 20
    // stays out of it.
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= u16(b, i);
    EXPECT_EQ(u16(b, 20), sum);

    // Metafile header: its size in words matches the file, the largest record is the bitmap.
    const qsizetype h = 22;
    EXPECT_EQ(u16(b, h), 1);
    EXPECT_EQ(u16(b, h + 2), 9);
    EXPECT_EQ(u16(b, h + 4), 0x0300);
    // The size counts from this header on, without the 22 bytes before it.
    EXPECT_EQ(qsizetype(u32(b, h + 6)) * 2, b.size() - 22);

    // Records: exactly one device-independent bitmap record, then the end record closes the file.
    qsizetype at = h + 18;
    int bitmaps = 0;
    qsizetype dibAt = -1;
    quint32 largest = 0;
    quint16 last = 0xFFFF;
    while (at < b.size()) {
        const quint32 words = u32(b, at);
        // Size and function number alone take three words. A size of 0 would also keep the walk on
        // one spot for good, so the test stops here.
        ASSERT_GE(words, 3u);
        last = u16(b, at + 4);
        largest = qMax(largest, words);
        if (last == 0x0F43) {
            ++bitmaps;
            EXPECT_EQ(u32(b, at + 6), 0x00CC0020u);
            EXPECT_EQ(i16(b, at + 12), 33); // source height, width
            EXPECT_EQ(i16(b, at + 14), 61);
            EXPECT_EQ(i16(b, at + 20), 33); // destination height, width
            EXPECT_EQ(i16(b, at + 22), 61);
            // Past the 6-byte record head and 22 bytes of parameters the bitmap's own header
            // begins.
            dibAt = at + 28;
        }
        at += qsizetype(words) * 2;
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(last, 0x0000);
    EXPECT_EQ(bitmaps, 1);
    EXPECT_EQ(u32(b, h + 12), largest);

    // The bitmap: 24-bit, bottom-up rows padded to four bytes; the first stored row is the picture's last.
    ASSERT_GT(dibAt, 0);
    EXPECT_EQ(u32(b, dibAt), 40u);
    EXPECT_EQ(qint32(u32(b, dibAt + 4)), 61);
    EXPECT_EQ(qint32(u32(b, dibAt + 8)), 33);
    EXPECT_EQ(u16(b, dibAt + 14), 24);
    const qsizetype bits = dibAt + 40;
    // 61 * 3 = 183 bytes, rounded up to 184 by (183 + 3) & ~3; 33 rows make 6072 bytes.
    const int stride = (61 * 3 + 3) & ~3;
    EXPECT_EQ(u32(b, dibAt + 20), quint32(stride * 33));
    // Picture row y is stored as row 32 - y, with the bytes of a pixel in the order blue, green,
    // red. stored(2, 2) reads at 30 * 184 + 6 = 5526 bytes into the pixels.
    auto stored = [&](int x, int y) {
        const qsizetype p = bits + qsizetype(32 - y) * stride + x * 3;
        return qRgb(uchar(b[p + 2]), uchar(b[p + 1]), uchar(b[p]));
    };
    EXPECT_EQ(stored(0, 32), qRgb(0, 0, 0));
    EXPECT_EQ(stored(2, 2), img.pixel(2, 2));
    EXPECT_EQ(stored(60, 2), img.pixel(60, 2));
    EXPECT_EQ(stored(2, 20), img.pixel(2, 20));

    // An independent reader turns it into a drawing with an embedded image.
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
    // Skipping here, at the end, leaves the structure checks above in force on machines without
    // the tool.
    if (reader.isEmpty())
        GTEST_SKIP() << "wmf2svg is not installed";
    QProcess run;
    run.start(reader, {QStringLiteral("-o"), dir->filePath(QStringLiteral("chart.svg")), path});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QByteArray svg = vorntest::readFileBytes(dir->filePath(QStringLiteral("chart.svg")));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(300).toStdString();
    EXPECT_TRUE(svg.contains("<image")) << svg.left(600).toStdString();
}

TEST(Picture, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath(QStringLiteral("old.png"));
    ASSERT_TRUE(vorntest::writeTextFile(path, "old picture"));

    QString error;
    EXPECT_TRUE(savePicture(QImage(), path, PictureKind::Png, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(vorntest::readFileBytes(path), QByteArray("old picture"));

    // Cleared so that the second failure has to supply its own text.
    error.clear();
    const QString missing = dir->filePath(QStringLiteral("no/such/folder/chart.bmp"));
    EXPECT_TRUE(savePicture(sample(), missing, PictureKind::Png, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));

    // A transparent ground becomes white, not black, in the kinds without transparency.
    QImage clear(8, 8, QImage::Format_ARGB32);
    // Transparent here means that all channels are zero, so dropping the alpha alone would leave
    // black.
    clear.fill(Qt::transparent);
    for (PictureKind kind : {PictureKind::Bmp, PictureKind::Gif, PictureKind::Jpeg}) {
        // A name without an extension gets one per kind, so the three saves go to three files.
        const QString p = savePicture(clear, dir->filePath(QStringLiteral("clear")), kind);
        ASSERT_FALSE(p.isEmpty());
        EXPECT_TRUE(near(QImage(p).pixel(3, 3), qRgb(255, 255, 255), 8)) << p.toStdString();
    }
}
