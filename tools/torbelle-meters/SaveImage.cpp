// Field-by-field decoding of "Save.dat", independent of how the game lays out its memory.
#include "tools/torbelle-meters/SaveImage.h"

#include "settings/CSavedVariables.h"

#include <algorithm>
#include <cstring>

namespace {

// Decodes the save file by reading consecutive four-byte fields through a cursor, then judges
// separately whether the result is plausible. decodeSaveImage() first brings the input to the full
// length, which the reader depends on because it does no bounds checking. The order of the reads
// is the file format itself: swapping two of them would silently give each the other's value.
// implausibility() works on the decoded image alone, so it applies equally to short files.
constexpr std::size_t kRecordBytes = 6 * 4;
constexpr std::size_t kCycleStateBytes = 2 * 4 + 4 * kRecordBytes;
// Ties these reads to the game's own layout at compile time: 3 stops take 12 bytes, each cycle
// state 8 + 4 * 24 = 104, the identity 12, together 232.
static_assert(kGameSaveLayout[0].size == 3 * 4);
static_assert(kGameSaveLayout[1].size == kCycleStateBytes && kGameSaveLayout[2].size == kCycleStateBytes);
static_assert(kGameSaveLayout[3].size == 3 * 4);

class LittleEndianReader {
public:
    explicit LittleEndianReader(std::string_view bytes) : m_bytes(bytes) {}

    std::int32_t int32()
    {
        // Unsigned bytes keep values from 0x80 up from being sign-extended into the higher bits.
        // The bytes 10 27 00 00 give 0x2710, or 10000, on a host of either byte order.
        const auto* b = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_offset);
        m_offset += 4;
        // The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24
        // does not fit a signed int.
        const std::uint32_t word = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        return static_cast<std::int32_t>(word);
    }
    float float32()
    {
        const std::uint32_t word = static_cast<std::uint32_t>(int32());
        float value = 0.0f;
        // Copies the bit pattern unchanged; a cast would convert the integer's numeric value
        // instead.
        std::memcpy(&value, &word, sizeof value);
        return value;
    }

private:
    std::string_view m_bytes;
    std::size_t m_offset = 0;
};

CycleStateImage readCycleState(LittleEndianReader& reader)
{
    CycleStateImage state;
    state.cycleCount = reader.int32();
    state.currentCycle = reader.int32();
    for (CycleRecordImage& record : state.records) {
        record.length = reader.int32();
        record.played = reader.int32();
        record.reelBankStart = reader.int32();
        record.reelBank = reader.int32();
        record.jackpotsLeft = reader.int32();
        record.featureBank = reader.int32();
    }
    return state;
}

constexpr std::int32_t kReelStops = 16;
constexpr std::int32_t kMaxCycles = 4;

std::string cycleStateProblem(const char* name, const CycleStateImage& state)
{
    if (state.cycleCount < 0 || state.cycleCount > kMaxCycles)
        return std::string(name) + " cycle count " + std::to_string(state.cycleCount) + " outside 0..4";
    // The max() lets a count of 0 go with current cycle 0, the all-zero state. With a count of 3
    // the allowed values are 0 to 2.
    if (state.currentCycle < 0 || state.currentCycle >= std::max(1, state.cycleCount))
        return std::string(name) + " current cycle " + std::to_string(state.currentCycle) + " outside the cycle count";
    return {};
}

} // namespace

std::string implausibility(const SaveImage& image)
{
    for (const std::int32_t stop : image.stops)
        if (stop < 0 || stop >= kReelStops)
            return "reel stop " + std::to_string(stop) + " outside 0..15";
    const std::string live = cycleStateProblem("live", image.cycles);
    // Only one problem is reported, the live state's first.
    return live.empty() ? cycleStateProblem("initial", image.initial) : live;
}

SaveImage decodeSaveImage(std::string_view bytes)
{
    // As the game loads it: the first bytes fill the blocks, and what a short file does not
    // cover keeps the value the game starts with, which is 0.
    std::string complete(bytes.substr(0, std::min(bytes.size(), kGameSaveBytes)));
    complete.resize(kGameSaveBytes, '\0');
    LittleEndianReader reader(complete);
    SaveImage image;
    for (std::int32_t& stop : image.stops)
        stop = reader.int32();
    image.cycles = readCycleState(reader);
    image.initial = readCycleState(reader);
    image.rtp = reader.float32();
    image.firstStake = reader.int32();
    image.firstPrize = reader.int32();
    return image;
}
