// The progress display's pacing: a tick reaches the label and the bar at most every kIntervalMs.
#include "platform/ui/PacedProgress.h"
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace vorn::ui {

namespace {

// The text without its digits and decimal points: what stays while a count or the seconds tick.
QString wordsOf(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.'))
            out += c;
    return out;
}

} // namespace

void PacedProgress::setText(const QString &text)
{
    m_text = text;
    m_textSet = true;
    if (due() || wordsOf(text) != m_shownWords)
        flush(false);
}

void PacedProgress::setValue(int value)
{
    m_value = m_bar ? std::clamp(value, m_bar->minimum(), m_bar->maximum()) : value;
    if (due())
        flush(false);
}

void PacedProgress::setMaximum(int maximum)
{
    if (m_bar)
        m_bar->setMaximum(std::max(maximum, 1));
    m_shown.invalidate(); // the first value of the new range is shown at once
}

void PacedProgress::flush(bool paint)
{
    if (m_label && m_textSet && m_label->text() != m_text) {
        m_label->setText(m_text);
        m_shownWords = wordsOf(m_text);
    }
    if (m_bar)
        m_bar->setValue(std::clamp(m_value, m_bar->minimum(), m_bar->maximum()));
    m_shown.start();
    if (paint && m_label)
        m_label->repaint();
}

} // namespace vorn::ui
