// The dictionary editor window: its controls and layout, tabs, pickers, record buttons, grid typing and deletes.
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "dictionary/DictionaryCascade.h"
#include "dictionary/SequelaMap.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Progress.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Twips.h"
#include "util/GridEdit.h"
#include "util/mnupopup.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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

const QString kNoDb = QStringLiteral("No study database is open");

// The Append progress on the window's label and bar.
class AppendProgress : public ui::Progress
{
public:
    AppendProgress(QLabel *label, QProgressBar *bar) : m_label(label), m_bar(bar) {}
    void setMaximum(int maximum) override { m_bar->setMaximum(maximum); }
    void setValue(int value) override { m_bar->setValue(value); }
    void setText(const QString &text) override { m_label->setText(text); }
    void setShown(bool on) override
    {
        m_label->setVisible(on);
        m_bar->setVisible(on);
    }

private:
    QLabel *m_label;
    QProgressBar *m_bar;
};

QToolButton *recordButton(const char *name, Qt::ArrowType arrow, bool end, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    if (end)
        b->setText(arrow == Qt::LeftArrow ? QStringLiteral("|<") : QStringLiteral(">|"));
    b->setToolButtonStyle(end ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    return b;
}

FlexGrid *makeGrid(const char *name, QWidget *parent)
{
    auto *g = new FlexGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

QComboBox *makePicker(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumContentsLength(30);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

void layOut(FlexGrid *g, const QStringList &headers, const std::vector<int> &widths)
{
    auto &m = g->model();
    m.setCols(int(widths.size()));
    m.setFixedRows(1);
    for (size_t c = 0; c < widths.size(); ++c) {
        m.setColWidth(int(c), widths[c]);
        m.setColAlignment(int(c), grid::flex::AlignLeftCenter);
    }
    for (int c = 0; c < headers.size(); ++c)
        m.setTextMatrix(0, int(widths.size()) - int(headers.size()) + c, headers[c]);
}

// Shows rows (code, description) in a grid with a fixed numbering column, and one empty row for new entries.
void showRows(FlexGrid *g, const dict::DictRows &rows)
{
    auto &m = g->model();
    m.setRedraw(false);
    const int cols = m.cols();
    std::vector<QString> headers;
    for (int c = 0; c < cols; ++c)
        headers.push_back(m.textMatrix(0, c));
    m.clear();
    m.setRows(int(rows.size()) + 2);
    for (int c = 0; c < cols; ++c)
        m.setTextMatrix(0, c, headers[size_t(c)]);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        m.setTextMatrix(r, 0, QString::number(r));
        m.setTextMatrix(r, cols - 2, rows[i].code);
        m.setTextMatrix(r, cols - 1, rows[i].desc);
    }
    m.setTextMatrix(m.rows() - 1, 0, QString::number(m.rows() - 1));
    m.setRow(1);
    m.setCol(1);
    m.setRedraw(true);
}

QString codeOf(const QComboBox *picker, int length)
{
    return picker->currentIndex() < 0 ? QString() : picker->currentText().left(length);
}

} // namespace

FRMBULDMAINCLDIC::FRMBULDMAINCLDIC(DictionaryEnv env, QWidget *parent)
    : QWidget(parent, Qt::Window), m_env(std::move(env))
{
    setObjectName(QStringLiteral("FRMBULDMAINCLDIC"));
    setWindowTitle(QStringLiteral("Build dictionary of Cause of Burden and their Hierarchy"));
    buildControls();
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Window);
    ui::guardHandler(
        [&] {
        if (db::Database *db = database())
            dict::loadDictionary(*db, dict);
        FormatDctGrids();
        showGroups();
        },
        ui::plainError());
    refreshButtons();
    if (mnupopup *menus = popupMenus()) {
        for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr, MSFlxSequelaDct}) {
            QPointer<FRMBULDMAINCLDIC> self(this);
            menus->setDelRowHandler(g->objectName(), [self, g](int keyCode, int shift) {
                if (self)
                    self->gridKeyDown(g, keyCode, shift);
            });
        }
    }
}

