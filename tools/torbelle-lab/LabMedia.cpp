// Measuring the clips the features wait on.
#include "LabMedia.h"

#include "app/features/TorbelleBonusState.h"
#include "app/scene/GameLocators.h"
#include "engine/CClock.h"
#include "media/PackageSettings.h"
#include "rules/features/FeatureTables.h"
#include "video/CVideoClip.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int kLongestClipFrames = 25 * 600;   // ten minutes: longer is a clip that never ends
constexpr std::int64_t kFrameMicros = 40000;

// Steps as the display steps its clip: once as it starts, then once a frame until it ends, or
// until the limit, past which the flow does not wait anyway.
int framesOf(const char* locator, int limit)
{
    CVideoClip clip;
    clip.setAudioEnabled(false);
    if (!clip.Open(locator, true, GetPackagePassword()))
        return 0;
    clip.Stop();
    clip.Play();
    int frames = 0;
    while (!clip.isFinished() && frames < limit) {
        clip.Step();
        ++frames;
        CClock::advanceMicros(kFrameMicros);
    }
    return clip.isFinished() || limit < kLongestClipFrames ? frames : 0;
}

} // namespace

std::optional<ClipFrames> measureClipFrames(const std::string& package)
{
    if (!std::filesystem::is_regular_file(package)) {
        std::fprintf(stderr, "torbelle-lab: no media package at %s (give its place with --package)\n", package.c_str());
        return std::nullopt;
    }
    const bool manual = CClock::isManual();
    CClock::setManual(true);
    SetPackageName(package.c_str());
    SetPackagePassword(defaultPackagePassword().c_str());
    // The Torbelle board plays on through the bonus: only its intro is waited for.
    std::vector<std::pair<const char*, int>> clips{ { GameLocators::kBonusRepeatClip, kLongestClipFrames },
                                                    { GameLocators::kTorbelleBoardClip, TorbelleBonusState::kIntroFrames } };
    for (const FeatureInfo& feature : kFeatures)
        clips.emplace_back(feature.entryClip, kLongestClipFrames);
    ClipFrames frames;
    for (const auto& [clip, limit] : clips) {
        frames[clip] = framesOf(clip, limit);
        if (frames[clip] == 0) {
            std::fprintf(stderr, "torbelle-lab: the clip %s in %s does not play\n", clip, package.c_str());
            return std::nullopt;
        }
    }
    SetPackageName(nullptr);
    SetPackagePassword(nullptr);
    CClock::setManual(manual);
    return frames;
}
