// The three 3D reels: models with badged faces, the camera, the shadows, and each frame the
// kick, the whirl of the blurred model, nudges, the bounce and the moment a reel comes to rest.
#include "presentation/ReelPresentation.h"

#include "engine/CEngine.h"
#include "engine/DeadlineTimer.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CVideoDevice.h"
#include "log/ErrorLog.h"
#include "media/PackageSettings.h"
#include "presentation/GroupAction.h"
#include "presentation/PresentationContext.h"
#include "presentation/ReelEngine.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "presentation/TransientObjects.h"
#include "rules/ReelSet.h"
#include "rules/RulesContext.h"
#include "rules/TrailRules.h"
#include "rules/WinPlan.h"
#include "settings/CSavedVariables.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr const char* kReelModel = "Reel-2.X";
constexpr const char* kBlurredReelModel = "blurr reel model.X";
constexpr const char* kFaceFormat = "%d.png";                    // stop d's face material, of d + 1
constexpr const char* kBadgeFormat = "Texpack.tid>>Reel_Num%d.tga";
constexpr const char* kShadow = "TexPack.tid>>reel_shadow_gradient2.tga";

constexpr int kReels = kReelCount;
constexpr int kFaces = kStopsPerReel;
constexpr float kReelScale = 0.19f;
constexpr float kPulsedScale = 0.2f;
constexpr float kBaseTilt = -6.0f;                               // degrees about x
constexpr std::array<float, kReels> kReelX{-1.6f, 0.0f, 1.6f};
constexpr float kReelY = -3.35f, kReelZ = 0.5f;
constexpr float kKickDegrees = 0.2f;                             // per frame of the start window
constexpr int kDropSoundFrame = 16;
constexpr std::array<float, 3> kDropShake{0.015f, -0.03f, 0.015f};
constexpr float kAlternationSeconds = 10.0f;

// The model node's slots.
enum ReelSlot : int { kSlotReel = 0, kSlotReelSet = 1, kSlotSnap = 2, kSlotStopSounded = 3, kSlotBlurred = 4 };

/// Where the trail number's badge goes on a symbol's face (texture pixels, top-left corner).
struct BadgeOffset {
    Symbol symbol;
    int x, y;
};
constexpr std::array<BadgeOffset, 6> kBadgeOffsets{{
    { Symbol::Cherry,    164, 40 },
    { Symbol::Red7,      169, 59 },
    { Symbol::Blue7,     169, 59 },
    { Symbol::SingleBar, 142,  2 },
    { Symbol::DoubleBar, 174,  2 },
    { Symbol::TrebleBar, 168, 24 },
}};

std::optional<BadgeOffset> badgeOffsetOf(int symbol)
{
    for (const BadgeOffset& offset : kBadgeOffsets)
        if (static_cast<int>(offset.symbol) == symbol)
            return offset;
    return std::nullopt;
}

/// What the reel is doing as the presentation last drew it.
enum class ReelMotion {
    Idle,       // at rest, the model shown
    Starting,   // its start window runs: the kick, or a drop-in's shake
    Turning,    // spinning (the blurred model whirls) or nudging
    Bouncing,   // stopped, wobbling on its stop
};

struct Reel {
    std::unique_ptr<CNode3D> model;
    std::unique_ptr<CNode3D> blurred;
    ReelMotion motion = ReelMotion::Idle;
    int dropFrames = 0;
    int dropShake = 0;
    std::array<ReelFace, kFaces> faces{};
};

/// The reels as built (main thread); lives from the scene build to releaseReels.
struct ReelScene {
    std::array<Reel, kReels> reels;
    std::vector<irr::video::ITexture*> badgedCopies;   // private face textures, removed at release
    std::array<std::unique_ptr<CNode2D>, 2> shadows;
    bool lit = true;
    DeadlineTimer alternation;
};

ReelScene& reelScene()
{
    static ReelScene reels;
    return reels;
}

/// A private copy of the reel texture with the badge of trail number 1..4; null when the badge
/// or the copy cannot be had.
irr::video::ITexture* badgedTexture(const char* reelTexture, int number, const BadgeOffset& offset)
{
    char badge[64];
    std::snprintf(badge, sizeof badge, kBadgeFormat, number);
    irr::video::ITexture* copy = copyWithBadge(reelTexture, badge, offset.x, offset.y);
    if (copy)
        reelScene().badgedCopies.push_back(copy);
    return copy;
}

