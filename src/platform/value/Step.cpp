#include "platform/value/Step.h"

namespace vb {

bool step(ErrorSink *sink, const std::function<void()> &fn, const QString &source)
{
    try {
        fn();
        return true;
    } catch (const VbError &e) {
        if (sink)
            sink->record(e.number(), e.description(),
                         e.source().isEmpty() ? source : e.source());
    } catch (const std::exception &e) {
        if (sink)
            sink->record(err::InvalidCall, QString::fromUtf8(e.what()), source);
    }
    return false;
}

} // namespace vb
