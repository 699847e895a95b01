// Line evaluation, pair lookup and the gamble ladder over the constant win plans.
#include "rules/WinPlan.h"

namespace {

/// Per row, bit s set when symbol s is one of the row's symbols in use.
constexpr std::array<unsigned, kWinRows> makeRowSymbolMasks()
{
    std::array<unsigned, kWinRows> masks{};
    for (std::size_t i = 0; i < kWinRows; ++i)
        for (int k = 0; k < kWinPlans[0][i].count; ++k)
            masks[i] |= 1u << kWinPlans[0][i].symbols[static_cast<std::size_t>(k)];
    return masks;
}
constexpr std::array<unsigned, kWinRows> kRowSymbolMasks = makeRowSymbolMasks();

/// Per row, the symbol each reel reports when it takes part in the row's win.
constexpr std::array<std::array<int, kReelCount>, kWinRows> makeRowReelSymbols()
{
    std::array<std::array<int, kReelCount>, kWinRows> symbols{};
    for (std::size_t i = 0; i < kWinRows; ++i)
        for (int r = 0; r < kReelCount; ++r)
            symbols[i][static_cast<std::size_t>(r)] = kWinPlans[0][i].symbols[static_cast<std::size_t>(r % kWinPlans[0][i].count)];
    return symbols;
}
constexpr std::array<std::array<int, kReelCount>, kWinRows> kRowReelSymbols = makeRowReelSymbols();

struct LineOutcome {
    int value = 0;
    int winIndex = 0;
    unsigned matchedReels = 0;   // bit r: reel r takes part in the win
};

/// The best row for three symbol ids: rows in table order, a row wins only when exactly `needed`
/// reels show one of its symbols, and only a strictly greater value replaces the best so far.
constexpr LineOutcome bestRowOnLine(const WinPlan& plan, int stake, const std::array<int, kReelCount>& symbols)
{
    LineOutcome best;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const WinPlanEntry& row = plan[i];
        unsigned matchedReels = 0;
        int matched = 0;
        for (int r = 0; r < kReelCount; ++r) {
            const int symbol = symbols[static_cast<std::size_t>(r)];
            if (symbol >= 0 && symbol < 32 && ((kRowSymbolMasks[i] >> symbol) & 1u)) {
                matchedReels |= 1u << r;
                ++matched;
            }
        }
        const int value = rowValue(row, stake);
        if (matched != row.needed || value <= best.value)
            continue;
        best = LineOutcome{ value, row.symbols[3], matchedReels };
    }
    return best;
}

// Every line of known symbol ids (0..10 on each reel) evaluated in advance, per stake.
constexpr int kSymbolIds = static_cast<int>(Symbol::Count);
constexpr std::size_t kLines = kSymbolIds * kSymbolIds * kSymbolIds;

constexpr std::size_t lineKey(const std::array<int, kReelCount>& symbols)
{
    return static_cast<std::size_t>((symbols[0] * kSymbolIds + symbols[1]) * kSymbolIds + symbols[2]);
}

/// A line's outcome in four bytes, so a stake's table stays in the nearest cache.
struct PackedOutcome {
    std::uint16_t value = 0;
    std::uint8_t winIndex = 0;
    std::uint8_t matchedReels = 0;
};
static_assert(largestWin() <= 0xFFFF);

constexpr std::array<PackedOutcome, kLines> makeLineOutcomes(std::size_t planIndex)
{
    std::array<PackedOutcome, kLines> outcomes{};
    for (int a = 0; a < kSymbolIds; ++a)
        for (int b = 0; b < kSymbolIds; ++b)
            for (int c = 0; c < kSymbolIds; ++c) {
                const std::array<int, kReelCount> symbols{ a, b, c };
                const LineOutcome best = bestRowOnLine(kWinPlans[planIndex], kStakes[planIndex], symbols);
                outcomes[lineKey(symbols)] = PackedOutcome{ static_cast<std::uint16_t>(best.value), static_cast<std::uint8_t>(best.winIndex),
                                                            static_cast<std::uint8_t>(best.matchedReels) };
            }
    return outcomes;
}

