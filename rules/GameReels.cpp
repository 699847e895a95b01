// The game's reel set-up and nudges.
#include "rules/GameReels.h"

#include "rules/ReelSet.h"
#include "rules/ReelStrips.h"

// Loads the strips and timings into a ReelSet and queues single-stop nudges on it. A set with
// fewer than kReelCount reels is accepted, as the loop stops at the smaller count.
void setUpGameReels(ReelSet& reels)
{
    reels.setTickRate(25.0f, 0.04f);
    for (int r = 0; r < kReelCount && r < reels.count(); ++r) {
        reels.setStripLength(r, kStopsPerReel);
        reels.setStrip(r, kReelStrips[static_cast<std::size_t>(r)].data());
    }
    reels.setStartWindow(0.35f, -1);
    reels.setBounce(0.035f, 0.25f, -1);
    reels.setChainSkip(true);
}

bool nudgeGameReel(ReelSet& reels, int reel)
{
    // Both flags are saved first and put back even when addMotion refuses, so a nudge leaves the
    // set's arming as it found it.
    const bool windows = reels.startWindowsArmed();
    const bool delays = reels.spinDelaysArmed();
    reels.setStartWindowsArmed(false);
    reels.setSpinDelaysArmed(false);
    const bool queued = reels.addMotion(reel, -1, -33.0f);
    reels.setStartWindowsArmed(windows);
    reels.setSpinDelaysArmed(delays);
    return queued;
}
