// KeyPreview: lets a window see key presses before whichever of its controls has the focus, as forms with key
// preview did.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace vorn {

// Installed on the application while the window lives. The handler gets the key code (Qt's) and modifiers of
// every key press aimed at the window or one of its controls; returning true consumes the key.
class KeyPreview : public QObject
{
public:
    using Handler = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;
    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
};

} // namespace vorn
