// RecordsetToArray: the rows of an open recordset as a two-dimensional array (record, field).
#pragma once
#include "platform/db/Recordset.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"

namespace vorn {

// Moves to the last and then the first record, and copies every record (fields in the recordset's order, Nulls
// kept) into (0 To records - 1, 0 To fields - 1). The recordset is left after its last record and stays open.
// Errors (an empty recordset has no current record to move to) show "<number><description>" through messages
// and give Empty.
vb::Variant RecordsetToArray(db::Recordset &rs, ui::NoticeSink *messages = nullptr);

} // namespace vorn
