// Fuzzes the wave header parser: whatever the bytes, the samples it names lie inside them.
#include "audio/WavFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WavInfo info;
    if (parseWav(data, size, info) != WavError::None)
        return 0;
    if (info.dataLength == 0 || info.dataOffset > size || info.dataLength > size - info.dataOffset)
        std::abort();
    if (info.format.blockAlign > 1 && info.dataLength % info.format.blockAlign != 0)
        std::abort();
    return 0;
}
