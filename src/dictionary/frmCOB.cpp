// The outline window and its printout.
#include "dictionary/frmCOB.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/value/VbError.h"
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Shows an outline as a tree and prints it. The constructor builds the widgets and, by the outline
// kind, runs proccob or procPopSch, which set the caption and hand a node tree to show, where
// addNodes turns it into items. The caption also records which outline is on screen, and the print
// button chooses its printout by it. Printing reads its lines from the database again and takes
// only the title from the tree. Database and study id are asked of OutlineEnv at each use, with a
// fallback when a callback is unset.
QTreeWidgetItem *addNodes(const dict::OutlineNode &n)
{
    auto *item = new QTreeWidgetItem(QStringList{n.text});
    for (const dict::OutlineNode &c : n.children)
        item->addChild(addNodes(c));
    return item;
}

void forEachItem(QTreeWidgetItem *item, const std::function<void(QTreeWidgetItem *)> &f)
{
    // The parent is visited before its children, and the recursion goes as deep as the tree.
    f(item);
    for (int i = 0; i < item->childCount(); ++i)
        forEachItem(item->child(i), f);
}

} // namespace

frmCOB::frmCOB(OutlineEnv env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("frmCOB"));
    setWindowTitle(QStringLiteral("Cause of Burden Outline"));
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        return b;
    };
    cmbExpand1Lvl = button("cmbExpand1Lvl", QStringLiteral("&Expand All"));
    cmbCollpAllLvl = button("cmbCollpAllLvl", QStringLiteral("&Collapse All"));
    CmbPrint = button("CmbPrint", QStringLiteral("&Print"));
    cmdClose = button("cmdClose", QStringLiteral("Close"));
    PrgBarCob = new QProgressBar(this);
    PrgBarCob->setObjectName(QStringLiteral("PrgBarCob"));
    PrgBarCob->hide();
    bar->addWidget(PrgBarCob);
    bar->addStretch();
    v->addLayout(bar);
    COB = new QTreeWidget(this);
    COB->setObjectName(QStringLiteral("COB"));
    COB->setHeaderHidden(true);
    v->addWidget(COB, 1);
    resize(ui::twipsToPixels(10785, 5025));
    ui::KeyPreview::closeOnEscape(this);
    connect(cmbExpand1Lvl, &QPushButton::clicked, this, [this] { cmbExpand1Lvl_Click(); });
    connect(cmbCollpAllLvl, &QPushButton::clicked, this, [this] { cmbCollpAllLvl_Click(); });
    connect(CmbPrint, &QPushButton::clicked, this, [this] { CmbPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    // An unset callback counts as 0, and with any value other than 1 or 2 the tree stays empty
    // under the default caption.
    const int kind = m_env.outlineKind ? m_env.outlineKind() : 0;
    if (kind == 1)
        ui::guardHandler([&] { proccob(); }, ui::plainError());
    else if (kind == 2)
        ui::guardHandler([&] { procPopSch(); }, ui::plainError());
}

void frmCOB::show(const dict::OutlineNode &root)
{
    // Clearing deletes the earlier items; the tree takes ownership of the new root and, through
    // it, of its children.
    COB->clear();
    QTreeWidgetItem *item = addNodes(root);
    COB->addTopLevelItem(item);
    // Expanding works only on an item that already belongs to a tree, so this follows the
    // insertion.
    item->setExpanded(true);
}

void frmCOB::proccob()
{
    const QString id = m_env.studyId ? m_env.studyId() : QString();
    setWindowTitle(dict::outlineCaption(dict::OutlineKind::Causes, id));
    db::Database *db = m_env.database ? m_env.database() : nullptr;
    // Without a database the tree shows just its root.
    show(db ? dict::buildCauseOutline(*db, id) : dict::OutlineNode{QStringLiteral("Cause of Burden"), {}, {}});
}

void frmCOB::procPopSch()
{
    const QString id = m_env.studyId ? m_env.studyId() : QString();
    setWindowTitle(dict::outlineCaption(dict::OutlineKind::Population, id));
    db::Database *db = m_env.database ? m_env.database() : nullptr;
    show(db ? dict::buildPopulationOutline(*db, id) : dict::OutlineNode{QStringLiteral("Population Schema"), {}, {}});
}

void frmCOB::cmbExpand1Lvl_Click()
{
    if (!COB->topLevelItemCount())
        return;
    int n = 0;
    // A first walk counts the items so that the bar has its maximum before the second one starts:
    // a root with two children gives 3, and the bar steps through 1, 2, 3.
    forEachItem(COB->topLevelItem(0), [&](QTreeWidgetItem *) { ++n; });
    PrgBarCob->setMaximum(n);
    PrgBarCob->show();
    int i = 0;
    forEachItem(COB->topLevelItem(0), [&](QTreeWidgetItem *it) {
        it->setExpanded(true);
        PrgBarCob->setValue(++i);
    });
    PrgBarCob->hide();
}

void frmCOB::cmbCollpAllLvl_Click()
{
    if (!COB->topLevelItemCount())
        return;
    forEachItem(COB->topLevelItem(0), [](QTreeWidgetItem *it) { it->setExpanded(false); });
    // The walk collapsed the root as well; it is opened again so that the first level stays in
    // view.
    COB->topLevelItem(0)->setExpanded(true);
}

void frmCOB::CmbPrint_Click()
{
    // The printout is of the outline this window shows, whatever the menu chose since.
    const bool causes = windowTitle().endsWith(QLatin1String(" Causes of Burden Outline"));
    // A caption with neither ending, such as the constructor's "Cause of Burden Outline", prints
    // nothing.
    if (causes)
        ProcCOBPrn();
    else if (windowTitle().endsWith(QLatin1String(" Population Schema Outline")))
        ProcPOPPrn();
}

void frmCOB::printLines(const std::vector<dict::PrintLine> &lines, const QString &done)
{
    ui::Printer &p = ui::printer();
    try {
        db::Database *db = m_env.database ? m_env.database() : nullptr;
        (void)db;
        // Keeps 300 units free at the foot of the page.
        const double bottom = p.scaleHeight() - 300;
        bool first = true;
        for (const dict::PrintLine &l : lines) {
            // The font is set before the height is measured, because textHeight is used below to
            // decide on the page break.
            p.setFontSize(l.fontSize);
            p.setFontBold(l.bold);
            double y = first ? 1000 : p.currentY() + 100;
            if (!first && y + p.textHeight() > bottom) {
                p.newPage();
                y = 1000;
            }
            p.setCurrentX(l.indent);
            p.setCurrentY(y);
            p.print(l.text);
            first = false;
        }
        p.endDoc();
        ui::prompter().msgBox(done, ui::vbOKOnly + ui::vbInformation);
    } catch (const vb::VbError &e) {
        // A printing error discards the whole document. Errors of other types pass through to the
        // caller's guardHandler.
        p.killDoc();
        ui::prompter().msgBox(QStringLiteral("Error while printing  ") + vb::errorDescription(e), ui::vbOKOnly);
    }
}

void frmCOB::ProcCOBPrn()
{
    db::Database *db = m_env.database ? m_env.database() : nullptr;
    const QString title = COB->topLevelItemCount() ? COB->topLevelItem(0)->text(0) : QStringLiteral("Cause of Burden");
    ui::guardHandler(
        [&] {
            // The lines are built before printLines enters its own try block, so an error while
            // reading the database is caught by guardHandler. Without a database only the title is
            // printed, at indent 300 in bold 18 point.
            printLines(db ? dict::causePrintLines(*db, title) : std::vector<dict::PrintLine>{{0, 300, 18, true, title}},
                       QStringLiteral("printed Sucessfully"));
        },
        ui::plainError());
}

void frmCOB::ProcPOPPrn()
{
    db::Database *db = m_env.database ? m_env.database() : nullptr;
    const QString id = m_env.studyId ? m_env.studyId() : QString();
    const QString title = COB->topLevelItemCount() ? COB->topLevelItem(0)->text(0)
                                                   : QStringLiteral("Population Schema");
    ui::guardHandler(
        [&] {
            printLines(db ? dict::populationPrintLines(*db, id, title)
                          : std::vector<dict::PrintLine>{{0, 300, 18, true, title}},
                       QStringLiteral("Printed Sucessfully"));
        },
        ui::plainError());
}

void frmCOB::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

} // namespace vorn
