// frmLifeTable: the generated life table, shown rounded; printed or saved in one of the five file kinds.
#pragma once
#include "lifetable/LifeTableForms.h"
#include "lifetable/LifeTableTool.h"
#include "platform/ui/CommonDialog.h"
#include <QWidget>

class QPushButton;

namespace vorn {

class frmLifeTable : public QWidget
{
    Q_OBJECT
public:
    explicit frmLifeTable(const LifeTableEnv &env, QWidget *parent = nullptr);

    // Replaces the grid with the table, fits the columns and shows the window maximised.
    void showTable(const LtGenerated &table);
    void IDSave_Click();
    void IdPrn_Click();

    grid::FlexGrid *grdLTF;
    QPushButton *IDSave, *IdPrn, *IDClose;
    ui::CommonDialog cdlgSave;

private:
    LifeTableEnv m_env;
    int m_method = LtStandard;
};

} // namespace vorn
