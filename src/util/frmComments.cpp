// frmComments: the comments editor.
#include "util/frmComments.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include <QCloseEvent>
#include <QPushButton>
#include <QTextEdit>

namespace vorn {

frmDocument::frmDocument(QString &sCommentText, QWidget *parent) : QDialog(parent), m_text(sCommentText)
{
    setObjectName(QString::fromLatin1(kFrmDocumentForm));
    setWindowTitle(QStringLiteral("Comments"));
    setWindowFlags(windowFlags() | Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ui::twipsToPixels(4005, 2895));
    txtText = new QTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setTabChangesFocus(true); // Tab goes on to Save and Close, as in every window
    txtText->setGeometry(ui::twipsToPixelsRect(120, 135, 3840, 2085));
    Command1 = new QPushButton(QStringLiteral("&Save"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(ui::twipsToPixelsRect(765, 2475, 1005, 375));
    Command2 = new QPushButton(QStringLiteral("&Close"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(ui::twipsToPixelsRect(2265, 2475, 1005, 375));
    connect(Command1, &QPushButton::clicked, this, &frmDocument::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDocument::Command2_Click);
    // Esc closes the window as "&Close" does (the text box passes it on).
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Window);
    // Each showing starts empty and unsaved.
    m_text.clear();
}

void frmDocument::Command1_Click()
{
    m_text = txtText->toPlainText().trimmed();
    m_saved = true;
    close();
}

void frmDocument::Command2_Click()
{
    m_text.clear();
    close();
}

void frmDocument::reject()
{
    close();
}

void frmDocument::closeEvent(QCloseEvent *event)
{
    // Close, Escape and the close box all come here; only a saved comment is handed over. The dialog's own close
    // handling would go through reject() again, so the window closes here.
    if (!m_saved) {
        // A typed comment is not dropped without the one question.
        if (!txtText->toPlainText().trimmed().isEmpty() && !ui::mayLoseUnstoredEdits()) {
            event->ignore();
            return;
        }
        m_text.clear();
    }
    event->accept();
    QWidget::closeEvent(event);
}

} // namespace vorn
