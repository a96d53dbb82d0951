// Clipboard service: text and pictures on the system clipboard, and a recording double for tests.
#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

namespace vorn::ui {

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    virtual QImage image() const = 0;
    virtual void setImage(const QImage &image) = 0;
    virtual void clear() = 0;
};

// The system clipboard (QGuiApplication::clipboard()); without a gui application it holds nothing.
class SystemClipboard : public Clipboard
{
public:
    QString text() const override;
    void setText(const QString &text) override;
    QImage image() const override;
    void setImage(const QImage &image) override;
    void clear() override;
};

// The clipboard in use: the one a test installed, else the system clipboard.
Clipboard &clipboard();

} // namespace vorn::ui
