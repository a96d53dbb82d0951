// libFuzzer target: the user standard life table's text import, from the bytes of the file (its encoding found
// as every text import finds it) to the table of its three lines and the checks that table then meets.
#include "exchange/UserLifeTableText.h"
#include "platform/formats/TextCodec.h"
#include "platform/value/VbError.h"
#include "setup/StdLifeTable.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QStringList lines = vorn::formats::textLines(vorn::formats::decodeExchangeText(bytes));
        const vb::VArray table = vorn::parseUserLifeTableLines(lines, QStringLiteral("input.txt"));
        // Every cell of the table is one of the texts of its line.
        for (int r = table.lbound(1); r <= table.ubound(1); ++r)
            for (int c = table.lbound(2); c <= table.ubound(2); ++c)
                if (!table(r, c).isString())
                    std::abort();
        // The import's own acceptance judges any table the lines give; one it passes has the ages 0 to 100.
        if (vorn::lifeTableFault(vb::Variant(table)).isEmpty() && table.ubound(1) - table.lbound(1) + 1 != 101)
            std::abort();
    } catch (const vb::VbError &) {
        // Refused input is expected to end here.
    }
    return 0;
}
