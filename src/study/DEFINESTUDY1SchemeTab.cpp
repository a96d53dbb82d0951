// DEFINESTUDY1: the scheme tab: the study's aggregation scheme shown, another picked, or a new one named.
#include "study/DEFINESTUDY1.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "study/AggregationScheme.h"
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace vorn {

// Fills the four scheme boxes from the study's own scheme or a picked one, or empties them for a
// new one. m_schemeShown keeps the identifier last loaded, and Txtpagsch_LostFocus compares
// against it to tell an existing scheme from a new name. Whatever loads or clears the boxes must
// therefore update it too. When there is nothing to show or pick, control falls through to
// OptPOPDN_Click.
void DEFINESTUDY1::optDispExst_Click()
{
    ui::guardHandler(
        [this] {
            SchemeRow row;
            if (studyScheme(m_env.db.dbMain, m_env.ctx.sBDSId, row)) {
                Txtpagsch->setText(row.PAGSch);
                TXTPAG2->setText(row.PAG2);
                tXTPAG1->setText(row.PAG1);
                txtbpu->setText(row.BPU);
                m_schemeShown = row.PAGSch;
            } else {
                selectOption(OptPOPDN, &DEFINESTUDY1::OptPOPDN_Click);
            }
            CMBPAGSCH->hide();
        },
        handlerError());
}

void DEFINESTUDY1::OptPOPDN_Click()
{
    setupState.bPendingChanges = true;
    CMBPAGSCH->hide();
    Txtpagsch->setEnabled(true);
    Txtpagsch->clear();
    txtbpu->clear();
    tXTPAG1->clear();
    TXTPAG2->clear();
    // With no scheme shown, whatever identifier is typed next is checked against the database.
    m_schemeShown.clear();
}

void DEFINESTUDY1::Option2_Click()
{
    ui::guardHandler(
        [this] {
            setupState.bPendingChanges = true;
            Txtpagsch->setEnabled(false);
            CMBPAGSCH->show();
            CMBPAGSCH->clear();
            const QStringList ids = schemeIds(m_env.db.dbMain);
            CMBPAGSCH->addItems(ids);
            // Adding items to an empty combo selects the first one; -1 leaves the choice to the
            // user.
            CMBPAGSCH->setCurrentIndex(-1);
            if (ids.isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("No Population Aggregate Schema in the Database"));
                selectOption(OptPOPDN, &DEFINESTUDY1::OptPOPDN_Click);
            }
        },
        handlerError());
}

void DEFINESTUDY1::CMBPAGSCH_Click()
{
    ui::guardHandler(
        [this] {
            SchemeRow row;
            if (!findScheme(m_env.db.dbMain, CMBPAGSCH->currentText(), row)) {
                ui::prompter().msgBox(QStringLiteral("NO RECORDS"));
                return;
            }
            Txtpagsch->setText(row.PAGSch);
            TXTPAG2->setText(row.PAG2);
            tXTPAG1->setText(row.PAG1);
            txtbpu->setText(row.BPU);
            // Remembered so that leaving the box does not report the picked scheme as already
            // taken.
            m_schemeShown = row.PAGSch;
        },
        handlerError());
}

void DEFINESTUDY1::Txtpagsch_LostFocus()
{
    ui::guardHandler(
        [this] {
            const QString text = Txtpagsch->text();
            if (text.isEmpty())
                return;
            // The box showing the study's own (or the picked) scheme is no new identifier: renaming its levels
            // must stay possible.
            if (!m_schemeShown.isEmpty() && text.trimmed().compare(m_schemeShown, Qt::CaseInsensitive) == 0)
                return;
            // An empty answer means the identifier is free; otherwise the answer is the message
            // itself.
            const QString taken = schemeIdTaken(m_env.db.dbMain, text);
            if (!taken.isEmpty()) {
                ui::prompter().msgBox(taken);
                Txtpagsch->clear();
            }
        },
        handlerError());
}

} // namespace vorn
