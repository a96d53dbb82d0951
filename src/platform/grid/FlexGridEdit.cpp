// FlexGrid: the typed edit of a cell. What is typed is shown as typed; the cell holds it only while the cell takes
// it, and a way out of the cell keeps only a value the cell takes, else the text from before the edit.
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridGuard.h"
#include "platform/ui/KeyCodes.h"
#include <QKeyEvent>

namespace vorn::grid {

using detail::guarded;

bool FlexGrid::editStands() const
{
    const FlexGridModel &m = *m_model;
    if (!m_edit.open || m_edit.row < 0 || m_edit.col < 0 || m_edit.row >= m.rows() || m_edit.col >= m.cols())
        return false;
    // A window that wrote the cell since (a unit loaded) ended the edit.
    return m.textMatrix(m_edit.row, m_edit.col) == (m_edit.refused ? m_edit.before : m_edit.typed);
}

bool FlexGrid::hasOpenEdit() const
{
    const FlexGridModel &m = *m_model;
    return editStands() && m.row() == m_edit.row && m.col() == m_edit.col
           && (m_edit.refused || m_edit.typed != m_edit.before);
}

QString FlexGrid::editText() const
{
    const FlexGridModel &m = *m_model;
    if (m_edit.refused && editStands() && m.row() == m_edit.row && m.col() == m_edit.col)
        return m_edit.typed;
    return m.textMatrix(m.row(), m.col());
}

QString FlexGrid::heldWords() const
{
    if (!hasOpenEdit())
        return {};
    const QString before = m_edit.before.trimmed();
    return QStringLiteral("\nThe cell shows what was typed and %1 until it is mended (Backspace); Esc, or leaving "
                          "the cell, gives it back.")
        .arg(before.isEmpty() ? QStringLiteral("stays empty") : QStringLiteral("keeps ") + before);
}

void FlexGrid::endEdit()
{
    const bool shown = m_edit.refused;
    m_edit = {};
    markEdit();
    if (shown)
        viewport()->update();
}

void FlexGrid::markEdit()
{
    setProperty(ui::kOpenEditProperty, hasOpenEdit());
}

void FlexGrid::openEdit()
{
    FlexGridModel &m = *m_model;
    if (editStands() && m_edit.row == m.row() && m_edit.col == m.col())
        return;
    const QString before = m.textMatrix(m.row(), m.col());
    m_edit = {true, m.row(), m.col(), before, before, false};
    guarded("key", [&] { emit editOpened(); });
}

void FlexGrid::typeKey(QKeyEvent *e)
{
    FlexGridModel &m = *m_model;
    const int r = m.row(), c = m.col();
    const bool continuing = editStands() && m_edit.row == r && m_edit.col == c;
    QString text = continuing ? m_edit.typed : QString();
    if (e->key() == Qt::Key_Backspace) {
        text = continuing ? m_edit.typed : m.textMatrix(r, c);
        text.chop(1);
    } else if (const QStringList &words = m.contract().rule(c).choices; !words.isEmpty()) {
        // A letter chooses a word whole; one that begins none is refused below.
        text = e->text();
        for (const QString &word : words)
            if (word.startsWith(text, Qt::CaseInsensitive)) {
                text = word;
                break;
            }
    } else {
        text += e->text();
    }
    const QString why = cellRefusal(m, r, c, text, false);
    if (!why.isEmpty() && !m.contract().rule(c).choices.isEmpty()) {
        refuse(why); // a word chosen whole: the cell keeps its word
        return;
    }
    openEdit();
    const bool saidAlready = m_edit.refused;
    m_edit.typed = text;
    m_edit.refused = !why.isEmpty();
    // While what is typed holds a refused key the cell keeps its text from before: nothing reads a prefix.
    const QString held = m_edit.refused ? m_edit.before : text;
    if (m.textMatrix(r, c) != held) {
        m.setTextMatrix(r, c, held);
        emit cellsEdited(r, c, r, c);
    }
    viewport()->update();
    markEdit();
    if (m_edit.refused && !saidAlready)
        refuse(why + heldWords());
}

void FlexGrid::leaveEdit()
{
    if (!editStands()) {
        endEdit();
        return;
    }
    FlexGridModel &m = *m_model;
    const TypedEdit edit = m_edit;
    endEdit();
    if (edit.refused) {
        guarded("edit", [&] { emit editTakenBack(); });
        return;
    }
    if (edit.typed == edit.before || cellReadOnly(m, edit.row, edit.col))
        return;
    // The value is finished as the cell is left: one the cell refuses gives way to the text from before.
    const QString why = cellRefusal(m, edit.row, edit.col, edit.typed, true);
    if (why.isEmpty())
        return;
    guarded("edit", [&] {
        m.setTextMatrix(edit.row, edit.col, edit.before);
        emit cellsEdited(edit.row, edit.col, edit.row, edit.col);
        emit editTakenBack();
    });
    const QString before = edit.before.trimmed();
    refuse(why
           + (before.isEmpty() ? QStringLiteral("\nThe cell is empty again.")
                               : QStringLiteral("\nThe cell keeps %1, as before.").arg(before)));
}

} // namespace vorn::grid
