// The inputs window's controls, placed on the frame and its tabs and wired to the handlers.
#include "workbench/NewFrmInputs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/KeyCodes.h"
#include "util/GridView.h"
#include "workbench/CauseOfDeathPage.h"
#include "workbench/DemographicsPage.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn {

using namespace inputswin;

namespace {

namespace key = ui::key;

} // namespace

// Builds the window from top to bottom, the tabs first and the button row under them, and wires
// the signals last. m_wb must be set beforehand, since it is dereferenced for each of the four
// pages.
void NewFrmInputs::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    SSTabInputs = new QTabWidget(this);
    SSTabInputs->setObjectName(QStringLiteral("SSTabInputs"));
    outer->addWidget(SSTabInputs);

    // Tab 0: the BPU list.
    auto *select = new QWidget;
    auto *sl = new QVBoxLayout(select);
    auto *yr = new QHBoxLayout;
    yr->addWidget(new QLabel(QStringLiteral("Study ID and Year:"), select));
    lblSTYr = new QLabel(select);
    yr->addWidget(lblSTYr, 1);
    sl->addLayout(yr);
    msflgBPU = sheetGrid(QStringLiteral("msflgBPU"), select);
    grid::GridContract choices = grid::GridContract::figures();
    choices.chooses = QStringLiteral("selects or deselects its row");
    msflgBPU->declare(choices);
    sl->addWidget(msflgBPU, 1);
    lblRunWait = new QLabel(QString::fromLatin1(kSelectNote), select);
    sl->addWidget(lblRunWait);
    // addTab makes the tab widget the owner of select, which was created without a parent. The
    // order of the addTab calls gives the index that tabChanged receives: 0 here, 4 for Disability
    // Weights.
    SSTabInputs->addTab(select, QStringLiteral("&Select [BPU]"));

    // Tabs 1 to 4: pages of their own; the sheet pages share the window's edit box.
    m_editor = new GridEditor(this);
    txtGrid = m_editor->box();
    // Has to be set before the next two lines hand m_shared to the sheet pages.
    m_shared.editor = m_editor;
    demogPage = new DemographicsPage(*m_wb, m_shared);
    codPage = new CauseOfDeathPage(*m_wb, m_shared);
    epiPage = makeEpiTab(*m_wb);
    dwtPage = makeDwtTab(*m_wb);
    SSTabInputs->addTab(demogPage, QStringLiteral("&Demographics"));
    SSTabInputs->addTab(codPage, QStringLiteral("&Cause of Death"));
    SSTabInputs->addTab(epiPage, QStringLiteral("&Epidemiological"));
    SSTabInputs->addTab(dwtPage, QStringLiteral("Disability &Weights"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = plainButton(QStringLiteral("&OK"), this);
    cmdCancel = plainButton(QStringLiteral("&Close"), this);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    // The grid is asked for after the work has run, so focus goes to the grid the editor has by
    // then; there may be none.
    m_editor->setGuard([this](const std::function<void()> &work) {
        guarded(work);
        grid::FlexGrid *target = m_editor->grid();
        if (target)
            target->setFocus();
    });

    // The slot outlives this method, so fn is captured by value. The inner lambda captures by
    // reference and relies on guarded running it before it returns.
    auto click = [this](QPushButton *b, void (NewFrmInputs::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    click(cmdOK, &NewFrmInputs::cmdOK_Click);
    click(cmdCancel, &NewFrmInputs::cmdCancel_Click);

    connect(&msflgBPU->model(), &grid::FlexGridModel::dblClick, this,
            [this] { guarded([&] { msflgBPU_DblClick(); }); });
    // Connected after the tabs are added: a QTabWidget emits currentChanged for its first tab, and
    // an earlier connection would run tabChanged on a half-built window.
    connect(SSTabInputs, &QTabWidget::currentChanged, this, [this](int tab) { guarded([&] { tabChanged(tab); }); });
}

} // namespace vorn
