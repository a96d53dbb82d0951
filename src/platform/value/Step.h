// step(): "record the error and go on" — runs one statement and hands a VbError to an error sink instead of
// letting it end the routine.
#pragma once
#include "VbError.h"
#include <exception>

namespace vb {

// Where recorded errors go (the program's error list implements it).
class ErrorSink
{
public:
    virtual ~ErrorSink() = default;
    virtual void record(int number, const QString &description, const QString &source) = 0;
};

// Which name a recorded error carries: its own source when it has one (else the caller's), or always the
// caller's (for callers whose lower layers name themselves, which tells the user nothing).
enum class StepSource { ErrorsOwn, Callers };

// Records the exception being handled in sink (a null sink swallows it): a VbError with its number and
// description, any other std::exception as error 5 with its text. False for anything else, which the caller
// then lets go on.
bool recordCurrentError(ErrorSink *sink, const QString &source, StepSource rule = StepSource::ErrorsOwn);

// Runs fn; a VbError (or any std::exception, recorded as error 5 with its text) goes to sink and step returns
// false. With a null sink the error is swallowed. A template, so a step costs no call on the way in: the
// kernel's formulas run one per cell.
template <class F>
bool step(ErrorSink *sink, F &&fn, const QString &source = {}, StepSource rule = StepSource::ErrorsOwn)
{
    try {
        fn();
        return true;
    } catch (...) {
        if (!recordCurrentError(sink, source, rule))
            throw;
    }
    return false;
}

} // namespace vb
