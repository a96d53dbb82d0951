// The inputs window's imports: the file and format questions, and the imported rows laid into the sheets.
#include "workbench/NewFrmInputs.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Notice.h"
#include "workbench/CauseOfDeathSheet.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QDir>

namespace vorn {

using namespace inputswin;

namespace {

// Supplies the words that replace %KIND% in the format question; WK1 and XLS files share one
// wording.
QString kindWords(formats::Kind kind)
{
    switch (kind) {
    case formats::Kind::Text: return QStringLiteral("Text File");
    case formats::Kind::Wk1:
    case formats::Kind::Xls: return QStringLiteral("Lotus/Excel Worksheet");
    case formats::Kind::Dbf: return QStringLiteral("Database File");
    case formats::Kind::Database: return QStringLiteral("Access Database");
    }
    // Reached only by a value outside the listed kinds, which then leaves a gap in the question
    // instead of a wrong name.
    return {};
}

} // namespace

// Asks in turn for the file, for agreement to the expected format and, for databases, for the
// table. Leaving any step returns nullopt, which the import handlers take as nothing to do, so the
// sheets stay as they were.
std::optional<ImportRequest> NewFrmInputs::askImport(const QString &what, const QString &format,
                                                     const QString &tableTitle)
{
    const StudyContext &ctx = m_wb->ctx;
    ui::FileDialogRequest d;
    d.title = QStringLiteral("Import ") + what + QStringLiteral(" for the current  ") + ctx.sBPUDscrptr
              + QStringLiteral(" from");
    d.filter = formats::exchangeFileFilter();
    d.initialDir = m_wb->settings.sImpDataPath;
    d.fileName = m_lastImport;
    d.flags = 4100;
    const ui::FileDialogResult f = ui::prompter().getOpenFileName(d);
    if (f.cancelled || f.fileName.isEmpty())
        return std::nullopt;
    // Remembered before the kind is checked, so the next dialog proposes this file again even if
    // it is turned down below.
    m_lastImport = f.fileName;
    const auto kind = importKindOf(f.fileName);
    if (!kind) {
        ui::prompter().msgBox(QDir::toNativeSeparators(f.fileName)
                                  + QStringLiteral(" is not a text, WK1, XLS, dBase or database file."),
                              ui::vbExclamation);
        return std::nullopt;
    }
    QString question = format;
    // The population question contains no %KIND%, so for that import this changes nothing.
    question.replace(QStringLiteral("%KIND%"), kindWords(*kind));
    // For text files the column list is shown with semicolons: ",Year,Beginning" becomes
    // ";Year;Beginning". The replacement covers every comma in the question, including any in the
    // inserted words.
    if (*kind == formats::Kind::Text)
        question.replace(QLatin1Char(','), QLatin1Char(';'));
    // No and Cancel have the same effect: the import ends without a message.
    if (ui::prompter().msgBox(question, ui::vbYesNoCancel | ui::vbExclamation) != ui::vbYes)
        return std::nullopt;
    // The table name starts empty and is filled in only for a database import that came with a
    // table title.
    ImportRequest r{f.fileName, QString(), m_wb->bpuId, ctx.iBDSYear, ctx.sBPUDscrptr};
    // An empty title, as the population import passes, skips this question even for a database.
    if (*kind == formats::Kind::Database && !tableTitle.isEmpty()) {
        bool cancelled = false;
        r.table = ui::prompter().inputBox(QStringLiteral("Enter the table name from which data is to be imported"),
                                          tableTitle, QString(), &cancelled);
        if (cancelled || r.table.trimmed().isEmpty())
            return std::nullopt;
    }
    return r;
}

// Lays imported male and female values into the population or the death-rate sheet. Nothing is
// stored here; the values wait in the grid for that sheet's Confirm.
void NewFrmInputs::importAgeSheet(Sheet sheet, const std::optional<ImportRequest> &request)
{
    if (!request)
        return;
    grid::FlexGrid *grid = gridOf(sheet);
    const AgeImport in = importAgeRows(*request, m_wb->ctx, sheet == Pop ? populationRows() : asdrRows());
    // Tested before the first cell is written, so a faulty import leaves the sheet complete as it
    // was.
    if (in.fault) {
        ui::showNotices({*in.fault});
        return;
    }
    grid::FlexGridModel &g = grid->model();
    // Rows are laid in by position below the heading, and those beyond the grid are dropped: a
    // grid of 4 rows takes the first 3. The age columns are not touched.
    for (size_t i = 0; i < in.rows.size() && int(i) + 1 < g.rows(); ++i) {
        g.setTextMatrix(int(i) + 1, 2, in.rows[i].male);
        g.setTextMatrix(int(i) + 1, 3, in.rows[i].female);
        if (sheet == Pop)
            updatePersons(int(i) + 1);
    }
    // Marks the values as unconfirmed, which keeps enterDemographics() from loading the stored
    // rows over them.
    m_dirty[sheet] = true;
    if (sheet == Pop)
        updateSubtabs();
    // Needed for either sheet, since the persons rates depend on the rates and on the population
    // alike.
    updateAsdrPersons();
    fitColumns();
}

// The request is built first and handed over even when the user backed out; importAgeSheet then
// returns without a change.
void NewFrmInputs::cmdPopImprt_Click()
{
    importAgeSheet(Pop, askImport(QStringLiteral("Population data"),
                                  QStringLiteral("Are you sure that the Import file selected is in the format '")
                                      + m_wb->ctx.sBPUDscrptr
                                      + QStringLiteral(",Year,Beginning of Age Interval(BAI),Male Population(M),Female "
                                                       "Population(F),Current Date(UpdDt) and the Age Groups match "
                                                       "with those in the grid?"),
                                  QString()));
}

void NewFrmInputs::cmdASDRImprt_Click()
{
    importAgeSheet(Asdr, askImport(QStringLiteral("ASDR data"),
                                   QStringLiteral("Are you sure that the %KIND% selected is in the format '")
                                       + m_wb->ctx.sBPUDscrptr
                                       + QStringLiteral(",Year,Beginning of Age Interval(BAI),Male ASDR(M),Female "
                                                        "ASDR(F),Current Date(UpdDt) and the Age Groups match with "
                                                        "those in the grid?"),
                                   QStringLiteral("Import ASDR Data from table")));
}

// Passes the current sheet to the import, which gives it the causes and the age-sex labels of the
// study as well as the present cells.
void NewFrmInputs::cmdCODImprt_Click()
{
    const std::optional<ImportRequest> request = askImport(
        QStringLiteral("Cause of Death data"),
        QStringLiteral("Are you sure that the %KIND% selected is in the format '") + m_wb->ctx.sBPUDscrptr
            + QStringLiteral(",Year,COB Code,and CSMs with respect to the various ASGs as shown in the "
                             "grid?"),
        QStringLiteral("Import Cause of Death Data from table"));
    if (!request)
        return;
    const CodImport in = importCauseOfDeath(*request, codSheet());
    if (in.fault) {
        ui::showNotices({*in.fault});
        return;
    }
    grid::FlexGridModel &g = msflgCOD->model();
    // Uses the offsets of codSheet(), so an imported cell returns to the place it would be read
    // from.
    for (int r = 0; r < int(in.cells.size()); ++r)
        for (int k = 0; k < in.cells[size_t(r)].size(); ++k)
            g.setTextMatrix(r + 1, k + 2, in.cells[size_t(r)][k]);
    updateCodTotals();
    fitColumns();
    // From here until the Confirm, enterCauseOfDeath() leaves the grid alone, so the import
    // survives a change of tab.
    m_dirty[Cod] = true;
    // The first arg fills %1 with the causes read and the second fills %2 with the study's causes,
    // as in "12 of the 30 causes".
    ui::prompter().msgBox(
        QStringLiteral(
            "Import successfully completed.\rThe proportions of %1 of the %2 causes were read; confirm them to store them.")
            .arg(in.causes)
            .arg(m_setup.causeCodes.size()),
        ui::vbInformation);
}

} // namespace vorn
