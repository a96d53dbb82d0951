// The Preferences dialog: its pages, the moving of values between controls and settings, Apply and OK.
#include "setup/frmVORNSetup.h"
#include "platform/grid/NumberBox.h"
#include "setup/EntryRule.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Named.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

using DecMember = vb::Variant VornSettings::*;
// Each row ties a setting to its caption, and its index is also the index into txtDecPlcs.
// Loading, applying and checking all walk this table, so a new setting needs a row here and a
// larger txtDecPlcs in the header. The caption appears twice: beside the box, and in the message
// that refuses its value.
const std::array<std::pair<DecMember, const char *>, 7> kDecimals = {{
    {&VornSettings::RsltDecPlcs, "Result grids"},
    {&VornSettings::RptDecPlcs, "Disability weights view"},
    {&VornSettings::LDthDecPlcs, "Deaths view"},
    {&VornSettings::LSumDecPlcs, "Summary reports (percent)"},
    {&VornSettings::LfTbDecPlcs, "Life tables"},
    {&VornSettings::LDaleDecPlcs, "DALE"},
    {&VornSettings::ToolDecPlcs, "Tools"},
}};

using WidthMember = int32_t VornSettings::*;
// The order carries meaning: each run of three members is one view's columns 1 to 3, and the runs
// follow kWidthAreas. The index is also the index into txtColWidth, so moving a member moves its
// box to another place in the grid.
const std::array<WidthMember, 24> kWidths = {
    &VornSettings::vwc1,  &VornSettings::vwc2,  &VornSettings::vwc3,  &VornSettings::vdc1,  &VornSettings::vdc2,
    &VornSettings::vdc3,  &VornSettings::Rdc1,  &VornSettings::Rdc2,  &VornSettings::Rdc3,  &VornSettings::Rsc1,
    &VornSettings::Rsc2,  &VornSettings::Rsc3,  &VornSettings::sicc1, &VornSettings::sicc2, &VornSettings::sicc3,
    &VornSettings::siec1, &VornSettings::siec2, &VornSettings::siec3, &VornSettings::vpc1,  &VornSettings::vpc2,
    &VornSettings::vpc3,  &VornSettings::sscc1, &VornSettings::sscc2, &VornSettings::sscc3};
// One caption per run of three in kWidths, in the same order. Entry n labels members 3n to 3n+2.
const std::array<const char *, 8> kWidthAreas = {"Disability weights view",
                                                 "Deaths view",
                                                 "Result grids",
                                                 "Summary reports",
                                                 "Inputs: causes of death",
                                                 "Inputs: epidemiology by cause",
                                                 "Population and deaths viewer",
                                                 "Study Setup"};

using NameMember = QString VornSettings::*;
// The index of a row is the index into txtTblNm and the number at the end of the box's object name
// (txtTblNm0 to txtTblNm12). Reordering the rows therefore renames the boxes for whatever finds
// them by name.
const std::array<std::pair<NameMember, const char *>, 13> kNames = {{
    {&VornSettings::GRPDCTTBLNM, "Groups"},
    {&VornSettings::SGRPDCTTBLNM, "Subgroups"},
    {&VornSettings::CLSTRDCTTBLNM, "Clusters"},
    {&VornSettings::COBDCTTBLNM, "Causes"},
    {&VornSettings::SQLADCTTBLNM, "Sequelae"},
    {&VornSettings::MAPDCTTBLNM, "Sequela-cause map"},
    {&VornSettings::BPUTBLNM, "BPU"},
    {&VornSettings::PAG1TBLNM, "PAG1"},
    {&VornSettings::PAG2TBLNM, "PAG2"},
    {&VornSettings::USRLTSTBLNM, "User standard life table"},
    {&VornSettings::POPTBLNM, "Interpolator: population"},
    {&VornSettings::DTHSTBLNM, "Interpolator: deaths"},
    {&VornSettings::BOTHTBLNM, "Interpolator: both"},
}};

// The way back from anyFrom. Empty and Null both show as an empty box, so a setting that was Null
// becomes Empty once it has been shown and applied.
QString anyText(const vb::Variant &v)
{
    return v.isEmpty() || v.isNull() ? QString() : vb::CStr(v);
}

// An any-type setting from its box: the text as typed, Empty when the box is empty.
vb::Variant anyFrom(const QLineEdit *e)
{
    // A typed number stays a string in the setting; nothing is converted here. The checks in
    // cmdApply_Click therefore see the text as it was typed.
    return e->text().isEmpty() ? vb::Variant() : vb::Variant(e->text());
}