FRMBULDMAINCLDIC::~FRMBULDMAINCLDIC()
{
    if (mnupopup *menus = popupMenus())
        for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr, MSFlxSequelaDct})
            menus->setDelRowHandler(g->objectName(), {});
}

db::Database *FRMBULDMAINCLDIC::database() const
{
    return m_env.database ? m_env.database() : nullptr;
}

void FRMBULDMAINCLDIC::buildControls()
{
    resize(ui::twipsToPixels(11355, 7000));
    auto *outer = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(SSTab1, 1);

    auto page = [&](const QString &caption) {
        auto *w = new QWidget(SSTab1);
        SSTab1->addTab(w, caption);
        return w;
    };
    auto pickerRow = [](QGridLayout *grid, int row, const QString &caption, QComboBox *combo) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(combo, row, 1);
    };
    auto buttons = [](QGridLayout *grid, int row, std::initializer_list<QToolButton *> list) {
        auto *h = new QHBoxLayout;
        for (QToolButton *b : list)
            h->addWidget(b);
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
    g1->setRowStretch(2, 1);

    QWidget *p2 = page(QStringLiteral("C&luster"));
    auto *g2 = new QGridLayout(p2);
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
    g4->setRowStretch(1, 1);
    g4->setRowStretch(3, 1);

    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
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
    lblpstat->hide();
    Pbar->hide();
    outer->addLayout(bar);
    txtGrid = new QLineEdit(this);
    txtGrid->setObjectName(QStringLiteral("txtGrid"));
    txtGrid->hide();

    auto guard = [this](auto fn) { return [this, fn] { ui::guardHandler([&] { (this->*fn)(); }, ui::plainError()); }; };
    connect(cmd_Commit, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmd_Commit_Click));
    connect(cmd_Reset, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmd_Reset_Click));
    connect(cmdApply, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmdApply_Click));
    connect(cmd_ok, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmd_ok_Click));
    connect(cmdCancel, &QPushButton::clicked, this, guard(&FRMBULDMAINCLDIC::cmdCancel_Click));
    connect(SSTab1, &QTabWidget::currentChanged, this,
            [this](int tab) { ui::guardHandler([&] { SSTab1_Click(tab); }, ui::plainError()); });
    for (QComboBox *c : {CombGrpCod, cmbGrpcod, CmbSubGrpCod, cmbgrpcode, cmbSgrpcode, cmbclstrcode})
        connect(c, &QComboBox::activated, this,
                [this, c](int) { ui::guardHandler([&] { runPickerHandler(c); }, ui::plainError()); });
    const QString noGroups = QStringLiteral("Groups are not formed. Please enter the groups and update the memory");
    const QString noSub = QStringLiteral("SubGroups are not formed. Please enter the SubGroups and update the memory");
    const QString noClusters = QStringLiteral(
        "Clusters are not formed. Please enter the Clusters and update the memory");
    auto stepper = [&](QToolButton *b, QComboBox *picker, int how, QToolButton *prev, QToolButton *next, Level level,
                       const QString &msg) {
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

    for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr, MSFlexsgrptab, MSFlxSequelaDct}) {
        connect(&g->model(), &grid::FlexGridModel::keyDown, this, [this, g](int &key, int shift) {
            ui::guardHandler([&] { gridKeyDown(g, key, shift); }, ui::plainError());
        });
        connect(&g->model(), &grid::FlexGridModel::keyPress, this,
                [this, g](int &key) { ui::guardHandler([&] { gridKeyPress(g, key); }, ui::plainError()); });
        if (g != MSFlexsgrptab)
            connect(&g->model(), &grid::FlexGridModel::mouseDown, this, [g](int button, int, float, float) {
                if (button == grid::flex::RightButton)
                    if (mnupopup *menus = popupMenus())
                        ui::guardHandler([&] { menus->DodelRow(*g, int16_t(button)); }, ui::plainError());
            });
    }
    connect(&MSFlxSequelaDct->model(), &grid::FlexGridModel::click, this,
            [this] { ui::guardHandler([&] { MSFlxSequelaDct_Click(); }, ui::plainError()); });
    connect(&MsflxdtCobcd->model(), &grid::FlexGridModel::dblClick, this,
            [this] { ui::guardHandler([&] { MsflxdtCobcd_DblClick(); }, ui::plainError()); });
    connect(&MSFlxAntdCob->model(), &grid::FlexGridModel::dblClick, this,
            [this] { ui::guardHandler([&] { MSFlxAntdCob_DblClick(); }, ui::plainError()); });
    txtGrid->installEventFilter(this);
    connect(txtGrid, &QLineEdit::returnPressed, this, [this] { editBoxKey(ui::key::Return); });
    connect(txtGrid, &QLineEdit::editingFinished, this, [this] {
        if (!txtGrid->hasFocus())
            txtGrid->hide();
    });
}

