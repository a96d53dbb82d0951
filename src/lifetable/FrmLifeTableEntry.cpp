// The life-table entry window: its handlers move texts between the controls and LifeTableTool.
#include "lifetable/FrmLifeTableEntry.h"
#include "platform/ui/ScreenFit.h"
#include "setup/EntryRule.h"
#include "platform/ui/Notice.h"
#include "lifetable/LifeTableForms.h"
#include "lifetable/frmLifeTable.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/grid/GridFit.h"
#include "platform/grid/NumberBox.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "util/ArrayManager.h"
#include "util/GridArray.h"
#include "util/GridEdit.h"
#include "util/GridView.h"
#include "util/NamedControls.h"
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

// showBubble shows this text while the pointer is over txtImrDnmtr; the two texts after it belong
// to Optkeyfitz and Optnewell.
const QString kImrHelp = QStringLiteral(
    "IMR is usually expressed per 1000 live births. Hence the default is 1000. If, however you have entered IMR in "
    "decimals or have taken q0 value from life table directly (Note: Life table q0 is equivalent to IMR) then "
    "simply set the IMR Denominator =1");
const QString kKeyfitzHelp = QStringLiteral(
    "Keyfitz N. Introduction to the Mathematics of Population, Addison-Wesley, 1968");
const QString kStandardHelp = QStringLiteral(
    "Preston S.H., Heuveline P., Guillot M. Demography: Measuring and Modeling Population Processes, 2001");

// The key as the old key-press handlers saw it: its character code, Backspace 8, Enter 13; 0 for keys that
// type nothing (arrows, Delete, Tab go on to the box as they are).
int asciiOf(const QKeyEvent *k)
{
    // Backspace and Enter carry control characters below 32 as their text, which the last line
    // turns into 0, so they have to be picked out by key code first.
    if (k->key() == Qt::Key_Backspace)
        return ui::key::Back;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        return ui::key::Return;
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Escape)
        return 0;
    const QString t = k->text();
    // The isEmpty test must come first, since at(0) needs at least one character. The key 5 gives
    // 53, while a control character such as the one Ctrl+C sends (3) gives 0.
    return t.isEmpty() || t.at(0).unicode() < 32 ? 0 : t.at(0).unicode();
}

// The parent owns the returned box. The width is only a minimum, so a layout may still widen it.
QLineEdit *box(QWidget *parent, const QString &text, int widthTwips)
{
    auto *b = new QLineEdit(text, parent);
    b->setMinimumWidth(ui::twipsToPixelsX(widthTwips));
    return b;
}

// The data grid's columns: the age at the start of each group, its death rate as typed (per the ASDR
// denominator, which may be set after the rates are typed, so any denominator the box takes) and, for Keyfitz's
// method, the population.
grid::GridColumns dataColumns(bool keyfitz)
{
    grid::GridColumns columns = {
        {QStringLiteral("Agex"), 0, entryRule(Quantity::Age)},
        {QStringLiteral("ASDR"), 0, entryRulePer(Quantity::DeathRate, entryRule(Entry::Denominator).max)}};
    // The population goes last so that ages and rates keep columns 0 and 1 under every method;
    // cmdGenAgeGrps_Click writes the ages to column 0 by number.
    if (keyfitz)
        columns.push_back({QStringLiteral("Pop"), 0, entryRule(Quantity::Population)});
    return columns;
}

// Empty and Null both read as an empty text, so callers can test for an unset setting with isEmpty
// alone, as changeEvent and methodChosen do.
QString settingText(const vb::Variant &v)
{
    return v.isEmpty() || v.isNull() ? QString() : vb::CStr(v);
}

} // namespace