/// Built once on first use (too much work for a compile-time constant on every compiler).
const std::array<std::array<PackedOutcome, kLines>, 3>& lineOutcomes()
{
    static const std::array<std::array<PackedOutcome, kLines>, 3> outcomes{
        makeLineOutcomes(0), makeLineOutcomes(1), makeLineOutcomes(2),
    };
    return outcomes;
}

} // namespace

const SymbolInfo* symbolInfo(int id)
{
    if (id < 1 || id > static_cast<int>(kSymbols.size()))
        return nullptr;
    return &kSymbols[static_cast<std::size_t>(id - 1)];
}

const WinPlan* winPlanFor(int stake)
{
    const int index = stakeIndexOf(stake);
    return index < 0 ? nullptr : &kWinPlans[static_cast<std::size_t>(index)];
}

const char* winRowName(int winIndex)
{
    if (winIndex < 0 || winIndex >= kWinRows)
        return nullptr;
    return kWinPlans[0][static_cast<std::size_t>(winIndex)].name;
}

bool evaluateCodes(int stake, const ReelCodes& codes, WinInfo* out)
{
    const int planIndex = stakeIndexOf(stake);
    const std::array<int, kReelCount> symbols{ symbolOf(codes[0]), symbolOf(codes[1]), symbolOf(codes[2]) };
    LineOutcome best;
    if (planIndex >= 0) {
        const bool known = symbols[0] < kSymbolIds && symbols[1] < kSymbolIds && symbols[2] < kSymbolIds;
        if (known) {
            const PackedOutcome packed = lineOutcomes()[static_cast<std::size_t>(planIndex)][lineKey(symbols)];
            best = LineOutcome{ packed.value, packed.winIndex, packed.matchedReels };
        } else {
            best = bestRowOnLine(kWinPlans[static_cast<std::size_t>(planIndex)], stake, symbols);
        }
    }
    if (!out)
        return best.value > 0;
    // Every field written once: a losing line reports win index 0 and no symbols.
    WinInfo& result = *out;
    const bool wins = best.value > 0;
    result.value = best.value;
    result.winIndex = wins ? best.winIndex : 0;
    const auto& reelSymbols = kRowReelSymbols[static_cast<std::size_t>(result.winIndex)];
    for (int r = 0; r < kReelCount; ++r) {
        const auto reel = static_cast<std::size_t>(r);
        result.symbol[reel] = wins && ((best.matchedReels >> r) & 1u) ? reelSymbols[reel] : 0;
        result.number[reel] = trailNumberOf(codes[reel]);
        result.nudges[reel] = 0;
    }
    result.totalNumber = result.number[0] + result.number[1] + result.number[2];
    return wins;
}

bool findPairWin(int stake, WinInfo* out, int codeA, int codeB)
{
    const int a = symbolOf(codeA);
    const int b = symbolOf(codeB);
    WinInfo result;
    if (const WinPlan* plan = winPlanFor(stake)) {
        for (const WinPlanEntry& row : *plan) {
            const bool single = row.count == 1 && a == b && a == row.symbols[0];
            const bool pair = row.count == 2 && rowHasSymbol(row, a) && rowHasSymbol(row, b);
            if (!single && !pair)
                continue;
            const int value = rowValue(row, stake);
            if (value >= result.value && value > 0) {   // a later row of equal value replaces
                result.value = value;
                result.winIndex = row.symbols[3];
            }
        }
    }
    if (out)
        *out = result;
    return result.value > 0;
}

int nextLadderValue(int stake, int amount)
{
    const int index = stakeIndexOf(stake);
    const int jackpot = jackpotValueFor(stake);
    if (index < 0)
        return jackpot;
    const auto& ladder = kLadders[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i + 1 < ladder.size(); ++i)
        if (ladder[i] == amount)
            return ladder[i + 1] < jackpot ? ladder[i + 1] : jackpot;
    return jackpot;
}

int nextLadderIndex(int winIndex)
{
    for (std::size_t i = 0; i + 1 < kLadderIndexes.size(); ++i)
        if (kLadderIndexes[i] == winIndex)
            return kLadderIndexes[i + 1];
    return kRowJackpot;
}
