// DEFINESTUDY1: the Study Setup window: its tabs, their handlers and the Apply of the tab in view.
#include "study/DEFINESTUDY1.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "setup/SetupFile.h"
#include "study/AggregationScheme.h"
#include "study/DapSets.h"
#include "study/StudyDeletion.h"
#include "study/StudyIds.h"
#include "study/StudyRecords.h"
#include "util/GridArray.h"
#include "util/mnupopup.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vorn {

namespace {

constexpr int kKeyDelete = 46, kKeySpace = 32, kKeyCtrl = 17, kKeyEnter = 13, kKeyEsc = 27;
constexpr int kCtrlShift = 2;

ui::Prompter &P()
{
    return ui::prompter();
}

QString errText(const vb::VbError &e)
{
    return QString::number(e.number()) + e.description();
}

vb::Variant headerArray(const QStringList &captions)
{
    vb::VArray h = vb::VArray::make1D(int(captions.size()));
    for (qsizetype i = 0; i < captions.size(); ++i)
        h(int(i)) = vb::Variant(captions[i]);
    return vb::Variant(h);
}

grid::FlexGrid *makeGrid(const char *name, QWidget *parent)
{
    auto *g = new grid::FlexGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->model().setObjectName(QString::fromLatin1(name));
    return g;
}

QLineEdit *makeBox(const char *name, QWidget *parent)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QRadioButton *makeOption(const char *name, const QString &caption, QWidget *parent)
{
    auto *o = new QRadioButton(caption, parent);
    o->setObjectName(QString::fromLatin1(name));
    return o;
}

QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// ====================================================================== construction (Initialize and Load)

DEFINESTUDY1::DEFINESTUDY1(StudySetupEnv env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("DEFINESTUDY1"));
    setWindowTitle(QStringLiteral("Define Study"));
    resize(ui::twipsToPixels(11800, 7400));