// A spin box that takes what its rule takes (its range the rule's), refusing in words what it cannot take.
QSpinBox *spin(const grid::ColumnRule &rule, const QString &caption)
{
    // Created without a parent. The caller must add it to a layout of a page, which then makes the
    // page its owner.
    auto *s = new QSpinBox;
    grid::takeNumbers(s, rule, caption);
    return s;
}

using ui::named;

} // namespace

// The position in this list is the index into ArrGphShtNm, ArrGphStRow and ArrGphStCol, because
// the combo box index is used for them unchanged. Inserting or reordering a chart would pair the
// stored sheet names and positions with the wrong charts. The length must stay equal to
// VornSettings::kGraphCount for each stored entry to be reachable.
QStringList graphExportNames()
{
    return {QStringLiteral("IYLD share by unit"),
            QStringLiteral("YLL share by unit"),
            QStringLiteral("IDALY share by unit"),
            QStringLiteral("PDALY share by unit"),
            QStringLiteral("YLD and YLL rates per 1,000"),
            QStringLiteral("IDALY by age group"),
            QStringLiteral("Male-female ratios of YLD and YLL"),
            QStringLiteral("IDALY share by cause group"),
            QStringLiteral("PDALY share by cause group")};
}

// The settings are held by reference and must outlive the dialog. All pages are built before
// showSettings runs at the end, since that writes to controls on each of them and the pointers are
// null until their page is built.
frmVORNSetup::frmVORNSetup(VornSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmVORNSetup"));
    setWindowTitle(QStringLiteral("Preferences"));
    auto *top = new QVBoxLayout(this);
    SSTab1 = named(new QTabWidget, "SSTab1");
    top->addWidget(SSTab1);
    // The page order is relied on by number elsewhere: 1 refills the life table when its page is
    // chosen, 3 is opened by showEvent for the sheet names, and 4 is opened by cmdApply_Click when
    // a value is refused.
    const char *pages[] = {"Paths", "Standard Life Table", "Misc", "Exchange", "Display"};
    std::array<QWidget *, 5> w{};
    for (int i = 0; i < 5; ++i) {
        w[size_t(i)] = new QWidget;
        SSTab1->addTab(w[size_t(i)], QString::fromLatin1(pages[i]));
    }
    buildPathsPage(w[0]);
    buildLifeTablePage(w[1]);
    buildMiscPage(w[2]);
    buildExchangePage(w[3]);
    buildDisplayPage(w[4]);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = named(new QPushButton(QStringLiteral("OK")), "cmdOk");
    cmdApply = named(new QPushButton(QStringLiteral("&Apply")), "cmdApply");
    // Enter presses OK, unless another push button that takes Enter, such as Apply, has the focus.
    cmdOk->setDefault(true);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdApply);
    top->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { Ok_Click(); });
    // The button says what it did; File > Open and a new database apply through OK without a word of their own.
    connect(cmdApply, &QPushButton::clicked, this, [this] {
        // By now m_settings holds the applied values, so the path shown is the one that follows
        // from them. When Apply is refused, cmdApply_Click has done its own reporting and nothing
        // is added here.
        if (cmdApply_Click())
            ui::prompter().msgBox(QStringLiteral("The preferences are applied and kept in %1.")
                                      .arg(QDir::toNativeSeparators(setupFilePath(m_settings))),
                                  ui::vbInformation, QStringLiteral("Preferences"));
    });

    showSettings();
}

// The assignments inside the addRow calls set the public members, and the form gives the widgets
// to the page. The table combo box is left out of the watched controls: with a single item its
// choice cannot change.
void frmVORNSetup::buildPathsPage(QWidget *page)
{
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Database folder"), txtwklocation = named(new QLineEdit, "txtwklocation"));
    form->addRow(QStringLiteral("Database file"), txtVORNObj = named(new QLineEdit, "txtVORNObj"));
    txtVORNObj->setEnabled(false); // entered by File > Open and File > New
    form->addRow(QStringLiteral("Statistical output folder"), txtStatOut = named(new QLineEdit, "txtStatOut"));
    form->addRow(QStringLiteral("Import data folder"), txtImpData = named(new QLineEdit, "txtImpData"));
    form->addRow(QStringLiteral("Temporary folder"), txtTempArea = named(new QLineEdit, "txtTempArea"));
    form->addRow(QStringLiteral("Epidemiological table"), cmbVORNADW = named(new QComboBox, "cmbVORNADW"));
    // The computation reads DatADW by that name, so no other table can be chosen.
    cmbVORNADW->addItem(QStringLiteral("DatADW"));
    form->addRow(QStringLiteral("Sample percentage"),
                 txtSampPct = named(spin(entryRule(Entry::SamplePercent), QStringLiteral("Sample percentage")),
                                    "txtSampPct"));
    form->addRow(QStringLiteral("Busy sound"), txtBussy = named(new QLineEdit, "txtBussy"));
    form->addRow(QStringLiteral("Success sound"), txtSuccess = named(new QLineEdit, "txtSuccess"));
    form->addRow(QStringLiteral("Failure sound"), txtFailure = named(new QLineEdit, "txtFailure"));
    for (QWidget *c : std::initializer_list<QWidget *>{txtwklocation, txtVORNObj, txtStatOut, txtImpData, txtTempArea,
                                                       txtSampPct, txtBussy, txtSuccess, txtFailure})
        watch(c);
}