// Works in three stages whose order matters: the controls are built, then the signals, filters and
// entry rules are attached, then the stored settings are loaded. Loading comes last because
// methodChosen and SetDatasHeaders use the grid, the Keyfitz limits and the Greville box, which
// must exist by then.
FrmLifeTableEntry::FrmLifeTableEntry(const LifeTableEnv &env, QWidget *parent) : QWidget(parent, Qt::Window), m_env(env)
{
    setObjectName(QString::fromLatin1(kFrmLifeTableEntry));
    setWindowTitle(QStringLiteral("LifeTable: Input Data And Choice Of Computational Method"));
    // Closing the window deletes it, so it must be created on the heap, and a pointer kept
    // elsewhere is dangling after close().
    setAttribute(Qt::WA_DeleteOnClose);

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::StyledPanel);
    txtIMR = box(Frame1, QStringLiteral("0"), 1410);
    txtIMR->setObjectName(QStringLiteral("txtIMR"));
    txtIMR->setToolTip(QStringLiteral("Infant Mortality Rate"));
    txtImrDnmtr = box(Frame1, QStringLiteral("1000"), 915);
    txtImrDnmtr->setObjectName(QStringLiteral("txtImrDnmtr"));
    txtPGR = box(Frame1, QStringLiteral("0"), 1410);
    txtPGR->setObjectName(QStringLiteral("txtPGR"));
    TxtAsdrDnmtr = box(Frame1, QStringLiteral("1"), 915);
    TxtAsdrDnmtr->setObjectName(QStringLiteral("TxtAsdrDnmtr"));
    txtlftdec = box(Frame1, QString(), 1335);
    txtlftdec->setObjectName(QStringLiteral("txtlftdec"));
    // Two characters at most, so no more than 99 can be typed.
    txtlftdec->setMaxLength(2);
    auto *f1 = new QGridLayout(Frame1);
    f1->addWidget(new QLabel(QStringLiteral("IMR"), Frame1), 0, 0);
    f1->addWidget(txtIMR, 0, 1);
    f1->addWidget(new QLabel(QStringLiteral("IMR Denominator"), Frame1), 0, 2);
    f1->addWidget(txtImrDnmtr, 0, 3);
    f1->addWidget(new QLabel(QStringLiteral("PGR"), Frame1), 1, 0);
    f1->addWidget(txtPGR, 1, 1);
    f1->addWidget(new QLabel(QStringLiteral("ASDR Denominator"), Frame1), 1, 2);
    f1->addWidget(TxtAsdrDnmtr, 1, 3);
    f1->addWidget(new QLabel(QStringLiteral("Decimal:"), Frame1), 2, 0);
    f1->addWidget(txtlftdec, 2, 1);

    FramAgeGrp = new QGroupBox(QStringLiteral("Customize age groups."), this);
    // Radio buttons exclude each other among those with the same parent. The separate boxes
    // Frame2, Frame3 and Frame4 therefore let one initial pattern, one middle interval and one
    // method be checked at the same time; moving a button to another parent would change its
    // group.
    Frame2 = new QGroupBox(QStringLiteral("Initial age groups (IAG)"), FramAgeGrp);
    optAge1 = new QRadioButton(QStringLiteral("0 , 1-4 ..."), Frame2);
    optAge2 = new QRadioButton(QStringLiteral("0 , 1 , 2-4 ..."), Frame2);
    optAge3 = new QRadioButton(QStringLiteral("0-5 ..."), Frame2);
    optAge4 = new QRadioButton(QStringLiteral("0-10 ..."), Frame2);
    auto *f2 = new QVBoxLayout(Frame2);
    for (QRadioButton *o : {optAge1, optAge2, optAge3, optAge4})
        f2->addWidget(o);
    Frame3 = new QGroupBox(QStringLiteral("Middle age groups"), FramAgeGrp);
    OptMAge5 = new QRadioButton(QStringLiteral("5 year intervals"), Frame3);
    OptMAge10 = new QRadioButton(QStringLiteral("10 year intervals"), Frame3);
    auto *f3 = new QVBoxLayout(Frame3);
    f3->addWidget(OptMAge5);
    f3->addWidget(OptMAge10);
    auto *lastAgeRow = new QHBoxLayout;
    lastAgeRow->addWidget(new QLabel(QStringLiteral("Last Age: "), FramAgeGrp));
    txtLage = box(FramAgeGrp, QStringLiteral("70"), 1275);
    txtLage->setObjectName(QStringLiteral("txtLage"));
    lastAgeRow->addWidget(txtLage);
    f3->addLayout(lastAgeRow);
    cmdGenAgeGrps = new QPushButton(QStringLiteral("Generate Age Groups"), FramAgeGrp);

    Frame4 = new QGroupBox(QStringLiteral("Select Computational Method"), FramAgeGrp);
    Optnewell = new QRadioButton(QStringLiteral("Standard"), Frame4);
    Optkeyfitz = new QRadioButton(QStringLiteral(" Keyfitz"), Frame4);
    Optrdmrll = new QRadioButton(QStringLiteral(" Reed-Merrell"), Frame4);
    Optrdmrll->setToolTip(QStringLiteral("As Described In  Reedmerrell..."));
    OptGre = new QRadioButton(QStringLiteral(" Greville"), Frame4);
    OptGre->setToolTip(QStringLiteral("As Described In  Grevil..."));
    Label3 = new QLabel(QStringLiteral("GrevilleC"), Frame4);
    Rngval = box(Frame4, QStringLiteral(" "), 1455);
    frKFConst = new QGroupBox(QStringLiteral(" Age range to  Keyfitz's Correction"), Frame4);
    txtKFlwrlmt = box(frKFConst, QString(), 1455);
    txtKFupprlmt = box(frKFConst, QString(), 1455);
    auto *kf = new QGridLayout(frKFConst);
    kf->addWidget(new QLabel(QStringLiteral(" Lower Limit"), frKFConst), 0, 0);
    kf->addWidget(txtKFlwrlmt, 0, 1);
    kf->addWidget(new QLabel(QStringLiteral(" Upper Limit"), frKFConst), 1, 0);
    kf->addWidget(txtKFupprlmt, 1, 1);
    auto *f4 = new QGridLayout(Frame4);
    f4->addWidget(Optnewell, 0, 0);
    f4->addWidget(Optkeyfitz, 1, 0);
    f4->addWidget(Optrdmrll, 2, 0);
    f4->addWidget(OptGre, 3, 0);
    f4->addWidget(frKFConst, 0, 1, 3, 2);
    f4->addWidget(Label3, 3, 1);
    f4->addWidget(Rngval, 3, 2);

    auto *ag = new QGridLayout(FramAgeGrp);
    ag->addWidget(Frame2, 0, 0);
    ag->addWidget(Frame3, 0, 1);
    ag->addWidget(cmdGenAgeGrps, 1, 0, 1, 2);
    ag->addWidget(Frame4, 2, 0, 1, 2);

    Frame5 = new QFrame(this);
    datas = namedGrid("datas", Frame5);
    // Ages and rates (and the Keyfitz populations), a row each; Enter on the last row and a longer paste add rows.
    grid::GridContract lifeTable = grid::GridContract::editable(grid::readOnlyCells(), true);
    lifeTable.deleteRemovesRows = true;
    // Declared with the three Keyfitz columns, the widest layout; SetDatasHeaders later sets the
    // column count to 2 or 3 to suit the method.
    datas->declare(grid::declareColumns(lifeTable, dataColumns(true)));
    grid::FlexGridModel &g = datas->model();
    // One heading row and one blank row to type in.
    g.setRows(2);
    g.setCols(int(dataColumns(true).size()));
    g.setFixedRows(1);
    g.setFixedCols(0);
    auto *f5 = new QVBoxLayout(Frame5);
    f5->setContentsMargins(0, 0, 0, 0);
    f5->addWidget(datas);
    datas->setMinimumSize(ui::twipsToPixels(3660, 4500));

    cmdLTGen = new QPushButton(QStringLiteral("&Generate Life Table"), this);
    cmdIntpr = new QPushButton(QStringLiteral("&Call Interpolator..."), this);
    cdmExit = new QPushButton(QStringLiteral("E&xit"), this);
    // Belongs to no layout, because showBubble lays it over the other controls at a place of its
    // own.
    TxtBblHlp = new QLabel(this);
    TxtBblHlp->setWordWrap(true);
    TxtBblHlp->setMargin(3);
    TxtBblHlp->setAutoFillBackground(true);
    TxtBblHlp->setFrameShape(QFrame::Box);
    TxtBblHlp->setStyleSheet(QStringLiteral("background-color: palette(tooltip-base); color: palette(tooltip-text)"));
    TxtBblHlp->hide();
    m_editor = new GridEditor(this);
    m_editor->attach(*datas);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdLTGen);
    buttons->addWidget(cmdIntpr);
    buttons->addWidget(cdmExit);
    buttons->addStretch();
    auto *layout = new QGridLayout(this);
    layout->addWidget(Frame1, 0, 0);
    layout->addWidget(FramAgeGrp, 1, 0);
    layout->addWidget(Frame5, 0, 1, 2, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    connect(cmdGenAgeGrps, &QPushButton::clicked, this, [this] { cmdGenAgeGrps_Click(); });
    connect(cmdLTGen, &QPushButton::clicked, this, [this] { cmdLTGen_Click(); });
    connect(cmdIntpr, &QPushButton::clicked, this, [this] {
        // The callback may be left unset, and the button then does nothing.
        if (m_env.showInterpolator)
            m_env.showInterpolator();
    });
    connect(cdmExit, &QPushButton::clicked, this, [this] { close(); });
    // The position in this array is the method number that methodChosen stores in iLtMethod. The
    // order must therefore agree with stored[] further down and with LtKeyfitz and LtGreville, or
    // a button would select another method than its caption says.
    const QRadioButton *methods[] = {Optnewell, Optkeyfitz, Optrdmrll, OptGre};
    for (int m = 0; m < 4; ++m)
        connect(methods[m], &QRadioButton::clicked, this, [this, m] { methodChosen(m); });
    // The 0-10 pattern is offered only beside 10-year middle groups. The clicked signal comes from
    // the user's click and not from setChecked, so the loading code has to hide optAge4 itself.
    connect(OptMAge10, &QRadioButton::clicked, this, [this] { optAge4->show(); });
    connect(OptMAge5, &QRadioButton::clicked, this, [this] { optAge4->hide(); });
    // One filter serves several purposes: the boxes are watched for Enter and for losing focus,
    // the two method buttons for their help text, and the grid and frames so that the pointer
    // entering them hides that text.
    for (QObject *o : std::initializer_list<QObject *>{txtIMR, txtImrDnmtr, txtPGR, TxtAsdrDnmtr, txtlftdec, txtLage,
                                                       Optnewell, Optkeyfitz, datas, FramAgeGrp, Frame1, Frame4})
        o->installEventFilter(this);
    // The boxes take figures by the rules of their quantities (the IMR per its denominator's live births).
    auto imrRule = [this] {
        // The limit grows with the denominator: 1000 gives a factor of 1, 100000 a factor of 100.
        // An empty or zero denominator counts as 1, which gives 0.001, so the factor never falls
        // to 0 while the user is retyping the box.
        const double per = std::max(1.0, vb::Val(txtImrDnmtr->text()));
        grid::takeNumbers(txtIMR, entryRulePer(Quantity::InfantMortality, per / 1000), QStringLiteral("IMR"));
    };
    // Called once by hand, since the default 1000 was set before the connection below and no
    // textChanged will report it. After that each edit of the denominator renews the rule of the
    // IMR box.
    imrRule();
    connect(txtImrDnmtr, &QLineEdit::textChanged, this, imrRule);
    grid::takeNumbers(txtImrDnmtr, entryRule(Entry::Denominator), QStringLiteral("IMR per (live births)"));
    grid::takeNumbers(txtPGR, entryRule(Quantity::GrowthRate), QStringLiteral("PGR"));
    grid::takeNumbers(TxtAsdrDnmtr, entryRule(Entry::Denominator), QStringLiteral("ASDR per (persons)"));
    grid::takeNumbers(txtlftdec, entryRule(Entry::Decimals), QStringLiteral("Decimals"));
    grid::takeNumbers(txtLage, entryRule(Quantity::Age), QStringLiteral("Last age"));
    grid::takeNumbers(Rngval, entryRule(Entry::GrevilleC), QStringLiteral("Greville c"));
    // A right click on the grid hands it to doPop; where that callback is unset the click is
    // ignored here.
    connect(&g, &grid::FlexGridModel::mouseDown, this, [this](int button, int, float, float) {
        if (button == grid::flex::RightButton && m_env.doPop)
            m_env.doPop(*datas);
    });
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Controls, {m_editor->box()});

    // Loading: the stored decimals, 5-year middle groups, the stored method, the first initial pattern.
    resize(ui::twipsToPixels(8520, 7140));
    ui::placeOnScreen(*this, ui::twipsToPixelsPoint(10, 10));
    txtlftdec->setText(settingText(m_env.settings->LfTbDecPlcs));
    OptMAge5->setChecked(true);
    optAge4->hide();
    frKFConst->hide();
    Rngval->hide();
    Label3->hide();
    QRadioButton *stored[] = {Optnewell, Optkeyfitz, Optrdmrll, OptGre};
    const int method = m_env.settings->iLtMethod;
    // A stored number outside 0..3 would index past the array. In that case no method button is
    // checked, and the Keyfitz and Greville controls stay hidden as set just above.
    if (method >= 0 && method <= 3) {
        stored[method]->setChecked(true);
        // setChecked does not emit clicked, so the method's controls and stored values have to be
        // brought up by this call.
        methodChosen(method);
    }
    optAge1->setChecked(true);
    // methodChosen has already laid out the columns for a valid stored method; this call also
    // covers a stored number outside 0..3, for which methodChosen was not run.
    SetDatasHeaders();
    // The rates typed are kept nowhere but here: closing once some are typed asks.
    ui::watchTypedWork(this);
}

