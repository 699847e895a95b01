// Every fixed table of the game, written from the game's own constants.
#include "tools/torbelle-tables/GameTables.h"

#include "app/play/GambleLadder.h"
#include "rules/COffers.h"
#include "rules/CPayoutCycles.h"
#include "rules/features/FeatureTables.h"
#include "rules/OfferTables.h"
#include "rules/PayoutTables.h"
#include "rules/ReelStrips.h"
#include "rules/features/TorbelleBoard.h"
#include "rules/TrailRules.h"
#include "rules/WinPlan.h"
#include "tools/torbelle-meters/JsonWriter.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

/// Media names are UTF-8 in the source ("CG_£1.tga"); the writer takes the Western code page.
std::string westernFromUtf8(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte == 0xC2 || byte == 0xC3) && i + 1 < text.size()) {
            out += static_cast<char>((byte == 0xC3 ? 0xC0 : 0x80) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

template <typename Range>
void intArray(JsonWriter& json, const char* key, const Range& values)
{
    json.key(key);
    json.beginArray();
    for (const auto value : values)
        json.value(static_cast<std::int64_t>(value));
    json.endArray();
}

void member(JsonWriter& json, const char* key, int value)
{
    json.key(key);
    json.value(static_cast<std::int64_t>(value));
}

void member(JsonWriter& json, const char* key, std::int64_t value)
{
    json.key(key);
    json.value(value);
}

void member(JsonWriter& json, const char* key, const char* text)
{
    json.key(key);
    json.value(text);
}

void member(JsonWriter& json, const char* key, float value)
{
    json.key(key);
    json.value(value);
}

const char* symbolName(int id)
{
    const SymbolInfo* info = symbolInfo(id);
    return info ? info->name : "";
}

void writeSymbols(JsonWriter& json)
{
    json.key("symbols");
    json.beginArray();
    for (const SymbolInfo& symbol : kSymbols) {
        json.beginObject();
        member(json, "id", static_cast<int>(symbol.id));
        member(json, "name", symbol.name);
        member(json, "reelTexture", symbol.reelTexture);
        member(json, "sprite", symbol.spriteName);
        json.endObject();
    }
    json.endArray();
}

void writeStakes(JsonWriter& json)
{
    json.key("stakes");
    json.beginArray();
    for (int stake : kStakes) {
        json.beginObject();
        member(json, "stakePence", stake);
        member(json, "jackpotPence", jackpotValueFor(stake));
        json.endObject();
    }
    json.endArray();
    member(json, "prizeStakePence", kPrizeStake);
}

void writeWinPlans(JsonWriter& json)
{
    json.key("plans");
    json.beginArray();
    for (std::size_t p = 0; p < kWinPlans.size(); ++p) {
        json.beginObject();
        member(json, "stakePence", kStakes[p]);
        json.key("rows");
        json.beginArray();
        for (const WinPlanEntry& row : kWinPlans[p]) {
            json.beginObject();
            member(json, "winIndex", row.symbols[3]);
            member(json, "name", row.name);
            json.key("symbols");
            json.beginArray();
            for (int i = 0; i < row.count; ++i)
                json.value(row.symbols[static_cast<std::size_t>(i)]);
            json.endArray();
            member(json, "reelsNeeded", row.needed);
            member(json, "prizePence", rowValue(row, kStakes[p]));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

void writeReelStrips(JsonWriter& json)
{
    json.key("reels");
    json.beginArray();
    for (std::size_t r = 0; r < kReelStrips.size(); ++r) {
        json.beginObject();
        member(json, "reel", static_cast<int>(r));
        member(json, "trailTotal", stripTrailTotal(kReelStrips[r]));
        json.key("stops");
        json.beginArray();
        for (std::size_t s = 0; s < kReelStrips[r].size(); ++s) {
            const int code = kReelStrips[r][s];
            json.beginObject();
            member(json, "stop", static_cast<int>(s));
            member(json, "symbol", symbolOf(code));
            member(json, "symbolName", symbolName(symbolOf(code)));
            member(json, "trailNumber", trailNumberOf(code));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

void writeGambleLadders(JsonWriter& json)
{
    intArray(json, "rungWinIndexes", kLadderIndexes);
    json.key("ladders");
    json.beginArray();
    for (std::size_t i = 0; i < kLadders.size(); ++i) {
        json.beginObject();
        member(json, "stakePence", kStakes[i]);
        intArray(json, "rungsPence", kLadders[i]);
        json.endObject();
    }
    json.endArray();
    json.key("rungReels");
    json.beginArray();
    for (const auto& reels : kLadderCombinations) {
        json.beginArray();
        for (int symbol : reels)
            json.value(symbol);
        json.endArray();
    }
    json.endArray();
}

void writeGambleOdds(JsonWriter& json)
{
    intArray(json, "winPercentByRung", kGambleOdds);
    member(json, "winPercentWhenReelWinDue", kDueGambleChance);
    member(json, "note", "a turn's chance is divided (integer division) by the loss divisor, which grows with every lost turn");
    json.key("exchangeRungs");
    json.beginArray();
    for (const ExchangeRung& rung : kExchangeRungs) {
        json.beginObject();
        member(json, "rung", rung.rung);
        member(json, "featureKind", rung.featureKind);
        member(json, "journalEntry", rung.journalEntry);
        json.endObject();
    }
    json.endArray();
}

void writeOfferWeights(JsonWriter& json)
{
    json.key("reelWinRows");
    json.beginArray();
    for (std::size_t row = 0; row < kReelWinRowWeights.size(); ++row) {
        json.beginObject();
        member(json, "winIndex", static_cast<int>(row));
        member(json, "name", winRowName(static_cast<int>(row)));
        member(json, "percent", kReelWinRowWeights[row]);
        json.endObject();
    }
    json.endArray();
    member(json, "reelWinRowDraws", kReelWinRowDraws);
    json.key("reelWinKindsPercent");
    json.beginObject();
    member(json, "straight", kStraightWeight);
    member(json, "dropIn", kDropInWeight);
    member(json, "nudgable", kNudgableWeight);
    json.endObject();
    member(json, "trailDropInPercent", kTrailDropInChance);
    json.key("featureTiers");
    json.beginArray();
    for (std::size_t tier = 0; tier < kTierWeights.size(); ++tier) {
        json.beginObject();
        member(json, "tier", static_cast<int>(tier));
        member(json, "feature", kFeatures[tier].name);
        member(json, "percent", kTierWeights[tier]);
        member(json, "minimumPence", COffers::kTierMinimum[tier]);
        member(json, "maximumPence", COffers::kTierMaximum[tier]);
        json.endObject();
    }
    json.endArray();
    member(json, "tierPrizeNote", "prizes are for a play at the prize stake and scale with the play stake");
    json.key("trailFourReelSets");
    json.beginArray();
    for (int set : kTrailFourSets) {
        json.beginArray();
        for (int reel = 0; reel < kReelCount; ++reel)
            if (set & (1 << reel))
                json.value(reel);
        json.endArray();
    }
    json.endArray();
}

void writeDueTables(JsonWriter& json)
{
    member(json, "bandPercent", kDueOddsBandPercent);
    intArray(json, "featureDuePercentByBand", kFeatureDueOdds);
    intArray(json, "reelWinDuePercentByBand", kReelWinDueOdds);
    member(json, "featurePacingStepPercent", kFeaturePacingStepPercent);
    member(json, "reelWinPacingStepPercent", kReelWinPacingStepPercent);
}

void writePayoutCycles(JsonWriter& json)
{
    member(json, "playsPerCycle", kCyclePlays);
    member(json, "cycles", static_cast<int>(CycleState{}.cycles.size()));
    member(json, "reelBankPercent", kReelBankPercent);
    intArray(json, "jackpotsPerCycle", kJackpotsPerCycle);
    member(json, "featureDueBankAbovePence", kFeatureDueBankAbove);
    member(json, "reelWinBankFloorPence", kReelWinBankFloor);
    member(json, "jackpotBankPercentAbove", kJackpotBankPercentAbove);
    member(json, "prizeStakePence", kPrizeStake);
    member(json, "fallbackFeaturePrizePence", kFallbackFeaturePrize);
}

void writeFeatures(JsonWriter& json)
{
    json.key("kinds");
    json.beginArray();
    for (const FeatureInfo& feature : kFeatures) {
        json.beginObject();
        member(json, "kind", static_cast<int>(feature.kind));
        member(json, "name", feature.name);
        member(json, "entryClip", feature.entryClip);
        member(json, "music", feature.music);
        json.endObject();
    }
    json.endArray();
    member(json, "splitFromPence", kSplitFrom);
    member(json, "partAbovePence", kPartAbove);
    member(json, "maxRepeats", kMaxRepeats);
    member(json, "splitAttempts", kSplitAttempts);
    json.key("splitShares");
    json.beginArray();
    for (std::size_t repeats = 0; repeats < kSplitShares.size(); ++repeats) {
        json.beginObject();
        member(json, "repeats", static_cast<int>(repeats + 1));
        json.key("slots");
        json.beginArray();
        for (std::size_t slot = 0; slot <= repeats; ++slot) {
            json.beginObject();
            member(json, "basePercent", kSplitShares[repeats][slot].base);
            member(json, "rangePercent", kSplitShares[repeats][slot].range);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

void writeTrailBonus(JsonWriter& json)
{
    member(json, "trailFull", kTrailFull);
    member(json, "trailBonusPosition", kTrailBonusPosition);
    json.key("options");
    json.beginArray();
    for (const TrailBonusOptionInfo& option : kTrailBonusOptions) {
        json.beginObject();
        member(json, "option", static_cast<int>(option.option));
        member(json, "shown", option.shown);
        member(json, "journalEntry", option.journalEntry);
        json.endObject();
    }
    json.endArray();
    member(json, "skillShotLowest", kSkillShotLowest);
    member(json, "skillShotHighest", kSkillShotHighest);
}

void writeDodeVudu(JsonWriter& json)
{
    json.key("tiles");
    json.beginArray();
    for (std::size_t i = 0; i < kDodeVuduTiles.size(); ++i) {
        json.beginObject();
        member(json, "index", static_cast<int>(i));
        member(json, "texture", westernFromUtf8(kDodeVuduTiles[i].texture).c_str());
        member(json, "valuePence", kDodeVuduTiles[i].value);
        json.endObject();
    }
    json.endArray();
    member(json, "wheelTiles", kDodeVuduWheelTiles);
    member(json, "lowestCapPence", kDodeVuduLowestCap);
    member(json, "smallTileValuePence", kDodeVuduSmallTileValue);
    member(json, "smallTilesBelowCapPence", kDodeVuduSmallCapBelow);
    member(json, "dealDraws", kDodeVuduDraws);
    member(json, "radius", kDodeVuduRadius);
    member(json, "tileDegrees", kDodeVuduTileDegrees);
    member(json, "centreX", kDodeVuduCentreX);
    member(json, "centreY", kDodeVuduCentreY);
    member(json, "slowingSteps", kDodeVuduSlowingSteps);
}

void writeRoviDiraz(JsonWriter& json)
{
    member(json, "coins", kRoviDirazCoins);
    member(json, "columns", kRoviDirazColumns);
    member(json, "rows", kRoviDirazCoins / kRoviDirazColumns);
    member(json, "coinValuePence", kRoviDirazCoinValue);
    member(json, "offers", kRoviDirazOffers);
    member(json, "left", kRoviDirazLeft);
    member(json, "columnStep", kRoviDirazColumnStep);
    member(json, "top", kRoviDirazTop);
    member(json, "rowStep", kRoviDirazRowStep);
}

void writeSegmentValue(JsonWriter& json, int value)
{
    json.key("kind");
    json.value(value == kTorbelleArrow ? "arrow" : value == kTorbelleEnd ? "end" : "cash");
    member(json, "pence", value < 0 ? 0 : value);
}

void writeTorbelleRings(JsonWriter& json)
{
    json.key("rings");
    json.beginArray();
    for (int r = 0; r < kTorbelleRings; ++r) {
        const TorbelleRing& ring = torbelleRing(r);
        json.beginObject();
        member(json, "ring", r);
        json.key("segments");
        json.beginArray();
        for (int s = 0; s < ring.count; ++s) {
            const TorbelleSegment& segment = ring.segments[s];
            json.beginObject();
            member(json, "segment", s);
            member(json, "frame", segment.frame);
            writeSegmentValue(json, segment.value);
            member(json, "x", segment.x);
            member(json, "y", segment.y);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

void writeTorbelleScripts(JsonWriter& json)
{
    const std::vector<TorbelleScript>& scripts = torbelleScripts();
    member(json, "count", static_cast<std::int64_t>(scripts.size()));
    member(json, "lowestTotalPence", kTorbelleLowestTotal);
    member(json, "highestTotalPence", kTorbelleHighestTotal);
    member(json, "maxSpins", kTorbelleMaxSpins);
    member(json, "ringsUsed", kTorbelleScriptRings);
    intArray(json, "scriptsPerPound", kTorbelleScriptsPerPound);
    member(json, "note", "each script lists the segment stopped on at each spin; the ring of spin n is the starting ring 0 plus the arrows stopped on before it");
    json.key("scripts");
    json.beginArray();
    for (const TorbelleScript& script : scripts) {
        json.beginObject();
        member(json, "totalPence", script.total);
        member(json, "spins", script.spins);
        json.key("segments");
        json.beginArray();
        for (int spin = 0; spin < script.spins; ++spin)
            json.value(script.segments[static_cast<std::size_t>(spin)]);
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

} // namespace

const std::array<GameTable, 15> kGameTables{{
    { "symbols",        "the ten reel symbols: id, name, reel texture, win plan sprite", writeSymbols },
    { "stakes",         "the three stakes with their jackpots, and the stake prizes in pence are sized for", writeStakes },
    { "winPlans",       "the win plan of each stake: the twelve rows, their symbols, reels needed and prizes", writeWinPlans },
    { "reelStrips",     "the three reel strips, stop 0 first: symbol and trail number of every stop", writeReelStrips },
    { "gambleLadders",  "the gamble ladder of each stake, the win rows of its rungs and the reels shown for each rung", writeGambleLadders },
    { "gambleOdds",     "a gamble turn's chance by rung and when a reel win is due; the two exchange rungs", writeGambleOdds },
    { "offerWeights",   "the offers' chances: reel-win rows, kinds of reel win, feature tiers with their prize ranges, trail-four reel sets", writeOfferWeights },
    { "dueTables",      "the per cent chance by tenth of a cycle that a feature or a reel win falls due, and the pacing steps", writeDueTables },
    { "payoutCycles",   "the payout cycles: plays per cycle, cycles, the reel bank's share, jackpots per cycle, bank thresholds", writePayoutCycles },
    { "features",       "the three features, and the split of a prize into repeats (share table by repeats and slot)", writeFeatures },
    { "trailBonus",     "the trail's full and bonus positions, the five trail bonus options and Skill Shot's range", writeTrailBonus },
    { "dodeVudu",       "Dode Vudu: the thirteen tiles and their values, the deal's caps and draws, the wheel", writeDodeVudu },
    { "roviDiraz",      "Rovi Diraz: the coin grid, the coin's value and the number of offers", writeRoviDiraz },
    { "torbelleRings",  "the Torbelle board: the four rings' segments with their clip frames, values and places", writeTorbelleRings },
    { "torbelleScripts", "all Torbelle scripts: total, spins and the segment of each spin, and the count per whole pound", writeTorbelleScripts },
}};

const GameTable* findGameTable(const char* name)
{
    for (const GameTable& table : kGameTables)
        if (std::strcmp(table.name, name) == 0)
            return &table;
    return nullptr;
}