// The three buttons share the page as parent, so Qt makes them exclude one another. The table
// below them is a read-only preview of the chosen type, whether or not that choice has been
// applied.
void frmVORNSetup::buildLifeTablePage(QWidget *page)
{
    auto *box = new QVBoxLayout(page);
    auto *choice = new QHBoxLayout;
    choice->addWidget(OptBltStd = named(new QRadioButton(QStringLiteral("TAV")), "OptBltStd"));
    choice->addWidget(optBltZEV = named(new QRadioButton(QStringLiteral("ZEV")), "optBltZEV"));
    choice->addWidget(OptUsrdf = named(new QRadioButton(QStringLiteral("User defined")), "OptUsrdf"));
    choice->addStretch();
    box->addLayout(choice);
    FlexLftTable = named(new QTableWidget, "FlexLftTable");
    FlexLftTable->setColumnCount(3);
    FlexLftTable->setHorizontalHeaderLabels({QStringLiteral("Age"), QStringLiteral("Female"), QStringLiteral("Male")});
    FlexLftTable->verticalHeader()->hide();
    FlexLftTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->addWidget(FlexLftTable);
    // Moving from one button to another raises toggled twice, once for the button going off and
    // once for the one going on. The test on the argument makes the table fill once, after the new
    // button is set.
    for (QRadioButton *b : {OptBltStd, optBltZEV, OptUsrdf}) {
        watch(b);
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                fillFlexLftTable();
        });
    }
    // The settings' own table can be changed through DatLts() without the dialog being told, so
    // the preview is read again each time this page is chosen.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            fillFlexLftTable();
    });
}

void frmVORNSetup::buildMiscPage(QWidget *page)
{
    auto *box = new QVBoxLayout(page);

    auto *ages = new QGroupBox(QStringLiteral("Last age group"));
    auto *agesForm = new QFormLayout(ages);
    agesForm->addRow(QStringLiteral("Minimum"),
                     txtMinMaxAge = named(spin(wholeEntryRule(Quantity::Age), QStringLiteral("Minimum")),
                                          "txtMinMaxAge"));
    agesForm->addRow(QStringLiteral("Maximum"),
                     txtMaxMaxAge = named(spin(wholeEntryRule(Quantity::Age), QStringLiteral("Maximum")),
                                          "txtMaxMaxAge"));
    box->addWidget(ages);

    auto *pyramid = new QGroupBox(QStringLiteral("Population Pyramid"));
    auto *pyrForm = new QFormLayout(pyramid);
    pyrForm->addRow(QStringLiteral("Scale"), txtScale = named(new QLineEdit, "txtScale"));
    pyrForm->addRow(QStringLiteral("Major ticks"),
                    txtXMajTicks = named(spin(entryRule(Entry::AxisTicks), QStringLiteral("Major ticks")),
                                         "txtXMajTicks"));
    pyrForm->addRow(QStringLiteral("Last tick"),
                    txtXMax = named(spin(entryRule(Entry::AxisEnd), QStringLiteral("Last tick")), "txtXMax"));
    box->addWidget(pyramid);

    auto *lt = new QGroupBox(QStringLiteral("Abridged life table"));
    auto *ltForm = new QFormLayout(lt);
    ltForm->addRow(QStringLiteral("Method"), cmbLtMethod = named(new QComboBox, "cmbLtMethod"));
    // The item order is the stored code: iLtMethod is 0 for Standard, 1 for Keyfitz, 2 for
    // Reed-Merrell and 3 for Greville. A new method must go at the end, and the range test in
    // showSettings must grow with it.
    cmbLtMethod->addItems({QStringLiteral("Standard"), QStringLiteral("Keyfitz"), QStringLiteral("Reed-Merrell"),
                           QStringLiteral("Greville")});
    ltForm->addRow(QStringLiteral("Radix"), txtRadix = named(new QDoubleSpinBox, "txtRadix"));
    grid::takeNumbers(txtRadix, entryRule(Entry::Radix), QStringLiteral("Radix"));
    // QDoubleSpinBox rounds what it is given to its number of decimals, so a stored radix with
    // more than four is shown rounded, and Apply then stores the rounded value.
    txtRadix->setDecimals(4);
    ltForm->addRow(QStringLiteral("Keyfitz lower limit"), txtKFlwrlmt = named(new QLineEdit, "txtKFlwrlmt"));
    ltForm->addRow(QStringLiteral("Keyfitz upper limit"), txtKFupprlmt = named(new QLineEdit, "txtKFupprlmt"));
    ltForm->addRow(QStringLiteral("Greville c"), txtGreval = named(new QLineEdit, "txtGreval"));
    // The Keyfitz limits are ages; Greville's c a number from 0, which the method's own check judges.
    grid::takeNumbers(txtKFlwrlmt, entryRule(Quantity::Age), QStringLiteral("Keyfitz lower limit"));
    grid::takeNumbers(txtKFupprlmt, entryRule(Quantity::Age), QStringLiteral("Keyfitz upper limit"));
    grid::takeNumbers(txtGreval, entryRule(Entry::GrevilleC), QStringLiteral("Greville c"));
    box->addWidget(lt);
    box->addStretch();
    for (QWidget *c : std::initializer_list<QWidget *>{txtMinMaxAge, txtMaxMaxAge, txtScale, txtXMajTicks, txtXMax,
                                                       cmbLtMethod, txtRadix, txtKFlwrlmt, txtKFupprlmt, txtGreval})
        watch(c);
}