// Takes the decimals from the shared settings again each time the window becomes active, so a
// value changed elsewhere in the meantime shows here.
void FrmLifeTableEntry::changeEvent(QEvent *event)
{
    // ActivationChange arrives both when the window gains and when it loses activation;
    // isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        const QString stored = settingText(m_env.settings->LfTbDecPlcs);
        // The 2 is a default for the box alone. It reaches the settings when txtlftdec next loses
        // the focus, through eventFilter.
        txtlftdec->setText(stored.isEmpty() ? QStringLiteral("2") : stored);
    }
    QWidget::changeEvent(event);
}

// Runs on a click and once at loading. The choice is kept in the shared settings rather than in a
// member, and SetDatasHeaders and entry() read it from there.
void FrmLifeTableEntry::methodChosen(int method)
{
    ui::guardHandler(
        [&] {
            VornSettings &s = *m_env.settings;
            // Stored before anything else, because SetDatasHeaders at the end decides from
            // iLtMethod whether to add the population column. The narrowing loses nothing, as both
            // callers pass 0..3.
            s.iLtMethod = int16_t(method);
            frKFConst->setVisible(method == LtKeyfitz);
            Rngval->setVisible(method == LtGreville);
            Label3->setVisible(method == LtGreville);
            if (method == LtKeyfitz) {
                txtKFlwrlmt->setText(settingText(s.vKFlwrlmt));
                txtKFupprlmt->setText(settingText(s.vKFupprlmt));
            } else if (method == LtGreville) {
                // The default is written into the settings and not just into the box, so it is
                // found there the next time Greville is chosen. A value already stored is kept.
                if (s.vGreval.isNull() || settingText(s.vGreval).isEmpty())
                    s.vGreval = vb::Variant(1.099658856);
                Rngval->setText(settingText(s.vGreval));
            }
            SetDatasHeaders();
        },
        ui::plainError());
}

