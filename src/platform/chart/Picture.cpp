// Picture: PNG, BMP and JPEG through Qt's image writers, GIF through giflib (its palette made here), WMF written
// here from the published metafile format. Every kind is encoded in memory first and then saved in one step, so a failure never leaves a
// half-written picture or loses the old one.
#include "platform/chart/Picture.h"
#include "platform/files/SafeSave.h"
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <gif_lib.h>
#include <limits>
#include <vector>

namespace vorn::chart {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Little-endian writer for the metafile's words and double words.
class LeBytes
{
public:
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
    }
    void i16(qint16 v) { u16(quint16(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void raw(const QByteArray &b) { m_bytes.append(b); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// BITMAPINFOHEADER and 24-bit bottom-up pixel rows, each padded to four bytes.
QByteArray packedDib(const QImage &rgb)
{
    const int w = rgb.width();
    const int h = rgb.height();
    const int stride = (w * 3 + 3) & ~3;
    LeBytes dib;
    dib.u32(40);
    dib.i32(w);
    dib.i32(h); // positive: the last row comes first
    dib.u16(1);
    dib.u16(24);
    dib.u32(0); // no compression
    dib.u32(quint32(stride * h));
    dib.i32(3780); // 96 dots per inch
    dib.i32(3780);
    dib.u32(0);
    dib.u32(0);
    QByteArray bits(stride * h, '\0');
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        char *out = bits.data() + qsizetype(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            out[3 * x] = char(qBlue(line[x]));
            out[3 * x + 1] = char(qGreen(line[x]));
            out[3 * x + 2] = char(qRed(line[x]));
        }
    }
    dib.raw(bits);
    return dib.bytes();
}

// BMP, JPEG, GIF and WMF hold no transparency: the picture is laid on white so a clear ground does not turn black.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QImage source = image;
    source.setDevicePixelRatio(1);
    QPainter painter(&out);
    painter.drawImage(0, 0, source);
    return out;
}

int gifWrite(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

QString gifError(int code)
{
    const char *text = GifErrorString(code);
    return QStringLiteral("GIF encoding failed: %1").arg(text ? QString::fromLatin1(text) : QString::number(code));
}

// The palette of a picture of more than 256 colours. The colours that cover areas of their own (the ground,
// black, each series' fill and line) are kept exactly: white stays white in every picture. The rest (the soft
// edges of text, lines and bars, a picture's shading) share the remaining entries by median cut, each pixel
// then taking the nearest entry.
struct Reduced {
    std::vector<GifColorType> palette;
    std::vector<GifByteType> indexes;
};

struct Tally {
    QRgb colour;
    qint64 uses;
};

int channel(QRgb c, int k)
{
    return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c);
}

// Splits the colours into at most `boxes` boxes, always cutting the box whose widest channel spans most, at the
// pixel-weighted median of that channel; each box gives its weighted mean.
std::vector<QRgb> medianCut(std::vector<Tally> colours, int boxes)
{
    struct Box {
        size_t begin, end; // in colours
        int span = 0, axis = 0;
    };
    auto measure = [&colours](Box &b) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (size_t i = b.begin; i < b.end; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], channel(colours[i].colour, k));
                hi[k] = std::max(hi[k], channel(colours[i].colour, k));
            }
        b.span = -1;
        for (int k = 0; k < 3; ++k)
            if (hi[k] - lo[k] > b.span) {
                b.span = hi[k] - lo[k];
                b.axis = k;
            }
    };
    std::vector<Box> list;
    if (colours.empty() || boxes < 1)
        return {};
    list.push_back(Box{0, colours.size()});
    measure(list.back());
    while (int(list.size()) < boxes) {
        size_t widest = 0;
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i].span > list[widest].span)
                widest = i;
        Box b = list[widest];
        if (b.span <= 0 || b.end - b.begin < 2)
            break;
        std::sort(colours.begin() + qsizetype(b.begin), colours.begin() + qsizetype(b.end),
                  [k = b.axis](const Tally &x, const Tally &y) { return channel(x.colour, k) < channel(y.colour, k); });
        qint64 total = 0;
        for (size_t i = b.begin; i < b.end; ++i)
            total += colours[i].uses;
        qint64 run = 0;
        size_t cut = b.begin + 1;
        for (size_t i = b.begin; i < b.end - 1; ++i) {
            run += colours[i].uses;
            cut = i + 1;
            if (2 * run >= total)
                break;
        }
        Box low{b.begin, cut}, high{cut, b.end};
        measure(low);
        measure(high);
        list[widest] = low;
        list.push_back(high);
    }
    std::vector<QRgb> out;
    for (const Box &b : list) {
        double sum[3] = {0, 0, 0};
        qint64 n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (int k = 0; k < 3; ++k)
                sum[k] += double(channel(colours[i].colour, k)) * double(colours[i].uses);
            n += colours[i].uses;
        }
        out.push_back(qRgb(int(std::lround(sum[0] / double(n))), int(std::lround(sum[1] / double(n))),
                           int(std::lround(sum[2] / double(n)))));
    }
    return out;
}

