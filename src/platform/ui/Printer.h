// Printer: the program's shared printer object in twips (Print, NewPage, EndDoc, PaintPicture), paper, PDF or recorded.
#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <exception>
#include <memory>
#include <vector>

class QPrinter;
class QPainter;

namespace vorn::ui {

struct PrinterFont {
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
};

// Coordinates are twips. (scaleLeft, scaleTop) are the coordinates given to the top-left corner of the
// printable area (both 0 unless set), so x = scaleLeft prints at the area's left edge.
// A document begins with the first thing printed and ends with endDoc(); font and scale settings stay on the
// object between documents. Failures (no printer) raise vb::VbError 482 "Printer error".
class Printer
{
public:
    virtual ~Printer();

    // Printable area and paper, in twips.
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;
    virtual double paperWidth() const = 0;
    virtual double paperHeight() const = 0;

    void setScaleLeft(double v) { m_scaleLeft = v; }
    void setScaleTop(double v) { m_scaleTop = v; }
    double scaleLeft() const { return m_scaleLeft; }
    double scaleTop() const { return m_scaleTop; }

    void setCurrentX(double x) { m_x = x; }
    void setCurrentY(double y) { m_y = y; }
    double currentX() const { return m_x; }
    double currentY() const { return m_y; }

    PrinterFont &font() { return m_font; }
    const PrinterFont &font() const { return m_font; }
    void setFontName(const QString &name) { m_font.name = name; }
    void setFontSize(double points) { m_font.size = points; }
    void setFontBold(bool on) { m_font.bold = on; }
    void setFontUnderline(bool on) { m_font.underline = on; }
    void setForeColor(const QColor &c) { m_font.color = c; }

    // 1 portrait, 2 landscape; takes effect with the next document.
    void setOrientation(int orientation) { m_orientation = orientation == 2 ? 2 : 1; }
    int orientation() const { return m_orientation; }

    // Prints text with its top at the current position. With newLine the position then moves to the left
    // edge (scaleLeft) one text height lower, else to the end of the text. Line breaks in text print
    // several lines.
    void print(const QString &text, bool newLine = true);
    double textWidth(const QString &text) const;
    double textHeight() const;
    // Draws a picture with its top-left corner at (x, y); a negative size takes the picture's own size
    // (its resolution, or 96 DPI when it has none).
    void paintPicture(const QImage &picture, double x, double y, double width = -1, double height = -1);
    // The same, the picture made smaller (its shape kept) where it would run past the printable area.
    void paintPictureWithin(const QImage &picture, double x, double y, double width = -1, double height = -1);
    void newPage();
    // Ends the document and hands it over; nothing happens when nothing was printed.
    void endDoc();
    // Abandons the document begun.
    void killDoc();
    bool documentOpen() const { return m_open; }
    int page() const { return m_page; } // the page being printed, from 1

    // The system's printer dialog (the choice of printer); false when cancelled.
    virtual bool showPrinterDialog() = 0;

protected:
    // Backend hooks; positions are twips from the printable area's top-left corner.
    virtual void beginDocument() = 0;
    virtual void beginNewPage() = 0;
    virtual void finishDocument() = 0;
    virtual void abortDocument() = 0;
    virtual void drawText(double x, double y, const QString &text, const PrinterFont &font) = 0;
    virtual void drawPicture(const QImage &picture, double x, double y, double w, double h) = 0;
    virtual double measureWidth(const QString &text, const PrinterFont &font) const = 0;
    virtual double measureHeight(const PrinterFont &font) const = 0;

private:
    void ensureDocument();
    double m_scaleLeft = 0, m_scaleTop = 0;
    double m_x = 0, m_y = 0;
    PrinterFont m_font;
    int m_orientation = 1;
    bool m_open = false;
    int m_page = 1;
};

// Prints on a QPrinter: the system's default printer, or a PDF file when one is named, or what the print dialog
// chose. Where there is neither printer nor file, a document's beginning shows the dialog, which offers a file.
class PaperPrinter : public Printer
{
public:
    explicit PaperPrinter(const QString &pdfFile = {});
    ~PaperPrinter() override;

    double scaleWidth() const override;
    double scaleHeight() const override;
    double paperWidth() const override;
    double paperHeight() const override;
    bool showPrinterDialog() override;
    // Whether a document can go somewhere now: a file named (here or in the dialog), or a printer that exists.
    bool available() const;

protected:
    void beginDocument() override;
    void beginNewPage() override;
    void finishDocument() override;
    void abortDocument() override;
    void drawText(double x, double y, const QString &text, const PrinterFont &font) override;
    void drawPicture(const QImage &picture, double x, double y, double w, double h) override;
    double measureWidth(const QString &text, const PrinterFont &font) const override;
    double measureHeight(const PrinterFont &font) const override;

private:
    double toDevice(double twips) const;
    void checkAvailable();
    void documentDone();
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    QString m_pdfFile;
};

// The printer in use: the one a test installed (setPrinter), else the paper printer.
Printer &printer();

// The end of a listing printed with the old "Printed successfully" box: the document is ended, the box shown, and
// true returned. printFailed drops a half-printed document (it would come out later on its own), shows "Error while
// printing " with the error's description and returns false.
bool printFinished(Printer &printer);
bool printFailed(Printer &printer, const std::exception &error);

} // namespace vorn::ui