// Fits the grid to the method in the settings: two columns, or three for Keyfitz. Call it after
// iLtMethod has changed, otherwise the layout follows the previous method.
void FrmLifeTableEntry::SetDatasHeaders()
{
    ui::guardHandler(
        [&] {
            grid::FlexGridModel &g = datas->model();
            const bool keyfitz = m_env.settings->iLtMethod == LtKeyfitz;
            const grid::GridColumns columns = dataColumns(keyfitz);
            // The column count is set first so that every column exists when the headings, rules
            // and widths are applied to it.
            g.setCols(int(columns.size()));
            grid::layOutColumns(g, columns);
            FnAutoColWidth(g, false, datas);
            // Room for a typed rate or population beside the headings, which show whole in their bold face.
            for (int c = 0; c < g.cols(); ++c)
                g.setColWidth(c, std::max(1100, grid::textWidthTwips(*datas, g.textMatrix(0, c), true) + 150));
        },
        ui::plainError());
}

// The middle interval in years, or 0 when neither button is checked. Age generation and the check
// of the last age both take it from here, so they work with the same interval.
int FrmLifeTableEntry::middleStep() const
{
    return OptMAge10->isChecked() ? 10 : OptMAge5->isChecked() ? 5 : 0;
}

void FrmLifeTableEntry::cmdGenAgeGrps_Click()
{
    ui::guardHandler(
        [&] {
            // An empty box would be read by Val as a last age of 0, so it is turned away before
            // any ages are generated.
            if (txtLage->text().isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("enter value for Last age Groupe:"), ui::vbOKOnly);
                return;
            }
            // The 10-year pattern is what remains when none of the first three buttons is checked.
            const LtInitialAges pattern = optAge1->isChecked()   ? LtInitialAges::ZeroOneFour
                                          : optAge2->isChecked() ? LtInitialAges::ZeroOneTwo
                                          : optAge3->isChecked() ? LtInitialAges::FiveYears
                                                                 : LtInitialAges::TenYears;
            const QStringList ages = ltGeneratedAges(pattern, middleStep(), vb::Val(txtLage->text()));
            grid::FlexGridModel &g = datas->model();
            // One row more than there are ages, for the heading: 18 ages make 19 rows, and age r
            // goes to row r + 1. The grid is resized before the loop so that each of those rows
            // exists.
            g.setRows(int(ages.size()) + 1);
            // Only the age column is written here; the rates and populations are the user's to
            // type.
            for (int r = 0; r < ages.size(); ++r)
                g.setTextMatrix(r + 1, 0, ages[r]);
        },
        ui::plainError());
}

