// The splash window.
#include "app/frmSplash.h"
#include "app/ProductInfo.h"
#include "app/ShellForms.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vorn {

// Draws the logo anew at each call, for both the splash and the About picture. A QPixmap needs the
// GUI application to exist, so this can't be called before that.
QPixmap productLogo()
{
    QPixmap pm(93, 88);
    // A new pixmap's contents are undefined until filled; transparent lets the window behind show
    // around the disc.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0x8b));
    p.drawEllipse(QRectF(4, 2, 84, 84));
    // A stylised bar chart: the burden in three measures.
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    // The three bars stand on one baseline, y = 70 (48 + 22, 34 + 36, 22 + 48), each 12 wide and
    // 18 to the right of the last. A changed height needs its top changed by the same amount.
    p.drawRect(QRectF(22, 48, 12, 22));
    p.setBrush(QColor(0xe0, 0x6c, 0x3c));
    p.drawRect(QRectF(40, 34, 12, 36));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawRect(QRectF(58, 22, 12, 48));
    return pm;
}

// Builds the window and starts its timer at once, so the 2.5 seconds run from construction, not
// from the first show. Either callback may be empty and is then skipped.
frmSplash::frmSplash(std::function<void()> showMainWindow, std::function<void()> endProgram, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_showMainWindow(std::move(showMainWindow)),
      m_endProgram(std::move(endProgram))
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(productShortName());
    setFixedSize(ui::twipsToPixels(7380, 4245));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setGeometry(ui::twipsToPixelsRect(45, 0, 7260, 4185));
    // A QFrame has no clicked signal, so its mouse events are watched through eventFilter().
    Frame1->installEventFilter(this);

    auto label = [this](const char *objectName, const QString &text, const QString &family, int points, bool bold,
                        double left, double top, double width, double height) {
        auto *l = new QLabel(text, Frame1);
        l->setObjectName(QString::fromLatin1(objectName));
        QFont f(family, points);
        f.setBold(bold);
        l->setFont(f);
        l->setWordWrap(true);
        l->setGeometry(ui::twipsToPixelsRect(left, top, width, height));
        // Clicks anywhere on the frame count as clicks on the frame.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    // Made with an empty text, then given the pixmap. At 15 twips to the pixel, 1395 x 1320 is
    // exactly the logo's 93 x 88.
    imgLogo = label("imgLogo", QString(), QStringLiteral("Sans Serif"), 8, false, 360, 360, 1395, 1320);
    imgLogo->setPixmap(productLogo());
    lblProductName = label("lblProductName", productFullName(), QStringLiteral("Arial"), 20, true, 2000, 480, 5000,
                           900);
    Label2 = label("Label2", QStringLiteral("Version ") + productVersion(), QStringLiteral("Sans Serif"), 10, false,
                   2000, 1440, 3000, 300);
    Label3 = label("Label3", QStringLiteral("Developed By "), QStringLiteral("Sans Serif"), 9, false, 360, 2400, 2000,
                   300);
    Label1 = label("Label1", productMakerLines(), QStringLiteral("Arial"), 9, false, 360, 2760, 4800, 1200);
    Label4 = label("Label4", QStringLiteral("ZEV"), QStringLiteral("Arial"), 24, true, 5400, 2760, 1600, 900);

    Timer1.setInterval(2500);
    Timer1.setHandler([this] { Timer1_Timer(); });
    Timer1.setEnabled(true);
}

void frmSplash::Timer1_Timer()
{
    // The main window first: with no window left between the two steps the program would end.
    Timer1.setEnabled(false);
    // The timer is already off here, so a tick can't start the main window a second time if
    // showing it handles events for longer than the interval.
    if (m_showMainWindow)
        m_showMainWindow();
    ui::forms().unload(QString::fromLatin1(formname::frmSplash));
}

// The other way out of the splash: stopping the timer first keeps the main window from appearing
// while the program is being ended.
void frmSplash::Frame1_Click()
{
    Timer1.setEnabled(false);
    // Unloading deletes this window: keep what is to run after it.
    const std::function<void()> end = m_endProgram;
    ui::forms().unload(QString::fromLatin1(formname::frmSplash));
    // With no window left the program ends (an unloaded window does not end the event loop by itself).
    if (end)
        end();
}

// Acts on the release of the left button over Frame1; other buttons and events take their normal
// course. The release is reported as handled because the click has unloaded this window and its
// frame, so neither may be used afterwards.
bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            Frame1_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorn
