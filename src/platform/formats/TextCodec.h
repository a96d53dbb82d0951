// Windows-1252 codec and the exchange-text rule: read UTF-8 when valid, else Windows-1252; write Windows-1252 when
// every character fits, else UTF-8.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vorn::formats {

enum class TextEncoding { Cp1252, Utf8 };

// Windows-1252 differs from Latin-1 in 0x80-0x9F; its five unassigned bytes there decode to the C1 controls of the
// same value, as Windows does, so decoding never fails and encoding a decoded text gives the bytes back.
QString decodeCp1252(QByteArrayView bytes);
bool fitsCp1252(QStringView text);
// Characters without a Windows-1252 byte become '?'; callers check fitsCp1252 first where that matters.
QByteArray encodeCp1252(QStringView text);

bool isValidUtf8(QByteArrayView bytes);
bool isAscii(QByteArrayView bytes);

// Reading: UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark is dropped), otherwise Windows-1252.
TextEncoding detectEncoding(QByteArrayView bytes);
QString decodeText(QByteArrayView bytes, TextEncoding encoding);
// Whether bytes begin with a UTF-16 byte-order mark (either order).
bool hasUtf16Bom(QByteArrayView bytes);
// A UTF-16 text with its byte-order mark is read as UTF-16.
QString decodeExchangeText(QByteArrayView bytes);

// Writing: Windows-1252 when every text fits, otherwise UTF-8.
TextEncoding chooseEncoding(QStringView text);
TextEncoding chooseEncoding(const QStringList &texts);
QByteArray encodeText(QStringView text, TextEncoding encoding);

} // namespace vorn::formats
