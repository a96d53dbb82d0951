// step(): "record the error and go on" — runs one statement and hands a VbError to an error sink instead of
// letting it end the routine.
#pragma once
#include "VbError.h"
#include <functional>

namespace vb {

// Where recorded errors go (the program's error list implements it).
class ErrorSink
{
public:
    virtual ~ErrorSink() = default;
    virtual void record(int number, const QString &description, const QString &source) = 0;
};

// Runs fn; a VbError (or any std::exception, recorded as error 5 with its text) goes to sink and step returns
// false. With a null sink the error is swallowed.
bool step(ErrorSink *sink, const std::function<void()> &fn, const QString &source = {});

} // namespace vb
