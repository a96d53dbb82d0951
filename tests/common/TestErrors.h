// Errors and boxes in tests: the number a call raises, an error sink that records what the code under test
// stored, and a notice sink that records the boxes it asked for.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Step.h"
#include "platform/value/VbError.h"
#include <QString>
#include <QStringList>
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
    // The numbers recorded, in order.
    std::vector<int> numbers() const
    {
        std::vector<int> n;
        for (const RecordedError &e : errors)
            n.push_back(e.number);
        return n;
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

// The text of every notice sent, in order.
struct RecordingNotices : vorn::ui::NoticeSink {
    void notify(const vorn::ui::Notice &n) override { texts << n.text; }
    QStringList texts;
};

} // namespace vorntest