void FRMBULDMAINCLDIC::FormatDctGrids()
{
    layOut(MsbdmGrps, {QStringLiteral("Group Code"), QStringLiteral("Group Description")}, {480, 1395, 8500});
    layOut(MSFlexsubgrps, {QStringLiteral(" SubGroup"), QStringLiteral("SubGroup Description")}, {480, 1440, 7990});
    MSFlexsubgrps->model().setRowHeight(0, 330);
    layOut(MSFlexbdmclstr, {QStringLiteral("Cluster"), QStringLiteral("Cluster Description")}, {480, 2000, 5440});
    layOut(MSFlexsgrptab,
           {QStringLiteral("Group"), QStringLiteral("SubGroup"), QStringLiteral("Cluster"), QStringLiteral("CoBCd"),
            QStringLiteral("Description")},
           {890, 1360, 1050, 1000, 6000});
    for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr})
        g->model().setFixedCols(1);
    MSFlexsgrptab->model().setFixedCols(0);
    FillSqlaConstants();
}

void FRMBULDMAINCLDIC::FillSqlaConstants()
{
    layOut(MSFlxAntdCob, {QStringLiteral("CoBCd"), QStringLiteral("Description")}, {400, 900, 3000});
    layOut(MsflxdtCobcd, {QStringLiteral("CoBCd"), QStringLiteral("Description")}, {400, 900, 3000});
    layOut(MSFlxSequelaDct, {QStringLiteral("Sequela Code"), QStringLiteral("Sequela Description")}, {600, 1700, 6310});
    for (FlexGrid *g : {MSFlxAntdCob, MsflxdtCobcd, MSFlxSequelaDct})
        g->model().setFixedCols(1);
}

// ---- tabs

void FRMBULDMAINCLDIC::SSTab1_Click(int tab)
{
    if (m_switching)
        return;
    if (tab != m_tab && !confirmDiscard(m_tab)) {
        m_switching = true;
        SSTab1->setCurrentIndex(m_tab);
        m_switching = false;
        return;
    }
    setDirty(m_tab, false);
    m_tab = tab;
    txtGrid->hide();
    auto fillGroups = [&](QComboBox *c) {
        c->clear();
        for (const dict::DictRow &r : dict.ArrGrps)
            c->addItem(r.code + QStringLiteral("  ") + r.desc);
        if (c->count() > 0)
            choose(c, 0);
    };
    switch (tab) {
    case 0: showGroups(); break;
    case 1:
        fillGroups(CombGrpCod);
        if (CombGrpCod->count() == 0)
            showRows(MSFlexsubgrps, {});
        break;
    case 2:
        CmbSubGrpCod->clear();
        fillGroups(cmbGrpcod);
        if (cmbGrpcod->count() == 0)
            showRows(MSFlexbdmclstr, {});
        break;
    case 3:
        cmbSgrpcode->clear();
        cmbclstrcode->clear();
        fillGroups(cmbgrpcode);
        if (cmbgrpcode->count() == 0)
            MSFlexsgrptab->model().setRows(1);
        break;
    case 4: showSequelae(); break;
    default: break;
    }
    refreshButtons();
}

