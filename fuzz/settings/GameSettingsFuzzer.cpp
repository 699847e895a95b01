// Loads "GameSettings.dat" images of any content: a load that succeeds survives a save and
// reload bit for bit; one that fails leaves the cleared, clamped table.
#include "engine/CEngine.h"
#include "settings/CGameSettings.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string valuesOf(const CGameSettings& settings)
{
    std::string out;
    for (int v = 0; v < kMaxGameVariants; ++v)
        for (int s = 0; s < kMaxVariantStatistics; ++s) {
            const float value = settings.statistic(v, s);
            out.append(reinterpret_cast<const char*>(&value), sizeof value);
        }
    return out;
}

int gResets = 0;
void countReset(const char*)
{
    ++gResets;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool setUp = [] {
        // A folder that cannot be made: the log lines of damaged inputs go nowhere.
        CEngine::get().setPlatformVariablesPath("/dev/null/torbelle-fuzz");
        CGameSettings::setResetAction(StatisticReset::Cycles, &countReset);
        return true;
    }();
    (void)setUp;

    CGameSettings settings;
    settings.add("Game", 123.0f);
    gResets = 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!settings.loadFromBytes(bytes)) {
        if (gResets != 1 || valuesOf(settings) != valuesOf(CGameSettings()))
            __builtin_trap();
        return 0;
    }
    if (gResets != 0)
        __builtin_trap();
    CGameSettings reloaded;
    if (!reloaded.loadFromBytes(settings.encode()) || valuesOf(reloaded) != valuesOf(settings))
        __builtin_trap();
    return 0;
}
