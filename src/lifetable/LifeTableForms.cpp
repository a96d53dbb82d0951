// The life-table windows in the form registry.
#include "lifetable/LifeTableForms.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/frmDale.h"
#include "lifetable/frmLifeTable.h"
#include "compinputs/ErrList.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace vorn {

void registerLifeTableForms(ui::FormRegistry &forms, const LifeTableEnv &env)
{
    forms.registerForm(QString::fromLatin1(kFrmLifeTableEntry), [env] { return new FrmLifeTableEntry(env); });
    forms.registerForm(QString::fromLatin1(kFrmLifeTable), [env] { return new frmLifeTable(env); });
    forms.registerForm(QString::fromLatin1(kFrmDale), [env] { return new frmDale(env); });
}

namespace {

QRect freeArea(const QWidget &w)
{
    const QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void placeOnScreen(QWidget &window, QPoint wanted)
{
    const QRect room = freeArea(window);
    QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                   window.geometry().top() - window.frameGeometry().top(),
                   window.frameGeometry().right() - window.geometry().right(),
                   window.frameGeometry().bottom() - window.geometry().bottom());
    int keepFree = 0;
    if (frame.isNull())
        keepFree = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    QRect outer(wanted, window.size().grownBy(frame) + QSize(0, keepFree));
    // Too large a window keeps its top left corner, and so its title bar, on the screen.
    outer.moveLeft(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    outer.moveTop(std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    window.move(outer.topLeft() + QPoint(0, keepFree));
}

void placeOnScreenCentre(QWidget &window)
{
    QRect r(QPoint(0, 0), window.frameGeometry().size());
    r.moveCenter(freeArea(window).center());
    placeOnScreen(window, r.topLeft());
}

void runDaleComputation(DaleEnv &env)
{
    const DaleOutcome outcome = CompDale(env);
    ui::Prompter &p = ui::prompter();
    if (outcome.errors == 0) {
        if (outcome.computed)
            p.msgBox(QStringLiteral("DALE Computation is done Succesfully"), ui::vbInformation);
        return;
    }
    const QString question = outcome.errors > 1
                                 ? QStringLiteral(
                                     "Few errors occured during DALE calculation, do you wish to view them ?")
                                 : QStringLiteral("An error occured during DALE calculation, do you wish to view it ?");
    if (p.msgBox(question, ui::vbYesNo, QStringLiteral("DALE Calculation")) == ui::vbYes && env.showErrorWindow)
        env.showErrorWindow();
    env.errors.clear();
}

void refreshDaleWindow(ui::FormRegistry &forms)
{
    if (auto *w = qobject_cast<frmDale *>(forms.loaded(QString::fromLatin1(kFrmDale))))
        w->reload();
}

} // namespace vorn
