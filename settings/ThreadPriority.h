// The "ThreadPrioritySetting" user option, given to each worker thread as it starts.
#pragma once

/// The option's level, letters in any case: "normal" 0, "below" -1, "above" 1, "highest" 2,
/// "lowest" -2, anything else or no option 0. Read on the main thread, where options live.
int threadPriorityLevel();
/// Gives the calling thread that level (a nice value per level). Raising a priority needs
/// privileges that a cabinet user may lack; the thread then keeps its normal priority.
void applyThreadPriority(int level);
