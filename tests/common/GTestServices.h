// GTestServices: the ui test doubles with their failures reported into the running GoogleTest test.
// Header only, for test code; the library itself does not use GoogleTest.
#pragma once
#include "TestServices.h"
#include <gtest/gtest.h>

namespace vorn::ui {

inline void gtestFailure(const QString &message)
{
    ADD_FAILURE() << message.toStdString();
}

class GTestServices : public TestServices
{
public:
    GTestServices() : TestServices(&gtestFailure) {}
};

} // namespace vorn::ui
