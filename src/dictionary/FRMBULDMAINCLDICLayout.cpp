// The dictionary editor's controls: the five tabs, their grids, pickers and record buttons, the button bar, the
// wiring of every control to its handler, and the grids' layout.
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "dictionary/FRMBULDMAINCLDICParts.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "util/GridView.h"
#include "util/NamedControls.h"
#include "util/mnupopup.h"
#include "util/ChoiceCombo.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

using dict::Level;
using grid::FlexGrid;

namespace {

// Builds the dictionary editor's window, connects its controls to their handlers and defines how
// its grids are laid out. buildControls creates the five tabs and the button bar first and wires
// them afterwards, so the handlers find every control in place. Bar clicks, picker choices and
// grid keys go through guardHandler to a member function, and the record buttons all end in step.
// levelColumns is the single description of a level's columns: layOut, codeColumn and
// declareDictionaryGrid read it, and showRows counts on the code and the description being the
// last two.
QToolButton *recordButton(const char *name, Qt::ArrowType arrow, bool end, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    if (end)
        b->setText(arrow == Qt::LeftArrow ? QStringLiteral("|<") : QStringLiteral(">|"));
    // An end button shows its "|<" or ">|" text and the others their arrow; both kinds carry an
    // arrow type, so the style decides which of the two is seen.
    b->setToolButtonStyle(end ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    return b;
}

FlexGrid *makeGrid(const char *name, QWidget *parent)
{
    return namedGrid(name, parent);
}

// The picker's handler is not connected here: buildControls does that for all six pickers
// together.
QComboBox *makePicker(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // A choice writes the parent's code into the rows being typed: only a choice made in the open list counts.
    takeChoiceFromListOnly(c);
    // The width follows these 30 characters and not the longest entry, so refilling the picker
    // with long descriptions does not stretch the tab.
    c->setMinimumContentsLength(30);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// Gives a grid its columns, one header row and left alignment. The columns are counted from the
// table, so a column added there needs no change here.
void layOut(FlexGrid *g, const grid::GridColumns &columns)
{
    auto &m = g->model();
    m.setCols(int(columns.size()));
    m.setFixedRows(1);
    grid::layOutColumns(m, columns);
    for (int c = 0; c < m.cols(); ++c)
        m.setColAlignment(c, grid::flex::AlignLeftCenter);
}

} // namespace

namespace dicteditor {

// Each entry is a header, a width and the rule for typing in the column. Only the code column is
// limited in length, by codeLength of the level; editBoxEnter checks that same limit through the
// grid's contract.
grid::GridColumns levelColumns(Level level)
{
    // The row number is the window's, in a fixed column.
    const grid::ColumnRule code = grid::textCells(dict::codeLength(level)), text = grid::textCells();
    switch (level) {
    case Level::Group:
        return {
            {{}, 480}, {QStringLiteral("Group Code"), 1395, code}, {QStringLiteral("Group Description"), 8500, text}};
    case Level::Subgroup:
        return {
            {{}, 480}, {QStringLiteral(" SubGroup"), 1440, code}, {QStringLiteral("SubGroup Description"), 7990, text}};
    case Level::Cluster:
        return {
            {{}, 480}, {QStringLiteral("Cluster"), 2000, code}, {QStringLiteral("Cluster Description"), 5440, text}};
    case Level::Cause:
        // A cause's row has no number column: its first three columns hold the parent codes that
        // FillHalf writes from the pickers, and they are read only so that typing cannot part a
        // cause from the chosen cluster.
        return {{QStringLiteral("Group"), 890, grid::readOnlyCells()},
                {QStringLiteral("SubGroup"), 1360, grid::readOnlyCells()},
                {QStringLiteral("Cluster"), 1050, grid::readOnlyCells()},
                {QStringLiteral("CoBCd"), 1000, code},
                {QStringLiteral("Description"), 6000, text}};
    case Level::Sequela:
        return {{{}, 600},
                {QStringLiteral("Sequela Code"), 1700, code},
                {QStringLiteral("Sequela Description"), 6310, text}};
    }
    // Reached only by a value that matches none of the cases; such a grid would have no columns,
    // and codeColumn would give -2 - 0, that is -2.
    return {};
}

int codeColumn(Level level)
{
    // The cause grid has five columns, giving column 3; the other levels have three, giving column
    // 1. A column added after the description would break this.
    return int(levelColumns(level).size()) - 2;
}

grid::GridColumns causeListColumns()
{
    // Three columns in the same order as a level's grid, so showRows can fill these lists too,
    // with the code in column 1 and the description in column 2.
    return {{{}, 400}, {QStringLiteral("CoBCd"), 900}, {QStringLiteral("Description"), 3000}};
}

// Shows rows (code, description) in a grid with a fixed numbering column, and one empty row for new entries.
void showRows(FlexGrid *g, const dict::DictRows &rows)
{
    auto &m = g->model();
    // Redrawing stays off until the grid is full, so the half-filled states are not painted.
    m.setRedraw(false);
    const int cols = m.cols();
    // The headers are copied out first because clear empties the header row along with the rest;
    // they are written back once the rows are set.
    std::vector<QString> headers;
    for (int c = 0; c < cols; ++c)
        headers.push_back(m.textMatrix(0, c));
    m.clear();
    // One row for the header and one left empty for typing: three entries make five rows, with the
    // entries in rows 1 to 3 and row 4 free. The sequela tab's cause lists cut that free row off
    // again after calling this.
    m.setRows(int(rows.size()) + 2);
    for (int c = 0; c < cols; ++c)
        m.setTextMatrix(0, c, headers[size_t(c)]);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        m.setTextMatrix(r, 0, QString::number(r));
        // Counted from the right, so the same code serves every grid whose last two columns are
        // the code and the description.
        m.setTextMatrix(r, cols - 2, rows[i].code);
        m.setTextMatrix(r, cols - 1, rows[i].desc);
    }
    // The free row is numbered as well, so a new entry already has its number; with no entries at
    // all this is row 1.
    m.setTextMatrix(m.rows() - 1, 0, QString::number(m.rows() - 1));
    // Row 1 exists even for an empty list, so the cursor has a valid cell. On the sequela tab the
    // current row is also the selected sequela, which selectedSequela reads.
    m.setRow(1);
    m.setCol(1);
    m.setRedraw(true);
}

QString codeOf(const QComboBox *picker, int length)
{
    // A cleared picker has index -1; the empty code returned here is what the handlers then look
    // up children with.
    if (picker->currentIndex() < 0)
        return {};
    // The entry's own code: a subgroup code of one character is not cut from "A: description".
    const QVariant code = picker->currentData();
    // The cut text is only a fallback for entries added without item data: with length 2, "A1:
    // Name" gives "A1", but "A: Name" would give "A:".
    return code.isValid() ? code.toString() : picker->currentText().left(length);
}

} // namespace dicteditor

void FRMBULDMAINCLDIC::buildControls()
{
    resize(ui::twipsToPixels(11355, 7000));
    auto *outer = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(SSTab1, 1);

    // Pages are numbered in the order they are added: 0 groups, 1 subgroups, 2 clusters, 3 causes,
    // 4 sequelae. setDirty, confirmDiscard and SSTab1_Click go by these numbers, so moving a page
    // means changing them as well.
    auto page = [&](const QString &caption) {
        auto *w = new QWidget(SSTab1);
        SSTab1->addTab(w, caption);
        return w;
    };
    // The label is created without a parent; adding it to the page's layout gives it one, and with
    // it an owner.
    auto pickerRow = [](QGridLayout *grid, int row, const QString &caption, QComboBox *combo) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(combo, row, 1);
    };
    auto buttons = [](QGridLayout *grid, int row, std::initializer_list<QToolButton *> list) {
        auto *h = new QHBoxLayout;
        for (QToolButton *b : list)
            h->addWidget(b);
        // The stretch takes up the spare width, keeping the four buttons together at the left.
        h->addStretch();
        grid->addLayout(h, row, 1);
    };

