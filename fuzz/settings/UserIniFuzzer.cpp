// Parses any bytes as "User.ini" (and, behind the start signature, as a built-in block): no crash,
// the table stays within its bound, and every lookup of an option the table holds finds a value.
#include "engine/CEngine.h"
#include "settings/COptionBlock.h"
#include "settings/CUserOptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool folderSet = [] {
        // A folder that cannot be made: the log line of a full table goes nowhere.
        CEngine::get().setPlatformVariablesPath("/dev/null/torbelle-fuzz");
        return true;
    }();
    (void)folderSet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CUserOptions& options = CUserOptions::get();

    options.reset();
    options.loadFromBytes(bytes, COptionBlock::ownBytes());
    if (options.entryCount() > CUserOptions::kMaxEntries || options.getBuiltInCount() != 11)
        std::abort();
    if (!options.lookup("11", CUserOptions::kBuiltIn))
        std::abort();   // the built-in options keep their places however long the file
    options.lookup(bytes.substr(0, 8), CUserOptions::kFile);
    const bool full = options.entryCount() == CUserOptions::kMaxEntries;
    if (!options.set("Window Coords", "%d,%d", 0, -768) && !full)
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
