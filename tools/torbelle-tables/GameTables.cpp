// Every fixed table of the game, written from the game's own constants.
#include "tools/torbelle-tables/GameTables.h"

#include "app/play/GambleLadder.h"
#include "rules/COffers.h"
#include "rules/CPayoutCycles.h"
#include "rules/OfferTables.h"
#include "rules/PayoutTables.h"
#include "rules/ReelStrips.h"
#include "rules/TrailRules.h"
#include "rules/WinPlan.h"
#include "rules/features/FeatureTables.h"
#include "rules/features/TorbelleBoard.h"
#include "tools/common/ToolJson.h"
#include "tools/common/WesternText.h"

#include <cstring>

namespace {

/// The game's own texts (names, glass texts) are in the Western code page.
Json text(const char* western)
{
    return westernToUtf8(western);
}

// Converts each value to a 64-bit integer, so arrays of different element types come out alike as
// whole numbers; a fraction would be cut off. An empty range gives an empty array.
template <typename Range>
Json numbers(const Range& values)
{
    Json array = Json::array();
    for (const auto value : values)
        array.push_back(static_cast<std::int64_t>(value));
    return array;
}

// An id without a symbol gives an empty name, not a null pointer, so the result can go straight
// into text().
const char* symbolName(int id)
{
    const SymbolInfo* info = symbolInfo(id);
    return info ? info->name : "";
}

// The entries keep the order of kSymbols, and the id is written out with each, so a reader need
// not rely on the position.
Json symbolsTable()
{
    Json symbols = Json::array();
    for (const SymbolInfo& symbol : kSymbols)
        symbols.push_back({ { "id", static_cast<int>(symbol.id) }, { "name", text(symbol.name) },
                            { "reelTexture", text(symbol.reelTexture) }, { "sprite", text(symbol.spriteName) } });
    return { { "symbols", symbols } };
}

// The jackpot is asked from the rules' own function, not held as a second list here, so a changed
// jackpot rule shows up in this table too.
Json stakesTable()
{
    Json stakes = Json::array();
    for (int stake : kStakes)
        stakes.push_back({ { "stakePence", stake }, { "jackpotPence", jackpotValueFor(stake) } });
    return { { "stakes", stakes }, { "prizeStakePence", kPrizeStake } };
}

// Plan p belongs to stake p, so kWinPlans and kStakes must keep the same order and kStakes must
// not be the shorter. A mismatch would price rows for the wrong stake without any error.
Json winPlansTable()
{
    Json plans = Json::array();
    for (std::size_t p = 0; p < kWinPlans.size(); ++p) {
        Json rows = Json::array();
        for (const WinPlanEntry& row : kWinPlans[p]) {
            Json symbols = Json::array();
            // Just the first count places hold symbols to list: a row with a count of 2 gives
            // symbols[0] and symbols[1].
            for (int i = 0; i < row.count; ++i)
                symbols.push_back(row.symbols[static_cast<std::size_t>(i)]);
            // The fourth place of the symbols array carries the row's win index, not a symbol. The
            // prize is worked out by rowValue for this plan's stake.
            rows.push_back({ { "winIndex", row.symbols[3] }, { "name", text(row.name) }, { "symbols", symbols },
                             { "reelsNeeded", row.needed }, { "prizePence", rowValue(row, kStakes[p]) } });
        }
        plans.push_back({ { "stakePence", kStakes[p] }, { "rows", rows } });
    }
    return { { "plans", plans } };
}

// The stop number is the position in the strip, so reordering a strip in the rules renumbers its
// stops here.
Json reelStripsTable()
{
    Json reels = Json::array();
    for (std::size_t r = 0; r < kReelStrips.size(); ++r) {
        Json stops = Json::array();
        for (std::size_t s = 0; s < kReelStrips[r].size(); ++s) {
            // One strip code packs both the symbol and the trail number. It is taken apart by the
            // rules' own functions, so a change of the packing needs no change here.
            const int code = kReelStrips[r][s];
            stops.push_back({ { "stop", static_cast<int>(s) }, { "symbol", symbolOf(code) },
                              { "symbolName", text(symbolName(symbolOf(code))) }, { "trailNumber", trailNumberOf(code) } });
        }
        reels.push_back({ { "reel", static_cast<int>(r) }, { "trailTotal", stripTrailTotal(kReelStrips[r]) }, { "stops", stops } });
    }
    return { { "reels", reels } };
}

// The ladders differ by stake and are paired with kStakes by position. The win indexes and the
// reels shown are common to all stakes, so they are written once beside the ladders.
Json gambleLaddersTable()
{
    Json ladders = Json::array();
    for (std::size_t i = 0; i < kLadders.size(); ++i)
        ladders.push_back({ { "stakePence", kStakes[i] }, { "rungsPence", numbers(kLadders[i]) } });
    Json rungReels = Json::array();
    // Each combination becomes an inner array; its place in the outer one is the rung's place.
    for (const auto& reels : kLadderCombinations)
        rungReels.push_back(numbers(reels));
    return { { "rungWinIndexes", numbers(kLadderIndexes) }, { "ladders", ladders }, { "rungReels", rungReels } };
}

// A position in winPercentByRung is the rung. The division in the note drops the fraction: a
// chance of 50 with a divisor of 3 leaves 16.
Json gambleOddsTable()
{
    Json exchangeRungs = Json::array();
    for (const ExchangeRung& rung : kExchangeRungs)
        exchangeRungs.push_back({ { "rung", rung.rung }, { "featureKind", rung.featureKind },
                                  { "journalEntry", text(rung.journalEntry) } });
    return { { "winPercentByRung", numbers(kGambleOdds) },
             { "winPercentWhenReelWinDue", kDueGambleChance },
             { "note", "a turn's chance is divided (integer division) by the loss divisor, which grows with every lost turn" },
             { "exchangeRungs", exchangeRungs } };
}

// The weights are bare lists in the rules, so this table joins them with the names and limits that
// give their positions a meaning.
Json offerWeightsTable()
{
    // The position in the weight list is itself the win index, and the name is looked up by it.
    // Inserting a weight in the middle would move the later ones to other rows.
    Json reelWinRows = Json::array();
    for (std::size_t row = 0; row < kReelWinRowWeights.size(); ++row)
        reelWinRows.push_back({ { "winIndex", static_cast<int>(row) }, { "name", text(winRowName(static_cast<int>(row))) },
                                { "percent", kReelWinRowWeights[row] } });
    Json featureTiers = Json::array();
    // The tier number indexes the weights, the features and both prize limits, so these four lists
    // must stay in the same order. A new tier needs an entry in each of them, or this loop reads
    // past the shorter one.
    for (std::size_t tier = 0; tier < kTierWeights.size(); ++tier)
        featureTiers.push_back({ { "tier", static_cast<int>(tier) }, { "feature", text(kFeatures[tier].name) },
                                 { "percent", kTierWeights[tier] }, { "minimumPence", COffers::kTierMinimum[tier] },
                                 { "maximumPence", COffers::kTierMaximum[tier] } });
    Json trailFourReelSets = Json::array();
    // A set is a bit mask with bit n standing for reel n: 5 is binary 101 and gives reels 0 and 2.
    // Bits from kReelCount upwards are not looked at.
    for (int set : kTrailFourSets) {
        Json reels = Json::array();
        for (int reel = 0; reel < kReelCount; ++reel)
            if (set & (1 << reel))
                reels.push_back(reel);
        trailFourReelSets.push_back(reels);
    }
    return { { "reelWinRows", reelWinRows },
             { "reelWinRowDraws", kReelWinRowDraws },
             { "reelWinKindsPercent", { { "straight", kStraightWeight }, { "dropIn", kDropInWeight }, { "nudgable", kNudgableWeight } } },
             { "trailDropInPercent", kTrailDropInChance },
             { "featureTiers", featureTiers },
             { "tierPrizeNote", "prizes are for a play at the prize stake and scale with the play stake" },
             { "trailFourReelSets", trailFourReelSets } };
}

// The two lists are indexed by band from 0, and bandPercent gives the width of a band. A reader
// needs both to find the chance that applies at a point of the cycle.
Json dueTablesTable()
{
    return { { "bandPercent", kDueOddsBandPercent },
             { "featureDuePercentByBand", numbers(kFeatureDueOdds) },
             { "reelWinDuePercentByBand", numbers(kReelWinDueOdds) },
             { "featurePacingStepPercent", kFeaturePacingStepPercent },
             { "reelWinPacingStepPercent", kReelWinPacingStepPercent } };
}

// The number of cycles is taken from a default-made CycleState, so it follows the state the rules
// really use and needs no constant of its own.
Json payoutCyclesTable()
{
    return { { "playsPerCycle", kCyclePlays },
             { "cycles", static_cast<int>(CycleState{}.cycles.size()) },
             { "reelBankPercent", kReelBankPercent },
             { "jackpotsPerCycle", numbers(kJackpotsPerCycle) },
             { "featureDueBankAbovePence", kFeatureDueBankAbove },
             { "reelWinBankFloorPence", kReelWinBankFloor },
             { "jackpotBankPercentAbove", kJackpotBankPercentAbove },
             { "prizeStakePence", kPrizeStake },
             { "fallbackFeaturePrizePence", kFallbackFeaturePrize } };
}

// The kind is written as the number of its enum value, so renumbering the enum changes the output
// even when the names stay the same.
Json featuresTable()
{
    Json kinds = Json::array();
    for (const FeatureInfo& feature : kFeatures)
        kinds.push_back({ { "kind", static_cast<int>(feature.kind) }, { "name", text(feature.name) },
                          { "entryClip", text(feature.entryClip) }, { "music", text(feature.music) } });
    Json splitShares = Json::array();
    // Row index 0 is for one repeat, so the number written is the index plus one.
    for (std::size_t repeats = 0; repeats < kSplitShares.size(); ++repeats) {
        Json slots = Json::array();
        // The share table is used as a triangle: the row for one repeat lists slot 0, the row for
        // three repeats lists slots 0 to 2. Places beyond that are left out, so that they are not
        // taken for real shares.
        for (std::size_t slot = 0; slot <= repeats; ++slot)
            slots.push_back({ { "basePercent", kSplitShares[repeats][slot].base },
                              { "rangePercent", kSplitShares[repeats][slot].range } });
        splitShares.push_back({ { "repeats", static_cast<int>(repeats + 1) }, { "slots", slots } });
    }
    return { { "kinds", kinds },
             { "splitFromPence", kSplitFrom },
             { "partAbovePence", kPartAbove },
             { "maxRepeats", kMaxRepeats },
             { "splitAttempts", kSplitAttempts },
             { "splitShares", splitShares } };
}

// The shown text and the journal entry are separate fields of an option, so both are written; a
// journal line has to be matched by the second one.
Json trailBonusTable()
{
    Json options = Json::array();
    for (const TrailBonusOptionInfo& option : kTrailBonusOptions)
        options.push_back({ { "option", static_cast<int>(option.option) }, { "shown", text(option.shown) },
                            { "journalEntry", text(option.journalEntry) } });
    return { { "trailFull", kTrailFull },
             { "trailBonusPosition", kTrailBonusPosition },
             { "options", options },
             { "skillShotLowest", kSkillShotLowest },
             { "skillShotHighest", kSkillShotHighest } };
}

// The textures skip text() on purpose: converting names that are UTF-8 already would garble their
// accented letters. Measures of the wheel go through jsonNumber, while counts and pence are
// written as they are.
Json dodeVuduTable()
{
    Json tiles = Json::array();
    for (std::size_t i = 0; i < kDodeVuduTiles.size(); ++i)   // the media names are UTF-8 already
        tiles.push_back({ { "index", static_cast<int>(i) }, { "texture", kDodeVuduTiles[i].texture },
                          { "valuePence", kDodeVuduTiles[i].value } });
    return { { "tiles", tiles },
             { "wheelTiles", kDodeVuduWheelTiles },
             { "lowestCapPence", kDodeVuduLowestCap },
             { "smallTileValuePence", kDodeVuduSmallTileValue },
             { "smallTilesBelowCapPence", kDodeVuduSmallCapBelow },
             { "dealDraws", kDodeVuduDraws },
             { "radius", jsonNumber(kDodeVuduRadius) },
             { "tileDegrees", jsonNumber(kDodeVuduTileDegrees) },
             { "centreX", jsonNumber(kDodeVuduCentreX) },
             { "centreY", jsonNumber(kDodeVuduCentreY) },
             { "slowingSteps", kDodeVuduSlowingSteps } };
}

// The rows are derived from coins and columns, so they follow a change of either. The division is
// whole: 12 coins in 4 columns give 3 rows, and a last row that is not full would not be counted.
Json roviDirazTable()
{
    return { { "coins", kRoviDirazCoins },
             { "columns", kRoviDirazColumns },
             { "rows", kRoviDirazCoins / kRoviDirazColumns },
             { "coinValuePence", kRoviDirazCoinValue },
             { "offers", kRoviDirazOffers },
             { "left", kRoviDirazLeft },
             { "columnStep", kRoviDirazColumnStep },
             { "top", kRoviDirazTop },
             { "rowStep", kRoviDirazRowStep } };
}

// Two special values mark an arrow and an end; whatever else a segment holds, 0 included, is cash.
Json segmentKind(int value)
{
    return value == kTorbelleArrow ? "arrow" : value == kTorbelleEnd ? "end" : "cash";
}

// A ring's own count limits the inner loop, so the rings may differ in their number of segments.
Json torbelleRingsTable()
{
    Json rings = Json::array();
    for (int r = 0; r < kTorbelleRings; ++r) {
        const TorbelleRing& ring = torbelleRing(r);
        Json segments = Json::array();
        for (int s = 0; s < ring.count; ++s) {
            const TorbelleSegment& segment = ring.segments[s];
            // A negative value is written as 0 pence, so that a marker is not read as a loss; kind
            // is what tells it from cash. A segment of value 50 gives "cash" and 50.
            segments.push_back({ { "segment", s }, { "frame", segment.frame }, { "kind", segmentKind(segment.value) },
                                 { "pence", segment.value < 0 ? 0 : segment.value }, { "x", segment.x }, { "y", segment.y } });
        }
        rings.push_back({ { "ring", r }, { "segments", segments } });
    }
    return { { "rings", rings } };
}

// The scripts are taken by reference, so the list is not copied just to be written out. Its size
// is given as count, which lets a reader check that the whole list arrived.
Json torbelleScriptsTable()
{
    const std::vector<TorbelleScript>& scripts = torbelleScripts();
    Json list = Json::array();
    for (const TorbelleScript& script : scripts) {
        Json segments = Json::array();
        // Only the first spins places of a script are in use: with 3 spins, segments 0 to 2 are
        // listed and the rest is left out. If the first two are arrows, the three spins are on
        // rings 0, 1 and 2.
        for (int spin = 0; spin < script.spins; ++spin)
            segments.push_back(script.segments[static_cast<std::size_t>(spin)]);
        list.push_back({ { "totalPence", script.total }, { "spins", script.spins }, { "segments", segments } });
    }
    return { { "count", static_cast<std::int64_t>(scripts.size()) },
             { "lowestTotalPence", kTorbelleLowestTotal },
             { "highestTotalPence", kTorbelleHighestTotal },
             { "maxSpins", kTorbelleMaxSpins },
             { "ringsUsed", kTorbelleScriptRings },
             { "scriptsPerPound", numbers(kTorbelleScriptsPerPound) },
             { "note", "each script lists the segment stopped on at each spin; the ring of spin n is the starting ring 0 plus the arrows stopped on before it" },
             { "scripts", list } };
}

} // namespace