    QWidget *p0 = page(QStringLiteral("&Groups"));
    MsbdmGrps = makeGrid("MsbdmGrps", p0);
    (new QVBoxLayout(p0))->addWidget(MsbdmGrps);

    QWidget *p1 = page(QStringLiteral("Su&b Groups"));
    auto *g1 = new QGridLayout(p1);
    CombGrpCod = makePicker("CombGrpCod", p1);
    pickerRow(g1, 0, QStringLiteral("Group :"), CombGrpCod);
    lblGrpcod = new QLabel(QStringLiteral("Group Code:"), p1);
    lblGrpcod->setObjectName(QStringLiteral("lblGrpcod"));
    g1->addWidget(lblGrpcod, 0, 2);
    cmdfst = recordButton("cmdfst", Qt::LeftArrow, true, p1);
    cmdPrev = recordButton("cmdPrev", Qt::LeftArrow, false, p1);
    cmdNext = recordButton("cmdNext", Qt::RightArrow, false, p1);
    cmdlst = recordButton("cmdlst", Qt::RightArrow, true, p1);
    buttons(g1, 1, {cmdfst, cmdPrev, cmdNext, cmdlst});
    MSFlexsubgrps = makeGrid("MSFlexsubgrps", p1);
    g1->addWidget(MSFlexsubgrps, 2, 0, 1, 3);
    // Only the grid's row stretches, so a taller window gives its extra height to the grid and not
    // to the pickers.
    g1->setRowStretch(2, 1);

