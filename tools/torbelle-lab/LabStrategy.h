// How the lab's player plays: when it gambles, whether it takes the exchange, holds and nudges,
// and how long it thinks before each press.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class GambleRule {
    Collect,   // collects every win
    ToRung,    // gambles while the ladder stands below a rung
    Chance,    // gambles each turn with a probability
};

struct Strategy {
    GambleRule gamble = GambleRule::Collect;
    int rung = 0;                  // ToRung: the rung it stops at (7 goes for the jackpot)
    double chance = 0.0;           // Chance: the probability of gambling a turn
    bool takeExchange = false;     // takes the exchange for a feature where it is offered
    bool holds = true;             // holds a pair on the line when holds are offered
    bool nudges = true;            // nudges towards the best win the nudges reach
    double thinkMinSeconds = 0.4;  // each decision waits a seeded time in this range
    double thinkMaxSeconds = 1.2;
};

/// Reads "collect", "rung:N" (1 to 7) or "chance:P" (0 to 1), then any of ",exchange",
/// ",no-holds", ",no-nudges", ",think:MIN-MAX" (seconds); nothing for a text it cannot read.
std::optional<Strategy> parseStrategy(std::string_view text);
/// The strategy as parseStrategy reads it back, in one fixed spelling.
std::string strategyName(const Strategy& strategy);
