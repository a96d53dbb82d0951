#include "platform/ui/Clipboard.h"
#include <QClipboard>
#include <QGuiApplication>

namespace vorn::ui {

namespace {
QClipboard *systemClipboard()
{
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

void RecordingClipboard::setText(const QString &text)
{
    m_text = text;
    m_image = QImage();
    m_texts << text;
}

void RecordingClipboard::setImage(const QImage &image)
{
    m_image = image;
    m_text.clear();
    ++m_imagesSet;
}

void RecordingClipboard::clear()
{
    m_text.clear();
    m_image = QImage();
    ++m_clears;
}

} // namespace vorn::ui
