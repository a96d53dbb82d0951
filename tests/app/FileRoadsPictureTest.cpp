// The roads that write a picture: each kind a chart or the pyramid saves holds the PNG's colours exactly.
#include "FileRoads.h"
#include "charts/frmnew.h"
#include "demography/DemographyForms.h"
#include "demography/frmPopPrymd.h"
#include "platform/chart/Picture.h"
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

using namespace vorn;
using namespace fileroads;

namespace {

const QStringList kPictureWriters{"savePicture", "encodePicture", "encodeGif", "encodeWmf"};

// The bitmap a metafile of the picture writer holds (one device-independent bitmap, 24 bits, bottom-up).
QImage metafileBitmap(const QString &path)
{
    const QByteArray b = vorntest::readFileBytes(path);
    const int at = 22 + 18 + 10 + 10 + 28; // placeable header, header, window origin and extent, the record's words
    if (b.size() < at + 40)
        return {};
    auto i32 = [&b](int o) { return qFromLittleEndian<qint32>(b.constData() + o); };
    const int w = i32(at + 4), h = i32(at + 8);
    const int stride = (w * 3 + 3) & ~3;
    if (w <= 0 || h <= 0 || b.size() < at + 40 + stride * h)
        return {};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const uchar *row = reinterpret_cast<const uchar *>(b.constData()) + at + 40 + qsizetype(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return img;
}

// The picture file against the PNG of the same road: white, black and every colour covering an area of its own
// (a thousandth of the picture: the ground, the series' fills and lines) the same at every pixel; every other
// pixel near its own colour.
void expectSamePicture(const QImage &png, const QImage &other, const std::string &where)
{
    ASSERT_FALSE(png.isNull()) << where;
    ASSERT_FALSE(other.isNull()) << where;
    ASSERT_EQ(png.size(), other.size()) << where;
    const QImage a = png.convertToFormat(QImage::Format_RGB32), b = other.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, qint64> uses;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ++uses[a.pixel(x, y) & 0xFFFFFF];
    const qint64 area = qint64(a.width()) * a.height() / 1000;
    qint64 wrong = 0, far = 0, exactPixels = 0;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y) & 0xFFFFFF, q = b.pixel(x, y) & 0xFFFFFF;
            const bool exact = p == 0xFFFFFF || p == 0 || uses[p] >= area;
            if (exact) {
                ++exactPixels;
                wrong += p != q;
            } else {
                const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q))});
                worst = std::max(worst, d);
                far += d > 32;
            }
        }
    EXPECT_GT(exactPixels, 0) << where;
    EXPECT_EQ(wrong, 0) << where << ": pixels of the picture's own colours that changed";
    EXPECT_LE(far, qint64(a.width()) * a.height() / 1000) << where << ": worst difference " << worst;
}

} // namespace

TEST(FileRoads, EveryPictureRoadKeepsThePicturesColours)
{
    EXPECT_EQ(joined(callersOf(kPictureWriters, {"platform/chart/Picture.cpp"})),
              joined(keys({"charts/frmnew.cpp", "demography/frmPopPrymd.cpp"})));

    Demo d;
    ASSERT_NE(d.w, nullptr);
    const QDir out(d.out->path());
    auto save = [&](QWidget *win, const QString &file, int entry, const char *said) {
        d.run.ui.prompter.answerFile(out.filePath(file), entry).answerMsg(ui::vbOK, said);
        click(buttonCaptioned(win, "Save As"));
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        d.run.ui.prompter.reset();
        return out.filePath(file);
    };

    // The charts: Save As in each kind; Save writes the chart's metafile into the study's folder.
    auto *chart = d.open<charts::frmnew>("mnu_bpuGraphs", charts::frmnew::kForm);
    ASSERT_NE(chart, nullptr);
    for (int k = 0; k < 2; ++k) {
        const std::string where = "chart " + std::to_string(k + 1);
        const QImage png(save(chart, QStringLiteral("c%1.png").arg(k), 1, "Saved Sucessfully"));
        expectSamePicture(png, QImage(save(chart, QStringLiteral("c%1.gif").arg(k), 4, "Saved Sucessfully")),
                          where + " GIF");
        expectSamePicture(png, metafileBitmap(save(chart, QStringLiteral("c%1.wmf").arg(k), 2, "Saved Sucessfully")),
                          where + " WMF");
        expectSamePicture(png, QImage(save(chart, QStringLiteral("c%1.bmp").arg(k), 1, "Saved Sucessfully")),
                          where + " BMP");
        QToolButton *next = chart->findChild<QToolButton *>("cmdNext");
        ASSERT_NE(next, nullptr);
        QTest::mouseClick(next, Qt::LeftButton);
    }
    chart->close();

    // The population pyramid, in every kind its dialog offers.
    auto *pyramid = d.open<frmPopPrymd>("mnu_popPryd", demogform::frmPopPrymd);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_TRUE(pyramid->hasDrawing());
    const QImage png(save(pyramid, "p.png", 1, "Saved Sucessfully"));
    expectSamePicture(png, QImage(save(pyramid, "p.gif", 4, "Saved Sucessfully")), "pyramid GIF");
    expectSamePicture(png, metafileBitmap(save(pyramid, "p.wmf", 2, "Saved Sucessfully")), "pyramid WMF");
    expectSamePicture(png, QImage(save(pyramid, "p.bmp", 1, "Saved Sucessfully")), "pyramid BMP");

    // Both dialogs offer the picture registry's kinds, each entry writing its own; EMF is offered by neither, and
    // a name of that ending is refused in the registry's words, naming every kind written (.png too), before
    // anything is written.
    for (QWidget *win : {static_cast<QWidget *>(pyramid),
                         static_cast<QWidget *>(d.open<charts::frmnew>("mnu_bpuGraphs", charts::frmnew::kForm))}) {
        ASSERT_NE(win, nullptr);
        const QString emf = out.filePath("x.emf");
        d.run.ui.prompter.answerFile(emf).answerMsg(ui::vbOK, "choose a name ending in .bmp, .wmf, .jpg, .gif or .png");
        click(buttonCaptioned(win, "Save As"));
        ASSERT_FALSE(d.run.ui.prompter.boxes().empty());
        const QString filter = d.run.ui.prompter.boxes().front().file.filter;
        EXPECT_EQ(filter, chart::pictureFileFilter());
        EXPECT_FALSE(filter.contains("emf", Qt::CaseInsensitive)) << filter.toStdString();
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        EXPECT_FALSE(QFileInfo::exists(emf));
        d.run.ui.prompter.reset();
        const int entries = int(filter.count('|') / 2);
        for (int e = 1; e <= entries; ++e) {
            const QString base = QStringLiteral("entry%1").arg(e);
            save(win, base, e, "Saved Sucessfully");
            EXPECT_TRUE(QFileInfo::exists(out.filePath(base + chart::pictureExtension(chart::pictureKindOfEntry(e)))))
                << "entry " << e;
        }
    }
}
