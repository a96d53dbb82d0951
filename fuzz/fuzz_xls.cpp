// libFuzzer target: the Excel .xls reader (own container and record checks, then FreeXL).
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vornfuzz::readAll(vorn::formats::Kind::Xls, "input.xls", false, data, size, QStringLiteral("input"));
    return 0;
}
