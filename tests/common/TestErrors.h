// Errors in tests: the number a call raises, and an error sink that records what the code under test stored.
#pragma once
#include "platform/value/Step.h"
#include "platform/value/VbError.h"
#include <QString>
#include <functional>
#include <vector>

namespace vorntest {

// The runtime error number the call raises, or 0 when it raises none.
inline int errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const vb::VbError &e) {
        return e.number();
    }
    return 0;
}

struct RecordedError {
    int number;
    QString description;
    QString source;
};

class RecordingErrorSink : public vb::ErrorSink
{
public:
    void record(int number, const QString &description, const QString &source) override
    {
        errors.push_back({number, description, source});
    }
    // The entries with this number.
    std::vector<RecordedError> withNumber(int number) const
    {
        std::vector<RecordedError> out;
        for (const RecordedError &e : errors)
            if (e.number == number)
                out.push_back(e);
        return out;
    }
    std::vector<RecordedError> errors;
};

} // namespace vorntest