    SSTabDstudy = new QTabWidget(this);
    SSTabDstudy->setObjectName(QStringLiteral("SSTabDstudy"));
    const char *captions[5] = {"&Define Study", "Age &Groups", "&Pop Units -  Aggt. Schema", "&Causes of Burden",
                               "Sqlacd"};
    QWidget *pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(SSTabDstudy);
        SSTabDstudy->addTab(pages[i], QString::fromLatin1(captions[i]));
    }
    buildStudyTab(pages[0]);
    buildAgeTab(pages[1]);
    buildSchemeTab(pages[2]);
    buildCausesTab(pages[3]);
    buildSequelaTab(pages[4]);

    cmdApply = makeButton("cmdApply", QStringLiteral(" &Apply"), this);
    cmdCancel = makeButton("cmdCancel", QStringLiteral("Close"), this);
    cmdApply->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(SSTabDstudy);
    main->addLayout(buttons);

    // The year list floats over the studies grid when it is dropped.
    lstYear = new QListWidget(this);
    lstYear->setObjectName(QStringLiteral("lstYear"));
    lstYear->hide();
    lstYear->installEventFilter(this);

    connect(cmdApply, &QPushButton::clicked, this, [this] { CmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(SSTabDstudy, &QTabWidget::currentChanged, this, [this](int now) {
        const int previous = m_currentTab;
        m_currentTab = now;
        SSTabDstudy_Click(previous);
    });
    connect(lstYear, &QListWidget::itemClicked, this, [this] { lstYear_Click(); });

    guarded([this] {
        // Centred over the main window.
        if (QWidget *m = ui::mainWindow()) {
            const QRect r = m->geometry();
            move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
        }
        dbgrid2->hide();
        SSTabDstudy->setCurrentIndex(0);
        st.iApplyTab = 0;
        SSTabDstudy->setTabEnabled(3, dictionaryHasRows("_DctBDM"));
        SSTabDstudy->setTabEnabled(4, dictionaryHasRows("_DctBDMSqla"));
        grid::FlexGridModel &m = MsflxdtCobcd->model();
        m.setTextMatrix(0, 0, QStringLiteral("Cobcd"));
        m.setTextMatrix(0, 1, QStringLiteral("Cobcdname"));
        m.setColWidth(0, 2000);
        m.setColWidth(1, 8000);
        for (grid::FlexGrid *g : {rptgrid, Rptgrid2, Rptgrid3})
            layoutAgeGrid(g->model());
        if (m_env.db.bNewDB) {
            // The first study of a new database is always made current.
            chkcurstud->setChecked(true);
            chkcurstud->setEnabled(false);
        }
        st.bJustLoaded = true;
    });

    if (mnupopup *menus = popupMenus()) {
        connect(menus, &mnupopup::ageGroupPresetApplied, this,
                [this](grid::FlexGrid *g, const QString &name) { ageGroupPresetApplied(g, name); });
        menus->setDelRowHandler(QStringLiteral("RPTGRID"), [this](int keyCode, int shift) {
            int k = keyCode;
            rptGrid_KeyDown(k, shift);
        });
    }
}

DEFINESTUDY1::~DEFINESTUDY1()
{
    // Only a loaded menu window holds the handler; none is made now (the program may be closing its windows).
    if (auto *menus = qobject_cast<mnupopup *>(ui::forms().loaded(QString::fromLatin1(kMnupopupForm))))
        menus->setDelRowHandler(QStringLiteral("RPTGRID"), {});
}

void DEFINESTUDY1::buildStudyTab(QWidget *page)
{
    OPTDEFNSTD = makeOption("OPTDEFNSTD", QStringLiteral("Define new Study"), page);
    OPTEXSTD = makeOption("OPTEXSTD", QStringLiteral("Pick an existing Study"), page);
    txtstdid = makeBox("txtstdid", page);
    txtstdid->setMaxLength(kStudyIdMaxLength);
    txtryear = makeBox("txtryear", page);
    txtstdtitle = makeBox("txtstdtitle", page);
    chk = new QFrame(page);
    chk->setObjectName(QStringLiteral("chk"));
    chkcurstud = new QCheckBox(chk);
    chkcurstud->setObjectName(QStringLiteral("chkcurstud"));
    lblselpro = new QLabel(QStringLiteral("Mark as Current"), chk);
    lblselpro->setObjectName(QStringLiteral("lblselpro"));
    auto *chkLayout = new QHBoxLayout(chk);
    chkLayout->addWidget(chkcurstud);
    chkLayout->addWidget(lblselpro);
    dbgrid2 = makeGrid("dbgrid2", page);
    flexBuiltInDAP = makeGrid("flexBuiltInDAP", page);
    flexAddlDAP = makeGrid("flexAddlDAP", page);

    auto *g = new QGridLayout(page);
    g->addWidget(OPTDEFNSTD, 0, 0);
    g->addWidget(OPTEXSTD, 0, 1);
    g->addWidget(new QLabel(QStringLiteral(" Study Id (Max 5 Chrs)"), page), 1, 0);
    g->addWidget(txtstdid, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Reference Year"), page), 2, 0);
    g->addWidget(txtryear, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Study Title"), page), 3, 0);
    g->addWidget(txtstdtitle, 3, 1);
    g->addWidget(chk, 4, 0, 1, 2);
    g->addWidget(dbgrid2, 5, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Discounting and Age Weight Parameters (DAP)"), page), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Built in DAP Set"), page), 1, 2);
    g->addWidget(flexBuiltInDAP, 2, 2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Additional DAP Set for Sensitivity Analysis"), page), 4, 2);
    g->addWidget(flexAddlDAP, 5, 2);

    connect(OPTDEFNSTD, &QRadioButton::clicked, this, [this] { OPTDEFNSTD_Click(); });
    connect(OPTEXSTD, &QRadioButton::clicked, this, [this] { OpTEXSTD_Click(); });
    // Any change of a box's text, typed or set, enables the box after it.
    connect(txtstdid, &QLineEdit::textChanged, this, [this] { txtryear->setEnabled(true); });
    connect(txtryear, &QLineEdit::textChanged, this, [this] { txtstdtitle->setEnabled(true); });
    connect(txtstdtitle, &QLineEdit::textChanged, this, [this] { txtstdtitle_Change(); });
    for (QWidget *w : std::initializer_list<QWidget *>{txtstdid, txtryear, txtstdtitle, chkcurstud})
        w->installEventFilter(this);

    grid::FlexGridModel &m = dbgrid2->model();
    connect(&m, &grid::FlexGridModel::keyDown, this, [this](int &k, int s) { dbgrid2_KeyDown(k, s); });
    connect(&m, &grid::FlexGridModel::click, this, [this] { dbgrid2_Click(); });
    connect(&m, &grid::FlexGridModel::dblClick, this, [this] { dbgrid2_DblClick(); });
    connect(&m, &grid::FlexGridModel::mouseDown, this,
            [this](int b, int s, float x, float y) { dbgrid2_MouseDown(b, s, x, y); });
    connect(&m, &grid::FlexGridModel::mouseMove, this,
            [this](int b, int s, float x, float y) { dbgrid2_MouseMove(b, s, x, y); });
    connect(&flexBuiltInDAP->model(), &grid::FlexGridModel::click, this, [this] { flexBuiltInDAP_Click(); });
    connect(&flexAddlDAP->model(), &grid::FlexGridModel::click, this, [this] { flexAddlDAP_Click(); });
}

void DEFINESTUDY1::buildAgeTab(QWidget *page)
{
    rptgrid = makeGrid(kYllGridName, page);
    Rptgrid2 = makeGrid(kYldGridName, page);
    Rptgrid3 = makeGrid(kPndGridName, page);
    Optdfnage = makeOption("Optdfnage", QStringLiteral(" Define afresh"), page);
    OPTUFES = makeOption("OPTUFES", QStringLiteral(" Pick from existing study"), page);
    OPTDISPEXISAGDFN = makeOption("OPTDISPEXISAGDFN", QStringLiteral("Display Existing"), page);
    Combo1 = new QComboBox(page);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    lblstdcombo = new QLabel(QStringLiteral(" Study  Id"), page);
    lblstdcombo->setObjectName(QStringLiteral("lblstdcombo"));
    txtstudid = makeBox("txtstudid", page);
    txtStudTitle = new QLabel(page);
    txtStudTitle->setObjectName(QStringLiteral("txtStudTitle"));
    lblhelp = new QLabel(QStringLiteral("Note:  To  remove  a  row from the YLL or YLD  grids You can press  Delete "
                                        "[Del] Key.To add a new row move to the last row and press [Enter]."),
                         page);
    lblhelp->setObjectName(QStringLiteral("lblhelp"));
    lblhelp->setWordWrap(true);
    lblstdcombo->hide();
    Combo1->hide();

    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("Current Study Id:"), page), 0, 0);
    g->addWidget(txtstudid, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Current Study Title:"), page), 1, 0);
    g->addWidget(txtStudTitle, 1, 1, 1, 2);
    g->addWidget(rptgrid, 2, 0);
    g->addWidget(Rptgrid2, 2, 1);
    g->addWidget(Rptgrid3, 2, 2);
    auto *options = new QVBoxLayout;
    options->addWidget(Optdfnage);
    options->addWidget(OPTUFES);
    options->addWidget(OPTDISPEXISAGDFN);
    options->addWidget(lblstdcombo);
    options->addWidget(Combo1);
    options->addStretch();
    g->addLayout(options, 2, 3);
    g->addWidget(lblhelp, 3, 0, 1, 4);

    connect(OPTDISPEXISAGDFN, &QRadioButton::clicked, this, [this] { OPTDISPEXISAGDFN_Click(); });
    connect(Optdfnage, &QRadioButton::clicked, this, [this] { Optdfnage_Click(); });
    connect(OPTUFES, &QRadioButton::clicked, this, [this] { OPTUFES_Click(); });
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    for (grid::FlexGrid *gr : {rptgrid, Rptgrid2, Rptgrid3}) {
        grid::FlexGridModel &m = gr->model();
        connect(&m, &grid::FlexGridModel::keyPress, this, [this, gr](int &k) { ageGrid_KeyPress(*gr, k); });
        connect(&m, &grid::FlexGridModel::keyDown, this, [this, gr](int &k, int s) { ageGrid_KeyDown(*gr, k, s); });
        connect(&m, &grid::FlexGridModel::mouseDown, this,
                [this, gr](int b, int, float, float) { ageGrid_MouseDown(*gr, b); });
    }
}

void DEFINESTUDY1::buildSchemeTab(QWidget *page)
{
    optDispExst = makeOption("optDispExst", QStringLiteral("Display Current Schema"), page);
    Option2 = makeOption("Option2", QStringLiteral("Pick an existing Schema"), page);
    OptPOPDN = makeOption("OptPOPDN", QStringLiteral("Define New Schema"), page);
    Txtpagsch = makeBox("Txtpagsch", page);
    Txtpagsch->setMaxLength(5);
    CMBPAGSCH = new QComboBox(page);
    CMBPAGSCH->setObjectName(QStringLiteral("CMBPAGSCH"));
    CMBPAGSCH->hide();
    txtbpu = makeBox("txtbpu", page);
    tXTPAG1 = makeBox("tXTPAG1", page);
    TXTPAG2 = makeBox("TXTPAG2", page);

    auto *g = new QGridLayout(page);
    g->addWidget(optDispExst, 0, 0);
    g->addWidget(Option2, 0, 1);
    g->addWidget(OptPOPDN, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Here Give Generic Terms for    Population Units and Aggregates"), page),
                 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("PAGSch"), page), 2, 0);
    g->addWidget(Txtpagsch, 2, 1);
    g->addWidget(CMBPAGSCH, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("PAG2"), page), 3, 0);
    g->addWidget(TXTPAG2, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Level - 1 Population Aggregates"), page), 4, 0);
    g->addWidget(tXTPAG1, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Basic Population Units (BPU)"), page), 5, 0);
    g->addWidget(txtbpu, 5, 1);
    auto *diagram = new QLabel(QStringLiteral("PAG2\nPAG1(1)    PAG1(2)\nBPU1  BPU2  ......  BPUk"), page);
    diagram->setAlignment(Qt::AlignCenter);
    g->addWidget(diagram, 3, 2, 3, 1);
    g->setRowStretch(6, 1);

    connect(optDispExst, &QRadioButton::clicked, this, [this] { optDispExst_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(OptPOPDN, &QRadioButton::clicked, this, [this] { OptPOPDN_Click(); });
    connect(CMBPAGSCH, &QComboBox::activated, this, [this] { CMBPAGSCH_Click(); });
    Txtpagsch->installEventFilter(this);
}

void DEFINESTUDY1::buildCausesTab(QWidget *page)
{
    txtcstudy = makeBox("txtcstudy", page);
    txtcstudy->setEnabled(false);
    Data3 = new StudyCauseModel(m_env.db.dbMain, P(), this);
    Data3->setObjectName(QStringLiteral("Data3"));
    DbGridCauseGrps = new QTableView(page);
    DbGridCauseGrps->setObjectName(QStringLiteral("DbGridCauseGrps"));
    DbGridCauseGrps->setModel(Data3);
    CmdSlctCauseGrps = makeButton("CmdSlctCauseGrps",
                                  QStringLiteral("Select all causes in the dictionaries for the current study"), page);
    CmdUnSlctCauseGrps = makeButton(
        "CmdUnSlctCauseGrps", QStringLiteral("Unselect all causes in the dictionaries for the current study"), page);
    CmdSwpCauses = makeButton("CmdSwpCauses", QStringLiteral("Swap"), page);

    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("Current Study Id"), page), 0, 0);
    g->addWidget(txtcstudy, 0, 1);
    g->addWidget(DbGridCauseGrps, 1, 0, 1, 3);
    g->addWidget(CmdSlctCauseGrps, 2, 0);
    g->addWidget(CmdUnSlctCauseGrps, 2, 1);
    g->addWidget(CmdSwpCauses, 2, 2);

    connect(CmdSlctCauseGrps, &QPushButton::clicked, this, [this] { CmdSlctCauseGrps_Click(); });
    connect(CmdUnSlctCauseGrps, &QPushButton::clicked, this, [this] { CmdUnSlctCauseGrps_Click(); });
    connect(CmdSwpCauses, &QPushButton::clicked, this, [this] { CmdSwpCauses_Click(); });
    connect(DbGridCauseGrps, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { DbGridCauseGrps_DblClick(i); });
}

void DEFINESTUDY1::buildSequelaTab(QWidget *page)
{
    LstSqlacd = new QComboBox(page);
    LstSqlacd->setObjectName(QStringLiteral("LstSqlacd"));
    LstSqlacd->setEditable(false);
    txtsqla = makeBox("txtsqla", page);
    MsflxdtCobcd = makeGrid("MsflxdtCobcd", page);
    CmdMvfst = makeButton("CmdMvfst", QStringLiteral("Move First"), page);
    CmdPrerec = makeButton("CmdPrerec", QStringLiteral("<"), page);
    Cmdrec = makeButton("Cmdrec", QStringLiteral(">"), page);
    CmdLastrec = makeButton("CmdLastrec", QStringLiteral(">|"), page);
    grid::FlexGridModel &m = MsflxdtCobcd->model();
    m.setRows(1);
    m.setCols(2);
    m.setFixedCols(0);

    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("Pick from Existing Sequela:"), page), 0, 0);
    g->addWidget(LstSqlacd, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Sequela :"), page), 1, 0);
    g->addWidget(txtsqla, 1, 1, 1, 3);
    g->addWidget(MsflxdtCobcd, 2, 0, 1, 4);
    g->addWidget(CmdMvfst, 3, 0);
    g->addWidget(CmdPrerec, 3, 1);
    g->addWidget(Cmdrec, 3, 2);
    g->addWidget(CmdLastrec, 3, 3);

    connect(LstSqlacd, &QComboBox::currentIndexChanged, this, [this] { LstSqlacd_Click(); });
    connect(CmdMvfst, &QPushButton::clicked, this, [this] { CmdMvfst_Click(); });
    connect(CmdPrerec, &QPushButton::clicked, this, [this] { CmdPrerec_Click(); });
    connect(Cmdrec, &QPushButton::clicked, this, [this] { Cmdrec_Click(); });
    connect(CmdLastrec, &QPushButton::clicked, this, [this] { CmdLastrec_Click(); });
}

