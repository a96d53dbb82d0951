// frmSummaryReport: the summary report windows frmDetailsForBpu (one BPU at a time) and frmDetails (all BPUs
// together, or one first-level aggregate at a time): a table of causes with the measure's total and share,
// stepped through the units, rebuilt for another DAP set or N, printed.
#pragma once
#include "platform/grid/FlexGrid.h"
#include "platform/ui/CommonDialog.h"
#include "results/ComputeSession.h"
#include "results/ResultLookups.h"
#include <QStringList>
#include <QWidget>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace vorn::ui {
class Printer;
}

namespace vorn {

// What a report shows; the window keeps it for its rebuilds.
struct SummaryLayout {
    enum class Units { One, All };
    QString caption;
    vb::VArray arr;    // result array, or the group array of the aggregates
    vb::VArray labels; // its label set; vector 1 names the units stepped through
    int measure = 2;
    Units units = Units::One;
    bool nLeading = false; // ranked and cut to N
    bool ranked = false;   // ranked by share (the aggregate tables)
    QString valueHeading, percentageHeading;
};

class frmSummaryReport : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kUnitForm = "frmDetailsForBpu";
    static constexpr const char *kAggregateForm = "frmDetails";

    frmSummaryReport(ComputeSession &session, QWidget *parent = nullptr);

    // Shows the report from the first unit and DAP set; the N of an N report is the preference, at most the
    // number of causes (the preference itself is left as it is).
    void launch(const SummaryLayout &reportDef);

    void cmdTop_Click();
    void cmdPrev_Click();
    void cmdNxt_Click();
    void cmdlast_Click();
    void cmvorn_Click();
    // Enter in the N box.
    void applyN();
    // The N box losing the focus: a valid N becomes the preference.
    void storeN();
    void cmdPrint_Click();
    // Save As (Command1 in the unit window, Command2 in the aggregate window).
    void cmdSaveAs_Click();

    grid::FlexGridModel &MSFlexGrid1() { return m_grid->model(); }
    grid::FlexGrid *gridView() const { return m_grid; }
    QComboBox *cmvorn() const { return m_cmvorn; }
    QLabel *lblslcRgn() const { return m_lblslcRgn; }
    QLabel *lackingLabel() const { return m_lacking; }
    QLineEdit *txtnldCausDts() const { return m_txtN; }
    QFrame *frameNav() const { return m_frameNav; }
    QPushButton *cmdTop() const { return m_top; }
    QPushButton *cmdPrevButton() const { return m_prev; }
    QPushButton *cmdNxtButton() const { return m_next; }
    QPushButton *cmdPrint() const { return m_print; }
    QPushButton *cmdSaveAs() const { return m_saveAs; }
    ui::CommonDialog &CommonDialog1() { return m_dialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int unitCount() const;
    int causeCount() const;
    bool rebuild(); // false when no table could be built (the user was told)
    void setButtons(bool prevOn, bool nextOn);
    // The DAP set and unit of the figures the grid shows put back above it (a change that built no table).
    void showShownSet();
    bool nKeyPress(const QKeyEvent &key); // true when the N box's key was taken

    ComputeSession &m_session;
    SummaryLayout m_reportDef;
    int m_unit = 0;
    int m_n = 0;
    int m_shownUnit = 0, m_shownDap = 0; // of the figures in the grid
    grid::FlexGrid *m_grid;
    QComboBox *m_cmvorn;
    QLabel *m_lblslcRgn, *m_label1;
    QLabel *m_lacking; // what the totals lack, under the grid; hidden when they lack nothing
    QLineEdit *m_txtN;
    QFrame *m_frameNav;
    QPushButton *m_top, *m_prev, *m_next, *m_last, *m_close, *m_print, *m_saveAs;
    ui::CommonDialog m_dialog;
};

// Prints the grid as the result grid is printed (rsltPrintGrid: the code and description begin every page across,
// the heading rows every page down, the heading over them), then ends the document and says "Printed
// successfully". Any failure abandons the document and says "Error while printing " and why.
bool printReportGrid(const grid::FlexGridModel &grid, ui::Printer &printer, const QString &heading = {});

} // namespace vorn
