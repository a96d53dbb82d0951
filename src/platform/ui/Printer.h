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
    void setFontItalic(bool on) { m_font.italic = on; }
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

// Prints on a QPrinter: the system's default printer, or a PDF file when one is named.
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
    QPrinter &qprinter() { return *m_printer; }
    // False when no printer is installed and no PDF file named.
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
    void checkAvailable() const;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    QString m_pdfFile;
};

// Keeps what was printed. Text metrics are fixed approximations (height = 23 twips per point, width = 10 twips
// per point per character) so tests can compute positions.
class RecordingPrinter : public Printer
{
public:
    struct Item {
        bool picture = false;
        double x = 0, y = 0; // twips from the printable area's corner
        QString text;
        PrinterFont font;
        double width = 0, height = 0; // pictures
    };
    struct Page {
        std::vector<Item> items;
        QString text() const; // the texts of the page, one per line, in printing order
    };
    struct Document {
        std::vector<Page> pages;
        int orientation = 1;
        bool ended = false; // false: killed, or still open
    };

    RecordingPrinter(double printableWidth = 11000, double printableHeight = 15500, double paperWidth = 11906,
                     double paperHeight = 16838);

    double scaleWidth() const override { return m_w; }
    double scaleHeight() const override { return m_h; }
    double paperWidth() const override { return m_pw; }
    double paperHeight() const override { return m_ph; }
    bool showPrinterDialog() override
    {
        ++m_dialogs;
        return m_dialogAnswer;
    }

    // Makes every operation raise error 482, as with no printer attached.
    void setAttached(bool attached) { m_attached = attached; }
    void setDialogAnswer(bool ok) { m_dialogAnswer = ok; }
    int dialogsShown() const { return m_dialogs; }

    const std::vector<Document> &documents() const { return m_docs; } // the open one included, last
    std::vector<Document> endedDocuments() const;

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
    void check() const;
    double m_w, m_h, m_pw, m_ph;
    bool m_attached = true;
    bool m_dialogAnswer = true;
    int m_dialogs = 0;
    std::vector<Document> m_docs;
};

// The printer in use: the one a test installed (setPrinter), else the paper printer.
Printer &printer();

// The end of a listing printed with the old "Printed Succesfully" box: the document is ended, the box shown, and
// true returned. printFailed drops a half-printed document (it would come out later on its own), shows "Error while
// printing " with the error's description and returns false.
bool printFinished(Printer &printer);
bool printFailed(Printer &printer, const std::exception &error);

} // namespace vorn::ui
