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

// The refusal to write an Access file (3027).
[[noreturn]] void refuseAccessWrite(const QString &path);

} // namespace vorn::formats