// The tab order matters here too: showEvent opens Chart Export as index 1 of SSTab2. The name
// boxes are one per row of kNames, while the chart boxes are a single set that shows one chart's
// entry at a time.
void frmVORNSetup::buildExchangePage(QWidget *page)
{
    auto *box = new QVBoxLayout(page);
    SSTab2 = named(new QTabWidget, "SSTab2");
    box->addWidget(SSTab2);

    auto *names = new QWidget;
    auto *namesForm = new QFormLayout(names);
    for (size_t i = 0; i < kNames.size(); ++i) {
        txtTblNm[i] = new QLineEdit;
        txtTblNm[i]->setObjectName(QStringLiteral("txtTblNm%1").arg(i));
        namesForm->addRow(QString::fromLatin1(kNames[i].second), txtTblNm[i]);
        watch(txtTblNm[i]);
    }
    SSTab2->addTab(names, QStringLiteral("Table Names"));

    auto *charts = new QWidget;
    auto *chartsForm = new QFormLayout(charts);
    chartsForm->addRow(QStringLiteral("Chart"), CmbExportList = named(new QComboBox, "CmbExportList"));
    // The items go in before the signal is connected below, so the automatic selection of the
    // first one calls nothing. The first chart's entry is loaded by showSettings instead.
    CmbExportList->addItems(graphExportNames());
    chartsForm->addRow(QStringLiteral("Sheet name"), txtShtName = named(new QLineEdit, "txtShtName"));
    chartsForm->addRow(QStringLiteral("Start row"),
                       txtstrowno = named(spin(entryRule(Entry::SheetPlace), QStringLiteral("Start row")),
                                          "txtstrowno"));
    chartsForm->addRow(QStringLiteral("Start column"),
                       txtstcolno = named(spin(entryRule(Entry::SheetPlace), QStringLiteral("Start column")),
                                          "txtstcolno"));
    chartsForm->addRow(QStringLiteral("Workbook name"), txtFlname = named(new QLineEdit, "txtFlname"));
    SSTab2->addTab(charts, QStringLiteral("Chart Export"));
    // The chosen chart's entry is kept when the sheet-name box loses the focus, and on Apply.
    connect(txtShtName, &QLineEdit::editingFinished, this, [this] { storeGraphEntry(); });
    connect(CmbExportList, &QComboBox::currentIndexChanged, this, [this](int k) {
        if (m_loading)
            return;
        // The order matters: storeGraphEntry files the boxes under m_graphShown, which still names
        // the chart being left, and showGraphEntry then moves it on. Going from chart 2 to chart
        // 5, the boxes are kept under 2, then m_graphShown becomes 5 and its entry is loaded. The
        // other way round, the typed values would be lost.
        storeGraphEntry();
        showGraphEntry(k);
    });
}