/// The texture the face of a stop with this code gets: its badged copy, or the shared symbol texture.
irr::video::ITexture* faceTextureFor(int code)
{
    const SymbolInfo* symbol = symbolInfo(symbolOf(code));
    if (symbol == nullptr)
        return nullptr;
    const int number = trailNumberOf(code);
    const std::optional<BadgeOffset> offset = badgeOffsetOf(symbolOf(code));
    if (number >= 1 && number <= 4 && offset)
        if (irr::video::ITexture* copy = badgedTexture(symbol->reelTexture, number, *offset))
            return copy;
    return engineTexture(symbol->reelTexture);
}

void dressFaces(Reel& reel, const ReelSet& reels, int r)
{
    for (int stop = 0; stop < kFaces; ++stop) {
        char name[16];
        std::snprintf(name, sizeof name, kFaceFormat, stop + 1);
        ReelFace& face = reel.faces[static_cast<std::size_t>(stop)];
        face.material = reel.model->FindMaterial(name, 0);
        if (face.material < 0)
            continue;
        face.texture = faceTextureFor(reels.codeAt(r, stop));
        if (face.texture == nullptr)
            face.texture = materialTexture(*reel.model, face.material);   // the model's own
        setFaceTexture(*reel.model, face.material, face.texture);
    }
}

/// Lighting off and anisotropic filtering on for every material of the model.
void prepareMaterials(CNode3D& model)
{
    MaterialLook look;
    look.lighting = false;
    model.SetMaterialLook(look);
    setAnisotropicFiltering(model);
}

std::unique_ptr<CNode3D> loadReelModel(const char* locator, int r)
{
    auto model = std::make_unique<CNode3D>();
    if (!model->LoadMesh(locator, nullptr, GetPackagePassword(), false)) {
        logError("Game", "Ln%d,Cannot load the reel model %s for reel %d", 165, locator, r);
        return nullptr;
    }
    prepareMaterials(*model);
    model->SetScale(kReelScale, kReelScale, kReelScale);
    model->SetPosition(kReelX[static_cast<std::size_t>(r)], kReelY, kReelZ);
    return model;
}

void buildReel(int r, ReelSet& reels)
{
    Reel& reel = reelScene().reels[static_cast<std::size_t>(r)];
    reel = Reel{};
    reel.model = loadReelModel(kReelModel, r);
    if (reel.model) {
        reel.model->SetSlot(kSlotReel, r);
        reel.model->SetSlot(kSlotReelSet, reinterpret_cast<std::intptr_t>(&reels));
        reel.model->m_frameFunction = reelFrame;
        reel.model->Show(true);
        dressFaces(reel, reels, r);
        reel.model->SetRotation(kBaseTilt, 0.0f, 0.0f);
    }
    reel.blurred = loadReelModel(kBlurredReelModel, r);
    if (reel.blurred) {
        reel.blurred->SetRotation(randomReal(360.0f), 0.0f, 0.0f);
        reel.blurred->Show(false);
    }
    if (reel.model)
        reel.model->SetSlot(kSlotBlurred, reinterpret_cast<std::intptr_t>(reel.blurred.get()));
}

void setReelTiming(ReelSet& reels)
{
    reels.setStartWindow(0.35f, -1);
    reels.setChainSkip(true);
    reels.setBounce(0.035f, 0.25f, -1);
}

void makeShadows()
{
    constexpr float kCentres[2] = {1168.0f, 868.0f};
    for (int i = 0; i < 2; ++i) {
        auto shadow = std::make_unique<CNode2D>(kShadow);
        shadow->m_visible = false;
        shadow->m_scaleX = 100.0f;
        shadow->m_scaleY = 0.7f;
        shadow->m_x = 512.0f;
        shadow->m_y = kCentres[i];
        shadow->m_flipA = i == 1;   // the upper one darkens upwards
        AddToLayer(shadow.get(), 30);
        reelScene().shadows[static_cast<std::size_t>(i)] = std::move(shadow);
    }
}

