// Picture: writes an image to a file of the kind its extension names (PNG, BMP, JPEG, GIF, WMF).
#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace vorn::chart {

enum class PictureKind { Png, Bmp, Jpeg, Gif, Wmf };

// The one registry of picture kinds (in Picture.cpp, one line per kind): the Save As dialogs' filter, the kind a
// name or a dialog entry asks for and the refusal of a name no kind writes all come from it.

// The kind a file name's extension names (case-blind: .png, .bmp, .jpg, .jpeg, .gif, .wmf); none for any other.
std::optional<PictureKind> pictureKindOf(const QString &path);
// The extension written for a kind, with its dot (".png", ".jpg", ...).
QString pictureExtension(PictureKind kind);
// The Save As filter: every kind the dialogs offer ("Bitmap Files |*.bmp|Windows Meta File |*.wmf|...").
QString pictureFileFilter();
// The kind of the dialog's entry (from 1, as the filter lists them; out of range: the nearest entry).
PictureKind pictureKindOfEntry(int filterIndex);
// Why a picture cannot be written under that name: its ending names a file kind no picture kind writes
// ("p.emf"); empty when it can (a picture kind's ending, or none, which gets the chosen entry's).
QString pictureNameRefusal(const QString &path);
// path itself when its extension names a picture kind, else path with the extension of `fallback` added.
QString picturePath(const QString &path, PictureKind fallback);

// The whole content of a file of that kind. WMF is a placeable metafile holding the image as one
// device-independent bitmap record (24 bits, bottom-up), GIF an 8-bit palette image through giflib: every colour
// of a picture of at most 256, else white, black and the colours covering areas of their own (a series' fill or
// line) exactly and the rest by median cut, each pixel taking the nearest entry.
// Empty on failure, with *error (when given) saying why.
QByteArray encodePicture(const QImage &image, PictureKind kind, QString *error = nullptr);
QByteArray encodeWmf(const QImage &image, QString *error = nullptr);
QByteArray encodeGif(const QImage &image, QString *error = nullptr);
// The picture in at most maxColours colours: its most used ones kept exactly, every other pixel (the soft edges
// of text and lines) taking the nearest of them. A picture with few enough colours comes back as it is.
QImage inPaletteColours(const QImage &image, int maxColours = 256);

// Writes image to picturePath(path, fallback) in the kind that name's extension gives. The old file is replaced
// only once the new content is complete. Returns the path written, or empty with *error saying why.
QString savePicture(const QImage &image, const QString &path, PictureKind fallback = PictureKind::Png,
                    QString *error = nullptr);

} // namespace vorn::chart