void frmVORNSetup::buildDisplayPage(QWidget *page)
{
    auto *box = new QHBoxLayout(page);
    auto *dec = new QGroupBox(QStringLiteral("Decimal places"));
    auto *decForm = new QFormLayout(dec);
    for (size_t i = 0; i < kDecimals.size(); ++i) {
        // A line edit and not a spin box, because an empty box is a value of its own here: anyFrom
        // turns it into Empty, which a spin box could not express.
        txtDecPlcs[i] = new QLineEdit;
        txtDecPlcs[i]->setObjectName(QStringLiteral("txtDecPlcs%1").arg(i));
        decForm->addRow(QString::fromLatin1(kDecimals[i].second), txtDecPlcs[i]);
        grid::takeNumbers(txtDecPlcs[i], entryRule(Entry::Decimals),
                          QStringLiteral("Decimal places, ") + QString::fromLatin1(kDecimals[i].second));
        watch(txtDecPlcs[i]);
    }
    decForm->addRow(QStringLiteral("Number of leading causes"),
                    txtNleadingCauses = named(new QLineEdit, "txtNleadingCauses"));
    grid::takeNumbers(txtNleadingCauses, entryRule(Entry::LeadingCauses), QStringLiteral("Number of leading causes"));
    watch(txtNleadingCauses);
    box->addWidget(dec);

    auto *widths = new QGroupBox(QStringLiteral("Column widths (twips)"));
    auto *grid = new QGridLayout(widths);
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QStringLiteral("Column %1").arg(c + 1)), 0, c + 1);
    for (size_t i = 0; i < kWidths.size(); ++i) {
        // Three boxes to a row. Index 19 (vpc2) gives area 6 and column 1, so the box lands in
        // grid row 7, column 2, beside "Population and deaths viewer". The added ones leave row 0
        // for the column headings and column 0 for the area captions.
        const int area = int(i / 3), col = int(i % 3);
        if (col == 0)
            grid->addWidget(new QLabel(QString::fromLatin1(kWidthAreas[size_t(area)])), area + 1, 0);
        txtColWidth[i] = spin(entryRule(Entry::ColumnWidth), QStringLiteral("Column width"));
        txtColWidth[i]->setObjectName(QStringLiteral("txtColWidth%1").arg(i));
        grid->addWidget(txtColWidth[i], area + 1, col + 1);
        watch(txtColWidth[i]);
    }
    box->addWidget(widths);
}

// Connects the change signal that fits the control's class to markChanged. A control of a class
// not listed is passed over without a word, so a new kind of control needs a branch here before
// its edits count.
void frmVORNSetup::watch(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        connect(e, &QLineEdit::textChanged, this, &frmVORNSetup::markChanged);
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(control))
        connect(d, &QDoubleSpinBox::valueChanged, this, &frmVORNSetup::markChanged);
    else if (auto *s = qobject_cast<QSpinBox *>(control))
        connect(s, &QSpinBox::valueChanged, this, &frmVORNSetup::markChanged);
    else if (auto *c = qobject_cast<QComboBox *>(control))
        connect(c, &QComboBox::currentIndexChanged, this, &frmVORNSetup::markChanged);
    else if (auto *r = qobject_cast<QRadioButton *>(control))
        connect(r, &QRadioButton::toggled, this, &frmVORNSetup::markChanged);
}

void frmVORNSetup::markChanged()
{
    // Setting a control from code raises the same signals as typing does. Without this test,
    // loading the dialog would itself count as an edit.
    if (m_loading)
        return;
    m_settings.anyChangeforApply = true;
    ui::holdTypedWork(this); // closing without Apply asks
}