// ====================================================================== helpers

void DEFINESTUDY1::guarded(const std::function<void()> &fn, const QString &title)
{
    try {
        fn();
    } catch (const vb::VbError &e) {
        P().msgBox(errText(e), ui::vbOKOnly, title);
    } catch (const std::exception &e) {
        P().msgBox(QStringLiteral("5") + QString::fromLocal8Bit(e.what()), ui::vbOKOnly, title);
    }
}

void DEFINESTUDY1::selectOption(QRadioButton *option, void (DEFINESTUDY1::*handler)())
{
    // Selecting an option runs its handler, as setting its value did.
    const bool blocked = option->blockSignals(true);
    option->setChecked(true);
    option->blockSignals(blocked);
    (this->*handler)();
}

bool DEFINESTUDY1::dictionaryHasRows(const char *table)
{
    db::Database &db = m_env.db.dbMain;
    if (!db.isOpen() || !db.tableExists(QString::fromLatin1(table)))
        return false;
    return db.openRecordset(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QString::fromLatin1(table))).recordCount() > 0;
}

QString DEFINESTUDY1::gridHeader(const grid::FlexGrid &g) const
{
    if (&g == rptgrid)
        return QStringLiteral("YLL");
    if (&g == Rptgrid2)
        return QStringLiteral("YLD");
    return QStringLiteral("PND");
}

bool DEFINESTUDY1::isAgeGrid(const grid::FlexGrid *g) const
{
    return g && (g == rptgrid || g == Rptgrid2 || g == Rptgrid3);
}

void DEFINESTUDY1::writeSetupFile()
{
    const WriteResult r = Write_To_Vorn_Stp(m_env.settings);
    for (const StpNotice &n : r.notices)
        P().msgBox(n.text, n.style, n.title);
}

// ====================================================================== frame

void DEFINESTUDY1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void DEFINESTUDY1::Form_Activate()
{
    if (m_activating)
        return;
    m_activating = true;
    try {
        StudyRow row;
        db::Database &db = m_env.db.dbMain;
        const bool any = db.isOpen() && (currentStudyRow(db, row) || !FnStudyNotInDB(db, QString()));
        if (any)
            selectOption(OPTEXSTD, &DEFINESTUDY1::OpTEXSTD_Click);
        else
            selectOption(OPTDEFNSTD, &DEFINESTUDY1::OPTDEFNSTD_Click);
        SetAgeGrpHeaders();
        chkcurstud->setEnabled(false);
        filbuildandaddldap();
        markDapSet(flexBuiltInDAP->model(), m_env.ctx.MtxDAP);
    } catch (const vb::VbError &e) {
        P().msgBox(e.description());
    }
    m_activating = false;
}

