// frmAbout: the About window, fixed text on a drawn background; OK or Esc closes it.
#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

namespace vorn {

class frmAbout : public QWidget
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    QWidget *Picture2 = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblVersion = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false;
};

} // namespace vorn