// Gathers the input as plain text, without checking or converting it; generateLifeTable receives
// it as typed. The object holds its own copies, so later edits in the window do not alter it.
LtEntry FrmLifeTableEntry::entry() const
{
    LtEntry e;
    const grid::FlexGridModel &g = datas->model();
    // Starts below the heading row and takes every other row, blank ones included. Each row holds
    // two texts, or three under Keyfitz, in the column order of dataColumns.
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        QStringList row;
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            row << g.textMatrix(r, c);
        e.rows.push_back(row);
    }
    e.imr = txtIMR->text();
    e.imrDenominator = txtImrDnmtr->text();
    e.pgr = txtPGR->text();
    e.asdrDenominator = TxtAsdrDnmtr->text();
    e.kfLower = txtKFlwrlmt->text();
    e.kfUpper = txtKFupprlmt->text();
    e.greville = Rngval->text();
    // Read from the settings and not from the buttons; methodChosen keeps the two in step on every
    // click.
    e.method = m_env.settings->iLtMethod;
    return e;
}

void FrmLifeTableEntry::cmdLTGen_Click()
{
    ui::guardHandler(
        [&] {
            ui::PrompterNotices boxes;
            LtGenerated table;
            // On false the handler ends without opening the table window, and the entries stay in
            // place. The notices go through boxes, which is passed in for that purpose.
            if (!generateLifeTable(entry(), *m_env.settings, &boxes, table))
                return;
            // The table is handed on only if the registry returns the form; a null pointer skips
            // the call.
            if (auto *w = ui::forms().form<frmLifeTable>(QString::fromLatin1(kFrmLifeTable)))
                w->showTable(table);
        },
        ui::plainError());
}

