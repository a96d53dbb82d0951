// The typing walk: end-to-end tests that drive a window where a person types, each counted for its window.
// TYPED_WINDOW_TEST(Suite, Name, "window") is a GoogleTest test that also tells the walk which window it types;
// the walk's summary counts a window as typed once every test of that window passed.
#pragma once
#include "TypingDriver.h"
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace typingwalk {

// Test "Suite.Name" -> the window it types.
std::map<std::string, std::string> &registry();

struct Registration {
    Registration(const char *test, const char *window) { registry()[test] = window; }
};

} // namespace typingwalk

#define TYPED_WINDOW_TEST(suite, name, window)                                                                         \
    static const ::typingwalk::Registration typed_window_##suite##_##name(#suite "." #name, window);                   \
    TEST(suite, name)