/// The saved resting stops: the first block of the saved variables (three int32), when registered.
std::array<int, kReels> savedStops()
{
    std::array<int, kReels> stops{};
    const std::string bytes = CSavedVariables::get().toBytes();
    if (bytes.size() < sizeof(std::int32_t) * kReels)
        return stops;
    for (int r = 0; r < kReels; ++r) {
        std::int32_t stop = 0;
        std::memcpy(&stop, bytes.data() + sizeof(std::int32_t) * static_cast<std::size_t>(r), sizeof stop);
        stops[static_cast<std::size_t>(r)] = stop >= 0 && stop < kFaces ? stop : 0;
    }
    return stops;
}

void restOnSavedStops(ReelSet& reels)
{
    snapReelsTo(reels, savedStops().data());
}

float lineAngle(const ReelSet& reels, int r)
{
    const int length = reels.stripLength(r);
    return kBaseTilt + (length > 0 ? reels.position(r) * 360.0f / static_cast<float>(length) : 0.0f);
}

void turnTo(CNode3D& model, float angleX)
{
    const Vec3 rotation = model.GetRotation();
    model.SetRotation(angleX, rotation.y, rotation.z);
}

void show(CNode3D* node, bool visible)
{
    if (node)
        node->Show(visible);
}

/// The reel has just come to rest: its line number goes onto the trail once, and its stop sound plays.
void reelAtRest(CNode3D& model, ReelSet& reels, int r)
{
    PresentationContext& context = presentationContext();
    PlayRecord& record = context.rules->record();
    if (!record.trail.counted[static_cast<std::size_t>(r)])
        countReelStop(record, r, reels.codeAt(r, reels.destinationStop(r)));
    if (model.GetSlot(kSlotStopSounded) != 0 || !context.flags->spinSounds)
        return;
    playSound(findSound(record.spin.nudgePhase ? "Sound#NudgeReel" : "Sound#ReelStop", r));
    model.SetSlot(kSlotStopSounded, 1);
    if (!reels.isHeld(r))
        stopSound(findSound("Sound#ReelSpinning"));
}

/// The start window: the kick backwards, or a drop-in's shake. The reel model's start window
/// never holds a motion back, so the drop turns the reel while its window runs: the model
/// follows it, or the reel would come to rest showing the stop it left.
void stepStarting(Reel& reel, CNode3D& model, const ReelSet& reels, int r)
{
    PresentationContext& context = presentationContext();
    reel.motion = ReelMotion::Starting;
    if (context.flags->spinKick) {
        turnTo(model, model.GetRotation().x + kKickDegrees);
        return;
    }
    if (!context.rules->record().offers.reelWinDropIn.set)
        return;
    turnTo(model, lineAngle(reels, r));
    if (++reel.dropFrames == kDropSoundFrame)
        playSound(findSound("Sound#ReelDrop"));
    if (reel.dropFrames < kDropSoundFrame)
        return;
    const Vec3 at = model.GetPosition();
    model.SetPosition(at.x + kDropShake[static_cast<std::size_t>(reel.dropShake)], at.y, at.z);
    reel.dropShake = (reel.dropShake + 1) % static_cast<int>(kDropShake.size());
}

/// Model back to the blurred model's place, which is the reel's own (undoing any drop shake).
void returnToPlace(CNode3D& model, CNode3D* blurred)
{
    if (blurred == nullptr)
        return;
    const Vec3 at = blurred->GetPosition();
    model.SetPosition(at.x, at.y, at.z);
}

void stepSpinning(Reel& reel, CNode3D& model, CNode3D* blurred, const ReelSet& reels)
{
    presentationContext().flags->spinKick = false;
    returnToPlace(model, blurred);
    reel.motion = ReelMotion::Turning;
    model.Show(false);
    if (blurred == nullptr)
        return;
    blurred->Show(true);
    const Vec3 rotation = blurred->GetRotation();
    const float step = 3600.0f / reels.ticksPerSecond();
    blurred->SetRotation(std::fmod(rotation.x + step, 360.0f), rotation.y, rotation.z);
}

void stepBouncing(Reel& reel, CNode3D& model, CNode3D* blurred, ReelSet& reels, int r)
{
    if (blurred) {
        blurred->Show(false);
        blurred->SetRotation(randomReal(360.0f), 0.0f, 0.0f);
    }
    model.Show(true);
    turnTo(model, lineAngle(reels, r));
    if (reel.motion == ReelMotion::Turning)
        reelAtRest(model, reels, r);
    reel.motion = ReelMotion::Bouncing;
}

