// StudyCauses: the causes a study includes (its Boolean column of _DctBDM): the table model behind the causes
// tab's grid, which writes a tick through at once, the whole-column commands, the causes tab's Apply, and the
// sequela viewer's queries.
#pragma once
#include "study/StudySetupEnv.h"
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn {

namespace db {
class Database;
}

// The study's selection column as SQL (checked and quoted); throws vb::VbError 3265 naming the column when the
// study id cannot name one or _DctBDM has no Boolean column of that name.
QString studySelectionColumn(db::Database &db, const QString &studyId);

// Rows of _DctBDM in table order: cause code, cause name and the study's tick. The view shows the tick but cannot
// change it: a click or Space on it writes nothing. The double-click's toggle and the whole-column commands write
// at once (UPDATE of the cause's rows), as the bound grid saved each edit; their errors are thrown.
class StudyCauseModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    StudyCauseModel(db::Database &db, QObject *parent = nullptr);

    // Connects the model to the study's column and reads the rows; throws vb::VbError when the study has no
    // column (the model is then empty).
    void bind(const QString &studyId);
    // Releases the rows (the tab is left).
    void release();
    QString studyId() const { return m_studyId; }
    // Reads the rows again.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool ticked(int row) const;
    // Writes one tick (double-click: toggle). Throws vb::VbError.
    void setTicked(int row, bool on);
    void toggle(int row);
    // Select all, unselect all, swap (-1 becomes False, 0 True), one statement each over every cause.
    void selectAll();
    void unselectAll();
    void swapAll();

private:
    struct Row {
        QString code;
        QString name;
        bool ticked = false;
    };
    db::Database &m_db;
    QString m_studyId;
    QString m_column; // quoted
    std::vector<Row> m_rows;
};

// The causes tab's Apply: the six study items of the main window on when the study has at least one cause
// ticked, off otherwise; the study context's cause list rebuilt (InitCobcd). Returns the number ticked.
int applyCausesTab(StudySetupEnv &env);

// The sequela viewer.
struct SequelaEntry {
    QString code;
    QString name;
    QString text() const { return code + QStringLiteral("    ") + name; } // the list's entry
};
std::vector<SequelaEntry> sequelaList(db::Database &db);
QString sequelaName(db::Database &db, const QString &code);
// The causes mapped to a sequela present in _DctBDMSqla, as (Cobcd, Disease); a mapped code missing from
// _DctBDM is skipped, with the notice "<code>This COBcd doesnot exist" (plain, default title) in its place.
struct SequelaCauses {
    std::vector<std::pair<QString, QString>> causes;
    std::vector<ui::Notice> notices;
};
SequelaCauses sequelaCauses(db::Database &db, const QString &code);

} // namespace vorn
