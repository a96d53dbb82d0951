// What the result windows do alike with their grid and their place in the main window.
#pragma once
#include "platform/grid/FlexGrid.h"
#include "results/ComputeSession.h"
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vorn {

// The title naming the study and year of the figures (ui::headWithYear), the shared pop-up menu on the grid's
// right button, and Escape closing the window from the grid or from
// anywhere else in the window.
void wireResultGrid(QWidget *window, grid::FlexGrid *grid, ComputeSession &session);

// Spreads the window over the whole of the main window's document area when it is a document there, so its
// frame and buttons are never beyond the main window's edge.
void fillDocumentArea(QWidget *window);

// Shows a result window that has something to show: its document frame too when it lives in the main window.
void showResultWindow(QWidget *window);

// One launch of a result window: a window that was not open yet is loaded hidden, so nothing shows behind a
// refusal; the window shows itself (showResultWindow) once its table is built. A window this launch loaded and
// never showed is unloaded when the launch ends.
class ResultWindowLaunch
{
public:
    explicit ResultWindowLaunch(const QString &formName);
    ~ResultWindowLaunch();
    ResultWindowLaunch(const ResultWindowLaunch &) = delete;
    ResultWindowLaunch &operator=(const ResultWindowLaunch &) = delete;
    template <class T> T *form() const { return qobject_cast<T *>(m_window.data()); }
    // The window stays loaded (hidden) even if this launch never shows it.
    void keepLoaded() { m_loadedHere = false; }

private:
    QString m_name;
    QPointer<QWidget> m_window;
    bool m_loadedHere = false;
};

} // namespace vorn