Reduced reducedColours(const QImage &rgb, const QHash<QRgb, qint64> &uses)
{
    std::vector<Tally> ranked;
    ranked.reserve(size_t(uses.size()));
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        ranked.push_back(Tally{it.key(), it.value()});
    std::sort(ranked.begin(), ranked.end(),
              [](const Tally &a, const Tally &b) { return a.uses != b.uses ? a.uses > b.uses : a.colour < b.colour; });
    // Kept exactly: white and black, then every colour covering an area of its own (at least one pixel in 4000),
    // at most half the palette.
    const qint64 pixels = qint64(rgb.width()) * rgb.height();
    const qint64 area = std::max<qint64>(2, pixels / 4000);
    std::vector<QRgb> exact;
    QHash<QRgb, int> index;
    auto keep = [&](QRgb c) {
        if (!index.contains(c)) {
            index.insert(c, int(exact.size()));
            exact.push_back(c);
        }
    };
    for (QRgb c : {QRgb(0xFFFFFF), QRgb(0x000000)})
        if (uses.contains(c))
            keep(c);
    for (const Tally &t : ranked)
        if (int(exact.size()) < 128 && t.uses >= area)
            keep(t.colour);
    std::vector<Tally> rest;
    for (const Tally &t : ranked)
        if (!index.contains(t.colour))
            rest.push_back(t);
    std::vector<QRgb> palette = exact;
    for (QRgb c : medianCut(rest, 256 - int(exact.size())))
        palette.push_back(c);

    Reduced out;
    for (QRgb c : palette)
        out.palette.push_back(GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
    QHash<QRgb, int> nearest = index;
    const int w = rgb.width(), h = rgb.height();
    out.indexes.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x] & 0xFFFFFF;
            auto it = nearest.constFind(c);
            if (it == nearest.constEnd()) {
                int best = 0;
                long bestDistance = -1;
                for (size_t k = 0; k < palette.size(); ++k) {
                    const long dr = qRed(c) - qRed(palette[k]), dg = qGreen(c) - qGreen(palette[k]),
                               db = qBlue(c) - qBlue(palette[k]);
                    const long d = dr * dr + dg * dg + db * db;
                    if (bestDistance < 0 || d < bestDistance) {
                        bestDistance = d;
                        best = int(k);
                    }
                }
                it = nearest.insert(c, best);
            }
            out.indexes[size_t(y) * size_t(w) + size_t(x)] = GifByteType(*it);
        }
    }
    return out;
}

} // namespace

namespace {

struct PictureEntry {
    PictureKind kind;
    QString description; // the dialog entry's words; empty for a kind the dialogs do not offer
    QStringList endings; // the first is the one written
};

// The picture kinds, in the order the dialogs offer them: one line per kind.
const std::vector<PictureEntry> &pictureEntries()
{
    static const std::vector<PictureEntry> list = {
        {PictureKind::Bmp, QStringLiteral("Bitmap Files"), {QStringLiteral(".bmp")}},
        {PictureKind::Wmf, QStringLiteral("Windows Meta File"), {QStringLiteral(".wmf")}},
        {PictureKind::Jpeg, QStringLiteral("JPG Files"), {QStringLiteral(".jpg"), QStringLiteral(".jpeg")}},
        {PictureKind::Gif, QStringLiteral("GIF Files"), {QStringLiteral(".gif")}},
        {PictureKind::Png, QString(), {QStringLiteral(".png")}},
    };
    return list;
}

std::vector<const PictureEntry *> offeredEntries()
{
    std::vector<const PictureEntry *> out;
    for (const PictureEntry &e : pictureEntries())
        if (!e.description.isEmpty())
            out.push_back(&e);
    return out;
}

} // namespace

std::optional<PictureKind> pictureKindOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    for (const PictureEntry &e : pictureEntries())
        for (const QString &ending : e.endings)
            if (name.endsWith(ending, Qt::CaseInsensitive))
                return e.kind;
    return std::nullopt;
}

