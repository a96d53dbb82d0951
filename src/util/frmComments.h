// frmComments: the comments editor frmDocument ("Comments") and the storing of a grid cell's comment in the study
// database's table UserComments.
#pragma once
#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

namespace vorn::db {
class Database;
}

namespace vorn {

// The registry name of the editor (loaded for each showing, unloaded when it closes).
inline constexpr const char *kFrmDocumentForm = "frmDocument";

// The editor hands the comment over through `sCommentText`: "&Save" puts the box's text there without leading
// and trailing spaces; "&Close", Escape and the close box leave it empty.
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

// Field sizes of UserComments.
inline constexpr int kFldNameSize = 20;
inline constexpr int kFldValueSize = 50;

struct CommentStore {
    bool stored = false;
    bool shortened = false; // the header or the cell text was cut to the field's size
};

// Adds one UserComments row: now, the column header, the cell's text and the comment. A header or cell text
// longer than its field is cut to the field's size (and reported in the result). Throws vb::VbError.
CommentStore storeUserComment(db::Database &db, const QString &fldName, const QString &fldValue,
                              const QString &comment);

} // namespace vorn