void FRMBULDMAINCLDIC::showGroups()
{
    showRows(MsbdmGrps, dict.ArrGrps);
    setDirty(0, false);
}

void FRMBULDMAINCLDIC::refreshButtons()
{
    cmd_Commit->setEnabled(m_tab != 4);
    cmd_Reset->setEnabled(m_tab != 4);
    cmdApply->setEnabled(m_tab == 4 || dict.bMemChanged || m_dirty[size_t(m_tab)]);
}

void FRMBULDMAINCLDIC::setDirty(int tab, bool on)
{
    m_dirty[size_t(tab)] = on;
    if (cmdApply)
        refreshButtons();
}

bool FRMBULDMAINCLDIC::confirmDiscard(int tab)
{
    if (!m_dirty[size_t(tab)])
        return true;
    return ui::prompter().msgBox(QStringLiteral("The changes typed on this tab are not in memory yet (Update Memory "
                                                "takes them in). Do you want to discard them?"),
                                 ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, QStringLiteral("VORN"))
           == ui::vbYes;
}

// ---- pickers

void FRMBULDMAINCLDIC::choose(QComboBox *picker, int index)
{
    {
        const QSignalBlocker block(picker);
        picker->setCurrentIndex(index);
    }
    runPickerHandler(picker);
}

void FRMBULDMAINCLDIC::runPickerHandler(QComboBox *picker)
{
    if (picker == CombGrpCod)
        CombGrpCod_Click();
    else if (picker == cmbGrpcod)
        cmbGrpcod_Click();
    else if (picker == CmbSubGrpCod)
        CmbSubGrpCod_Click();
    else if (picker == cmbgrpcode)
        cmbgrpcode_Click();
    else if (picker == cmbSgrpcode)
        cmbSgrpcode_Click();
    else if (picker == cmbclstrcode)
        cmbclstrcode_Click();
}

void FRMBULDMAINCLDIC::CombGrpCod_Click()
{
    if (!confirmDiscard(1))
        return;
    const int pos = CombGrpCod->currentIndex();
    showRows(MSFlexsubgrps, pos < 0 ? dict::DictRows{} : dict::FnChildRows(dict.ArrSGrps, codeOf(CombGrpCod, 1)));
    setDirty(1, false);
    const int last = CombGrpCod->count() - 1;
    cmdNext->setEnabled(pos < last);
    cmdPrev->setEnabled(pos > 0);
    if (pos >= 0)
        lblGrpcod->setText(codeOf(CombGrpCod, 1));
}

void FRMBULDMAINCLDIC::cmbGrpcod_Click()
{
    CmbSubGrpCod->clear();
    for (const dict::DictRow &r : dict::FnChildRows(dict.ArrSGrps, codeOf(cmbGrpcod, 1)))
        CmbSubGrpCod->addItem(r.code + QStringLiteral(": ") + r.desc);
    if (CmbSubGrpCod->count() > 0) {
        choose(CmbSubGrpCod, 0);
    } else if (confirmDiscard(2)) {
        showRows(MSFlexbdmclstr, {});
        setDirty(2, false);
    }
}

void FRMBULDMAINCLDIC::CmbSubGrpCod_Click()
{
    if (!confirmDiscard(2))
        return;
    showRows(MSFlexbdmclstr, dict::FnChildRows(dict.ArrClstrs, codeOf(CmbSubGrpCod, 2)));
    setDirty(2, false);
}

void FRMBULDMAINCLDIC::cmbgrpcode_Click()
{
    cmbSgrpcode->clear();
    for (const dict::DictRow &r : dict::FnChildRows(dict.ArrSGrps, codeOf(cmbgrpcode, 1)))
        cmbSgrpcode->addItem(r.code + QStringLiteral(": ") + r.desc);
    if (cmbSgrpcode->count() > 0)
        choose(cmbSgrpcode, 0);
    else {
        cmbclstrcode->clear();
        MSFlexsgrptab->model().setRows(1);
    }
}

