// The game's vocabulary: symbols, stakes, win plans, jackpot values and the gamble ladder, and
// the rules that turn three symbol codes into a win.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kReelCount = 3;
inline constexpr int kStopsPerReel = 16;
inline constexpr int kWinRows = 12;

/// Symbol ids as the strips carry them in the low byte of a code (0 = no symbol).
enum class Symbol : int {
    None = 0,
    Cherry, Red7, Blue7, SingleBar, DoubleBar, TrebleBar, Jackpot, Cash50p, Cash1, Cash2,
    Count
};

struct SymbolInfo {
    Symbol id;
    const char* name;
    const char* reelTexture;
    const char* spriteName;
    const char* spriteTexture;
};

inline constexpr std::array<SymbolInfo, 10> kSymbols{{
    { Symbol::Cherry,    "Cherry",     "cherries.tga",      "Symbols#Cherries",   "Texpack.tid>>cherries_2.tga" },
    { Symbol::Red7,      "Red7",       "7 - red.tga",       "Symbols#Red7s",      "Texpack.tid>>7 - red_2.tga" },
    { Symbol::Blue7,     "Blue7",      "7 - blue.tga",      "Symbols#Blue7s",     "Texpack.tid>>7 - blue_2.tga" },
    { Symbol::SingleBar, "SingleBar",  "BAR-BLACK.tga",     "Symbols#SingleBar",  "Texpack.tid>>BAR-BLACK_2.tga" },
    { Symbol::DoubleBar, "DoubleBar",  "BAR-DOUBLE.tga",    "Symbols#DoubleBars", "Texpack.tid>>BAR-DOUBLE_2.tga" },
    { Symbol::TrebleBar, "TrebleBar",  "BAR-TREBLE.tga",    "Symbols#TrebleBars", "Texpack.tid>>BAR-TREBLE_2.tga" },
    { Symbol::Jackpot,   "Jackpot",    "jackpot.tga",       "Symbols#Jackpot",    "Texpack.tid>>jackpot_2.tga" },
    { Symbol::Cash50p,   "50p",        "50p free play.tga", "Symbols#50p",        "Texpack.tid>>50p free play_2.tga" },
    { Symbol::Cash1,     "\xA3" "1",   "1_pound.tga",       "Symbols#1Pound",     "Texpack.tid>>1_pound_2.tga" },
    { Symbol::Cash2,     "\xA3" "2",   "2_pound.tga",       "Symbols#2Pound",     "Texpack.tid>>2_pound_2.tga" },
}};
constexpr bool symbolsInOrder()
{
    for (std::size_t i = 0; i < kSymbols.size(); ++i)
        if (static_cast<std::size_t>(kSymbols[i].id) != i + 1) return false;
    return kSymbols.size() + 1 == static_cast<std::size_t>(Symbol::Count);
}
static_assert(symbolsInOrder());

/// The symbol's table row; null for 0 or an id outside 1..10.
const SymbolInfo* symbolInfo(int id);

/// A symbol code: the id in bits 0..7, the trail number in bits 8..15.
constexpr int symbolOf(int code) { return code & 0xFF; }
constexpr int trailNumberOf(int code) { return (code >> 8) & 0xFF; }
constexpr int makeCode(int symbol, int number = 0) { return symbol | (number << 8); }

inline constexpr std::array<int, 3> kStakes{ 50, 100, 200 };

/// 0, 1, 2 for 50, 100, 200; -1 for any other stake.
constexpr int stakeIndexOf(int stake)
{
    for (std::size_t i = 0; i < kStakes.size(); ++i)
        if (kStakes[i] == stake) return static_cast<int>(i);
    return -1;
}

/// The Bet Up step: 50 -> 100 -> 200 -> 50; anything other than 50 or 100 steps to 50.
constexpr int nextStake(int stake) { return stake == 50 ? 100 : stake == 100 ? 200 : 50; }

/// The jackpot of a stake (also the largest win the game accepts); 0 for any other stake.
constexpr int jackpotValueFor(int stake)
{
    constexpr std::array<int, 3> kJackpots{ 10000, 20000, 40000 };
    const int index = stakeIndexOf(stake);
    return index < 0 ? 0 : kJackpots[static_cast<std::size_t>(index)];
}

/// One paying combination. The fourth slot of symbols holds the row's own index.
struct WinPlanEntry {
    std::array<int, 4> symbols;
    const char* name;   // also the journal sub-element of every win and offer of this row
    int count;          // ids of symbols in use
    int needed;         // reels that must show one of them
    int prize;          // pence; -1: the jackpot value of the stake
    bool jackpot;
};
using WinPlan = std::array<WinPlanEntry, kWinRows>;

/// Rows shared by the three plans; only the prizes differ.
enum WinRow : int {
    kRowCherries, kRowMixed7s, kRowSingleBars, kRowDoubleBars, kRowTrebleBars, kRowBlue7s,
    kRowRed7s, kRow50p, kRow1Pound, kRow2Pound, kRowAllCash, kRowJackpot
};

constexpr WinPlan makeWinPlan(const std::array<int, 7>& linePrizes)
{
    return WinPlan{{
        { { 1, 0, 0, 0 },   "Cherries",   1, 3, linePrizes[0], false },
        { { 3, 2, 0, 1 },   "Mixed7s",    2, 3, linePrizes[1], false },   // Blue7 before Red7
        { { 4, 0, 0, 2 },   "SingleBars", 1, 3, linePrizes[2], false },
        { { 5, 0, 0, 3 },   "DoubleBars", 1, 3, linePrizes[3], false },
        { { 6, 0, 0, 4 },   "TrebleBars", 1, 3, linePrizes[4], false },
        { { 3, 0, 0, 5 },   "Blue7s",     1, 3, linePrizes[5], false },
        { { 2, 0, 0, 6 },   "Red7s",      1, 3, linePrizes[6], false },
        { { 8, 0, 0, 7 },   "50p",        1, 1, 50,            false },   // cash rows pay alike at every stake
        { { 9, 0, 0, 8 },   "\xA3" "1",   1, 1, 100,           false },
        { { 10, 0, 0, 9 },  "\xA3" "2",   1, 1, 200,           false },
        { { 8, 9, 10, 10 }, "50p/\xA3" "1/\xA3" "2", 3, 3, 350, false },
        { { 7, 0, 0, 11 },  "Jackpot",    1, 3, -1,            true  },
    }};
}

