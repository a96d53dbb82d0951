// MessageSink: where computation code sends the texts of the message boxes it shows (OK button, default title).
#pragma once
#include <QString>

namespace vorn {

// The program shows these texts in a plain message box; tests and headless runs collect or drop them.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString &text) = 0;
};

// Sends text to sink when there is one; headless callers may pass none.
inline void showMessage(MessageSink *sink, const QString &text)
{
    if (sink)
        sink->showMessage(text);
}

} // namespace vorn