QString pictureExtension(PictureKind kind)
{
    for (const PictureEntry &e : pictureEntries())
        if (e.kind == kind)
            return e.endings.first();
    return QString();
}

QString pictureFileFilter()
{
    QString filter;
    for (const PictureEntry *e : offeredEntries())
        filter += e->description + QStringLiteral(" |*") + e->endings.join(QStringLiteral(";*")) + QLatin1Char('|');
    return filter;
}

PictureKind pictureKindOfEntry(int filterIndex)
{
    const std::vector<const PictureEntry *> offered = offeredEntries();
    return offered[size_t(std::clamp(filterIndex, 1, int(offered.size())) - 1)]->kind;
}

QString pictureNameRefusal(const QString &path)
{
    const QString suffix = QFileInfo(path.trimmed()).suffix();
    static const QRegularExpression fileEnding(QStringLiteral("^[A-Za-z]{2,4}$"));
    if (pictureKindOf(path) || !fileEnding.match(suffix).hasMatch())
        return QString();
    // Every kind written, also those the dialogs do not list (a .png name is written as PNG).
    QStringList endings;
    for (const PictureEntry &e : pictureEntries())
        endings << e.endings.first();
    return QStringLiteral("'%1' is not a kind of picture VORN writes: choose a name ending in %2 or %3.")
        .arg(QDir::toNativeSeparators(path.trimmed()),
             QStringList(endings.mid(0, endings.size() - 1)).join(QStringLiteral(", ")), endings.last());
}

QString picturePath(const QString &path, PictureKind fallback)
{
    if (pictureKindOf(path))
        return path;
    return path + pictureExtension(fallback);
}

QByteArray encodeWmf(const QImage &image, QString *error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("There is no picture to save."));
        return {};
    }
    // Every size in a metafile is a signed 16-bit number.
    if (image.width() > std::numeric_limits<qint16>::max() || image.height() > std::numeric_limits<qint16>::max()) {
        setError(error, QStringLiteral("The picture is too large for a metafile."));
        return {};
    }
    const QImage rgb = opaque(image);
    const qint16 w = qint16(rgb.width());
    const qint16 h = qint16(rgb.height());
    const QByteArray dib = packedDib(rgb);

    LeBytes records;
    // META_SETWINDOWORG and META_SETWINDOWEXT: one logical unit per pixel.
    records.u32(5);
    records.u16(0x020B);
    records.i16(0);
    records.i16(0);
    records.u32(5);
    records.u16(0x020C);
    records.i16(h);
    records.i16(w);
    // META_STRETCHDIB: the whole bitmap to the whole window, SRCCOPY, RGB colours.
    const quint32 dibWords = quint32(28 + dib.size()) / 2;
    records.u32(dibWords);
    records.u16(0x0F43);
    records.u32(0x00CC0020);
    records.u16(0);
    records.i16(h); // source height, width, y, x
    records.i16(w);
    records.i16(0);
    records.i16(0);
    records.i16(h); // destination height, width, y, x
    records.i16(w);
    records.i16(0);
    records.i16(0);
    records.raw(dib);
    // META_EOF
    records.u32(3);
    records.u16(0x0000);

    LeBytes file;
    // Placeable header: key, handle, bounding box, units per inch (96: one unit per pixel), checksum.
    LeBytes placeable;
    placeable.u32(0x9AC6CDD7);
    placeable.u16(0);
    placeable.i16(0);
    placeable.i16(0);
    placeable.i16(w);
    placeable.i16(h);
    placeable.u16(96);
    placeable.u32(0);
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= qFromLittleEndian<quint16>(placeable.bytes().constData() + i);
    placeable.u16(checksum);
    file.raw(placeable.bytes());
    // META_HEADER: a memory metafile of version 3.0 without objects.
    const quint32 totalWords = quint32(18 + records.bytes().size()) / 2;
    file.u16(1);
    file.u16(9);
    file.u16(0x0300);
    file.u32(totalWords);
    file.u16(0);
    file.u32(dibWords);
    file.u16(0);
    file.raw(records.bytes());
    return file.bytes();
}