// Shows the help text that belongs to the given control, or hides the bubble for a control that
// has none. The places are fixed positions in twips, converted to pixels and then fitted to the
// current window size.
void FrmLifeTableEntry::showBubble(QWidget *over)
{
    QString text;
    QRect place;
    if (over == txtImrDnmtr) {
        text = kImrHelp;
        place = ui::twipsToPixelsRect(4100, 550, 3500, 400);
    } else if (over == Optkeyfitz) {
        text = kKeyfitzHelp;
        place = ui::twipsToPixelsRect(900, 5200, 3500, 500);
    } else if (over == Optnewell) {
        text = kStandardHelp;
        place = ui::twipsToPixelsRect(1000, 4900, 3500, 500);
    }
    if (text.isEmpty()) {
        TxtBblHlp->hide();
        return;
    }
    // Set before the height is worked out, because heightForWidth measures the text the label
    // holds at that moment.
    TxtBblHlp->setText(text);
    // As tall as its wrapped text needs, and inside the window.
    place.setHeight(std::max(place.height(), TxtBblHlp->heightForWidth(place.width())));
    // In a window 500 pixels wide, a bubble 230 wide placed at 290 moves left to 270. In a window
    // narrower than the bubble the difference is negative, and the outer max puts the left edge at
    // 0 so that the start of the text shows. The top is treated the same way, which is why the
    // height had to be settled first.
    place.moveLeft(std::max(0, std::min(place.left(), width() - place.width())));
    place.moveTop(std::max(0, std::min(place.top(), height() - place.height())));
    TxtBblHlp->setGeometry(place);
    TxtBblHlp->show();
    // The bubble overlaps its sibling controls, so it has to be brought to the front of them.
    TxtBblHlp->raise();
}

