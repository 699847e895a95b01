// Parses any bytes as "User.ini" (and, behind the start signature, as a built-in block): no crash,
// the table stays within its bound, and every lookup of an option the table holds finds a value.
#include "settings/COptionBlock.h"
#include "settings/CUserOptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CUserOptions& options = CUserOptions::get();

    options.reset();
    options.loadFromBytes(bytes, COptionBlock::ownBytes());
    if (options.entryCount() > CUserOptions::kMaxEntries || options.getBuiltInCount() != 11)
        std::abort();
    if (!options.lookup("11", CUserOptions::kBuiltIn))
        std::abort();   // the built-in options keep their places however long the file
    options.lookup(bytes.substr(0, 8), CUserOptions::kFile);
    options.set("Window Coords", "%d,%d", 0, -768);
    if (!options.lookup("Window Coords", CUserOptions::kFile))
        std::abort();

    // The same bytes as a block's body: whatever parses must unscramble without reading past the end.
    const std::string block = COptionBlock::startSignature() + std::string(bytes);
    options.reset();
    options.loadFromBytes("", block);
    if (const std::optional<COptionBlock> parsed = COptionBlock::parse(block, 0))
        if (parsed->values(block).size() != parsed->getEntries().size())
            std::abort();
    COptionBlock::findAll(bytes);
    options.reset();
    return 0;
}
