// RecordingDevices: the test doubles of the clipboard, the printer and the help viewer, which keep what the code
// under test gave them. TestServices installs them.
#pragma once
#include "platform/ui/Clipboard.h"
#include "platform/ui/HelpLauncher.h"
#include "platform/ui/Printer.h"
#include <QImage>
#include <QStringList>
#include <vector>

namespace vorn::ui {

// Holds what was put on it in memory and keeps every text set, in order.
class RecordingClipboard : public Clipboard
{
public:
    QString text() const override { return m_text; }
    void setText(const QString &text) override;
    QImage image() const override { return m_image; }
    void setImage(const QImage &image) override;
    void clear() override;

    const QStringList &textsSet() const { return m_texts; }
    int imagesSet() const { return m_imagesSet; }
    int clears() const { return m_clears; }

private:
    QString m_text;
    QImage m_image;
    QStringList m_texts;
    int m_imagesSet = 0;
    int m_clears = 0;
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

// Keeps the help files asked for; can be made to fail.
class RecordingHelpLauncher : public HelpLauncher
{
public:
    bool launch(const QString &helpFile, QString *error) override;
    // Makes the next launches fail with this description ("" succeeds again).
    void setFailure(const QString &description) { m_failure = description; }
    const QStringList &launched() const { return m_launched; }

private:
    QStringList m_launched;
    QString m_failure;
};

} // namespace vorn::ui
