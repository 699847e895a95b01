// Loads "Save.dat" images of any length into the game's four blocks and checks what was filled.
#include "settings/CSavedVariables.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr unsigned char kUntouched = 0xA5;
    std::array<std::array<unsigned char, 104>, kGameSaveLayout.size()> blocks;
    for (auto& block : blocks)
        block.fill(kUntouched);

    CSavedVariables saved;
    for (std::size_t i = 0; i < kGameSaveLayout.size(); ++i)
        saved.addBlock(blocks[i].data(), kGameSaveLayout[i].size);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t taken = saved.loadFromBytes(bytes);
    if (taken != std::min(size, kGameSaveBytes))
        __builtin_trap();

    // The blocks hold the file's first bytes; everything past its end kept its value.
    const std::string image = saved.toBytes();
    if (image.size() != kGameSaveBytes || std::memcmp(image.data(), data, taken) != 0)
        __builtin_trap();
    for (std::size_t i = taken; i < image.size(); ++i)
        if (static_cast<unsigned char>(image[i]) != kUntouched)
            __builtin_trap();
    return 0;
}
