// PacedProgress: a progress label and bar painted at most a few times a second, however often the work reports.
#pragma once
#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;

namespace vorn::ui {

// Long work reports a step for every unit, cause or row, hundreds of thousands of times, and a bar paints its
// window at once whenever its value shows differently: that painting took about a tenth of a national run. A
// value, and a text that differs from the one shown only in its figures (a count, the seconds), is kept and
// reaches the controls once kIntervalMs have passed since they last took one; any other text (a new stage) is
// shown at once with the value kept, and so is the first value of a new range, so no stage's display lags behind
// its work. flush() shows what was kept now. text() and value() are always the last set.
class PacedProgress
{
public:
    static constexpr int kIntervalMs = 250;

    PacedProgress() = default;
    PacedProgress(QLabel *label, QProgressBar *bar) : m_label(label), m_bar(bar) {}
    void setText(const QString &text);
    // Clamped to the bar's range.
    void setValue(int value);
    // At least 1; the next value is shown at once.
    void setMaximum(int maximum);
    // What was kept shown now, the label painted at once when paint is true.
    void flush(bool paint);
    const QString &text() const { return m_text; }
    int value() const { return m_value; }

private:
    bool due() const { return !m_shown.isValid() || m_shown.elapsed() >= kIntervalMs; }

    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QString m_text;
    QString m_shownWords; // the label's text without its figures
    int m_value = 0;
    bool m_textSet = false; // a text was set: the label is the progress's from then on
    QElapsedTimer m_shown;  // since the controls last took what was kept; invalid before the first
};

} // namespace vorn::ui