    QWidget *p2 = page(QStringLiteral("C&luster"));
    auto *g2 = new QGridLayout(p2);
    // Three group pickers have nearly the same name: CombGrpCod belongs to the subgroup tab,
    // cmbGrpcod to the cluster tab and cmbgrpcode to the cause tab. Each has its own handler, and
    // mixing them up still compiles.
    cmbGrpcod = makePicker("cmbGrpcod", p2);
    CmbSubGrpCod = makePicker("CmbSubGrpCod", p2);
    pickerRow(g2, 0, QStringLiteral("Group :"), cmbGrpcod);
    pickerRow(g2, 1, QStringLiteral("Sub Group :"), CmbSubGrpCod);
    Id_top = recordButton("Id_top", Qt::LeftArrow, true, p2);
    Id_prev = recordButton("Id_prev", Qt::LeftArrow, false, p2);
    Id_nxt = recordButton("Id_nxt", Qt::RightArrow, false, p2);
    Id_bot = recordButton("Id_bot", Qt::RightArrow, true, p2);
    buttons(g2, 2, {Id_top, Id_prev, Id_nxt, Id_bot});
    MSFlexbdmclstr = makeGrid("MSFlexbdmclstr", p2);
    g2->addWidget(MSFlexbdmclstr, 3, 0, 1, 3);
    g2->setRowStretch(3, 1);

    QWidget *p3 = page(QStringLiteral(" &Cause of Burden"));
    auto *g3 = new QGridLayout(p3);
    cmbgrpcode = makePicker("cmbgrpcode", p3);
    cmbSgrpcode = makePicker("cmbSgrpcode", p3);
    cmbclstrcode = makePicker("cmbclstrcode", p3);
    pickerRow(g3, 0, QStringLiteral("Group :"), cmbgrpcode);
    pickerRow(g3, 1, QStringLiteral("Sub Group :"), cmbSgrpcode);
    pickerRow(g3, 2, QStringLiteral("Cluster :"), cmbclstrcode);
    cmdFirst = recordButton("cmdFirst", Qt::LeftArrow, true, p3);
    cmdprevi = recordButton("cmdprevi", Qt::LeftArrow, false, p3);
    cmdNxt = recordButton("cmdNxt", Qt::RightArrow, false, p3);
    cmdlast = recordButton("cmdlast", Qt::RightArrow, true, p3);
    buttons(g3, 3, {cmdFirst, cmdprevi, cmdNxt, cmdlast});
    MSFlexsgrptab = makeGrid("MSFlexsgrptab", p3);
    g3->addWidget(MSFlexsgrptab, 4, 0, 1, 3);
    g3->setRowStretch(4, 1);

