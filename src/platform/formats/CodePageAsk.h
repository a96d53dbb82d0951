// The one question of a code page. Where the bytes of a text file, a .wk1 sheet's labels or an unmarked dBase table
// cannot tell their code page (not UTF-8 or UTF-16, no mark), the person chooses it from a short list, each choice
// showing the file's first line outside ASCII as it would read; the choice serves the next files of the session.
#pragma once
#include "platform/formats/TextCodec.h"
#include <vector>

namespace vorn::formats {

// The desktop's own 8-bit code page, by the language of its locale (Windows-1252 where no other fits).
TextEncoding desktopCodePage();
// The code pages offered: the desktop's own first, then Windows-1252, 1250, 1251, 1253, IBM 437, 850, 852, 866.
std::vector<TextEncoding> codePageChoices();
// Of bytes, the first line holding a byte outside ASCII, without its line end.
QByteArray firstLineOutsideAscii(QByteArrayView bytes);
// The code page of path's 8-bit text that is not UTF-8: the one chosen earlier in the session, else asked through
// the program's questions with sample as each page reads it. Error 3274 naming the file when none is chosen
// (Cancel, or nobody to ask): nothing is read.
TextEncoding askCodePage(QByteArrayView sample, const QString &path);
// The choice of the session, if one was made; forgetting it starts a new session.
std::optional<TextEncoding> sessionCodePage();
void forgetCodePage();

} // namespace vorn::formats
