/*
 * Passes text and pictures to and from Qt's clipboard, which is looked up afresh at each call;
 * without one, reads give empty values and writes do nothing.
 */
#include "platform/ui/Clipboard.h"
#include <QClipboard>
#include <QGuiApplication>

namespace vorn::ui {

namespace {
QClipboard *systemClipboard()
{
    // The cast gives null both with no application object and under a plain QCoreApplication, so
    // Qt's clipboard is asked for only when a gui application exists.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
} // namespace

QString SystemClipboard::text() const
{
    QClipboard *c = systemClipboard();
    return c ? c->text() : QString();
}

void SystemClipboard::setText(const QString &text)
{
    if (QClipboard *c = systemClipboard())
        c->setText(text);
}

QImage SystemClipboard::image() const
{
    QClipboard *c = systemClipboard();
    return c ? c->image() : QImage();
}

void SystemClipboard::setImage(const QImage &image)
{
    if (QClipboard *c = systemClipboard())
        c->setImage(image);
}

void SystemClipboard::clear()
{
    if (QClipboard *c = systemClipboard())
        c->clear();
}

} // namespace vorn::ui
