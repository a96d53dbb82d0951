// ScriptedPrompter: the prompter's test double: queued answers, a record of every box, unexpected boxes fail the test.
#pragma once
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <deque>
#include <vector>

namespace vorn::ui {

class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Choice };

    // One box as the user would have seen it, with the answer given.
    struct Box {
        Kind kind = Kind::Message;
        QString text;  // prompt as given (CR LF kept)
        QString title; // the title shown: the application title when none was given
        int buttons = vbOKOnly;
        int icon = 0;
        int defaultButton = vbDefaultButton1;
        QString defaultText;    // input boxes
        QStringList items;      // lists: the choices offered (result: the index chosen, -1 on Cancel)
        FileDialogRequest file; // file dialogs
        int result = 0;         // message boxes
        QString answer;         // input boxes: the text returned; file dialogs: the path returned
        bool cancelled = false;
        bool expected = true; // false when no answer was queued
    };

    // failure: where test failures go; empty uses the handler of UiServices.
    explicit ScriptedPrompter(FailureHandler failure = {});
    ~ScriptedPrompter() override; // reports answers never used

    // Queue answers. expect, when given, must be contained in the box's text (else a failure).
    ScriptedPrompter &answerMsg(int result, const QString &expect = {});
    ScriptedPrompter &answerInput(const QString &text, const QString &expect = {});
    ScriptedPrompter &cancelInput(const QString &expect = {});
    // A file answer serves the next open or save dialog. filterIndex 0 keeps the request's index.
    ScriptedPrompter &answerFile(const QString &path, int filterIndex = 0);
    ScriptedPrompter &cancelFile();
    // A list answer: the first item that starts with choice is taken (a failure when none does).
    ScriptedPrompter &answerChoice(const QString &choice, const QString &expect = {});
    ScriptedPrompter &cancelChoice(const QString &expect = {});

    int msgBox(const QString &prompt, int style = vbOKOnly, const QString &title = {}) override;
    QString inputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {},
                     bool *cancelled = nullptr) override;
    FileDialogResult getOpenFileName(const FileDialogRequest &request) override;
    FileDialogResult getSaveFileName(const FileDialogRequest &request) override;
    int chooseItem(const QString &prompt, const QStringList &items, int current = 0,
                   const QString &title = {}) override;

    const std::vector<Box> &boxes() const { return m_boxes; }
    std::vector<Box> unexpected() const;
    // A test failure "box: <text>" for every box shown without an answer queued.
    void expectNoUnexpected() const;
    QStringList texts() const; // the text of every box, in order
    const Box *last() const { return m_boxes.empty() ? nullptr : &m_boxes.back(); }
    int pendingAnswers() const;
    // Forgets the record and drops the queued answers without reporting them.
    void reset();
    // Whether answers left at destruction are a failure (default true).
    void setReportUnusedAnswers(bool on) { m_reportUnused = on; }

private:
    struct MsgAnswer {
        int result;
        QString expect;
    };
    struct InputAnswer {
        QString text;
        bool cancel;
        QString expect;
    };
    struct FileAnswer {
        QString path;
        int filterIndex;
        bool cancel;
    };

    void fail(const QString &message) const;
    FileDialogResult fileDialog(Kind kind, const FileDialogRequest &request);

    FailureHandler m_failure;
    std::deque<MsgAnswer> m_msg;
    std::deque<InputAnswer> m_input;
    std::deque<FileAnswer> m_file;
    std::deque<InputAnswer> m_choice;
    std::vector<Box> m_boxes;
    bool m_reportUnused = true;
};

QString kindName(ScriptedPrompter::Kind kind);

} // namespace vorn::ui
