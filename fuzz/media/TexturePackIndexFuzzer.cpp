// Fuzzes the ".tid" index parser: the first line names the entry, the rest is the index.
#include "media/TexturePack.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string name = input.substr(0, newline == std::string::npos ? 0 : newline);
    const std::string index = newline == std::string::npos ? input : input.substr(newline + 1);
    TexturePackEntry entry;
    parseTexturePackIndex(index.data(), index.size(), name.c_str(), "data2.vmz", entry);
    return 0;
}