void DEFINESTUDY1::SSTabDstudy_Click(int previousTab)
{
    const int t = SSTabDstudy->currentIndex();
    try {
        if (t != 3 && st.bCauseDbOpen) {
            Data3->release();
            st.bCauseDbOpen = false;
        }
        if (t == 4) {
            LstSqlacd->show();
            cmdApply->setEnabled(false);
            grid::FlexGridModel &m = MsflxdtCobcd->model();
            m.clear();
            m.setRows(1);
            m.setTextMatrix(0, 0, QStringLiteral("Cobcd"));
            m.setTextMatrix(0, 1, QStringLiteral("Cobcdname"));
            m.setColWidth(0, 2000);
            m.setColWidth(1, 7000);
            for (QPushButton *b : {CmdMvfst, CmdPrerec, Cmdrec, CmdLastrec})
                b->setEnabled(true);
            ListFill();
            LstSqlacd_Click();
        } else {
            st.bSqlaRsOpen = false;
            cmdApply->setEnabled(true);
        }
        st.iApplyTab = previousTab;
        if (!st.bJustLoaded && previousTab >= 0 && previousTab <= 3 && st.bPendingChanges) {
            st.bPendingChanges = false;
            if (P().msgBox(QStringLiteral("              Apply Changes"), ui::vbYesNo, QStringLiteral("VORN")) ==
                ui::vbYes) {
                const bool applied[4] = {st.bStudyTabApplied, st.bAgeTabApplied, st.bSchemeTabApplied,
                                         st.bCauseTabApplied};
                if (!applied[previousTab])
                    CmdApply_Click();
            }
        }
        st.iApplyTab = t;
        st.bJustLoaded = false;
        switch (t) {
        case 0:
            st.bStudyTabApplied = false;
            {
                StudyRow row;
                if (currentStudyRow(m_env.db.dbMain, row))
                    selectOption(OPTEXSTD, &DEFINESTUDY1::OpTEXSTD_Click);
                else
                    selectOption(OPTDEFNSTD, &DEFINESTUDY1::OPTDEFNSTD_Click);
            }
            break;
        case 1:
            st.BRemoveRow = false;
            st.bAgeTabApplied = false;
            rptgrid->model().clear();
            rptgrid->model().setRows(2);
            SetAgeGrpHeaders();
            txtStudTitle->setEnabled(false);
            txtstudid->setEnabled(false);
            selectOption(OPTDISPEXISAGDFN, &DEFINESTUDY1::OPTDISPEXISAGDFN_Click);
            break;
        case 2:
            st.bSchemeTabApplied = false;
            selectOption(optDispExst, &DEFINESTUDY1::optDispExst_Click);
            CMBPAGSCH->hide();
            break;
        case 3: {
            txtcstudy->setEnabled(false);
            st.bCauseTabApplied = false;
            Data3->bind(m_env.ctx.sBDSId);
            st.bCauseDbOpen = true;
            const VornSettings &s = m_env.settings;
            for (int c = 0; c < Data3->columnCount(); ++c)
                DbGridCauseGrps->setColumnWidth(c, ui::twipsToPixelsX(c == 0 ? s.sscc1 : c == 1 ? s.sscc2 : s.sscc3));
            const bool any = Data3->rowCount() > 0;
            for (QPushButton *b : {CmdSlctCauseGrps, CmdUnSlctCauseGrps, CmdSwpCauses})
                b->setEnabled(any);
            txtcstudy->setText(m_env.ctx.sBDSId);
            break;
        }
        default:
            break;
        }
    } catch (const vb::VbError &e) {
        P().msgBox(QString::number(e.number()) + e.description() + QStringLiteral(" in tab ") + QString::number(t));
    }
}

void DEFINESTUDY1::cmdCancel_Click()
{
    st.bStudyTabApplied = st.bAgeTabApplied = st.bSchemeTabApplied = st.bCauseTabApplied = false;
    close();
}

void DEFINESTUDY1::reject()
{
    close();
}

bool DEFINESTUDY1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (watched == lstYear) {
            lstYear_KeyDown(ui::keyCodeOf(ke->key(), ke->modifiers()),
                            ui::shiftStateOf(ke->modifiers()));
            return ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Escape;
        }
        const QString t = ke->text();
        if (!t.isEmpty() && (watched == txtstdid || watched == txtryear || watched == txtstdtitle)) {
            int k = t.at(0).unicode();
            if (ke->key() == Qt::Key_Backspace)
                k = 8;
            if (watched == txtstdid)
                txtstdid_KeyPress(k);
            else if (watched == txtryear)
                txtryear_KeyPress(k);
            else
                txtstdtitle_KeyPress(k);
            return k == 0;
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == txtstdid)
            txtstdid_LostFocus();
        else if (watched == txtryear)
            txtryear_LostFocus();
        else if (watched == txtstdtitle)
            txtstdtitle_LostFocus();
        else if (watched == Txtpagsch)
            Txtpagsch_LostFocus();
        else if (watched == chkcurstud)
            chk->setFrameShape(QFrame::NoFrame);
    } else if (event->type() == QEvent::FocusIn && watched == chkcurstud) {
        chk->setFrameShape(QFrame::Box);
    }
    return QDialog::eventFilter(watched, event);
}

void DEFINESTUDY1::closeEvent(QCloseEvent *event)
{
    try {
        if (m_env.db.bNewDB && !FnChkMinStdParameter()) {
            const QString text =
                QStringLiteral("You have not entered the minimum parameters required to conduct a study") +
                QStringLiteral("\r") + QString(42, u' ') + QStringLiteral("Do you want to do it now?") +
                QStringLiteral("\r") +
                QStringLiteral("Click YES to continue with the study or NO to cancel the study and delete the database");
            if (P().msgBox(text, ui::vbYesNo + ui::vbExclamation,
                           QStringLiteral("Insufficient information to create new database")) == ui::vbYes) {
                event->ignore();
                return;
            }
            Data3->release();
            st.bCauseDbOpen = false;
            // A failed step of the abandon keeps the window, and the new database, as they are.
            if (m_env.hooks.abandonNewDatabase && !m_env.hooks.abandonNewDatabase()) {
                event->ignore();
                return;
            }
        }
        m_env.db.bNewDB = false;
        st.bPendingChanges = false;
        st.sTxtNameforInputs = txtstdtitle->text();
        if (m_env.hooks.setNameForInputs)
            m_env.hooks.setNameForInputs(st.sTxtNameforInputs);
    } catch (const vb::VbError &e) {
        P().msgBox(errText(e));
    }
    // Not the dialog's own close handling: it would go through reject() and close again.
    event->accept();
    QWidget::closeEvent(event);
}

bool DEFINESTUDY1::FnChkMinStdParameter()
{
    if (txtstdid->text().isEmpty() || txtryear->text().isEmpty() || txtstdtitle->text().isEmpty())
        return false;
    if (txtStudTitle->text().isEmpty())
        return false;
    // Entries, not rows: empty rows do not make a set.
    for (grid::FlexGrid *g : {rptgrid, Rptgrid2, Rptgrid3})
        if (ageGridEntries(g->model()).size() < 2)
            return false;
    return !(Txtpagsch->text().isEmpty() || txtbpu->text().isEmpty() || tXTPAG1->text().isEmpty() ||
             TXTPAG2->text().isEmpty());
}

