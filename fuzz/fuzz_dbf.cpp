// libFuzzer target: the dBase reader (own header checks, then shapelib over memory).
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vornfuzz::readAll(vorn::formats::Kind::Dbf, "input.dbf", true, data, size, QStringLiteral("input.dbf"));
    return 0;
}