void stepMoving(Reel& reel, CNode3D& model, CNode3D* blurred, ReelSet& reels, int r)
{
    if (reels.isStarting(r)) {
        stepStarting(reel, model, reels, r);
    } else if (reels.isSpinning(r)) {
        stepSpinning(reel, model, blurred, reels);
    } else if (reels.isNudging(r)) {
        reel.motion = ReelMotion::Turning;
        turnTo(model, lineAngle(reels, r));
    } else {
        stepBouncing(reel, model, blurred, reels, r);
    }
}

void stepResting(Reel& reel, CNode3D& model, CNode3D* blurred, ReelSet& reels, int r)
{
    if (reel.motion == ReelMotion::Turning)
        reelAtRest(model, reels, r);
    if (reel.dropFrames > 0)
        returnToPlace(model, blurred);   // the drop shook it off its place
    model.Show(true);
    show(blurred, false);
    reel.motion = ReelMotion::Idle;
    reel.dropFrames = 0;
    reel.dropShake = 0;
    model.SetSlot(kSlotStopSounded, 0);
}

void setLighting(CNode3D* node, bool lighting)
{
    if (node == nullptr)
        return;
    MaterialLook look;
    look.lighting = lighting;
    node->SetMaterialLook(look);
}

/// One star of a burst: flies out along angle (radians) over seconds, fading, growing and turning.
void launchStar(const char* picture, int x, int y, int distance, float radians, float seconds, bool randomColour, float size)
{
    auto* star = new CNode2D(picture);
    star->m_visible = true;
    const bool randomSpin = random(5) == 0;
    if (randomColour) {
        const std::uint32_t blue = random(256), green = random(256), red = random(256);
        star->m_tint = 0xFF000000u | red << 16 | green << 8 | blue;
    }
    AddToLayer(star, 30);
    const float c = std::cos(radians), s = std::sin(radians);
    const Vec3 from{x + c, y + s, 0.0f};
    const Vec3 to{x + distance * c, y + distance * s, 0.0f};
    star->AddAnimation(CreateAnimation(kAnimMove, &from, &to, seconds, false, false, false, 1));
    star->AddAnimation(CreateAnimation(kAnimOpacity, 1.0f, 0.001f, seconds, false, false, false));
    const float spinSeconds = randomSpin ? randomReal(0.9f) + 0.1f : 0.5f;
    star->AddAnimation(CreateAnimation(kAnimSpin, 0.0f, 359.0f, spinSeconds, false, false, true));
    star->AddAnimation(CreateAnimation(kAnimScale, 0.06125f, size, seconds, true, false, false));
    star->AddAnimation(CreateAnimation(kAnimDestroy));
    star->m_frameFunction = playAnimationsFrame;
    addTransient(star);
    playAnimationsFrame(star);
}

} // namespace

void snapReelsTo(ReelSet& reels, const int* stops)
{
    for (int r = 0; r < kReels; ++r) {
        reels.setPosition(r, stops[r]);
        if (CNode3D* model = reelModel(r))
            model->SetSlot(kSlotSnap, 1);
    }
}

void buildReels()
{
    releaseReels();
    ReelSet& reels = presentationContext().rules->reels();
    for (int r = 0; r < kReels; ++r)
        buildReel(r, reels);
    placeCamera(Vec3{0.0f, -26.6f, -32.0f}, Vec3{0.0f, 0.0f, 0.0f}, 0.27f);
    setReelTiming(reels);
    makeShadows();
    restOnSavedStops(reels);
    reelScene().lit = true;
}

void releaseReels()
{
    ReelScene& reels = reelScene();
    // Models the device no longer lists were built on a device closed since: its engine has
    // freed their nodes and textures already.
    bool deviceAlive = false;
    for (const Reel& reel : reels.reels)
        deviceAlive = deviceAlive || (reel.model && CVideoDevice::get().nodes3D().contains(reel.model.get()));
    for (Reel& reel : reels.reels)
        reel = Reel{};
    for (auto& shadow : reels.shadows)
        shadow.reset();
    if (deviceAlive)
        for (irr::video::ITexture* copy : reels.badgedCopies)
            removeTexture(copy);
    reels.badgedCopies.clear();
}

