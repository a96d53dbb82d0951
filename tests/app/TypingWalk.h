// The typing walk: end-to-end tests that drive a window where a person types, each counted for its window.
// TYPED_WINDOW_TEST(Suite, Name, "window") is a GoogleTest test that also tells the walk which window it types;
// the windows counted are those EveryWindowTyping finds the menus and their windows' buttons open holding a grid
// or a text box (their form names); a window is typed once the shared-rule walk typed it and every test naming it passed.
#pragma once
#include "TypingDriver.h"
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace typingwalk {

// Test "Suite.Name" -> the window it types.
std::map<std::string, std::string> &registry();

// The windows found (form names, in the order their leaves come in the menus) and, for each, whether the
// shared-rule walk typed it without a failure.
std::vector<std::string> &derivedWindows();
std::map<std::string, bool> &sharedRulesTyped();
// What the shared-rule walk found wrong in each window (empty for a window it typed).
std::map<std::string, std::vector<std::string>> &sharedRuleFindings();

// Every grid the walk typed by the editing contract ("window / grid"), with what it found wrong there.
std::vector<std::pair<std::string, std::vector<std::string>>> &gridsTyped();
// Every text box and spin box the walk typed by the boxes' rule ("window / box"), with what it found wrong there.
std::vector<std::pair<std::string, std::vector<std::string>>> &boxesTyped();

struct Registration {
    Registration(const char *test, const char *window) { registry()[test] = window; }
};

} // namespace typingwalk

#define TYPED_WINDOW_TEST(suite, name, window)                                                                         \
    static const ::typingwalk::Registration typed_window_##suite##_##name(#suite "." #name, window);                   \
    TEST(suite, name)