// Overwrites what the controls hold, so it must not run while there are edits to keep. The
// m_loading flag is up for the whole load, which keeps the change signals from marking the
// settings as changed.
void frmVORNSetup::showSettings()
{
    m_loading = true;
    txtwklocation->setText(m_settings.txtwklocation);
    txtVORNObj->setText(m_settings.txtVORNObj);
    txtStatOut->setText(m_settings.sStatOutPath);
    txtImpData->setText(m_settings.sImpDataPath);
    txtTempArea->setText(m_settings.txtTempArea);
    // A spin box pulls a value outside its range to the nearest end. A setting outside its rule is
    // therefore shown corrected, and the next Apply stores the corrected number. The same holds
    // for the other spin boxes below.
    txtSampPct->setValue(m_settings.iSampPct);
    txtBussy->setText(m_settings.sLBussy);
    txtSuccess->setText(m_settings.sLSuccess);
    txtFailure->setText(m_settings.sLFailure);

    // Qt does not let the checked button of an exclusive group be unchecked, so the exclusion is
    // lifted for a moment to clear all three. Otherwise a type that matches no button would leave
    // the previous choice standing.
    for (QRadioButton *b : {OptBltStd, optBltZEV, OptUsrdf})
        b->setAutoExclusive(false), b->setChecked(false), b->setAutoExclusive(true);
    if (m_settings.iLTSType == 1)
        OptBltStd->setChecked(true);
    else if (m_settings.iLTSType == 3)
        optBltZEV->setChecked(true);
    else if (m_settings.iLTSType == 2)
        OptUsrdf->setChecked(true);
    // Checking a button above already fills the table through its signal. This call covers a type
    // that matches none of them, where no button goes on and the old rows would remain.
    fillFlexLftTable();

    txtMinMaxAge->setValue(m_settings.IMINMAXAGE);
    txtMaxMaxAge->setValue(m_settings.IMAXMAXAGE);
    txtScale->setText(m_settings.SCALE);
    txtXMajTicks->setValue(m_settings.XMAJTICKS);
    txtXMax->setValue(m_settings.XMAX);
    // A stored method outside 0 to 3 shows as Standard: 5 gives index 0, and the next Apply stores
    // 0.
    cmbLtMethod->setCurrentIndex(m_settings.iLtMethod >= 0 && m_settings.iLtMethod <= 3 ? m_settings.iLtMethod : 0);
    txtRadix->setValue(m_settings.LtRadix);
    txtKFlwrlmt->setText(anyText(m_settings.vKFlwrlmt));
    txtKFupprlmt->setText(anyText(m_settings.vKFupprlmt));
    txtGreval->setText(anyText(m_settings.vGreval));

    for (size_t i = 0; i < kNames.size(); ++i)
        txtTblNm[i]->setText(m_settings.*(kNames[i].first));
    for (size_t i = 0; i < kDecimals.size(); ++i)
        txtDecPlcs[i]->setText(anyText(m_settings.*(kDecimals[i].first)));
    txtNleadingCauses->setText(anyText(m_settings.NleadingCauses));
    for (size_t i = 0; i < kWidths.size(); ++i)
        txtColWidth[i]->setValue(m_settings.*(kWidths[i]));

    txtFlname->setText(m_settings.sGphFlNm);
    // A combo box without a selection reports -1. Raising that to 0 keeps m_graphShown a valid
    // index, which applyControls and storeGraphEntry use without testing it.
    m_graphShown = qMax(0, CmbExportList->currentIndex());
    showGraphEntry(m_graphShown);
    m_loading = false;
}

// Fills a settings struct without judging the values; cmdApply_Click does that afterwards. The
// target should begin as a copy of the live settings, because fields without a control, and the
// entries of charts not on show, are left as they are.
void frmVORNSetup::applyControls(VornSettings &t) const
{
    t.txtwklocation = normaliseFolder(txtwklocation->text());
    // The working folder is kept in two fields, and both are written here so that they agree after
    // an Apply.
    t.sWkLocation = t.txtwklocation;
    t.txtVORNObj = txtVORNObj->text().trimmed();
    t.sStatOutPath = normaliseFolder(txtStatOut->text());
    t.sImpDataPath = normaliseFolder(txtImpData->text());
    t.txtTempArea = normaliseFolder(txtTempArea->text());
    // The spin box gives an int and the field holds 16 bits. The rule's upper end must stay within
    // 32767, here and at the other int16_t casts, or the stored number would differ from the one
    // shown.
    t.iSampPct = int16_t(txtSampPct->value());
    // showSettings does not load this box, so Apply writes DatADW whatever the setting held
    // before.
    t.cmbVORNADW = cmbVORNADW->currentText().trimmed();
    t.sLBussy = txtBussy->text();
    t.sLSuccess = txtSuccess->text();
    t.sLFailure = txtFailure->text();
    // With no button set the type is 0 and the target keeps its own. A stored type that no button
    // stands for thus survives an Apply made for other reasons.
    if (const int type = chosenLifeTableType())
        t.iLTSType = int16_t(type);
    t.IMINMAXAGE = int16_t(txtMinMaxAge->value());
    t.IMAXMAXAGE = int16_t(txtMaxMaxAge->value());
    t.SCALE = txtScale->text();
    t.XMAJTICKS = txtXMajTicks->value();
    t.XMAX = txtXMax->value();
    t.iLtMethod = int16_t(cmbLtMethod->currentIndex());
    // A radix of 0 is stored as 1, so the box shows 1 after Apply.
    t.LtRadix = txtRadix->value() == 0 ? 1.0 : txtRadix->value();
    t.vKFlwrlmt = anyFrom(txtKFlwrlmt);
    t.vKFupprlmt = anyFrom(txtKFupprlmt);
    t.vGreval = anyFrom(txtGreval);
    for (size_t i = 0; i < kNames.size(); ++i)
        t.*(kNames[i].first) = txtTblNm[i]->text();
    for (size_t i = 0; i < kDecimals.size(); ++i)
        t.*(kDecimals[i].first) = anyFrom(txtDecPlcs[i]);
    t.NleadingCauses = anyFrom(txtNleadingCauses);
    for (size_t i = 0; i < kWidths.size(); ++i)
        t.*(kWidths[i]) = txtColWidth[i]->value();
    // Just the chart on show is taken from the boxes. The others were filed by storeGraphEntry
    // when they were left, and reach the target with the copy of the settings.
    const int k = m_graphShown;
    t.ArrGphShtNm[size_t(k)] = txtShtName->text();
    t.ArrGphStRow[size_t(k)] = int16_t(txtstrowno->value());
    t.ArrGphStCol[size_t(k)] = int16_t(txtstcolno->value());
    t.sGphFlNm = txtFlname->text();
}