bool reelFrame(CNode3D* node, int)
{
    if (node == nullptr)
        return true;
    if (!node->animations().empty())
        PlayAnimations(node, -1, -1, 1);
    const auto r = static_cast<int>(node->GetSlot(kSlotReel));
    auto* reels = reinterpret_cast<ReelSet*>(node->GetSlot(kSlotReelSet));
    if (reels == nullptr || r < 0 || r >= kReels)
        return true;
    if (node->GetSlot(kSlotSnap) != 0) {
        turnTo(*node, lineAngle(*reels, r));
        node->SetSlot(kSlotSnap, 0);
        return true;
    }
    Reel& reel = reelScene().reels[static_cast<std::size_t>(r)];
    auto* blurred = reinterpret_cast<CNode3D*>(node->GetSlot(kSlotBlurred));
    if (reels->isMoving(r))
        stepMoving(reel, *node, blurred, *reels, r);
    else
        stepResting(reel, *node, blurred, *reels, r);
    return true;
}

void setReelsLit(bool lit)
{
    for (Reel& reel : reelScene().reels) {
        setLighting(reel.model.get(), !lit);
        setLighting(reel.blurred.get(), !lit);
    }
    reelScene().lit = lit;
}

void alternateLit(bool step)
{
    ReelScene& reels = reelScene();
    if (!step) {
        setReelsLit(true);
        reels.alternation.start(kAlternationSeconds);
        return;
    }
    if (!reels.alternation.expired())
        return;
    setReelsLit(!reels.lit);
    reels.alternation.start(kAlternationSeconds);
}

void pulseHeldReel(int reel)
{
    CNode3D* model = reelModel(reel);
    if (model == nullptr)
        return;
    model->SetScale(kReelScale, kReelScale, kReelScale);
    model->Show(true);
    // Out to the larger scale and back once: 0.25 s in all.
    model->AddAnimation(CreateAnimation(kAnimScale, kReelScale, kPulsedScale, 0.125f, false, true, false));
}

void resetHeldReels()
{
    for (Reel& reel : reelScene().reels)
        if (reel.model) {
            reel.model->SetScale(kReelScale, kReelScale, kReelScale);
            reel.model->RemoveAnimation(nullptr);
        }
}

void hideFace(int reel, int stop)
{
    if (CNode3D* model = reelModel(reel))
        setFaceTexture(*model, reelFace(reel, stop).material, nullptr);
}

void showLineFaces()
{
    ReelSet& reels = presentationContext().rules->reels();
    for (int r = 0; r < kReels; ++r) {
        const ReelFace& face = reelFace(r, reels.stopOf(r));
        if (CNode3D* model = reelModel(r))
            setFaceTexture(*model, face.material, face.texture);
    }
}

float starBurst(const char* picture, int count, int x, int y, float speed, bool randomColour, float size)
{
    const CVideoDevice& device = CVideoDevice::get();
    const int height = device.getLogicalHeight();
    const int distance = y >= height / 2 ? y : height - y;
    const float seconds = static_cast<float>(distance) / (static_cast<float>(device.getFrameRate()) * speed);
    for (int i = 0; i < count; ++i) {
        const float degrees = static_cast<float>(i) * 360.0f / static_cast<float>(count);
        launchStar(picture, x, y, distance, degrees / 360.0f * 6.283184f, seconds, randomColour, size);
    }
    return seconds;
}

const ReelFace& reelFace(int reel, int stop)
{
    static const ReelFace kNone;
    if (reel < 0 || reel >= kReels || stop < 0 || stop >= kFaces)
        return kNone;
    return reelScene().reels[static_cast<std::size_t>(reel)].faces[static_cast<std::size_t>(stop)];
}

CNode3D* reelModel(int reel)
{
    return reel >= 0 && reel < kReels ? reelScene().reels[static_cast<std::size_t>(reel)].model.get() : nullptr;
}

CNode3D* blurredReelModel(int reel)
{
    return reel >= 0 && reel < kReels ? reelScene().reels[static_cast<std::size_t>(reel)].blurred.get() : nullptr;
}

CNode2D* reelShadow(int index)
{
    return index >= 0 && index < 2 ? reelScene().shadows[static_cast<std::size_t>(index)].get() : nullptr;
}
