// The jackpot's fireworks: bursts of yellow stars with bangs for as long as the jackpot tune plays.
#pragma once

/// Starts the fireworks (they end by themselves with the tune); nothing when they already run.
void startJackpotFireworks();
