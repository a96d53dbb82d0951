// FrmAGFrctn: the age-fraction dialog ("Fraction Of AgeInterval."). For each age-sex group of a calling grid the
// user types a fraction of the group's age interval; OK writes the age it stands for into the calling grid's
// age column.
#pragma once
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace vorn {

namespace grid {
class FlexGrid;
}

class FrmAGFrctn : public QWidget
{
    Q_OBJECT
public:
    explicit FrmAGFrctn(QWidget *parent = nullptr);

    grid::FlexGrid *grdFrction = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

    // Takes the calling grid (its rows from 1 hold an age-sex label in column 0) and lays out one fraction row per
    // row; OK writes into ageColumn of the same rows.
    void MakeAgp(grid::FlexGrid &caller, int ageColumn);
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void showAsNumber(int row, int col);
    QPointer<grid::FlexGrid> m_caller;
    int m_ageColumn = 5;
};

// Opens the dialog modally over the calling grid (for example the by-cause epidemiological grid, whose column 5
// is the average age of the prevalent cases).
void showAgeFractionDialog(grid::FlexGrid &caller, int ageColumn = 5);

} // namespace vorn
