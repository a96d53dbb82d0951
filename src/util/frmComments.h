// frmComments: the comments editor frmDocument ("Comments"); the comment is stored by storeUserComment
// (util/UserComments.h).
#pragma once
#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

namespace vorn {

// The registry name of the editor (loaded for each showing, unloaded when it closes).
inline constexpr const char *kFrmDocumentForm = "frmDocument";

// The editor hands the comment over through `sCommentText`: "&Save" puts the box's text there without leading
// and trailing spaces; "&Close", Escape and the close box leave it empty, asking first when a comment was typed.
class frmDocument : public QDialog
{
    Q_OBJECT
public:
    explicit frmDocument(QString &sCommentText, QWidget *parent = nullptr);

    QTextEdit *txtText = nullptr;
    QPushButton *Command1 = nullptr; // "&Save"
    QPushButton *Command2 = nullptr; // "&Close"

    void Command1_Click();
    void Command2_Click();
    bool saved() const { return m_saved; }

public slots:
    void reject() override; // Escape: as "&Close"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString &m_text;
    bool m_saved = false;
};

} // namespace vorn
