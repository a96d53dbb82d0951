/*
 * Each call is turned into plain stored data that a test reads back later, with no real device
 * touched. The printer builds a tree of documents, pages and items: beginDocument opens a document
 * with its first page, and the drawing calls append to the last page of the last document.
 * Drawing, paging and finishing therefore need an earlier beginDocument.
 */
#include "RecordingDevices.h"
#include "platform/value/VbError.h"
#include <cmath>

namespace vorn::ui {

namespace {

// As the paper printer raises it with no printer attached.
[[noreturn]] void printerError()
{
    throw vb::VbError(482, QStringLiteral("Printer error"));
}

} // namespace

void RecordingClipboard::setText(const QString &text)
{
    m_text = text;
    // Text and image replace each other, so only the latest kind is held; m_texts still keeps the
    // earlier texts.
    m_image = QImage();
    m_texts << text;
}

void RecordingClipboard::setImage(const QImage &image)
{
    m_image = image;
    m_text.clear();
    ++m_imagesSet;
}

void RecordingClipboard::clear()
{
    m_text.clear();
    m_image = QImage();
    ++m_clears;
}

QString RecordingPrinter::Page::text() const
{
    QStringList lines;
    for (const Item &i : items) {
        if (!i.picture)
            lines << i.text;
    }
    return lines.join(QLatin1Char('\n'));
}

RecordingPrinter::RecordingPrinter(double printableWidth, double printableHeight, double paperWidth, double paperHeight)
    : m_w(printableWidth), m_h(printableHeight), m_pw(paperWidth), m_ph(paperHeight)
{
}

std::vector<RecordingPrinter::Document> RecordingPrinter::endedDocuments() const
{
    std::vector<Document> out;
    for (const Document &d : m_docs) {
        if (d.ended)
            out.push_back(d);
    }
    return out;
}

void RecordingPrinter::check() const
{
    // Runs before anything is recorded, so a detached printer leaves m_docs unchanged.
    if (!m_attached)
        printerError();
}

void RecordingPrinter::beginDocument()
{
    check();
    Document d;
    d.orientation = orientation();
    d.pages.emplace_back();
    m_docs.push_back(d);
}

void RecordingPrinter::beginNewPage()
{
    check();
    m_docs.back().pages.emplace_back();
}

void RecordingPrinter::finishDocument()
{
    check();
    m_docs.back().ended = true;
}

// The document stays in m_docs with ended false, which keeps it out of endedDocuments.
void RecordingPrinter::abortDocument() {}

void RecordingPrinter::drawText(double x, double y, const QString &text, const PrinterFont &font)
{
    check();
    Item i;
    i.x = x;
    i.y = y;
    i.text = text;
    i.font = font;
    m_docs.back().pages.back().items.push_back(i);
}

void RecordingPrinter::drawPicture(const QImage &picture, double x, double y, double w, double h)
{
    check();
    Item i;
    i.picture = true;
    i.x = x;
    i.y = y;
    i.width = w;
    i.height = h;
    i.text = QStringLiteral("[picture %1x%2]").arg(picture.width()).arg(picture.height());
    m_docs.back().pages.back().items.push_back(i);
}

double RecordingPrinter::measureWidth(const QString &text, const PrinterFont &font) const
{
    // Rounded per character before multiplying: 8.25 points gives 82.5, rounded to 83, so four
    // characters measure 332.
    return std::round(font.size * 10.0) * text.size();
}

double RecordingPrinter::measureHeight(const PrinterFont &font) const
{
    return std::round(font.size * 23.0);
}

bool RecordingHelpLauncher::launch(const QString &helpFile, QString *error)
{
    // Recorded before the failure test, so failed launches are listed too.
    m_launched << helpFile;
    if (m_failure.isEmpty())
        return true;
    if (error)
        *error = m_failure;
    return false;
}

} // namespace vorn::ui