    QWidget *p4 = page(QStringLiteral("Se&quela"));
    auto *g4 = new QGridLayout(p4);
    g4->addWidget(new QLabel(QStringLiteral("Sequela Dictionary:")), 0, 0, 1, 2);
    MSFlxSequelaDct = makeGrid("MSFlxSequelaDct", p4);
    g4->addWidget(MSFlxSequelaDct, 1, 0, 1, 2);
    g4->addWidget(new QLabel(QStringLiteral("Cause of Burden Dictionary")), 2, 0);
    g4->addWidget(new QLabel(QStringLiteral("Antecedent Cause of Burden")), 2, 1);
    MsflxdtCobcd = makeGrid("MsflxdtCobcd", p4);
    MSFlxAntdCob = makeGrid("MSFlxAntdCob", p4);
    g4->addWidget(MsflxdtCobcd, 3, 0);
    g4->addWidget(MSFlxAntdCob, 3, 1);
    // The sequela grid and the row of two cause lists below it share the spare height equally.
    g4->setRowStretch(1, 1);
    g4->setRowStretch(3, 1);

    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        QPushButton *b = namedButton(name, caption, this);
        bar->addWidget(b);
        return b;
    };
    cmd_Commit = button("cmd_Commit", QStringLiteral("Update Memory"));
    cmd_Reset = button("cmd_Reset", QStringLiteral("Reset"));
    cmdApply = button("cmdApply", QStringLiteral("&Append"));
    cmdApply->setToolTip(QStringLiteral("Appends to the database"));
    cmd_ok = button("cmd_ok", QStringLiteral("&OK"));
    cmdCancel = button("cmdCancel", QStringLiteral("C&lose"));
    lblpstat = new QLabel(this);
    lblpstat->setObjectName(QStringLiteral("lblpstat"));
    Pbar = new QProgressBar(this);
    Pbar->setObjectName(QStringLiteral("Pbar"));
    bar->addWidget(lblpstat);
    bar->addWidget(Pbar, 1);
    // The progress label and bar take their place in the button bar but start hidden.
    lblpstat->hide();
    Pbar->hide();
    outer->addLayout(bar);
    // One editor and its box serve all the grids attached at the end of this method; txtGrid
    // points to the editor's box and does not own a second one.
    auto *editor = new GridEditor(this);
    txtGrid = editor->box();

    // Wraps a member function so that a click runs it inside guardHandler. The pointer is captured
    // by value, because guard has long returned when the click comes.
    auto guard = [this](auto fn) { return [this, fn] { ui::guardHandler([&] { (this->*fn)(); }, ui::plainError()); }; };
    connect(cmd_Commit, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmd_Commit_Click));
    connect(cmd_Reset, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmd_Reset_Click));
    connect(cmdApply, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmdApply_Click));
    connect(cmd_ok, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmd_ok_Click));
    connect(cmdCancel, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmdCancel_Click));
    // Connected after the pages are added: adding the first page to an empty tab widget emits
    // currentChanged too, and SSTab1_Click would otherwise run in the middle of building.
    connect(SSTab1, &QTabWidget::currentChanged, this,
            [this](int tab) { ui::guardHandler([&] { SSTab1_Click(tab); }, ui::plainError()); });
    // activated comes only from the user's choice, not from clear, addItem or setCurrentIndex. The
    // handlers can therefore refill the pickers below them without setting one another off, and
    // choose calls the next handler itself.
    for (QComboBox *c : {CombGrpCod, cmbGrpcod, CmbSubGrpCod, cmbgrpcode, cmbSgrpcode, cmbclstrcode})
        connect(c, &QComboBox::activated, this,
                [this, c](int) { ui::guardHandler([&] { runPickerHandler(c); }, ui::plainError()); });
    const QString noGroups = QStringLiteral("Groups are not formed. Please enter the groups and update the memory");
    const QString noSub = QStringLiteral("SubGroups are not formed. Please enter the SubGroups and update the memory");
    const QString noClusters = QStringLiteral(
        "Clusters are not formed. Please enter the Clusters and update the memory");
    // Ties a record button to step. The number is the move: 0 first, 1 previous, 2 next, 3 last;
    // prev and next are the buttons to enable or disable afterwards.
    auto stepper = [&](QToolButton *b, QComboBox *picker, int how, QToolButton *prev, QToolButton *next, Level level,
                       const QString &msg) {
        // Everything is copied into the lambda because the parameters are gone by the time of the
        // click, but levelRows is called on each click, so the check for an empty level sees the
        // rows then in memory.
        connect(b, &QToolButton::clicked, this, [=, this] {
            ui::guardHandler([&] { step(picker, how, prev, next, dict::levelRows(dict, level), msg); },
                             ui::plainError());
        });
    };
    stepper(cmdfst, CombGrpCod, 0, cmdPrev, cmdNext, Level::Group, noGroups);
    stepper(cmdPrev, CombGrpCod, 1, cmdPrev, cmdNext, Level::Group, noGroups);
    stepper(cmdNext, CombGrpCod, 2, cmdPrev, cmdNext, Level::Group, noGroups);
    stepper(cmdlst, CombGrpCod, 3, cmdPrev, cmdNext, Level::Group, noGroups);
    stepper(Id_top, CmbSubGrpCod, 0, Id_prev, Id_nxt, Level::Subgroup,
            QStringLiteral("SubGroups are not formed. Please enter the Subgroups and update the memory"));
    stepper(Id_prev, CmbSubGrpCod, 1, Id_prev, Id_nxt, Level::Subgroup, noSub);
    stepper(Id_nxt, CmbSubGrpCod, 2, Id_prev, Id_nxt, Level::Subgroup, noSub);
    stepper(Id_bot, CmbSubGrpCod, 3, Id_prev, Id_nxt, Level::Subgroup, noSub);
    stepper(cmdFirst, cmbclstrcode, 0, cmdprevi, cmdNxt, Level::Cluster, noClusters);
    stepper(cmdprevi, cmbclstrcode, 1, cmdprevi, cmdNxt, Level::Cluster, noClusters);
    stepper(cmdNxt, cmbclstrcode, 2, cmdprevi, cmdNxt, Level::Cluster, noClusters);
    stepper(cmdlast, cmbclstrcode, 3, cmdprevi, cmdNxt, Level::Cluster, noClusters);

    // The five grids that can be typed in. The sequela tab's two cause lists are left out, so the
    // Delete handling and the F2 box do not reach them.
    for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr, MSFlexsgrptab, MSFlxSequelaDct}) {
        // The key comes by reference: gridKeyDown sets it to 0 once it takes Delete over, and
        // leaves it alone on the cause grid.
        connect(&g->model(), &grid::FlexGridModel::keyDown, this, [this, g](int &key, int shift) {
            ui::guardHandler([&] { gridKeyDown(g, key, shift); }, ui::plainError());
        });
        declareDictionaryGrid(g);
        if (g != MSFlexsgrptab)
            connect(&g->model(), &grid::FlexGridModel::mouseDown, this, [g](int mouseButton, int, float, float) {
                if (mouseButton == grid::flex::RightButton)
                    if (mnupopup *menus = popupMenus())
                        ui::guardHandler([&] { menus->DodelRow(*g, int16_t(mouseButton)); }, ui::plainError());
            });
    }
    // Leaving the last cell of a new cause row with a code and no description says the description is needed.
    connect(&MSFlexsgrptab->model(), &grid::FlexGridModel::leaveCell, this, [this] {
        const grid::FlexGridModel &m = MSFlexsgrptab->model();
        const int last = m.rows() - 1, cols = m.cols();
        // Goes on only when the cell being left is the last column of the last row, and that row
        // is not the header. With five columns and four rows this is row 3, column 4.
        if (last < 1 || cols < 2 || m.row() != last || m.col() != cols - 1)
            return;
        if (!m.textMatrix(last, cols - 2).isEmpty() && m.textMatrix(last, cols - 1).isEmpty())
            ui::prompter().msgBox(
                QStringLiteral("Fill the Description for the CobCd entered as the description cannot be empty"));
    });
    // A click on a sequela refills the list of causes mapped to it.
    connect(&MSFlxSequelaDct->model(), &grid::FlexGridModel::click, this,
            [this] { ui::guardHandler([&] { MSFlxSequelaDct_Click(); }, ui::plainError()); });
    // The two cause lists of the sequela tab are chosen from: their refusal says how.
    auto choices = [](const QString &chooses) {
        // Both lists share one contract and differ only in the words that tell what choosing a row
        // does; the double clicks connected below do the work.
        grid::GridContract c = grid::GridContract::figures();
        c.chooses = chooses;
        return c;
    };
    MsflxdtCobcd->declare(choices(QStringLiteral("maps the cause to the sequela chosen above")));
    MSFlxAntdCob->declare(choices(QStringLiteral("takes the cause off the sequela's map")));
    connect(&MsflxdtCobcd->model(), &grid::FlexGridModel::dblClick, this,
            [this] { ui::guardHandler([&] { MsflxdtCobcd_DblClick(); }, ui::plainError()); });
    connect(&MSFlxAntdCob->model(), &grid::FlexGridModel::dblClick, this,
            [this] { ui::guardHandler([&] { MSFlxAntdCob_DblClick(); }, ui::plainError()); });
    // F2 opens the box on any of the hierarchy grids; Enter writes its text as it stands.
    for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr, MSFlexsgrptab, MSFlxSequelaDct}) {
        GridEditor::Rules rules;
        // The result decides whether the box closes: editBoxEnter returns false for a code that is
        // too long, and the typed text stays open for correction.
        rules.enter = [this, g](const QString &text) { return editBoxEnter(g, text); };
        editor->attach(*g, rules);
    }
}

void FRMBULDMAINCLDIC::FormatDctGrids()
{
    // The sequela grid is not in this list, since FillSqlaConstants lays it out together with its
    // two cause lists.
    for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr, MSFlexsgrptab})
        layOut(g, dicteditor::levelColumns(levelOf(g)));
    MSFlexsubgrps->model().setRowHeight(0, 330);
    for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr})
        g->model().setFixedCols(1);
    // The cause grid has no number column to fix. A fixed column here would be the group code,
    // which FillHalf fills and colours as an ordinary cell.
    MSFlexsgrptab->model().setFixedCols(0);
    FillSqlaConstants();
}

// Also called by showSequelae before each refill: the headers must be in place by then, because
// showRows keeps whatever headers it finds.
void FRMBULDMAINCLDIC::FillSqlaConstants()
{
    layOut(MSFlxAntdCob, dicteditor::causeListColumns());
    layOut(MsflxdtCobcd, dicteditor::causeListColumns());
    layOut(MSFlxSequelaDct, dicteditor::levelColumns(Level::Sequela));
    for (FlexGrid *g : {MSFlxAntdCob, MsflxdtCobcd, MSFlxSequelaDct})
        g->model().setFixedCols(1);
}

} // namespace vorn