inline constexpr std::array<WinPlan, 3> kWinPlans{{
    makeWinPlan({ 100, 200, 300, 400, 500, 1000, 2500 }),
    makeWinPlan({ 200, 400, 600, 800, 1000, 2000, 5000 }),
    makeWinPlan({ 400, 800, 1200, 1600, 2000, 4000, 10000 }),
}};
constexpr bool winPlansIndexed()
{
    for (const WinPlan& plan : kWinPlans)
        for (std::size_t i = 0; i < plan.size(); ++i)
            if (plan[i].symbols[3] != static_cast<int>(i) || plan[i].jackpot != (plan[i].prize == -1))
                return false;
    return true;
}
static_assert(winPlansIndexed());

/// The plan of a stake; null for any other stake.
const WinPlan* winPlanFor(int stake);
/// A row's prize at a stake: its own prize, or the jackpot value for the jackpot row.
constexpr int rowValue(const WinPlanEntry& row, int stake)
{
    return row.prize == -1 ? jackpotValueFor(stake) : row.prize;
}
/// The largest win of any plan.
constexpr int largestWin()
{
    int largest = 0;
    for (std::size_t p = 0; p < kWinPlans.size(); ++p)
        for (const WinPlanEntry& row : kWinPlans[p])
            largest = rowValue(row, kStakes[p]) > largest ? rowValue(row, kStakes[p]) : largest;
    return largest;
}
/// Whether symbol is one of the row's symbols in use.
constexpr bool rowHasSymbol(const WinPlanEntry& row, int symbol)
{
    for (int i = 0; i < row.count; ++i)
        if (row.symbols[static_cast<std::size_t>(i)] == symbol) return true;
    return false;
}
/// The rows of one cash symbol, which only their own reel (winIndex - kRow50p) must show.
constexpr bool isSingleCashRow(int winIndex) { return winIndex >= kRow50p && winIndex <= kRow2Pound; }
/// The row's name, the same at every stake; null outside 0..11.
const char* winRowName(int winIndex);

/// Gamble ladder rungs per stake, one per win plan panel row.
inline constexpr std::array<std::array<int, 8>, 3> kLadders{{
    { 100, 200, 300, 400, 500, 1000, 2500, 10000 },
    { 200, 400, 600, 800, 1000, 2000, 5000, 20000 },
    { 400, 800, 1200, 1600, 2000, 4000, 10000, 40000 },
}};
/// The win indexes of the ladder's rungs (the cash rows are not on it).
inline constexpr std::array<int, 8> kLadderIndexes{ 0, 1, 2, 3, 4, 5, 6, 11 };

/// The result of a line evaluation or a nudge search: twelve signed 32-bit integers.
struct WinInfo {
    std::int32_t value = 0;
    std::array<std::int32_t, 3> symbol{};   // non-zero where the reel takes part in the win
    std::array<std::int32_t, 3> number{};   // trail numbers
    std::int32_t totalNumber = 0;
    std::int32_t winIndex = 0;
    std::array<std::int32_t, 3> nudges{};
};
static_assert(sizeof(WinInfo) == 12 * sizeof(std::int32_t));

using ReelCodes = std::array<int, kReelCount>;

/// The best row the three codes show at a stake (only one combination pays per line); fills out
/// when given. True when the line wins.
bool evaluateCodes(int stake, const ReelCodes& codes, WinInfo* out);
/// The row a pair of held symbols belongs to (low bytes compared); out gets value and winIndex,
/// or all zeros. True when the value is above 0.
bool findPairWin(int stake, WinInfo* out, int codeA, int codeB);
/// The rung above amount on the stake's ladder; the jackpot value when amount is the top rung or
/// not on the ladder; never above the jackpot value.
int nextLadderValue(int stake, int amount);
/// The entry after winIndex in 0, 1, 2, 3, 4, 5, 6, 11; 11 for 11 or any index not listed.
int nextLadderIndex(int winIndex);

/// The win plan panel's media names of a stake.
struct StakeMedia {
    int stake;
    const char* rowSprites;
    const char* litSprites;
    const char* panelGroup;
    const char* litGroup;
    const char* background;
    const char* badge;
};
inline constexpr std::array<StakeMedia, 3> kStakeMedia{{
    {  50, "Winplan#Symbols",    "Winplan#Symbols(L)",    "Winplan#Group",    "Winplan(L)#Group",    "Winplan#Back",    "Stake50"  },
    { 100, "Winplan100#Symbols", "Winplan100#Symbols(L)", "Winplan100#Group", "Winplan100(L)#Group", "Winplan100#Back", "Stake100" },
    { 200, "Winplan200#Symbols", "Winplan200#Symbols(L)", "Winplan200#Group", "Winplan200(L)#Group", "Winplan200#Back", "Stake200" },
}};
constexpr bool stakeMediaInOrder()
{
    for (std::size_t i = 0; i < kStakeMedia.size(); ++i)
        if (kStakeMedia[i].stake != kStakes[i]) return false;
    return true;
}
static_assert(stakeMediaInOrder());
