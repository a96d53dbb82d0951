#include "results/ResultWindowParts.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/YearHeading.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace vorn {

void wireResultGrid(QWidget *window, grid::FlexGrid *grid, ComputeSession &session)
{
    grid::FlexGridModel &g = grid->model();
    // A result window names the study and year of its figures.
    ui::headWithYear(window);
    // Results are read and copied, never cut, pasted over or deleted.
    grid->setReadOnly(true);
    QObject::connect(&g, &grid::FlexGridModel::mouseDown, window, [grid, &session](int button, int, float, float) {
        if (button == grid::flex::RightButton && session.doPop)
            session.doPop(*grid, button);
    });
    QObject::connect(&g, &grid::FlexGridModel::keyPress, window, [window](int &key) {
        if (key == grid::flex::key::Escape)
            window->close();
    });
    ui::KeyPreview::closeOnEscape(window, ui::KeyPreview::Scope::Window);
}

void fillDocumentArea(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        if (QMdiArea *area = sub->mdiArea())
            sub->setGeometry(area->viewport()->rect());
}

void showResultWindow(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        sub->show();
        window->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    window->show();
    window->raise();
}

ResultWindowLaunch::ResultWindowLaunch(const QString &formName) : m_name(formName)
{
    ui::FormRegistry &forms = ui::forms();
    m_loadedHere = forms.loaded(formName) == nullptr;
    m_window = forms.load(formName);
    // Loading a document window shows it; it is hidden again before anything can paint it.
    if (m_loadedHere)
        forms.hide(formName);
}

ResultWindowLaunch::~ResultWindowLaunch()
{
    if (!m_loadedHere || !m_window)
        return;
    ui::FormRegistry &forms = ui::forms();
    if (forms.loaded(m_name) == m_window.data() && !forms.isVisible(m_name))
        forms.unload(m_name);
}

} // namespace vorn
