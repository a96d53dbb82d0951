// AccessDatabase: files made by Microsoft Access, read (never written) through libmdb.
#pragma once
#include "platform/formats/ExchangeDatabase.h"
#include <QByteArrayView>
#include <memory>

namespace vorn::formats {

// True when the first bytes of a file are those of a Jet or ACE database.
bool isAccessHeader(QByteArrayView head);

// Opens an Access file for reading: every table is read whole, values from their text form. Writing is refused
// (3027); a file libmdb cannot read is 3343.
std::unique_ptr<ExchangeDatabase> openAccessDatabase(const QString &path);

// A date as Access stores it: the 8-byte double of days since 1899-12-30 (the runtime's own date serial, also
// before 1900 and in the year 9999, which libmdb's text form gets wrong). Empty bytes are Null; a value outside
// the years 100-9999 is 3421.
vb::Variant accessDateValue(QByteArrayView stored);

// The refusal to write an Access file (3027).
[[noreturn]] void refuseAccessWrite(const QString &path);

} // namespace vorn::formats