void FRMBULDMAINCLDIC::cmbSgrpcode_Click()
{
    cmbclstrcode->clear();
    for (const dict::DictRow &r : dict::FnChildRows(dict.ArrClstrs, codeOf(cmbSgrpcode, 2)))
        cmbclstrcode->addItem(r.code + QStringLiteral(": ") + r.desc);
    if (cmbclstrcode->count() > 0)
        choose(cmbclstrcode, 0);
    else if (confirmDiscard(3)) {
        MSFlexsgrptab->model().setRows(1);
        setDirty(3, false);
    }
}

void FRMBULDMAINCLDIC::cmbclstrcode_Click()
{
    if (!confirmDiscard(3))
        return;
    auto &m = MSFlexsgrptab->model();
    m.setRedraw(false);
    m.setRows(1);
    // The causes as memory holds them: stored ones and those taken in since.
    for (const dict::DictRow &r : dict::FnChildRows(dict.ArrCob, codeOf(cmbclstrcode, 4))) {
        FillHalf();
        m.setTextMatrix(m.rows() - 1, 3, r.code);
        m.setTextMatrix(m.rows() - 1, 4, r.desc);
    }
    FillHalf();
    m.setRedraw(true);
    setDirty(3, false);
}

void FRMBULDMAINCLDIC::FillHalf()
{
    auto &m = MSFlexsgrptab->model();
    m.setRows(m.rows() + 1);
    const int r = m.rows() - 1;
    const QString codes[] = {codeOf(cmbgrpcode, 1), codeOf(cmbSgrpcode, 2), codeOf(cmbclstrcode, 4)};
    m.setRow(r);
    for (int c = 0; c < 3; ++c) {
        m.setCol(c);
        m.setTextMatrix(r, c, codes[c]);
        m.setCellBackColor(grid::flex::SysButtonFace);
    }
    m.setCol(3);
}

void FRMBULDMAINCLDIC::step(QComboBox *picker, int how, QToolButton *prev, QToolButton *next,
                            const dict::DictRows &level, const QString &emptyMessage)
{
    if (level.empty()) {
        ui::prompter().msgBox(emptyMessage, ui::vbOKOnly + ui::vbInformation);
        return;
    }
    const int count = picker->count();
    if (count == 0)
        return;
    int pos = picker->currentIndex();
    switch (how) {
    case 0: pos = 0; break;
    case 1: pos = std::max(0, pos - 1); break;
    case 2: pos = std::min(count - 1, pos + 1); break;
    default: pos = count - 1; break;
    }
    choose(picker, pos);
    prev->setEnabled(pos > 0);
    next->setEnabled(pos < count - 1);
}

// ---- Update Memory, Reset, Append, OK, Close

dict::Level FRMBULDMAINCLDIC::levelOf(const FlexGrid *g) const
{
    if (g == MsbdmGrps)
        return Level::Group;
    if (g == MSFlexsubgrps)
        return Level::Subgroup;
    if (g == MSFlexbdmclstr)
        return Level::Cluster;
    if (g == MSFlexsgrptab)
        return Level::Cause;
    return Level::Sequela;
}

int FRMBULDMAINCLDIC::tabOf(const FlexGrid *g) const
{
    return int(levelOf(g));
}

std::vector<dict::GridRow> FRMBULDMAINCLDIC::gridRows(FlexGrid *g, Level level) const
{
    const auto &m = g->model();
    std::vector<dict::GridRow> rows;
    const int codeCol = level == Level::Cause ? 3 : 1;
    for (int r = 1; r < m.rows(); ++r)
        rows.push_back({m.textMatrix(r, codeCol), m.textMatrix(r, codeCol + 1),
                        level == Level::Cause ? m.textMatrix(r, 2) : QString()});
    return rows;
}

