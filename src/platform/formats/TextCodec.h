// Windows-1252 codec and the exchange-text rule: read UTF-16 when it is UTF-16, UTF-8 when valid, else
// Windows-1252; write Windows-1252 when every character fits, else UTF-8.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn::formats {

enum class TextEncoding { Cp1252, Utf8, Utf16LE, Utf16BE };

// Windows-1252 differs from Latin-1 in 0x80-0x9F; its five unassigned bytes there decode to the C1 controls of the
// same value, as Windows does, so decoding never fails and encoding a decoded text gives the bytes back.
QString decodeCp1252(QByteArrayView bytes);
bool fitsCp1252(QStringView text);
// Characters without a Windows-1252 byte become '?'; callers check fitsCp1252 first where that matters.
QByteArray encodeCp1252(QStringView text);

bool isValidUtf8(QByteArrayView bytes);
bool isAscii(QByteArrayView bytes);

// Reading the texts of a binary file's cells: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
TextEncoding detectEncoding(QByteArrayView bytes);
// A leading byte-order mark is dropped (UTF-8 and UTF-16).
QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// The encoding of a whole text file: UTF-16 after its byte-order mark; UTF-16 without one when it is made of
// whole byte pairs, none of them two zero bytes, and its zero bytes lie mostly on one side of the pairs, for at
// least a quarter of them (the high byte of every Latin letter, digit, separator and line end: "Unicode text"
// saved without a mark); otherwise as
// detectEncoding, a stray zero byte kept as a NUL character. Nothing when more than one byte in eight is a zero
// byte in no such pattern: no text encoding that is read.
std::optional<TextEncoding> detectTextFileEncoding(QByteArrayView bytes);
// Every text import reads its file through this: the text in the encoding detectTextFileEncoding finds. Error
// 3274 naming the file (path, when given) when there is none.
QString decodeExchangeText(QByteArrayView bytes, const QString &path = QString());

// A text's lines: CR LF, CR or LF end a line, and the end of the last line opens no line.
QStringList textLines(const QString &text);

// Writing: Windows-1252 when every text fits, otherwise UTF-8.
TextEncoding chooseEncoding(QStringView text);
TextEncoding chooseEncoding(const QStringList &texts);
// UTF-16 is written without a byte-order mark (text added to a file that has one).
QByteArray encodeText(QStringView text, TextEncoding encoding);

} // namespace vorn::formats