int frmVORNSetup::chosenLifeTableType() const
{
    if (OptBltStd->isChecked())
        return 1;
    if (optBltZEV->isChecked())
        return 3;
    if (OptUsrdf->isChecked())
        return 2;
    return 0;
}

// The texts are set with m_loading down, so a folder or name that differs from the one shown
// counts as an edit and waits for Apply. If Apply is then called while the dialog is hidden, it
// first reloads the controls from the settings, so such a caller must put the same values into the
// settings as well.
void frmVORNSetup::setDatabase(const QString &folder, const QString &fileName)
{
    txtwklocation->setText(folder);
    txtVORNObj->setText(fileName);
    txtVORNObj->setEnabled(true);
}

void frmVORNSetup::fillFlexLftTable()
{
    // The type comes from the buttons and not from iLTSType, so the preview follows a choice that
    // is not applied yet.
    const vb::Variant t = standardLifeTable(m_settings, chosenLifeTableType());
    // Deletes the old cells but keeps the column headings, which are set once when the page is
    // built.
    FlexLftTable->clearContents();
    // With no table for the type, or one that is not two-dimensional, the grid is left with no
    // rows.
    if (!t.isArray() || t.array().rank() != 2) {
        FlexLftTable->setRowCount(0);
        return;
    }
    const vb::VArray &a = t.array();
    // The array may start at any index, so rows and columns are counted from its lower bounds: a
    // first dimension of 0 to 18 and one of 1 to 19 both give 19 rows.
    const int rows = a.ubound(1) - a.lbound(1) + 1;
    FlexLftTable->setRowCount(rows);
    // A table with fewer than three columns leaves the rest blank. With a second dimension of 1 to
    // 2, Age and Female are filled and the loop stops before Male, since 1 + 2 is above 2. Further
    // columns are not shown. The grid owns the items it is given.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3 && a.lbound(2) + c <= a.ubound(2); ++c)
            FlexLftTable->setItem(r, c, new QTableWidgetItem(anyText(a(a.lbound(1) + r, a.lbound(2) + c))));
}

void frmVORNSetup::showGraphEntry(int k)
{
    // A combo box reports -1 when nothing is selected. Such an index is ignored, so m_graphShown
    // keeps its last valid value.
    if (k < 0 || k >= VornSettings::kGraphCount)
        return;
    // The earlier value is put back at the end instead of false, because showSettings calls this
    // in the middle of its own load and the flag must stay up until that is finished.
    const bool loading = m_loading;
    m_loading = true;
    m_graphShown = k;
    txtShtName->setText(m_settings.ArrGphShtNm[size_t(k)]);
    txtstrowno->setValue(m_settings.ArrGphStRow[size_t(k)]);
    txtstcolno->setValue(m_settings.ArrGphStCol[size_t(k)]);
    m_loading = loading;
}

