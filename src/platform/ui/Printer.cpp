/*
 * Prints text and pictures at a running position in twips, 1440 to the inch. Printer keeps the
 * position, page number and open state, opens the document at the first output, and leaves drawing
 * and measuring to a backend. PaperPrinter is the backend that converts twips to device pixels and
 * draws through a QPainter on a QPrinter, to paper or to a PDF file. endDoc or killDoc closes the
 * document and resets the position; printFinished and printFailed call them and tell the user the
 * outcome.
 */
#include "platform/ui/Printer.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/Prompter.h"
#include "platform/value/VbError.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

namespace vorn::ui {

namespace {

constexpr int kPrinterError = 482;

[[noreturn]] void printerError()
{
    throw vb::VbError(kPrinterError, QStringLiteral("Printer error"));
}

QStringList linesOf(const QString &text)
{
    QString t = text;
    // The pair goes first: replacing the lone \r before it would turn "a\r\nb" into three lines
    // instead of two. Empty text still gives one empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

QFont qfont(const PrinterFont &f)
{
    QFont q(f.name);
    // A size of zero or less falls back to 10 points.
    q.setPointSizeF(f.size > 0 ? f.size : 10);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

} // namespace

// ---- Printer: the old object's position and font rules, shared by every backend ----

Printer::~Printer() = default;

void Printer::ensureDocument()
{
    if (m_open)
        return;
    beginDocument();
    // Set only after beginDocument returns, so when that throws the document stays closed and the
    // next output tries again.
    m_open = true;
    m_page = 1;
}

void Printer::print(const QString &text, bool newLine)
{
    ensureDocument();
    const QStringList lines = linesOf(text);
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            drawText(m_x - m_scaleLeft, m_y - m_scaleTop, lines[i], m_font);
        // Only the last line can leave the position on its own line. "ab\ncd" without newLine
        // drops one line after "ab" and ends to the right of "cd"; empty text with newLine just
        // moves down a line.
        if (i + 1 < lines.size() || newLine) {
            m_x = m_scaleLeft;
            m_y += textHeight();
        } else {
            m_x += textWidth(lines[i]);
        }
    }
}

double Printer::textWidth(const QString &text) const
{
    return measureWidth(text, m_font);
}

double Printer::textHeight() const
{
    return measureHeight(m_font);
}

void Printer::paintPicture(const QImage &picture, double x, double y, double width, double height)
{
    ensureDocument();
    // Dots per metre times 0.0254 gives dots per inch; a picture without a resolution counts as
    // 96.
    const double dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
    // A negative size asks for the natural one: 192 pixels at 96 dpi become 2880 twips, two
    // inches. Zero is taken as given.
    if (width < 0)
        width = picture.width() * 1440.0 / dpiX;
    if (height < 0)
        height = picture.height() * 1440.0 / dpiY;
    drawPicture(picture, x - m_scaleLeft, y - m_scaleTop, width, height);
}

void Printer::paintPictureWithin(const QImage &picture, double x, double y, double width, double height)
{
    const double dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
    if (width < 0)
        width = picture.width() * 1440.0 / dpiX;
    if (height < 0)
        height = picture.height() * 1440.0 / dpiY;
    // The room left from the given position to the right and bottom edges of the printable area.
    const double roomW = scaleWidth() - (x - m_scaleLeft), roomH = scaleHeight() - (y - m_scaleTop);
    if (width > 0 && height > 0) {
        // One factor for both sides keeps the proportions, and the 1.0 prevents enlarging. 10000 x
        // 4000 in a room of 5000 x 8000 gives k = 0.5, so 5000 x 2000.
        const double k = std::min({1.0, roomW / width, roomH / height});
        if (k > 0) {
            width *= k;
            height *= k;
        }
    }
    paintPicture(picture, x, y, width, height);
}

void Printer::newPage()
{
    // On a closed document this opens page 1 first, so the output that follows lands on page 2.
    ensureDocument();
    beginNewPage();
    ++m_page;
    m_x = m_scaleLeft;
    m_y = m_scaleTop;
}

void Printer::endDoc()
{
    if (!m_open)
        return;
    // The state is reset before finishDocument, which can throw. The object is then already
    // closed, and a killDoc after the failure does nothing.
    m_open = false;
    m_page = 1;
    m_x = m_scaleLeft;
    m_y = m_scaleTop;
    finishDocument();
}

void Printer::killDoc()
{
    if (!m_open)
        return;
    m_open = false;
    m_page = 1;
    m_x = m_scaleLeft;
    m_y = m_scaleTop;
    abortDocument();
}

// ---- PaperPrinter ----

PaperPrinter::PaperPrinter(const QString &pdfFile)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_pdfFile(pdfFile)
{
    if (!pdfFile.isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(pdfFile);
    } else {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (!def.isNull())
            m_printer->setPrinterName(def.printerName());
    }
}

PaperPrinter::~PaperPrinter()
{
    // The painter must end while the printer it draws on still exists.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

bool PaperPrinter::available() const
{
    // A PDF needs only a file name, while a printer must also be known to the system at this
    // moment.
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return !m_printer->outputFileName().isEmpty();
    return !m_printer->printerName().isEmpty() && !QPrinterInfo::printerInfo(m_printer->printerName()).isNull();
}

void PaperPrinter::checkAvailable()
{
    // With no printer to go to, the print dialog offers one, or a file; a person who chose nothing printed nothing.
    if (!available() && !(showPrinterDialog() && available()))
        printerError();
}

void PaperPrinter::documentDone()
{
    // A file chosen in the dialog holds this printout only: the next one asks again rather than writing over it.
    if (m_pdfFile.isEmpty() && m_printer->outputFormat() == QPrinter::PdfFormat)
        m_printer->setOutputFileName({});
}

double PaperPrinter::toDevice(double twips) const
{
    // At a resolution of 600, 720 twips become 300 pixels. The measuring methods apply the
    // inverse.
    return twips * m_printer->resolution() / 1440.0;
}

double PaperPrinter::scaleWidth() const
{
    // The printable area without the margins; paperWidth measures the full sheet.
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).width() * 1440.0 / m_printer->resolution();
}

double PaperPrinter::scaleHeight() const
{
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).height() * 1440.0 / m_printer->resolution();
}

double PaperPrinter::paperWidth() const
{
    return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).width() * 1440.0 / m_printer->resolution();
}

