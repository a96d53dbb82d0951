// CfbfReader: finds one stream in an OLE compound document (the container of Excel 5 and later .xls files).
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace vorn::formats {

bool isCompoundDocument(QByteArrayView bytes);

// The content of the first stream whose name matches one of the names (without regard to case), or nothing when
// there is none. Throws vb::VbError 3274 (through raiseDamaged) for a damaged container; path is for messages.
std::optional<QByteArray> compoundStream(QByteArrayView file, const QStringList &names, const QString &path);

} // namespace vorn::formats
