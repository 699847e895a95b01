// The saved variables: game memory blocks written raw to "Save.dat" so the reels and payout cycles resume.
#pragma once

#include "engine/CUnreadFiles.h"
#include "log/ErrorLog.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// One block of the game's saved layout, in file order.
struct SaveBlockInfo {
    const char* name;
    std::size_t size;
};

/// The game's "Save.dat": the resting reel stops (three int32), the live payout cycle state,
/// its initial copy (each a CycleState: cycleCount, currentCycle, four six-int32 records) and
/// the identity triple (float return percentage, int32 first stake, int32 first prize).
/// Every field is little-endian, 4 bytes, with no padding, no header and no checksum.
inline constexpr std::array<SaveBlockInfo, 4> kGameSaveLayout{{
    { "stops",    12 },
    { "cycles",  104 },
    { "initial", 104 },
    { "identity", 12 },
}};
inline constexpr std::size_t kGameSaveBytes = 232;

constexpr std::size_t gameSaveLayoutBytes()
{
    std::size_t total = 0;
    for (const SaveBlockInfo& block : kGameSaveLayout)
        total += block.size;
    return total;
}
static_assert(gameSaveLayoutBytes() == kGameSaveBytes);

/// The identity triple as the game keeps it in memory (the fourth block).
struct SavedIdentity {
    float rtp = 0.0f;
    std::int32_t firstStake = 0;
    std::int32_t firstPrize = 0;
};
static_assert(sizeof(SavedIdentity) == kGameSaveLayout[3].size);

inline constexpr const char* kSaveFileName = "Save.dat";

class CSavedVariables {
public:
    /// The engine's one list; the game registers its blocks here at start-up.
    static CSavedVariables& get();

    /// Appends a block in file order. The memory stays owned by its subsystem and must outlive
    /// the registration (main thread only, like every load and save).
    void addBlock(void* data, std::size_t size);
    template <typename T>
    void addBlock(T& object) { addBlock(&object, sizeof(T)); }
    /// Forgets every block (tests, and a fresh registration).
    void clearBlocks() { m_blocks.clear(); }
    /// Sum of the registered blocks' sizes: the length of a complete file.
    std::size_t totalBytes() const;
    /// True when the registered blocks have the sizes of kGameSaveLayout, in its order (the game
    /// asserts this once its blocks are registered, so a changed structure cannot shift the file).
    bool matchesGameLayout() const;

    /// Reads "Save.dat" of the variables folder into the blocks; true when they were read whole
    /// (every block, not all zeros), from the file or else from its last good copy (one log
    /// line). A missing file changes nothing (false). A short or zeroed file, one that cannot be
    /// read, or one longer than the blocks is remembered, so that the next save keeps it aside
    /// first; with no good copy a short file (false) fills what it covers and the blocks past
    /// its end keep their values.
    bool loadSaved();
    bool loadSavedFrom(const std::string& path);
    /// Fills the blocks from bytes in file order; returns how many bytes were taken.
    std::size_t loadFromBytes(std::string_view bytes);

    /// Rewrites "Save.dat" durably (old or new contents after a crash, never a torn file). A
    /// file there that did not load is first kept aside under a dated name (one log line naming
    /// both); when it cannot be kept, nothing is written and the result is false.
    bool saveSaved();
    bool saveSavedTo(const std::string& path);
    /// The blocks' bytes in file order, as saveSaved writes them.
    std::string toBytes() const;

private:
    enum class SaveFile { Missing, Unreadable, Read };

    SaveFile readSaveFile(const std::string& path, std::string& bytes) const;
    bool isWhole(std::string_view bytes) const;
    static bool isAllZero(std::string_view bytes);
    bool loadPreviousCopy(const std::string& path);

    struct Block {
        void* data;
        std::size_t size;
    };

    std::vector<Block> m_blocks;
    CUnreadFiles m_unread{"CSavedVariables", logError};   // files that did not load, until kept aside
};
