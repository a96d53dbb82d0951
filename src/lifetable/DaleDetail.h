// DaleDetail: what the DALE builders and the computation share (the stored death rates as read once).
#pragma once
#include "platform/db/Database.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include "studydb/StudyContext.h"
#include <QString>
#include <vector>

namespace vorn::dale {

// The upper bound of a dimension, -1 where the value is not an array of that rank.
int upper(const vb::Variant &v, int dim = 1);

// The age range of a YLD label (the label without its sex letter).
QString ageRange(const QString &label);

// The stored death rates by year, BPU and age row (Bai, F, M, P), rows past the stored ones Empty; the same for
// every DAP set, so they are kept once.
struct AsdrRows {
    int years = -1, bpus = -1, ages = -1;
    std::vector<vb::Variant> cells;
    const vb::Variant &at(int y, int b, int r, int c) const
    {
        return cells[((size_t(y) * size_t(bpus + 1) + size_t(b)) * size_t(ages + 1) + size_t(r)) * 4 + size_t(c)];
    }
};

// False after "No data present in DatASDR TAble". More stored rows for one BPU and year than age rows raise
// error 9.
bool readAsdr(db::Database &db, const StudyContext &ctx, ui::NoticeSink *messages, AsdrRows &out);

} // namespace vorn::dale
