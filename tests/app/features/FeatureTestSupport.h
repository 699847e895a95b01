// Helpers of the feature tests: a feature armed for the coming play, the features' scene
// objects as bare image nodes (no screen: their pictures are not loaded), and frames that run
// the nodes' per-frame functions as the video device does after drawing.
#pragma once

#include "graphics/CGraphicsMediaFactory.h"
#include "media/CMediaLibrary.h"
#include "rules/features/FeatureTables.h"
#include "tests/app/PlayHarness.h"

#include <functional>
#include <vector>

class CNode2D;

namespace featuretest {

/// The image rows of the game's media table that Dode Vudu and Rovi Diraz work on.
std::vector<MediaDescription> featureRows();

/// Loads the rows as image nodes without a screen, for as long as it lives.
class FeatureNodes {
public:
    explicit FeatureNodes(const std::vector<MediaDescription>& rows = featureRows());
    ~FeatureNodes();
    FeatureNodes(const FeatureNodes&) = delete;
    FeatureNodes& operator=(const FeatureNodes&) = delete;

private:
    std::vector<MediaDescription> m_rows;
    CGraphicsMediaFactory m_factory;
};

/// Every loaded image node's per-frame function, once, dropped when it returns false.
void runNodeFunctions();

/// The coming play gives the feature for the prize (a trail drop-in offer: three cash symbols).
void armFeature(playtest::PlayHarness& harness, FeatureKind kind, int prize);

/// Frames (each followed by the nodes' functions) until done() holds or gameSeconds pass.
bool runUntil(playtest::PlayHarness& harness, const std::function<bool()>& done, double gameSeconds);

/// From Idle: the armed feature's play is started and run until the feature's state.
bool playIntoFeature(playtest::PlayHarness& harness, FeatureKind kind, int prize);

/// Seeds the engine's generator so that a feature award entered just now, for that prize, draws
/// no repeats and plays its whole prize as one part. The seed moves on from the generator's
/// state, so plays seeded one after another draw differently.
void seedForOnePart(playtest::PlayHarness& harness, int prize);

/// A tap of Start followed by its frame's node functions.
void tapStart(playtest::PlayHarness& harness);

using playtest::meter;

} // namespace featuretest
