// The journal's elements, in registration order: the order of "Journal.dat" and of every export.
#pragma once

#include <array>

inline constexpr std::array<const char*, 46> kJournalElements{{
    "Game Launches",
    "Game Exits",
    "Total Game Plays",
    "InCredit Duration",
    "Attract Duration",
    "Game Plays",
    "Winning Game",
    "Reel Winning Game",
    "Feature Winning Game",
    "Losing Game",
    "CashGrab",
    "LootShoot",
    "Torbelle",
    "ReelWins",
    "CashIn",
    "CashOut",
    "Hold-3OnAPair[Offer]",
    "Hold-3OnAPair[Taken]",
    "Hold-OnWin[Offer]",
    "Hold-OnWin[Taken]",
    "Hold-AfterNudge[Offer]",
    "Hold-AfterNudge[Taken]",
    "ReelWin-Straight[Offer]",
    "ReelWin-Straight[Taken]",
    "ReelWin-DropIn[Offer]",
    "ReelWin-DropIn[Taken]",
    "ReelWin-Nudgable[Offer]",
    "ReelWin-Nudgable[Taken]",
    "ReelWin-Nudgable[Taken-Higher]",
    "ReelWin-Nudgable[Taken-Lower]",
    "TrailWin-Hold[Offer]",
    "TrailWin-Hold[Taken]",
    "TrailWin-Nudge[Offer]",
    "TrailWin-Nudge[Taken]",
    "TrailWin-DropIn[Offer]",
    "TrailWin-DropIn[Taken]",
    "TrailWin-[Error]",
    "Nudges-Bonus[Offer]",
    "Nudges-Bonus[Taken]",
    "ReelWin-[Error]",
    "Feature-[Error]",
    "Invalid GameWin",
    "FindPosition[Failed]",
    "TrailBonus",
    "RemainingCash",
    "Gamble",
}};
static_assert(kJournalElements.size() == 46, "the file layout holds exactly 46 elements");

/// True when a begins with b.
constexpr bool journalNameBeginsWith(const char* a, const char* b)
{
    while (*b && *a == *b) {
        ++a;
        ++b;
    }
    return *b == '\0';
}

/// True when no name begins with another: registration would refuse a later name that an earlier
/// one begins with, and a later name that begins with an earlier one would never be found.
constexpr bool journalElementsDistinct()
{
    for (std::size_t i = 0; i < kJournalElements.size(); ++i)
        for (std::size_t j = 0; j < kJournalElements.size(); ++j)
            if (i != j && journalNameBeginsWith(kJournalElements[i], kJournalElements[j]))
                return false;
    return true;
}
static_assert(journalElementsDistinct());