// Files the boxes under the chart they were loaded for, so it must run before m_graphShown
// changes. The workbook name is one for all charts and is kept along with whichever entry is
// stored.
void frmVORNSetup::storeGraphEntry()
{
    const size_t k = size_t(m_graphShown);
    m_settings.ArrGphShtNm[k] = txtShtName->text();
    m_settings.ArrGphStRow[k] = int16_t(txtstrowno->value());
    m_settings.ArrGphStCol[k] = int16_t(txtstcolno->value());
    m_settings.sGphFlNm = txtFlname->text();
}

bool frmVORNSetup::Write_To_Vorn_Stp()
{
    // The namespace is needed: the bare name would find this member function and not the writer.
    // It writes m_settings, so edits still waiting in the controls are not part of the file.
    const WriteResult w = vorn::Write_To_Vorn_Stp(m_settings);
    ui::showNotices(w.notices);
    return w.written;
}

bool frmVORNSetup::cmdApply_Click()
{
    // A hidden dialog holds no edits: callers that changed the settings themselves (File > Open, a new
    // database) get those applied, not what the controls showed when it was last open.
    if (!isVisible())
        showSettings();
    // The edits are committed only together with the file, so memory and Vorn.stp never part ways.
    VornSettings candidate = m_settings;
    // The edits go into a copy. Each early return below leaves the live settings as they were and
    // the typed values in the controls.
    applyControls(candidate);
    // The file takes only what its reader takes back: a refused value would block every later rewrite.
    QString fault = leadingCausesFault(candidate.NleadingCauses);
    QLineEdit *at = txtNleadingCauses;
    QString label = QStringLiteral("Number of leading causes");
    // The loop ends at the first fault, before the box and caption are moved on, so both still
    // belong to the refused value. A fault in row 2 leaves txtDecPlcs[2] and "Decimal places,
    // Deaths view" for the message. A fault in the number of leading causes skips the loop
    // altogether.
    for (size_t i = 0; i < kDecimals.size() && fault.isEmpty(); ++i) {
        fault = decimalsFault(candidate.*(kDecimals[i].first));
        at = txtDecPlcs[i];
        label = QStringLiteral("Decimal places, ") + QString::fromLatin1(kDecimals[i].second);
    }
    if (!fault.isEmpty()) {
        // The box must be on the visible page before it can take the focus at the end. All the
        // boxes checked here are on Display, page 4.
        SSTab1->setCurrentIndex(4);
        ui::prompter().msgBox(QStringLiteral("%1 is \"%2\": %3. Nothing is applied.").arg(label, at->text(), fault),
                              ui::vbExclamation, QStringLiteral("Preferences"));
        at->setFocus();
        return false;
    }
    const WriteResult w = vorn::Write_To_Vorn_Stp(candidate);
    ui::showNotices(w.notices);
    if (!w.written)
        return false;
    // Assigns through the reference, so whoever else holds the settings struct sees the new values
    // from here on. The candidate is copied as the writer left it, with its substitutions.
    m_settings = candidate;
    showSettings(); // the writer's substitutions (0 -> 45 ...) show at once
    ui::holdTypedWork(this, false);
    // Sent last, when settings, file and controls agree, so a slot that reads the settings finds
    // the applied values. The request to open the database goes out before the one that arms the
    // initialiser.
    emit databaseOpenRequested(studyDatabasePath(m_settings));
    emit initialiserArmRequested();
    return true;
}

bool frmVORNSetup::Ok_Click()
{
    // When Apply is refused the dialog stays open with the edits, and the caller learns it from
    // the result.
    if (!cmdApply_Click())
        return false;
    QDialog::accept();
    return true;
}

void frmVORNSetup::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Reloading then would wipe out edits in progress, so the controls are loaded just when the
    // program shows the dialog.
    if (!event->spontaneous()) {
        showSettings();
        m_settings.frmVrnsetupLoaded = true;
        // A request for one showing: the dialog opens at Exchange, Chart Export, and the flag is
        // cleared so that the next showing stays on the page last used.
        if (m_settings.bAskShtNames) {
            SSTab1->setCurrentIndex(3);
            SSTab2->setCurrentIndex(1);
            m_settings.bAskShtNames = false;
        }
    }
    QDialog::showEvent(event);
}

void frmVORNSetup::reject()
{
    // Closed without Apply: the edits are dropped; the settings were never changed by them.
    m_settings.anyChangeforApply = false;
    // A pending request for the sheet names ends with the closing, so it cannot turn the page at a
    // later showing.
    m_settings.bAskShtNames = false;
    ui::holdTypedWork(this, false);
    QDialog::reject();
}

} // namespace vorn
