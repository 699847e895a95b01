// "Save.dat" decoded from its byte layout: resting stops, both payout cycle states, identity triple.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct CycleRecordImage {
    std::int32_t length = 0;
    std::int32_t played = 0;
    std::int32_t reelBankStart = 0;
    std::int32_t reelBank = 0;
    std::int32_t jackpotsLeft = 0;
    std::int32_t featureBank = 0;
};

struct CycleStateImage {
    std::int32_t cycleCount = 0;
    std::int32_t currentCycle = 0;
    std::array<CycleRecordImage, 4> records{};
};

struct SaveImage {
    std::array<std::int32_t, 3> stops{};
    CycleStateImage cycles;    // the live state
    CycleStateImage initial;   // the copy made when the cycles were last reset
    float rtp = 0.0f;
    std::int32_t firstStake = 0;
    std::int32_t firstPrize = 0;
};

/// Why the image cannot have been written by the game (a reel stop outside 0..15, a cycle count
/// outside 0..4 or a current cycle outside the count); empty when it is plausible. A game that
/// never reset its cycles saves zeros, which pass.
std::string implausibility(const SaveImage& image);

/// Decodes a file as the game loads it (little-endian fields, no padding): the first 232 bytes
/// fill the fields in order, and fields past the end of a short file are 0.
SaveImage decodeSaveImage(std::string_view bytes);
