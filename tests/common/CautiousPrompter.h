// CautiousPrompter: answers every box as a cautious user does, for walks over many menu leaves whose boxes are
// not known in advance: OK where that is all there is, else No, Abort or Cancel; file dialogs and input boxes are
// cancelled. Every box is kept.
#pragma once
#include "platform/ui/Prompter.h"
#include <QString>
#include <vector>

namespace vorntest {

class CautiousPrompter : public vorn::ui::Prompter
{
public:
    struct Box {
        QString text;
        QString title;
        QString offered; // file dialogs: the name offered
    };
    std::vector<Box> boxes;

    int msgBox(const QString &prompt, int style, const QString &title) override
    {
        boxes.push_back({prompt, title, {}});
        switch (style & 7) {
        case vorn::ui::vbOKOnly: return vorn::ui::vbOK;
        case vorn::ui::vbYesNo: return vorn::ui::vbNo;
        case vorn::ui::vbAbortRetryIgnore: return vorn::ui::vbAbort;
        default: return vorn::ui::vbCancel;
        }
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &, bool *cancelled) override
    {
        boxes.push_back({prompt, title, {}});
        if (cancelled)
            *cancelled = true;
        return {};
    }
    vorn::ui::FileDialogResult getOpenFileName(const vorn::ui::FileDialogRequest &r) override { return file(r); }
    vorn::ui::FileDialogResult getSaveFileName(const vorn::ui::FileDialogRequest &r) override { return file(r); }

private:
    vorn::ui::FileDialogResult file(const vorn::ui::FileDialogRequest &r)
    {
        boxes.push_back({QStringLiteral("[file dialog] ") + r.title, r.title, r.fileName});
        return {};
    }
};

} // namespace vorntest
