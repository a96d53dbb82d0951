// frmChgPrpty: the chart property editor. It shows the current chart's row of the property matrix in six tabs;
// every choice applies the whole editor at once, Enter in a text box stores that box (after its check), and two
// series-level choices act on the displayed chart only. It follows the chart window: when the window shows
// another chart the editor reloads from that chart's row, so one chart's values never reach another's.
#pragma once
#include "charts/PropertyCodes.h"
#include <QWidget>
#include <vector>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace vorn::charts {

class frmnew;

class frmChgPrpty : public QWidget
{
    Q_OBJECT
public:
    explicit frmChgPrpty(frmnew &chartWindow);

    bool ChgClickBool() const { return true; }
    bool loaded() const { return m_loaded; }
    // Every control into the current chart's row, then two drawings.
    void ChgReflt();
    // The controls from the current chart's row (loading, and after the chart window paged).
    void loadFromRow();

    // Controls by their names (CmbChtTy, txtFntSz, OptShL1, ...); null for another name.
    QComboBox *combo(const QString &name) const;
    QLineEdit *text(const QString &name) const;
    QTabWidget *SSTab1() const { return m_tabs; }
    // Enter in a text box.
    void enterPressed(const QString &box);
    // The series-level choices of the "Table" tab.
    void CmbDataLblPos_Click();
    void CmbpatternFillSty_Click();
    void fillSeriesList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field {
        QString name;
        int property;
        enum Kind { Text, Number, FontName, Choice, Option } kind;
        ChoiceList list;
        int fallback; // code stored for a text that is no item; -1 keeps the property
        QWidget *widget;
        QRadioButton *falseButton;
    };
    void build();
    Field *field(const QString &name);
    void storeField(const Field &f);
    void drawTwice();

    frmnew &m_window;
    QTabWidget *m_tabs;
    std::vector<Field> m_fields;
    QComboBox *m_series, *m_dataLabel, *m_fillPattern;
    bool m_loaded = false;
    int m_lastTab = 0;
};

} // namespace vorn::charts