// Watches the controls registered in the constructor and acts beside them: the branches for
// pointer, focus and keys return false, so the control still receives the event. Other event types
// go to the base class.
bool FrmLifeTableEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        // The comparison also makes the cast sound, since these three are known to be widgets.
        if (watched == txtImrDnmtr || watched == Optkeyfitz || watched == Optnewell)
            showBubble(static_cast<QWidget *>(watched));
        else if (watched == datas || watched == FramAgeGrp || watched == Frame1 || watched == Frame4)
            TxtBblHlp->hide();
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtLage) {
            // An empty message means that the last age is accepted for the chosen middle interval;
            // otherwise the message is shown and the box emptied.
            const QString message = ltLastAgeMessage(txtLage->text(), middleStep());
            if (!message.isEmpty()) {
                ui::prompter().msgBox(message, ui::vbInformation + ui::vbQuestion, kLtLastAgeTitle);
                txtLage->clear();
                // The focus is still on its way to another control during FocusOut, so setting it
                // back at once could be overridden. The zero timer waits until the event loop runs
                // again, and with txtLage as its context the call is dropped if the box has been
                // deleted by then.
                QTimer::singleShot(0, txtLage, [box = txtLage] { box->setFocus(); });
            }
        } else if (watched == txtlftdec) {
            // Saved on leaving the box and not on each key, as the text typed. If it is left
            // empty, changeEvent shows 2 at the next activation.
            m_env.settings->LfTbDecPlcs = vb::Variant(txtlftdec->text());
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // The boxes type by their rules; Enter shows a figure as it is read.
    const int ascii = asciiOf(static_cast<QKeyEvent *>(event));
    if (ascii == ui::key::Return
        && (watched == txtIMR || watched == txtImrDnmtr || watched == txtPGR || watched == TxtAsdrDnmtr
            || watched == txtLage)) {
        auto *edit = static_cast<QLineEdit *>(watched);
        // Val reads the leading number, so 0070 is shown as 70 and the user sees the figure that
        // counts. In txtImrDnmtr a changed text also renews the IMR rule through textChanged.
        edit->setText(vb::formatDouble(vb::Val(edit->text())));
    }
    // The key goes on to the box, Enter included, so normal editing is not held up.
    return false;
}

} // namespace vorn
