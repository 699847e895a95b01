// Line evaluation, pair lookup and the gamble ladder over the constant win plans.
#include "rules/WinPlan.h"

namespace {

bool rowHasSymbol(const WinPlanEntry& row, int symbol)
{
    for (int i = 0; i < row.count; ++i)
        if (row.symbols[static_cast<std::size_t>(i)] == symbol) return true;
    return false;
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

int rowValue(const WinPlanEntry& row, int stake)
{
    return row.prize == -1 ? jackpotValueFor(stake) : row.prize;
}

const char* winRowName(int winIndex)
{
    if (winIndex < 0 || winIndex >= kWinRows)
        return nullptr;
    return kWinPlans[0][static_cast<std::size_t>(winIndex)].name;
}

bool evaluateCodes(int stake, const ReelCodes& codes, WinInfo* out)
{
    WinInfo result;
    if (const WinPlan* plan = winPlanFor(stake)) {
        for (const WinPlanEntry& row : *plan) {
            int matched = 0;
            std::array<bool, kReelCount> isMatched{};
            for (int r = 0; r < kReelCount; ++r) {
                if (rowHasSymbol(row, symbolOf(codes[static_cast<std::size_t>(r)]))) {
                    isMatched[static_cast<std::size_t>(r)] = true;
                    ++matched;
                }
            }
            if (matched != row.needed)
                continue;
            const int value = rowValue(row, stake);
            if (value <= result.value)
                continue;   // on equal values the earlier row stays
            result.value = value;
            result.winIndex = row.symbols[3];
            for (int r = 0; r < kReelCount; ++r)
                result.symbol[static_cast<std::size_t>(r)] =
                    isMatched[static_cast<std::size_t>(r)] ? row.symbols[static_cast<std::size_t>(r % row.count)] : 0;
        }
    }
    for (int r = 0; r < kReelCount; ++r) {
        result.number[static_cast<std::size_t>(r)] = trailNumberOf(codes[static_cast<std::size_t>(r)]);
        result.totalNumber += result.number[static_cast<std::size_t>(r)];
    }
    if (out)
        *out = result;
    return result.value > 0;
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
