/*
 * Rethrows the exception being handled so that its type decides what the sink gets.
 */
#include "platform/value/Step.h"

namespace vb {

bool recordCurrentError(ErrorSink *sink, const QString &source, StepSource rule)
{
    try {
        // Needs an active handler, as in step(); without one this calls std::terminate.
        throw;
    } catch (const VbError &e) {
        if (sink)
            sink->record(e.number(), errorDescription(e),
                         rule == StepSource::Callers || e.source().isEmpty() ? source : e.source());
    } catch (const std::exception &e) {
        if (sink)
            sink->record(err::InvalidCall, QString::fromUtf8(e.what()), source);
    } catch (...) {
        // On false, step() rethrows from its own handler.
        return false;
    }
    return true;
}

} // namespace vb
