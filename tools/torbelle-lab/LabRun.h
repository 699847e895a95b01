// Playing a run's sessions: each a fresh machine with its own seeds, its plays added into the
// session's sums, traced on request, with torbelle-sim's rules playing the same seed beside it.
#pragma once

#include "LabReport.h"
#include "LabStrategy.h"

#include <atomic>
#include <cstdint>
#include <string>

struct RunOutputs {
    std::string traceFolder;   // one trace file per session here, when not empty
    std::string varsFolder;    // each session's stored files under "session-K" here, when not empty
};

/// The player's own seed for that session, a stream apart from the game's.
std::uint32_t playerSeed(std::uint32_t seed, std::int64_t session);

/// Plays one session; progress counts its plays as they end. Faults go into the sums.
SessionSums playSession(const RunSetup& setup, const Strategy& strategy, std::int64_t session,
                        const RunOutputs& outputs, std::atomic<std::int64_t>* progress);
/// The trace file of a session in the trace folder.
std::string sessionTracePath(const std::string& folder, std::int64_t session);
