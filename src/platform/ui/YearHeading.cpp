/*
 * Puts one shared heading in front of window titles and replaces it when it changes. Each window
 * given the rule owns a filter object that runs on its title changes and shows: it asks the source
 * for the heading, strips the one it put there last and sets the joined title. The last heading is
 * kept as a property of the window. Setting a new source updates no title by itself; a window
 * follows at its next such event.
 */
#include "platform/ui/YearHeading.h"
#include <QEvent>
#include <QPointer>

namespace vorn::ui {

namespace {

std::function<QString()> &source()
{
    static std::function<QString()> s;
    return s;
}

constexpr const char *kMark = "vornHeadsWithYear";
constexpr const char *kShown = "vornYearHeadingShown";
const QString kSeparator = QStringLiteral(" : ");

// The title as the window set it, without the heading this rule put before it.
QString ownTitle(const QWidget *w)
{
    const QString title = w->windowTitle();
    const QString shown = w->property(kShown).toString();
    if (shown.isEmpty() || !title.startsWith(shown))
        return title;
    // With "LODZ - 2021" shown, "LODZ - 2021 : DALY" gives "DALY", and a title that is the heading
    // alone gives an empty text.
    const QString rest = title.mid(shown.size());
    return rest.startsWith(kSeparator) ? rest.mid(kSeparator.size()) : rest;
}

class HeadingKeeper : public QObject
{
public:
    explicit HeadingKeeper(QWidget *window) : QObject(window), m_window(window) {}

    void apply()
    {
        if (!m_window || m_applying)
            return;
        const QString heading = yearHeading();
        // Must come before the property is overwritten below, as it needs the previous heading to
        // know what to strip.
        const QString own = ownTitle(m_window);
        const QString wanted = headedTitle(heading, own);
        m_window->setProperty(kShown, heading);
        if (wanted != m_window->windowTitle()) {
            // setWindowTitle sends WindowTitleChange back into eventFilter before it returns; the
            // flag keeps apply() from nesting.
            m_applying = true;
            m_window->setWindowTitle(wanted);
            m_applying = false;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Show))
            apply();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_applying = false;
};

} // namespace

void setYearHeadingSource(std::function<QString()> s)
{
    source() = std::move(s);
}

QString yearHeading()
{
    return source() ? source()() : QString();
}

QString headedTitle(const QString &heading, const QString &title)
{
    if (heading.isEmpty())
        return title;
    if (title.trimmed().isEmpty())
        return heading;
    if (title.startsWith(heading))
        return title;
    return heading + kSeparator + title;
}

void headWithYear(QWidget *window)
{
    if (!window || window->property(kMark).toBool())
        return;
    window->setProperty(kMark, true);
    auto *keeper = new HeadingKeeper(window);
    window->installEventFilter(keeper);
    keeper->apply();
}

bool headsWithYear(const QWidget *window)
{
    return window && window->property(kMark).toBool();
}

} // namespace vorn::ui
