// libFuzzer target: the Lotus 1-2-3 WK1 reader.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vornfuzz::readAll(vorn::formats::Kind::Wk1, "input.wk1", false, data, size, QStringLiteral("input"));
    return 0;
}