double PaperPrinter::paperHeight() const
{
    return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).height() * 1440.0 / m_printer->resolution();
}

bool PaperPrinter::showPrinterDialog()
{
    const Asking asking;
    QPrintDialog dlg(m_printer.get(), asking.owner());
    return dlg.exec() == QDialog::Accepted;
}

void PaperPrinter::beginDocument()
{
    checkAvailable();
    // Set after checkAvailable, whose dialog may change the printer's settings, so the document's
    // orientation wins. Any value other than 2 is portrait.
    m_printer->setPageOrientation(orientation() == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        // A null m_painter is how the drawing and closing methods know that there is nothing to
        // draw on.
        m_painter.reset();
        printerError();
    }
}

void PaperPrinter::beginNewPage()
{
    if (!m_printer->newPage())
        printerError();
}

void PaperPrinter::finishDocument()
{
    if (m_painter) {
        const bool ok = m_painter->end();
        m_painter.reset();
        // Runs before the error is thrown, so a file name chosen in the dialog is dropped even
        // when the printout failed.
        documentDone();
        if (!ok)
            printerError();
    }
}

void PaperPrinter::abortDocument()
{
    // Aborted while the painter is still active; ending the painter first would complete the job
    // as a normal printout.
    m_printer->abort();
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    documentDone();
}

void PaperPrinter::drawText(double x, double y, const QString &text, const PrinterFont &font)
{
    if (!m_painter)
        printerError();
    const QFont f = qfont(font);
    m_painter->setFont(f);
    m_painter->setPen(font.color);
    // Measured for the printer, not the screen, so the ascent is in the same pixels as toDevice.
    const QFontMetricsF fm(f, m_printer.get());
    // The position names the top of the text; Qt draws from the baseline.
    m_painter->drawText(QPointF(toDevice(x), toDevice(y) + fm.ascent()), text);
}

void PaperPrinter::drawPicture(const QImage &picture, double x, double y, double w, double h)
{
    if (!m_painter)
        printerError();
    // The picture is stretched to the rectangle; keeping its proportions is up to the caller.
    m_painter->drawImage(QRectF(toDevice(x), toDevice(y), toDevice(w), toDevice(h)), picture);
}

double PaperPrinter::measureWidth(const QString &text, const PrinterFont &font) const
{
    const QFontMetricsF fm(qfont(font), m_printer.get());
    return fm.horizontalAdvance(text) * 1440.0 / m_printer->resolution();
}

double PaperPrinter::measureHeight(const PrinterFont &font) const
{
    const QFontMetricsF fm(qfont(font), m_printer.get());
    // This height is also the step print() moves down per line.
    return fm.height() * 1440.0 / m_printer->resolution();
}

bool printFinished(Printer &printer)
{
    // When this throws, the success message is skipped and the error reaches the caller.
    printer.endDoc();
    prompter().msgBox(QStringLiteral("Printed successfully"), vbOKOnly);
    return true;
}

bool printFailed(Printer &printer, const std::exception &error)
{
    // An error while discarding the document is dropped, so the message below still reports the
    // one that stopped the printing.
    try {
        if (printer.documentOpen())
            printer.killDoc();
    } catch (const std::exception &) {
    }
    prompter().msgBox(QStringLiteral("Error while printing ") + vb::errorDescription(vb::asVbError(error)), vbOKOnly);
    return false;
}

} // namespace vorn::ui
