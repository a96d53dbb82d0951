// The About window.
#include "app/frmAbout.h"
#include "app/ProductInfo.h"
#include "app/frmSplash.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include <QLabel>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace vorn {

namespace {

// The background picture: a quiet gradient with the logo.
class AboutPicture : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills the whole of rect() at each paint, so no part depends on what was there before. The
    // labels and the OK button are children of this widget and therefore show on top of the
    // gradient.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
        g.setColorAt(1, QColor(0xd6, 0xe2, 0xef));
        p.fillRect(rect(), g);
        // The 93 is the width of the pixmap productLogo() returns, the 24 the margin kept at the
        // right and the top: in a picture 780 pixels wide the logo starts at x = 663. A logo of
        // another width needs the 93 changed too.
        p.drawPixmap(width() - 93 - 24, 24, productLogo());
    }
};

} // namespace

frmAbout::frmAbout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + productShortName());

    Picture2 = new AboutPicture(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(ui::twipsToPixelsRect(0, 0, 11700, 6900));

    int row = 0;
    // Each call takes the next line down, since row is captured by reference and raised at the
    // end: the order of the calls is the order on screen. The third call has row 2 and so a top of
    // 240 + 840 = 1080 twips. The fifteenth and last ends at 6520, within the picture's 6900.
    auto label = [this, &row](const char *objectName, const QString &text, int points = 9, bool bold = false) {
        auto *l = new QLabel(text, Picture2);
        l->setObjectName(QString::fromLatin1(objectName));
        QFont f = l->font();
        f.setPointSize(points);
        f.setBold(bold);
        l->setFont(f);
        l->setGeometry(ui::twipsToPixelsRect(360, 240 + 420 * row, 9000, 400));
        ++row;
        return l;
    };
    lblTitle = label("lblTitle", QStringLiteral("VORN - Version ") + productVersion(), 14, true);
    lblDescription = label("lblDescription",
                           productFullName() + QStringLiteral(" (") + productShortName() + QStringLiteral(")"), 11,
                           true);
    lblVersion = label("lblVersion", productFunderName());
    label("Label1", productFunderLine());
    label("Label2", QStringLiteral("Developed by:"), 9, true);
    label("Label3", productTeamLine());
    label("Label4", QStringLiteral("Please send your comments and suggestions to :"), 9, true);
    label("Label5", QStringLiteral("VORN Project Coordinator"));
    label("Label6", productCoordinatorLines().section(QLatin1Char('\n'), 0, 0));
    label("Label7", productCoordinatorLines().section(QLatin1Char('\n'), 1, 1));
    label("Label8", productCoordinatorLines().section(QLatin1Char('\n'), 2, 2));
    label("Label9", QStringLiteral("VORN Development Team at TAV:"), 9, true);
    label("Label10", productTeamNames());
    // An empty text still uses up a row, which sets the contact line apart from the names.
    label("Label11", QString());
    label("Label12", productContact());

    cmdOK = new QPushButton(QStringLiteral("OK"), Picture2);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(ui::twipsToPixelsRect(9960, 6240, 1260, 420));
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);

    // Esc closes the window whichever control has the focus; every other key is ignored.
    ui::KeyPreview::closeOnEscape(this);
}

// Placing waits for the first show, when the parent the window ended up with is known. m_placed
// keeps later shows from undoing a move or resize by the user.
void frmAbout::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        // 11800 x 7400 twips with its top-left corner at (50, 50).
        m_placed = true;
        const QRect r = ui::twipsToPixelsRect(50, 50, 11800, 7400);
        // As a multiple-document child the window is moved by its frame, so the rectangle goes to
        // the sub-window; setGeometry on this widget would only shift it inside that frame.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->setGeometry(r);
        else
            setGeometry(r);
    }
    QWidget::showEvent(event);
}

} // namespace vorn
