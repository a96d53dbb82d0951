// TestServices: installs every ui test double for as long as it lives and then puts the previous services back.
#pragma once
#include "RecordingDevices.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedPrompter.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/UiServices.h"

namespace vorn::ui {

class TestServices
{
public:
    // failure receives every test failure the doubles see (GTestServices routes it into GoogleTest).
    explicit TestServices(FailureHandler failure = {});
    ~TestServices();
    TestServices(const TestServices &) = delete;
    TestServices &operator=(const TestServices &) = delete;

    ScriptedPrompter prompter;
    RecordingClipboard clipboard;
    RecordingPrinter printer;
    RecordingSoundPlayer sounds;
    RecordingHelpLauncher help;
    FormRegistry forms;

private:
    UiServices m_saved;
};

} // namespace vorn::ui