// ====================================================================== Apply

void DEFINESTUDY1::CmdApply_Click()
{
    try {
        applyTab();
    } catch (const vb::VbError &e) {
        showApplyError(e);
    } catch (const std::exception &e) {
        P().msgBox(QStringLiteral("5") + QString::fromLocal8Bit(e.what()));
    }
}

void DEFINESTUDY1::showApplyError(const vb::VbError &e)
{
    if (e.number() <= 0)
        return;
    if (e.number() == vb::err::FieldTooSmall) {
        P().msgBox(QStringLiteral("Please check Actual  field size less than the data what you are entering on the screen"),
                   ui::vbCritical, QStringLiteral("Vorn : warning"));
    } else if (e.number() == vb::err::TableLocked) {
        // The branch's transaction has already taken back what it wrote.
        P().msgBox(e.description() +
                   QStringLiteral(" Please Close the form and open again inorder to append the changes you made"));
        close();
    } else {
        P().msgBox(errText(e));
    }
}

void DEFINESTUDY1::applyTab()
{
    writeSetupFile();
    st.bPendingChanges = false;
    StudyReport report;
    switch (st.iApplyTab) {
    case 0: {
        NewStudyInput in;
        in.pickExisting = OPTEXSTD->isChecked();
        in.markCurrent = chkcurstud->isChecked();
        in.idBoxEnabled = txtstdid->isEnabled();
        in.id = txtstdid->text();
        in.yearText = txtryear->text();
        in.title = txtstdtitle->text();
        in.years = st.VctrStudyYears;
        const NewStudyOutcome r = applyStudyTab(m_env, in, P(), report);
        presentReport(report, m_env, P());
        if (r == NewStudyOutcome::RefusedDefineNew)
            selectOption(OPTDEFNSTD, &DEFINESTUDY1::OPTDEFNSTD_Click);
        if (r != NewStudyOutcome::Added)
            return;
        SSTabDstudy->setTabEnabled(1, true);
        SSTabDstudy->setTabEnabled(2, true);
        st.bStudyTabApplied = true;
        break;
    }
    case 1: {
        AgeTabInput in;
        in.sets = {ageGridEntries(rptgrid->model()), ageGridEntries(Rptgrid2->model()),
                   ageGridEntries(Rptgrid3->model())};
        in.BRemoveRow = st.BRemoveRow;
        in.gridname = st.gridname;
        const bool stored = applyAgeTab(m_env, in, P(), st.BRemoveRow, report);
        presentReport(report, m_env, P());
        if (!stored)
            return;
        st.bAgeTabApplied = true;
        break;
    }
    case 2: {
        const SchemeInput in{Txtpagsch->text(), txtbpu->text(), tXTPAG1->text(), TXTPAG2->text()};
        if (!applySchemeTab(m_env, in, P()))
            return;
        m_schemeShown = in.PAGSch.trimmed();
        st.bSchemeTabApplied = true;
        break;
    }
    case 3:
        applyCausesTab(m_env);
        st.bCauseTabApplied = true;
        break;
    default:
        break;
    }
    applyCommonEnd();
}

void DEFINESTUDY1::applyCommonEnd()
{
    if (FnChkMinStdParameter() && m_env.db.bNewDB) {
        P().msgBox(QStringLiteral("New Database Created.") + QStringLiteral("\r") +
                       QStringLiteral("You need to build up causes of burden dictionaries and maps.") +
                       QStringLiteral("\r") +
                       QStringLiteral("You can either build it up manually using File-Dictionaries or Import using "
                                      "File-Import."),
                   ui::vbInformation, QStringLiteral("New Database Created"));
        writeSetupFile();
        const OpenFileResult read = openfile(m_env.settings);
        for (const StpNotice &n : read.notices)
            P().msgBox(n.text, n.style, n.title);
        SSTabDstudy->setTabEnabled(3, true);
        SSTabDstudy->setTabEnabled(4, true);
        if (m_env.hooks.setMenuEnabled) {
            for (const char *item : {"mnu_study", "mnu_tools", "mnu_help", "mnu_setup", "Mnu_import", "mnu_exp",
                                     "Mnu_Purge", "Cls", "mnu_cgroups", "mnu_Reports"})
                m_env.hooks.setMenuEnabled(QString::fromLatin1(item), true);
            for (const char *item : {"mnu_studyInp", "mnu_Compute", "mnu_res"})
                m_env.hooks.setMenuEnabled(QString::fromLatin1(item), false);
        }
        if (m_env.hooks.setToolbarButtonEnabled)
            for (const char *key : {"Setup", "Dictionaries", "Close Database"})
                m_env.hooks.setToolbarButtonEnabled(QString::fromLatin1(key), true);
        m_env.db.bNewDB = false;
        close();
        return;
    }
    st.BRemoveRow = false;
}

// ====================================================================== study tab

void DEFINESTUDY1::OPTDEFNSTD_Click()
{
    lblselpro->show();
    chk->show();
    chkcurstud->show();
    txtstdid->clear();
    txtryear->clear();
    txtstdtitle->clear();
    dbgrid2->hide();
    txtstdid->setEnabled(true);
    st.bPendingChanges = true;
    st.bJustLoaded = false;
}

void DEFINESTUDY1::OpTEXSTD_Click()
{
    guarded([this] {
        lblselpro->hide();
        chk->hide();
        chkcurstud->hide();
        db::Database &db = m_env.db.dbMain;
        if (FnStudyNotInDB(db, QString()))
            return;
        StudyRow row;
        if (currentStudyRow(db, row)) {
            txtryear->setText(QString::number(row.year));
            txtstdid->setText(row.id);
            txtstdtitle->setText(row.title);
        } else {
            P().msgBox(QStringLiteral("Please select a Study from -Pick an existing study "));
        }
        const vb::Variant list = studiesGridList(db);
        txtryear->setEnabled(false);
        txtstdid->setEnabled(false);
        txtstdtitle->setEnabled(false);
        chkcurstud->setEnabled(false);
        showStudiesList(list);
        const int widths[6] = {400, 750, 700, 2800, 700, 600};
        for (int c = 0; c < 6 && c < dbgrid2->model().cols(); ++c)
            dbgrid2->model().setColWidth(c, widths[c]);
        dbgrid2->setMinimumWidth(ui::twipsToPixelsX(6400));
        dbgrid2->model().refresh();
    });
}

void DEFINESTUDY1::showStudiesList(const vb::Variant &list)
{
    grid::FlexGridModel &m = dbgrid2->model();
    m.setFixedRows(1);
    m.setFixedCols(1);
    if (list.isArray()) {
        FnArrToGrid(list, m, 0, 0, headerArray(studiesGridHeaders()));
    } else {
        // No study left: the grid shows its headers only.
        m.clear();
        m.setRows(2);
        m.setCols(6);
        const QStringList h = studiesGridHeaders();
        for (int c = 0; c < h.size(); ++c)
            m.setTextMatrix(0, c + 1, h[c]);
    }
    dbgrid2->show();
}

