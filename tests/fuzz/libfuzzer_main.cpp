// libFuzzer's entry point.
#include "workbook_fuzz_input.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > (std::size_t(8) << 20))
        return 0; // big inputs only slow the search down
    fuzzWorkbook(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