// The size must match the rows: one row too many does not compile, while one too few leaves an
// empty entry whose null name findGameTable would pass to strcmp. The last field is the builder
// function itself, so a table is built when it is called and not at start-up. The names are what
// callers look tables up by, so renaming one changes what they must ask for.
const std::array<GameTable, 15> kGameTables{{
    { "symbols",        "the ten reel symbols: id, name, reel texture, win plan sprite", symbolsTable },
    { "stakes",         "the three stakes with their jackpots, and the stake prizes in pence are sized for", stakesTable },
    { "winPlans",       "the win plan of each stake: the twelve rows, their symbols, reels needed and prizes", winPlansTable },
    { "reelStrips",     "the three reel strips, stop 0 first: symbol and trail number of every stop", reelStripsTable },
    { "gambleLadders",  "the gamble ladder of each stake, the win rows of its rungs and the reels shown for each rung", gambleLaddersTable },
    { "gambleOdds",     "a gamble turn's chance by rung and when a reel win is due; the two exchange rungs", gambleOddsTable },
    { "offerWeights",   "the offers' chances: reel-win rows, kinds of reel win, feature tiers with their prize ranges, trail-four reel sets", offerWeightsTable },
    { "dueTables",      "the per cent chance by tenth of a cycle that a feature or a reel win falls due, and the pacing steps", dueTablesTable },
    { "payoutCycles",   "the payout cycles: plays per cycle, cycles, the reel bank's share, jackpots per cycle, bank thresholds", payoutCyclesTable },
    { "features",       "the three features, and the split of a prize into repeats (share table by repeats and slot)", featuresTable },
    { "trailBonus",     "the trail's full and bonus positions, the five trail bonus options and Skill Shot's range", trailBonusTable },
    { "dodeVudu",       "Dode Vudu: the thirteen tiles and their values, the deal's caps and draws, the wheel", dodeVuduTable },
    { "roviDiraz",      "Rovi Diraz: the coin grid, the coin's value and the number of offers", roviDirazTable },
    { "torbelleRings",  "the Torbelle board: the four rings' segments with their clip frames, values and places", torbelleRingsTable },
    { "torbelleScripts", "all Torbelle scripts: total, spins and the segment of each spin, and the count per whole pound", torbelleScriptsTable },
}};

// Compares the names exactly, upper and lower case included, and gives null when none matches, so
// the caller must test the result. name must not be null. The pointer leads into the fixed array,
// so it stays valid for the whole run and is not to be freed.
const GameTable* findGameTable(const char* name)
{
    for (const GameTable& table : kGameTables)
        if (std::strcmp(table.name, name) == 0)
            return &table;
    return nullptr;
}