void DEFINESTUDY1::reloadStudiesGrid()
{
    vb::Variant rows;
    db::Recordset rs = m_env.db.dbMain.openRecordset(QStringLiteral("SELECT * FROM _DctBDS"));
    if (rs.recordCount() > 0) {
        vb::VArray a = vb::VArray::make2D(rs.recordCount(), rs.fieldCount());
        for (int r = 0; !rs.eof(); rs.moveNext(), ++r)
            for (int c = 0; c < rs.fieldCount(); ++c)
                a(r, c) = rs.value(c);
        rows = vb::Variant(a);
    }
    showStudiesList(rows);
}

void DEFINESTUDY1::txtstdid_KeyPress(int &keyAscii)
{
    guarded([&] {
        const KeyVerdict v = studyIdKeyPress(txtstdid->text(), keyAscii, P());
        if (v.clearBox)
            txtstdid->clear();
        keyAscii = v.keyAscii;
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::txtstdid_LostFocus()
{
    guarded([this] {
        if (txtstdid->text().isEmpty()) {
            if (P().msgBox(QStringLiteral("Study Id Cannot Be Blank:"), ui::vbOKCancel, QStringLiteral("vorn")) == ui::vbOK)
                txtstdid->setFocus();
            return;
        }
        if (FnStudyNotInDB(m_env.db.dbMain, txtstdid->text())) {
            txtryear->setEnabled(true);
            txtryear->setFocus();
        }
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::txtryear_KeyPress(int &keyAscii)
{
    keyAscii = studyYearKeyPress(keyAscii).keyAscii;
}

void DEFINESTUDY1::txtryear_LostFocus()
{
    const YearEntry e = parseStudyYears(txtryear->text());
    if (e.valid) {
        st.VctrStudyYears = e.years;
        return;
    }
    if (e.clearBox)
        txtryear->clear();
    if (e.showMessage)
        P().msgBox(QString::fromLatin1(kNotValidDate));
}

void DEFINESTUDY1::txtstdtitle_KeyPress(int &keyAscii)
{
    guarded([&] {
        const KeyVerdict v = studyTitleKeyPress(txtstdtitle->text(), keyAscii, P());
        if (v.clearBox)
            txtstdtitle->clear();
        keyAscii = v.keyAscii;
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::txtstdtitle_Change()
{
    if (!m_env.db.bNewDB)
        chkcurstud->setEnabled(true);
}

void DEFINESTUDY1::txtstdtitle_LostFocus()
{
    lblselpro->show();
    chkcurstud->show();
    if (txtstdtitle->text().isEmpty() && txtstdtitle->isEnabled() && isVisible())
        txtstdtitle->setFocus();
}

void DEFINESTUDY1::dbgrid2_KeyDown(int &keyCode, int shift)
{
    guarded([&] {
        grid::FlexGridModel &m = dbgrid2->model();
        lstYear->clear();
        if (m.col() >= 1)
            for (int y : studyYears(m_env.db.dbMain, m.textMatrix(m.row(), m.col() - 1)))
                lstYear->addItem(QString::number(y));
        if (m.col() == 2 && shift == kCtrlShift && keyCode == kKeySpace) {
            const QRect cell = dbgrid2->cellRect(m.row(), m.col());
            const QPoint at = dbgrid2->viewport()->mapTo(this, cell.topLeft());
            lstYear->setGeometry(at.x(), at.y(), cell.width(), lstYear->sizeHintForRow(0) * 4 + 4);
            lstYear->show();
            lstYear->raise();
            lstYear->setFocus();
        } else if (m.col() == 1 && keyCode == kKeyDelete) {
            if (P().msgBox(QStringLiteral(" Do U want to delete the selected study"), ui::vbYesNo) != ui::vbYes)
                return;
            const QString id = m.textMatrix(m.row(), 1);
            m.setCol(5);
            if (m.text() == QLatin1String("True")) {
                P().msgBox(QStringLiteral("Please select the current study the current study should be different from "
                                          "the study to be deleted"),
                           ui::vbInformation, QStringLiteral("Study Deletion"));
                return;
            }
            m.setCol(2);
            DeleteStudy(id, vb::CInt(vb::Variant(m.text())));
            reloadStudiesGrid();
        }
    });
}

void DEFINESTUDY1::DeleteStudy(const QString &id, int year)
{
    vorn::DeleteStudy(m_env.db.dbMain, id, year, P());
}

void DEFINESTUDY1::dbgrid2_Click()
{
    grid::FlexGridModel &m = dbgrid2->model();
    if (m.mouseCol() == 2) {
        int k = kKeyCtrl;
        dbgrid2_KeyDown(k, kCtrlShift);
    }
}

void DEFINESTUDY1::dbgrid2_MouseDown(int button, int, float, float)
{
    if (button == grid::flex::LeftButton && dbgrid2->model().mouseCol() == 2) {
        int k = kKeySpace;
        dbgrid2_KeyDown(k, kCtrlShift);
    }
}

void DEFINESTUDY1::dbgrid2_MouseMove(int, int, float, float)
{
    if (dbgrid2->model().mouseCol() != 2)
        lstYear->hide();
}

void DEFINESTUDY1::dbgrid2_DblClick()
{
    guarded([this] {
        grid::FlexGridModel &m = dbgrid2->model();
        if (m.row() < m.fixedRows() || m.cols() < 6)
            return;
        m.refresh();
        m.setCol(4);
        const int row = m.row();
        const QString id = m.textMatrix(row, 1);
        const int year = vb::CInt(vb::Variant(m.textMatrix(row, 2)));
        if (!makeStudyCurrent(m_env.db.dbMain, id, year))
            return;
        const int last = m.cols() - 1;
        for (int r = m.fixedRows(); r < m.rows(); ++r)
            m.setTextMatrix(r, last, r == row ? QStringLiteral("True") : QStringLiteral("False"));
        txtstdid->setText(id);
        txtryear->setText(m.textMatrix(row, 2));
        txtstdtitle->setText(m.textMatrix(row, 3));
        m.refresh();
        resetStudyArrays(m_env);
        if (m_env.hooks.armInitialiser)
            m_env.hooks.armInitialiser();
        InitDAP(m_env.ctx);
    });
}

void DEFINESTUDY1::lstYear_Click()
{
    guarded([this] {
        grid::FlexGridModel &m = dbgrid2->model();
        if (!lstYear->currentItem() || m.cols() < 6)
            return;
        const QString id = m.textMatrix(m.row(), 1);
        const int year = vb::CInt(vb::Variant(lstYear->currentItem()->text()));
        if (m.textMatrix(m.row(), 5) != QLatin1String("True")) {
            lstYear->hide();
            return;
        }
        m.setText(QString::number(year));
        lstYear->hide();
        // Ids compare without case in the database, as the upper-cased comparison did.
        makeStudyCurrent(m_env.db.dbMain, id, year);
        if (m_env.hooks.armInitialiser)
            m_env.hooks.armInitialiser();
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::lstYear_KeyDown(int keyCode, int)
{
    grid::FlexGridModel &m = dbgrid2->model();
    if (m.cols() < 6 || m.textMatrix(m.row(), 5) != QLatin1String("True")) {
        lstYear->hide();
        return;
    }
    if (keyCode == kKeyEnter)
        lstYear_Click();
    else if (keyCode == kKeyEsc)
        lstYear->hide();
}

void DEFINESTUDY1::filbuildandaddldap()
{
    try {
        vorn::filbuildandaddldap(flexBuiltInDAP->model(), flexAddlDAP->model());
    } catch (const vb::VbError &e) {
        if (e.number() > 0)
            P().msgBox(e.description());
    }
}

void DEFINESTUDY1::flexBuiltInDAP_Click()
{
    guarded([this] { chooseBuiltInDap(flexBuiltInDAP->model(), m_env.ctx.MtxDAP); });
}

void DEFINESTUDY1::flexAddlDAP_Click()
{
    P().msgBox(QString::fromLatin1(kYetToBeDeveloped));
}

// ====================================================================== age-group tab

void DEFINESTUDY1::SetAgeGrpHeaders()
{
    rptgrid->model().setTextMatrix(0, 0, QStringLiteral("YLL"));
    Rptgrid2->model().setTextMatrix(0, 0, QStringLiteral("YLD"));
    Rptgrid3->model().setTextMatrix(0, 0, QStringLiteral("PND"));
}

void DEFINESTUDY1::clearAgeGrids()
{
    for (grid::FlexGrid *g : {rptgrid, Rptgrid2, Rptgrid3})
        resetAgeGrid(g->model(), gridHeader(*g));
}

void DEFINESTUDY1::showAgeSets(const AgeSets &sets)
{
    clearAgeGrids();
    fillAgeGrid(rptgrid->model(), sets.yll, QStringLiteral("YLL"));
    fillAgeGrid(Rptgrid2->model(), sets.yld, QStringLiteral("YLD"));
    fillAgeGrid(Rptgrid3->model(), sets.pnd, QStringLiteral("PND"));
    SetAgeGrpHeaders();
}

void DEFINESTUDY1::showCurrentStudyOnAgeTab(const QString &missingMessage, int style, const QString &title)
{
    StudyRow row;
    if (currentStudyRow(m_env.db.dbMain, row)) {
        txtstudid->setText(row.id);
        txtStudTitle->setText(row.title);
    } else {
        P().msgBox(missingMessage, style, title);
    }
}

void DEFINESTUDY1::OPTDISPEXISAGDFN_Click()
{
    guarded([this] {
        lblstdcombo->hide();
        Combo1->hide();
        if (m_env.ctx.sBDSId.isEmpty())
            return;
        const AgeSets sets = storedAgeSets(m_env.db.dbMain, m_env.ctx.sBDSId, true);
        showCurrentStudyOnAgeTab(QStringLiteral("No current records"), ui::vbOKOnly, QString());
        if (!sets.pnd.isEmpty() || !sets.yll.isEmpty() || !sets.yld.isEmpty()) {
            showAgeSets(sets);
            st.bAgeDfnShown = true;
        } else {
            OPTUFES->setEnabled(true);
            Optdfnage->setEnabled(true);
            selectOption(Optdfnage, &DEFINESTUDY1::Optdfnage_Click);
        }
    }, QString::fromLatin1(kDefinestudyTitle));
}

bool DEFINESTUDY1::ChkRedefineAgeGrps()
{
    if (!vorn::ChkRedefineAgeGrps(m_env, P(), st.BRemoveRow))
        return false;
    resetAgeGrid(rptgrid->model(), QStringLiteral("YLL"));
    return true;
}

namespace {
bool hasBpu(const vb::Variant &list)
{
    if (!list.isArray())
        return false;
    const vb::VArray &a = list.array();
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        if (!vb::isBlank(a(i)))
            return true;
    return false;
}
} // namespace

void DEFINESTUDY1::Optdfnage_Click()
{
    guarded([this] {
        st.bPendingChanges = true;
        lblstdcombo->hide();
        Combo1->hide();
        if (hasBpu(m_env.ctx.VctrBPULst) && st.bAgeDfnShown && !ChkRedefineAgeGrps())
            return;
        clearAgeGrids();
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::OPTUFES_Click()
{
    guarded([this] {
        st.bPendingChanges = true;
        if (hasBpu(m_env.ctx.VctrBPULst) && st.bAgeDfnShown && !ChkRedefineAgeGrps())
            return;
        clearAgeGrids();
        showCurrentStudyOnAgeTab(QStringLiteral("No Age Defination in Database"), ui::vbInformation,
                                 QStringLiteral("vorn"));
        lblstdcombo->show();
        Combo1->show();
        Combo1->clear();
        const QStringList ids = studiesWithAgeGroups(m_env.db.dbMain);
        Combo1->addItems(ids);
        Combo1->setCurrentIndex(-1);
        if (ids.isEmpty()) {
            P().msgBox(QStringLiteral("No Age Defination defined Previously"), ui::vbInformation, QStringLiteral("VORN"));
            selectOption(Optdfnage, &DEFINESTUDY1::Optdfnage_Click);
        }
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::Combo1_Click()
{
    guarded([this] {
        if (!OPTUFES->isChecked() || Combo1->currentIndex() < 0)
            return;
        // Nothing is stored here: Apply stores the picked sets under the study the window works on.
        const AgeSets sets = storedAgeSets(m_env.db.dbMain, Combo1->currentText(), false);
        if (!sets.pnd.isEmpty() || !sets.yll.isEmpty() || !sets.yld.isEmpty())
            showAgeSets(sets);
        SetAgeGrpHeaders();
    }, QString::fromLatin1(kDefinestudyTitle));
}

vb::Variant DEFINESTUDY1::WriteToArray(grid::FlexGrid &g)
{
    return vorn::WriteToArray(g.model());
}

void DEFINESTUDY1::WriteOnGrid(int &keyAscii, grid::FlexGrid &g)
{
    vorn::WriteOnGrid(keyAscii, g.model());
}

void DEFINESTUDY1::ageGrid_KeyPress(grid::FlexGrid &g, int &keyAscii)
{
    guarded([&] {
        if (&g != rptgrid)
            st.bPendingChanges = true;
        WriteOnGrid(keyAscii, g);
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::rptGrid_KeyDown(int &keyCode, int shift)
{
    ageGrid_KeyDown(*rptgrid, keyCode, shift);
}

void DEFINESTUDY1::ageGrid_KeyDown(grid::FlexGrid &g, int &keyCode, int)
{
    guarded([&] {
        st.bPendingChanges = true;
        bool deleted = false;
        if (keyCode == kKeyDelete &&
            P().msgBox(QStringLiteral("Are you sure to delete the row ?"), ui::vbOKCancel, QStringLiteral("Vorn")) ==
                ui::vbOK) {
            deleteAgeGridRow(g.model(), gridHeader(g));
            st.BRemoveRow = true;
            deleted = true;
        }
        if (&g == rptgrid || deleted)
            g.setFocus();
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::ageGrid_MouseDown(grid::FlexGrid &g, int button)
{
    if (button != grid::flex::RightButton)
        return;
    guarded([&] {
        mnupopup *menus = popupMenus();
        if (&g == Rptgrid3) {
            if (menus)
                menus->doFiveYear(g, 0);
            st.bPendingChanges = true;
            st.BRemoveRow = true;
        } else {
            st.gridmousecol = g.model().mouseCol();
            if (menus)
                menus->DoAgeGrp(g, int16_t(button));
            st.bPendingChanges = true;
        }
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::ageGroupPresetApplied(grid::FlexGrid *g, const QString &name)
{
    if (!isAgeGrid(g))
        return;
    st.BRemoveRow = true;
    st.gridname = name;
}

// ====================================================================== scheme tab

void DEFINESTUDY1::optDispExst_Click()
{
    guarded([this] {
        SchemeRow row;
        if (studyScheme(m_env.db.dbMain, m_env.ctx.sBDSId, row)) {
            Txtpagsch->setText(row.PAGSch);
            TXTPAG2->setText(row.PAG2);
            tXTPAG1->setText(row.PAG1);
            txtbpu->setText(row.BPU);
            m_schemeShown = row.PAGSch;
        } else {
            selectOption(OptPOPDN, &DEFINESTUDY1::OptPOPDN_Click);
        }
        CMBPAGSCH->hide();
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::OptPOPDN_Click()
{
    st.bPendingChanges = true;
    CMBPAGSCH->hide();
    Txtpagsch->setEnabled(true);
    Txtpagsch->clear();
    txtbpu->clear();
    tXTPAG1->clear();
    TXTPAG2->clear();
    m_schemeShown.clear();
}

void DEFINESTUDY1::Option2_Click()
{
    guarded([this] {
        st.bPendingChanges = true;
        Txtpagsch->setEnabled(false);
        CMBPAGSCH->show();
        CMBPAGSCH->clear();
        const QStringList ids = schemeIds(m_env.db.dbMain);
        CMBPAGSCH->addItems(ids);
        CMBPAGSCH->setCurrentIndex(-1);
        if (ids.isEmpty()) {
            P().msgBox(QStringLiteral("No Population Aggregate Schema in the Database"));
            selectOption(OptPOPDN, &DEFINESTUDY1::OptPOPDN_Click);
        }
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::CMBPAGSCH_Click()
{
    guarded([this] {
        SchemeRow row;
        if (!findScheme(m_env.db.dbMain, CMBPAGSCH->currentText(), row)) {
            P().msgBox(QStringLiteral("NO RECORDS"));
            return;
        }
        Txtpagsch->setText(row.PAGSch);
        TXTPAG2->setText(row.PAG2);
        tXTPAG1->setText(row.PAG1);
        txtbpu->setText(row.BPU);
        m_schemeShown = row.PAGSch;
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::Txtpagsch_LostFocus()
{
    guarded([this] {
        const QString text = Txtpagsch->text();
        if (text.isEmpty())
            return;
        // The box showing the study's own (or the picked) scheme is no new identifier: renaming its levels
        // must stay possible.
        if (!m_schemeShown.isEmpty() && text.trimmed().compare(m_schemeShown, Qt::CaseInsensitive) == 0)
            return;
        const QString taken = schemeIdTaken(m_env.db.dbMain, text);
        if (!taken.isEmpty()) {
            P().msgBox(taken);
            Txtpagsch->clear();
        }
    }, QString::fromLatin1(kDefinestudyTitle));
}

// ====================================================================== causes and sequela tabs

void DEFINESTUDY1::CmdSlctCauseGrps_Click()
{
    guarded([this] {
        Data3->selectAll();
        CmdApply_Click();
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::CmdUnSlctCauseGrps_Click()
{
    guarded([this] {
        Data3->unselectAll();
        CmdApply_Click();
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::CmdSwpCauses_Click()
{
    guarded([this] {
        Data3->swapAll();
        CmdApply_Click();
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::DbGridCauseGrps_DblClick(const QModelIndex &index)
{
    guarded([&] {
        if (index.isValid() && index.column() == 2)
            Data3->toggle(index.row());
        CmdApply_Click();
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::ListFill()
{
    // The list is filled afresh at each entry, so no sequela is listed twice.
    const QSignalBlocker block(LstSqlacd);
    LstSqlacd->clear();
    for (const SequelaEntry &e : sequelaList(m_env.db.dbMain))
        LstSqlacd->addItem(e.text(), e.code);
    if (LstSqlacd->count() > 0)
        LstSqlacd->setCurrentIndex(0);
}

void DEFINESTUDY1::LstSqlacd_Click()
{
    guarded([this] {
        grid::FlexGridModel &m = MsflxdtCobcd->model();
        m.clear();
        m.setRows(1);
        m.setTextMatrix(0, 0, QStringLiteral("Cobcd"));
        m.setTextMatrix(0, 1, QStringLiteral("Cobcdname"));
        const int i = LstSqlacd->currentIndex(), n = LstSqlacd->count();
        if (i <= 0) {
            CmdPrerec->setEnabled(false);
            Cmdrec->setEnabled(true);
        } else if (i == n - 1) {
            CmdPrerec->setEnabled(true);
            Cmdrec->setEnabled(false);
        }
        if (i < 0)
            return;
        // The code is kept with the entry, so codes of any length are found again.
        const QString code = LstSqlacd->itemData(i).toString();
        txtsqla->setText(sequelaName(m_env.db.dbMain, code));
        const auto causes = sequelaCauses(m_env.db.dbMain, code, P());
        if (causes.empty())
            m.setRows(2);
        for (const auto &c : causes)
            m.addItem(c.first + QStringLiteral("\t") + c.second);
        st.bSqlaRsOpen = true;
    }, QString::fromLatin1(kDefinestudyTitle));
}

void DEFINESTUDY1::CmdMvfst_Click()
{
    if (LstSqlacd->count() == 0)
        return;
    LstSqlacd->setCurrentIndex(0);
    Cmdrec->setEnabled(true);
    CmdPrerec->setEnabled(false);
}

void DEFINESTUDY1::CmdPrerec_Click()
{
    const int i = LstSqlacd->currentIndex();
    if (i <= 0) {
        Cmdrec->setEnabled(true);
        CmdPrerec->setEnabled(false);
        return;
    }
    LstSqlacd->setCurrentIndex(i - 1);
    Cmdrec->setEnabled(true);
    CmdPrerec->setEnabled(true);
}

void DEFINESTUDY1::Cmdrec_Click()
{
    const int i = LstSqlacd->currentIndex(), n = LstSqlacd->count();
    if (n > 0 && i == n - 1) {
        CmdPrerec->setEnabled(true);
        Cmdrec->setEnabled(false);
        return;
    }
    if (i + 1 < n)
        LstSqlacd->setCurrentIndex(i + 1);
    Cmdrec->setEnabled(true);
    CmdPrerec->setEnabled(true);
}

void DEFINESTUDY1::CmdLastrec_Click()
{
    if (LstSqlacd->count() > 0)
        LstSqlacd->setCurrentIndex(LstSqlacd->count() - 1);
    Cmdrec->setEnabled(false);
    CmdPrerec->setEnabled(true);
}

} // namespace vorn
