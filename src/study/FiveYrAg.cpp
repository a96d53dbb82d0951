// FiveYrAg: the age-interval presets window.
#include "study/FiveYrAg.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Named.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "setup/SetupFile.h"
#include "study/PopUnits.h"
#include "util/mnupopup.h"
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

using ui::named;

} // namespace

// Builds a dialog that writes starting ages into one column of a grid and keeps the chosen options
// in the settings. Showing the window runs Form_Load, which fills the controls from m_settings and
// takes the target grid and column from the pop-up menu. The age limits in m_settings drive both
// the offered list and the later checks. Apply checks the last age again, fills the column through
// fiveYearStarts, then stores the options and writes the setup file. Command1 closes the window
// without storing them.
FiveYrAg::FiveYrAg(VornSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QString::fromLatin1(kFiveYrAgForm));
    setWindowTitle(QStringLiteral("Define Age Interval"));
    Frame1 = named(new QGroupBox(this), "Frame1");
    Label1 = named(new QLabel(QStringLiteral("Upper/Last Age Group"), Frame1), "Label1");
    Cmbfill = named(new QComboBox(Frame1), "Cmbfill");
    Cmbfill->setEditable(true);
    // An age typed by hand is not added to the list, so the list keeps to the ages that
    // lastAgeChoices gave.
    Cmbfill->setInsertPolicy(QComboBox::NoInsert);
    Frame2 = named(new QGroupBox(QStringLiteral("Choice For First Five Years"), Frame1), "Frame2");
    Opt04 = named(new QRadioButton(QStringLiteral("0 - 4"), Frame2), "Opt04");
    Opt014 = named(new QRadioButton(QStringLiteral("0 , 1 -4 "), Frame2), "Opt014");
    Opt0124 = named(new QRadioButton(QStringLiteral("0 , 1 , 2-4 "), Frame2), "Opt0124");
    Frame3 = named(new QGroupBox(QStringLiteral("Upper Age Interval"), Frame1), "Frame3");
    Optopen = named(new QRadioButton(QStringLiteral("Open"), Frame3), "Optopen");
    Optclose = named(new QRadioButton(QStringLiteral("Close"), Frame3), "Optclose");
    cMDaGEAPPLY = named(new QPushButton(QStringLiteral("Apply"), this), "cMDaGEAPPLY");
    Command1 = named(new QPushButton(QStringLiteral("Close"), this), "Command1");
    // Push buttons in a QDialog are auto-default, so Return in the age box could press one of
    // them. With this off on both buttons, Return neither applies nor closes.
    cMDaGEAPPLY->setAutoDefault(false);
    Command1->setAutoDefault(false);

    auto *f2 = new QVBoxLayout(Frame2);
    for (QRadioButton *o : {Opt04, Opt014, Opt0124})
        f2->addWidget(o);
    auto *f3 = new QVBoxLayout(Frame3);
    f3->addWidget(Optopen);
    f3->addWidget(Optclose);
    f3->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(Cmbfill, 1);
    auto *frames = new QHBoxLayout;
    frames->addWidget(Frame2);
    frames->addWidget(Frame3);
    auto *f1 = new QVBoxLayout(Frame1);
    f1->addLayout(top);
    f1->addLayout(frames);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cMDaGEAPPLY);
    buttons->addWidget(Command1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame1);
    main->addLayout(buttons);

    Cmbfill->lineEdit()->installEventFilter(this);
    connect(cMDaGEAPPLY, &QPushButton::clicked, this, [this] { cMDaGEAPPLY_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    ui::KeyPreview::closeOnEscape(this);
}

void FiveYrAg::showEvent(QShowEvent *event)
{
    // Each opening starts from the settings and the grid the pop-up menu was opened on.
    ui::guardHandler([this] { Form_Load(); }, ui::plainError());
    QDialog::showEvent(event);
}

void FiveYrAg::Form_Load()
{
    // The twips size is a lower bound; the size hint wins where the layout needs more room. This
    // comes before the move, which centres the window by its new width and height.
    resize(ui::twipsToPixels(4875, 3900).expandedTo(sizeHint()));
    if (QWidget *m = ui::mainWindow()) {
        const QRect r = m->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    // Zero stands for a limit that was not set. The default goes into m_settings itself, so the
    // checks on leaving the box and on Apply use the same limits as the list.
    if (m_settings.IMINMAXAGE == 0)
        m_settings.IMINMAXAGE = 45;
    if (m_settings.IMAXMAXAGE == 0)
        m_settings.IMAXMAXAGE = 85;
    // The list offers what the limits accept.
    const QStringList ages = lastAgeChoices(m_settings.IMINMAXAGE, m_settings.IMAXMAXAGE);
    Cmbfill->clear();
    Cmbfill->addItems(ages);
    // 85 is preset when the list offers it. With limits 45 and 70 the list ends at 70, so 70 is
    // preset. The isEmpty test keeps last() from being called on an empty list, which a minimum
    // above the maximum would give.
    Cmbfill->setEditText(ages.contains(QStringLiteral("85")) || ages.isEmpty() ? QStringLiteral("85") : ages.last());
    const vb::Variant &c = m_settings.vFiveYrChoice;
    // An empty or non-numeric choice counts as 0, and a number other than 1 or 2 also falls to
    // Opt04, so one option is checked in each case.
    const double cv = c.isEmpty() || !vb::IsNumeric(c) ? 0 : c.toDouble();
    (cv == 2 ? Opt0124 : cv == 1 ? Opt014 : Opt04)->setChecked(true);
    const vb::Variant &u = m_settings.vUprAgeIntvl;
    // Never set: open, as the setup file stores an empty value.
    (u.isEmpty() || (vb::IsNumeric(u) && u.toDouble() == 1) ? Optopen : Optclose)->setChecked(true);
    // Without the menus or their grid, grd keeps its value, which is null in a new window, and
    // Apply then reports that there is no grid.
    if (mnupopup *menus = popupMenus(); menus && menus->grd) {
        grd = menus->grd;
        grdcol = menus->grdcol;
    }
}

int FiveYrAg::choice() const
{
    return Opt014->isChecked() ? 1 : Opt0124->isChecked() ? 2 : 0;
}

bool FiveYrAg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Cmbfill->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            const QString t = ke->text();
            // Keys without printable text, such as Backspace, bypass the digit check and keep
            // their editing work. For the others Cmbfill_KeyPress sets k to 0 to refuse the
            // character, and returning true then swallows the key.
            if (!t.isEmpty() && t.at(0).isPrint()) {
                int k = t.at(0).unicode();
                Cmbfill_KeyPress(k);
                if (k == 0)
                    return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            Cmbfill_LostFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FiveYrAg::Cmbfill_KeyPress(int &keyAscii)
{
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    if (!digit && keyAscii != ui::key::Back && keyAscii != ui::key::Return)
        keyAscii = 0;
}

void FiveYrAg::Cmbfill_LostFocus()
{
    ui::guardHandler(
        [this] {
            const QString problem = lastAgeProblem(Cmbfill->currentText(), m_settings.IMINMAXAGE,
                                                   m_settings.IMAXMAXAGE);
            if (problem.isEmpty())
                return;
            ui::prompter().msgBox(problem);
            Cmbfill->setEditText(QString());
        },
        ui::plainError());
}

void FiveYrAg::cMDaGEAPPLY_Click()
{
    ui::guardHandler(
        [this] {
            const QString t = Cmbfill->currentText();
            if (t.isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("please fill  Upper/Last Age Group"));
            } else {
                const QString problem = lastAgeProblem(t, m_settings.IMINMAXAGE, m_settings.IMAXMAXAGE);
                // A refused age returns before a setting is stored and leaves the window open for
                // another try.
                if (!problem.isEmpty()) {
                    ui::prompter().msgBox(problem);
                    Cmbfill->setEditText(QString());
                    return;
                }
                // grd is a QPointer, so it turns null if the grid is destroyed while this window
                // is open. That test must come first, because the column test reads the grid.
                if (!grd || grdcol < 0 || grdcol >= grd->model().cols()) {
                    ui::prompter().msgBox(QStringLiteral("There is no age-group grid to fill."), ui::vbExclamation);
                    close();
                    return;
                }
                // The rounding matches the one in lastAgeProblem. Choice 1 with last age 85 gives
                // 0, 1, 5, 10 and so on to 85, which is 19 starts.
                const QStringList starts = fiveYearStarts(choice(), int(std::lround(vb::Val(t))));
                grid::FlexGridModel &m = grd->model();
                // Row 0 is left as it is, so 19 starts need 20 rows, and the rows are made before
                // their text is written. The row count belongs to the whole grid, so the other
                // columns gain or lose rows too.
                m.setRows(int(starts.size()) + 1);
                for (int i = 0; i < starts.size(); ++i)
                    m.setTextMatrix(i + 1, grdcol, starts[i]);
            }
            // The choice reaches the settings only now, and the setup file with them.
            m_settings.vFiveYrChoice = vb::Variant(int16_t(choice()));
            m_settings.vUprAgeIntvl = vb::Variant(int16_t(Optopen->isChecked() ? 1 : 0));
            ui::showNotices(Write_To_Vorn_Stp(m_settings).notices);
            close();
        },
        ui::plainError());
}

void FiveYrAg::Command1_Click()
{
    close();
}

// The factory holds settings by reference, so that object must outlive the registration.
void registerFiveYrAg(VornSettings &settings)
{
    // A fresh window each time it opens (nothing of it lasts between openings).
    ui::forms().registerForm(QString::fromLatin1(kFiveYrAgForm),
                             [&settings] { return new FiveYrAg(settings, ui::mainWindow()); });
}

} // namespace vorn