QImage inPaletteColours(const QImage &image, int maxColours)
{
    if (image.isNull() || maxColours < 1)
        return image;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> uses;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++uses[line[x] | 0xFF000000u];
    }
    if (uses.size() <= maxColours)
        return rgb;
    std::vector<std::pair<qint64, QRgb>> ranked;
    ranked.reserve(size_t(uses.size()));
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        ranked.emplace_back(it.value(), it.key());
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    ranked.resize(size_t(maxColours));
    QHash<QRgb, QRgb> nearest;
    for (const auto &[n, c] : ranked)
        nearest.insert(c, c);
    QImage out = rgb;
    for (int y = 0; y < out.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            auto it = nearest.constFind(c);
            if (it == nearest.constEnd()) {
                QRgb best = ranked.front().second;
                long bestDistance = -1;
                for (const auto &[n, k] : ranked) {
                    const long dr = qRed(c) - qRed(k), dg = qGreen(c) - qGreen(k), db = qBlue(c) - qBlue(k);
                    const long d = dr * dr + dg * dg + db * db;
                    if (bestDistance < 0 || d < bestDistance) {
                        bestDistance = d;
                        best = k;
                    }
                }
                it = nearest.insert(c, best);
            }
            line[x] = *it;
        }
    }
    return out;
}

QByteArray encodeGif(const QImage &image, QString *error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("There is no picture to save."));
        return {};
    }
    if (image.width() > 65535 || image.height() > 65535) {
        setError(error, QStringLiteral("The picture is too large for a GIF file."));
        return {};
    }
    const QImage rgb = opaque(image);
    const int w = rgb.width();
    const int h = rgb.height();
    const size_t n = size_t(w) * size_t(h);

    // Few colours (a chart's) make an exact palette; more keep the picture's own colours exactly and share the
    // rest of the palette among the others.
    std::vector<GifByteType> indexes(n);
    std::vector<GifColorType> palette;
    QHash<QRgb, qint64> uses;
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            ++uses[line[x] & 0xFFFFFF];
    }
    if (uses.size() <= 256) {
        QHash<QRgb, int> index;
        for (int y = 0; y < h; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x] & 0xFFFFFF;
                auto it = index.constFind(c);
                if (it == index.constEnd()) {
                    it = index.insert(c, int(palette.size()));
                    palette.push_back(GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)),
                                                   GifByteType(qBlue(c))});
                }
                indexes[size_t(y) * size_t(w) + size_t(x)] = GifByteType(*it);
            }
        }
    } else {
        Reduced reduced = reducedColours(rgb, uses);
        palette = std::move(reduced.palette);
        indexes = std::move(reduced.indexes);
    }
    // A colour map holds a power of two entries, at least two.
    int mapSize = 2;
    while (mapSize < int(palette.size()))
        mapSize *= 2;
    palette.resize(size_t(mapSize), GifColorType{0, 0, 0});

    QByteArray out;
    int code = 0;
    GifFileType *gif = EGifOpen(&out, gifWrite, &code);
    if (!gif) {
        setError(error, gifError(code));
        return {};
    }
    ColorMapObject *map = GifMakeMapObject(mapSize, palette.data());
    bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indexes.data() + size_t(y) * size_t(w), w) == GIF_OK;
    const int failure = gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        setError(error, gifError(code));
        return {};
    }
    if (!ok) {
        setError(error, gifError(failure));
        return {};
    }
    return out;
}

QByteArray encodePicture(const QImage &image, PictureKind kind, QString *error)
{
    if (kind == PictureKind::Wmf)
        return encodeWmf(image, error);
    if (kind == PictureKind::Gif)
        return encodeGif(image, error);
    if (image.isNull()) {
        setError(error, QStringLiteral("There is no picture to save."));
        return {};
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    const char *format = kind == PictureKind::Png ? "PNG" : kind == PictureKind::Bmp ? "BMP" : "JPEG";
    QImageWriter writer(&buffer, format);
    if (kind == PictureKind::Jpeg)
        writer.setQuality(90);
    const QImage picture = kind == PictureKind::Png ? image : opaque(image);
    if (!writer.write(picture)) {
        setError(error, QStringLiteral("The picture could not be encoded: %1").arg(writer.errorString()));
        return {};
    }
    return out;
}

QString savePicture(const QImage &image, const QString &path, PictureKind fallback, QString *error)
{
    const QString target = picturePath(path, fallback);
    QString why;
    const QByteArray bytes = encodePicture(image, *pictureKindOf(target), &why);
    if (bytes.isEmpty()) {
        setError(error, why);
        return QString();
    }
    if (!vb::SafeSave::writeFile(target, bytes, &why)) {
        setError(error, why);
        return QString();
    }
    return target;
}

} // namespace vorn::chart
