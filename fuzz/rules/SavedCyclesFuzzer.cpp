// Plays on a payout cycle state read from arbitrary "Save.dat" bytes: a damaged file must never
// crash the rules or make them misbehave in undefined ways.
#include "engine/CClock.h"
#include "rules/CPlaySimulator.h"
#include "settings/CSavedVariables.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CClock::setManual(true);
    SimulatorOptions options;
    options.stake = size > 0 && data[0] % 3 == 1 ? 100 : size > 0 && data[0] % 3 == 2 ? 200 : 50;
    options.seed = size > 1 ? data[1] : 1;
    CPlaySimulator machine(options);
    CSavedVariables saved;
    machine.cycles().registerSavedBlocks(saved);
    saved.loadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    machine.reels().setPositions(machine.cycles().restingStops().data());
    for (int play = 0; play < 64; ++play) {
        machine.playOne();
        machine.cycles().exchangeValue(play % 2, 500);
    }
    return 0;
}