bool FRMBULDMAINCLDIC::takeIntoMemory(int tab)
{
    if (tab < 0 || tab > 3)
        return true;
    static FlexGrid *FRMBULDMAINCLDIC::*const grids[] = {&FRMBULDMAINCLDIC::MsbdmGrps, &FRMBULDMAINCLDIC::MSFlexsubgrps,
                                                         &FRMBULDMAINCLDIC::MSFlexbdmclstr,
                                                         &FRMBULDMAINCLDIC::MSFlexsgrptab};
    FlexGrid *g = this->*grids[tab];
    const Level level = Level(tab);
    const QString parent = tab == 1 ? codeOf(CombGrpCod, 1) : tab == 2 ? codeOf(CmbSubGrpCod, 2) : QString();
    const dict::EditOutcome o = dict::updateMemory(dict, level, gridRows(g, level), parent);
    if (!o.ok) {
        ui::prompter().msgBox(o.message, ui::vbOKOnly + ui::vbInformation);
        g->model().setRow(o.row);
        g->setFocus();
        return false;
    }
    setDirty(tab, false);
    return true;
}

void FRMBULDMAINCLDIC::cmd_Commit_Click()
{
    if (takeIntoMemory(m_tab))
        refreshButtons();
}

void FRMBULDMAINCLDIC::cmd_Reset_Click()
{
    db::Database *db = database();
    switch (m_tab) {
    case 0: showGroups(); break;
    case 1:
        if (db)
            dict.ArrSGrps = dict::loadLevel(*db, Level::Subgroup);
        setDirty(1, false);
        CombGrpCod_Click();
        break;
    case 2:
        if (db)
            dict.ArrClstrs = dict::loadLevel(*db, Level::Cluster);
        setDirty(2, false);
        cmbGrpcod_Click();
        break;
    case 3:
        dict.ArrCobEdit.clear();
        if (db)
            dict.ArrCob = dict::loadLevel(*db, Level::Cause);
        setDirty(3, false);
        cmbclstrcode_Click();
        break;
    default: break;
    }
    refreshButtons();
}

bool FRMBULDMAINCLDIC::appendHierarchy()
{
    db::Database *db = database();
    if (!db) {
        ui::prompter().msgBox(kNoDb, ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    AppendProgress progress(lblpstat, Pbar);
    const dict::EditOutcome o = dict::appendDictionary(*db, dict, &progress);
    if (!o.ok) {
        ui::prompter().msgBox(o.message, ui::vbOKOnly);
        return false;
    }
    return true;
}

bool FRMBULDMAINCLDIC::saveSequelae()
{
    db::Database *db = database();
    if (!db) {
        ui::prompter().msgBox(kNoDb, ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    const int current = MSFlxSequelaDct->model().row();
    const dict::EditOutcome o = dict::SaveSqlaDct(*db, gridRows(MSFlxSequelaDct, Level::Sequela));
    if (!o.ok) {
        ui::prompter().msgBox(o.message, ui::vbOKOnly + ui::vbInformation);
        MSFlxSequelaDct->model().setRow(o.row);
        MSFlxSequelaDct->setFocus();
        return false;
    }
    setDirty(4, false);
    dict.ArrSqla = dict::loadLevel(*db, Level::Sequela);
    DisplaySlctSqlaMap(MSFlxSequelaDct->model().textMatrix(current, 1));
    ui::prompter().msgBox(QStringLiteral("The Sequela has been updated "), ui::vbOKOnly + ui::vbInformation);
    return true;
}

void FRMBULDMAINCLDIC::cmdApply_Click()
{
    if (m_tab == 4) {
        if (m_dirty[4] && !saveSequelae())
            return;
    } else if (!takeIntoMemory(m_tab)) {
        return;
    }
    // Whatever tab is shown, every level memory holds goes to the database.
    if (dict.bMemChanged && !appendHierarchy())
        return;
    if (m_tab != 4) {
        m_dirty.fill(false);
        SSTab1_Click(m_tab);
    }
    refreshButtons();
}

void FRMBULDMAINCLDIC::cmd_ok_Click()
{
    if (dict.bMemChanged || m_dirty[size_t(m_tab)]) {
        cmdApply_Click();
        if (dict.bMemChanged || m_dirty[size_t(m_tab)])
            return; // the write failed or was refused: stay open with the changes
    }
    m_dirty.fill(false);
    close();
}

void FRMBULDMAINCLDIC::cmdCancel_Click()
{
    close();
}

void FRMBULDMAINCLDIC::closeEvent(QCloseEvent *event)
{
    const bool typed = std::find(m_dirty.begin(), m_dirty.end(), true) != m_dirty.end();
    if ((dict.bMemChanged || typed)
        && ui::prompter().msgBox(
               QStringLiteral("The dictionary holds changes that are not in the database. Do you want "
                              "to close and discard them?"),
               ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, QStringLiteral("VORN"))
               != ui::vbYes) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---- grids: typing, F2, deletes

void FRMBULDMAINCLDIC::gridKeyPress(FlexGrid *g, int &keyAscii)
{
    const Level level = levelOf(g);
    auto &m = g->model();
    const int codeCol = level == Level::Cause ? 3 : 1;
    const int key = keyAscii;
    keyAscii = 0;
    if (level == Level::Cause && m.col() < 3)
        return; // the parent codes come from the pickers
    if (key != ui::key::Back && key != ui::key::Return && m.col() == codeCol
        && m.text().size() >= dict::codeLength(level))
        return;
    int k = key;
    const int rowsBefore = m.rows();
    WriteKeyOnGrid(k, m, false);
    if (level == Level::Cause && key == ui::key::Return && m.rows() > rowsBefore) {
        m.setRows(rowsBefore);
        FillHalf();
    }
    if (level != Level::Cause && m.rows() > rowsBefore)
        m.setTextMatrix(m.rows() - 1, 0, QString::number(m.rows() - 1));
    if (key != ui::key::Return)
        setDirty(tabOf(g), true);
}

void FRMBULDMAINCLDIC::gridKeyDown(FlexGrid *g, int &keyCode, int)
{
    if (keyCode == ui::key::F2) {
        keyCode = 0;
        openEditBox(g);
        return;
    }
    if (keyCode != ui::key::Delete || g == MSFlexsgrptab)
        return;
    keyCode = 0;
    auto &m = g->model();
    db::Database *db = database();
    if (g == MSFlxSequelaDct) {
        const QString code = m.textMatrix(m.row(), 1).trimmed();
        if (ui::prompter().msgBox(QStringLiteral("Are you sure you want to delete the selected Sequela"),
                                  ui::vbYesNo + ui::vbQuestion, QStringLiteral("VORN"))
            != ui::vbYes)
            return;
        if (db && !code.isEmpty())
            dict::deleteSequela(*db, code);
        if (m.rows() > 2)
            m.removeItem(m.row());
        else
            for (int c = 1; c < m.cols(); ++c)
                m.setTextMatrix(1, c, {});
        return;
    }
    if (!FnClearGridSel(m, false)) {
        setDirty(tabOf(g), true);
        return;
    }
    const Level level = levelOf(g);
    const QString code = m.textMatrix(m.row(), 1);
    if (!db || !dict::DelBDMCascade(*db, code, level, ui::prompter()))
        return;
    dict::removeSubtree(dict, level, code);
    if (m.rows() > 2)
        m.removeItem(m.row());
    else
        for (int c = 1; c < m.cols(); ++c)
            m.setTextMatrix(1, c, {});
    if (level == Level::Group)
        showGroups();
}

void FRMBULDMAINCLDIC::openEditBox(FlexGrid *g)
{
    grdEdit = g;
    const auto &m = g->model();
    const QRect cell = g->cellRect(m.row(), m.col());
    const QPoint topLeft = g->viewport()->mapTo(this, cell.topLeft());
    txtGrid->setGeometry(QRect(topLeft, cell.size()));
    txtGrid->setText(m.text());
    txtGrid->show();
    txtGrid->raise();
    txtGrid->setFocus();
    txtGrid->end(false);
}

// Enter writes the box's text into the cell when it fits the column; Esc leaves the cell as it was.
void FRMBULDMAINCLDIC::editBoxKey(int keyAscii)
{
    if (!grdEdit)
        return;
    FlexGrid *g = grdEdit;
    auto &m = g->model();
    if (keyAscii == ui::key::Escape) {
        txtGrid->clear();
        txtGrid->hide();
        g->setFocus();
        return;
    }
    const Level level = levelOf(g);
    const int codeCol = level == Level::Cause ? 3 : 1;
    const QString text = txtGrid->text();
    if (level == Level::Cause && m.col() < 3) {
        txtGrid->hide();
        g->setFocus();
        return;
    }
    if (m.col() == codeCol && text.trimmed().size() > dict::codeLength(level)) {
        ui::prompter().msgBox(QStringLiteral("The code can have at most %1 characters").arg(dict::codeLength(level)),
                              ui::vbOKOnly + ui::vbInformation);
        txtGrid->setFocus();
        return;
    }
    m.setText(text);
    txtGrid->clear();
    txtGrid->hide();
    setDirty(tabOf(g), true);
    g->setFocus();
}

bool FRMBULDMAINCLDIC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        editBoxKey(ui::key::Escape);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- sequelae

void FRMBULDMAINCLDIC::showSequelae()
{
    db::Database *db = database();
    if (db)
        dict.ArrSqla = dict::loadLevel(*db, Level::Sequela);
    FillSqlaConstants();
    showRows(MSFlxSequelaDct, dict.ArrSqla);
    showRows(MsflxdtCobcd, dict.ArrCob);
    MsflxdtCobcd->model().setRows(std::max(2, int(dict.ArrCob.size()) + 1));
    setDirty(4, false);
    DisplaySlctSqlaMap(MSFlxSequelaDct->model().textMatrix(1, 1));
}

QString FRMBULDMAINCLDIC::selectedSequela() const
{
    const auto &m = MSFlxSequelaDct->model();
    return m.textMatrix(m.row(), 1).trimmed();
}

void FRMBULDMAINCLDIC::DisplaySlctSqlaMap(const QString &sqlaCd)
{
    db::Database *db = database();
    const dict::DictRows rows = db && !sqlaCd.isEmpty() ? dict::DisplaySlctSqlaMap(*db, sqlaCd) : dict::DictRows{};
    showRows(MSFlxAntdCob, rows);
    MSFlxAntdCob->model().setRows(std::max(2, int(rows.size()) + 1));
}

void FRMBULDMAINCLDIC::MSFlxSequelaDct_Click()
{
    DisplaySlctSqlaMap(selectedSequela());
}

void FRMBULDMAINCLDIC::MsflxdtCobcd_DblClick()
{
    auto &m = MsflxdtCobcd->model();
    db::Database *db = database();
    const QString cause = m.textMatrix(m.row(), 1).trimmed();
    if (m.col() != 1 || !db || cause.isEmpty())
        return;
    const QString sqla = selectedSequela();
    switch (dict::mapSequela(*db, sqla, cause)) {
    case dict::MapResult::AlreadyMapped:
        ui::prompter().msgBox(QStringLiteral("This Cobcd has allready been mapped to the above Sequelacd"),
                              ui::vbOKOnly + ui::vbInformation);
        break;
    case dict::MapResult::UnsavedSequela:
        ui::prompter().msgBox(QStringLiteral("The Sequela \"%1\" is not saved yet: press Append to save it before "
                                             "mapping causes to it")
                                  .arg(sqla),
                              ui::vbOKOnly + ui::vbInformation);
        break;
    case dict::MapResult::UnknownCause:
    case dict::MapResult::Mapped: break;
    }
    DisplaySlctSqlaMap(sqla);
}

void FRMBULDMAINCLDIC::MSFlxAntdCob_DblClick()
{
    auto &m = MSFlxAntdCob->model();
    db::Database *db = database();
    const QString cause = m.textMatrix(m.row(), 1).trimmed();
    if (!db || cause.isEmpty())
        return;
    dict::unmapSequela(*db, selectedSequela(), cause);
    DisplaySlctSqlaMap(selectedSequela());
}

} // namespace vorn
