// The trail display: it follows the play record's trail one lamp at a time, burns a fuse over the
// lit lamps, blows the eight lamps up when the trail fills, blinks the held lamp and shows the
// nudge counter beside it.
#include "presentation/TrailDisplay.h"

#include "audio/CAudio.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "engine/DeadlineTimer.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CVideoDevice.h"
#include "media/PackageSettings.h"
#include "media/TexturePack.h"
#include "presentation/GroupAction.h"
#include "presentation/PresentationContext.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "presentation/TransientObjects.h"
#include "rules/PlayRecord.h"
#include "rules/RulesContext.h"
#include "rules/TrailRules.h"
#include "shell/ShellLink.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPositions = kTrailFull;
constexpr int kNudgeNumbers = 4;
constexpr int kBlastFrames = 15;
constexpr float kCountUpSeconds = 0.05f;
constexpr float kCountDownSecondsPerLamp = 0.025f;
constexpr float kFadeSeconds = 1.5f;
constexpr int kHeldLampMoney = kStakes.front();   // below a play's spendable money the held lamp is left as it is

/// What the display shows now (main thread).
struct TrailView {
    int shown = 0;                 // lamps lit on screen (above 8 while the overspill counts)
    bool countingDown = false;
    DeadlineTimer step;
    int heldShown = 0;             // the trail-held count last shown
    int nudgeCountShown = 0;
    bool nudgePhaseShown = false;
};

TrailView& view()
{
    static TrailView shown;
    return shown;
}

/// A texture pack picture read once. Sparks and blasts switch pictures every few frames; between
/// entries of one sheet that only changes the node's source rectangle, so playing them never
/// reads the package again.
struct PackPicture {
    char locator[48] = {};
    bool read = false;
    bool found = false;
    TexturePackEntry entry;
};

constexpr int kFusePictures = 4;
// The four fuse pictures, then the fifteen blast frames (main thread).
std::array<PackPicture, kFusePictures + kBlastFrames> g_pictures;

PackPicture& packPicture(std::size_t slot, const char* format, int number)
{
    PackPicture& picture = g_pictures[slot];
    if (!picture.read) {
        std::snprintf(picture.locator, sizeof picture.locator, format, number);
        picture.found = ReadTexturePackEntry(picture.locator, picture.entry);
        picture.read = true;
    }
    return picture;
}

PackPicture& fusePicture(int index) { return packPicture(static_cast<std::size_t>(index), "Texpack.tid>>fuse%d.tga", index + 1); }
PackPicture& blastPicture(int frame) { return packPicture(static_cast<std::size_t>(kFusePictures + frame - 1), "Texpack.tid>>%d.tga", frame); }

/// The cached picture the node shows now, by the locator SetImage named it after; null for others.
const PackPicture* pictureShownBy(const CNode2D& node)
{
    for (const PackPicture& picture : g_pictures)
        if (picture.found && std::strcmp(picture.locator, node.m_name) == 0)
            return &picture;
    return nullptr;
}

void showPackPicture(CNode2D& node, const PackPicture& picture)
{
    if (!picture.found)
        return;
    const PackPicture* shown = pictureShownBy(node);
    if (shown == &picture && node.hasPicture())
        return;
    if (shown == nullptr || !node.hasPicture() || std::strcmp(shown->entry.sheetLocator, picture.entry.sheetLocator) != 0) {
        node.SetImage(picture.locator, GetPackagePassword());
        return;
    }
    const TexturePackEntry& e = picture.entry;
    node.m_sourceRect = {e.left, e.top, e.right, e.bottom};
    node.m_pictureWidth = e.right - e.left;
    node.m_pictureHeight = e.bottom - e.top;
    node.m_rotation = e.rotated ? 270.0f : 0.0f;
    std::snprintf(node.m_name, sizeof node.m_name, "%s", picture.locator);
}

PlayRecord& record() { return presentationContext().rules->record(); }

int gameVolume()
{
    const ShellLink* shell = presentationContext().shell;
    return std::clamp(shell ? static_cast<int>(shell->values().gameVolume.load()) : 100, 0, 100);
}

int spendable()
{
    const ShellLink* shell = presentationContext().shell;
    return shell ? static_cast<int>(shell->values().spendable.load()) : 0;
}

/// The fuse grows louder with each lit lamp. The shell's volume is kept to 0..100, so the
/// divisor never reaches 0.
int fuseVolume(int lit) { return (25 + 9 * lit) / (101 - gameVolume()); }

CNode2D* lamp(int i) { return findImage("Trail#Numbers", i); }
CNode2D* fuse(int i) { return findImage("Trail#Fuses", i); }

bool sparkFrame(CNode2D* spark);

void lightPosition(int i)
{
    if (CNode2D* number = lamp(i)) {
        number->m_visible = true;
        number->m_blinkPeriod = 0.0f;
    }
    if (CNode2D* spark = fuse(i))
        spark->m_frameFunction = sparkFrame;
}

void darkenPosition(int i)
{
    if (CNode2D* number = lamp(i))
        number->m_visible = false;
    if (CNode2D* spark = fuse(i)) {
        spark->m_visible = false;
        spark->m_frameFunction = nullptr;
    }
}

/// The fuse keeps hissing at the volume of lit lamps; a sound already playing is not restarted.
void burnFuse(int lit)
{
    if (CAudio* bomb = findSound("Sound#BombFuse")) {
        if (!bomb->isPlaying())
            bomb->playLooping();
        bomb->setVolume(fuseVolume(lit));
    }
}

void stopFuse()
{
    stopSound(findSound("Sound#BombFuse"));
}

/// An opacity fade to nothing over 1.5 s, then hidden, played by the glass's animation player.
void fadeOut(CNode2D& node)
{
    node.AddAnimation(CreateAnimation(kAnimOpacity, 1.0f, 0.0001f, kFadeSeconds, true, false, false));
    node.AddAnimation(CreateAnimation(kAnimHide));
    node.m_frameFunction = playAnimationsFrame;
}

/// The spark over a lit lamp: a random fuse picture, opacity, turn and size every frame.
bool sparkFrame(CNode2D* spark)
{
    showPackPicture(*spark, fusePicture(static_cast<int>(random(4))));
    spark->m_visible = true;
    spark->m_opacity = randomReal(0.875f) + 0.125f;
    spark->m_spin = randomReal(360.0f);
    spark->m_scaleX = spark->m_scaleY = randomReal(0.25f) + 0.25f;
    return true;
}

/// A lit lamp of a held trail blinks with the held lamp until the lamp stops blinking.
bool heldBlinkFrame(CNode2D* number)
{
    const CNode2D* held = findImage("Trail#Held");
    if (record().trail.heldCount == 0 || held == nullptr)
        return false;
    if (held->m_blinkPeriod != 0.0f) {
        number->m_visible = held->m_visible;
        return true;
    }
    number->m_visible = true;
    return false;
}

// A blast sprite keeps its frame number, its position and the deadline of its next frame (clock
// microseconds) in these slots.
enum BlastSlot : int { kSlotFrame = 0, kSlotPosition = 1, kSlotDeadline = 2 };

std::intptr_t deadlineAfter(float seconds)
{
    return static_cast<std::intptr_t>(CClock::nowMicros() + static_cast<std::int64_t>(seconds * 1e6f));
}

void showBlastFrame(CNode2D& blast, int frame, int position)
{
    blast.m_visible = true;
    if (frame == 1)
        playSound(findSound("Sound#BombExplode", position));
    showPackPicture(blast, blastPicture(frame));
    if (const CNode2D* number = lamp(position)) {
        const float dx = static_cast<float>(static_cast<int>(random(96)) - 48);
        const float dy = static_cast<float>(static_cast<int>(random(96)) - 48);
        blast.m_x = number->m_x + dx;
        blast.m_y = number->m_y + dy;
    }
    blast.m_scaleX = blast.m_scaleY = 1.0f + 0.2f * static_cast<float>(position);
    blast.SetSlot(kSlotDeadline, deadlineAfter(randomReal(0.02f) + 0.075f));
}

/// The lamp's blast is over: the lamp and its spark go out and the sprite destroys itself; the
/// last one empties the trail.
void endBlast(CNode2D& blast, int position)
{
    darkenPosition(position);
    blast.AddAnimation(CreateAnimation(kAnimDestroy));
    blast.m_frameFunction = playAnimationsFrame;
    if (position == kPositions - 1)
        resetTrail(record());
}

bool blastFrame(CNode2D* blast)
{
    if (CAudio* bomb = findSound("Sound#BombFuse"))
        bomb->setVolume(gameVolume() / 10);
    clearNudgeState(record().spin);   // a blast cancels any nudges
    if (CClock::nowMicros() < static_cast<std::int64_t>(blast->GetSlot(kSlotDeadline)))
        return true;
    const auto frame = static_cast<int>(blast->GetSlot(kSlotFrame));
    const auto position = static_cast<int>(blast->GetSlot(kSlotPosition));
    if (frame < kBlastFrames) {
        blast->SetSlot(kSlotFrame, frame + 1);
        showBlastFrame(*blast, frame + 1, position);
    } else {
        endBlast(*blast, position);
    }
    return true;
}

void makeBlasts()
{
    for (int i = 0; i < kPositions; ++i) {
        auto* blast = new CNode2D(blastPicture(1).locator);
        blast->m_visible = false;
        AddToLayer(blast, 30);
        blast->SetSlot(kSlotFrame, 0);
        blast->SetSlot(kSlotPosition, i);
        blast->SetSlot(kSlotDeadline, deadlineAfter(randomReal(0.2f) + 0.175f * static_cast<float>(i)));
        blast->m_frameFunction = blastFrame;
        addTransient(blast);
    }
}

void showNudgesLeft(int count)
{
    if (CNode2D* nudges = findImage("Nudges#Nudges"))
        nudges->m_blinkPeriod = 0.5f;
    const int shown = std::min(count, kNudgeNumbers);
    for (int i = 0; i < kNudgeNumbers; ++i) {
        CNode2D* number = findImage("Nudges#Numbers", i);
        if (number == nullptr)
            continue;
        number->RemoveAnimation(nullptr);
        number->m_visible = i < shown;
        number->m_blinkPeriod = i == shown - 1 ? 0.125f : 0.0f;
        number->m_opacity = 0.0f;
    }
}

void fadeOutNudges()
{
    if (CNode2D* nudges = findImage("Nudges#Nudges")) {
        nudges->RemoveAnimation(nullptr);
        nudges->m_blinkPeriod = 0.0f;
        fadeOut(*nudges);
    }
    for (int i = 0; i < kNudgeNumbers; ++i)
        showNode(findImage("Nudges#Numbers", i), false);
}

void showNudgeCounter(const SpinState& spin)
{
    TrailView& shown = view();
    if (spin.nudgeCount == shown.nudgeCountShown && spin.nudgePhase == shown.nudgePhaseShown)
        return;
    if (!spin.nudgePhase)
        resetGroup("Nudges#Group");
    else if (spin.nudgeCount <= 0)
        fadeOutNudges();
    else
        showNudgesLeft(spin.nudgeCount);
    shown.nudgeCountShown = spin.nudgeCount;
    shown.nudgePhaseShown = spin.nudgePhase;
}

/// The display takes the trail as it is, at once.
void resync(TrailState& trail)
{
    TrailView& shown = view();
    trail.displayFlag = false;
    shown.countingDown = false;
    shown.shown = trail.position;
    stopFuse();
    for (int i = 0; i < kPositions; ++i) {
        if (i < shown.shown) {
            lightPosition(i);
            burnFuse(i);
        } else {
            darkenPosition(i);
        }
    }
}

void countUp(const TrailState& trail)
{
    TrailView& shown = view();
    for (int i = 0; i < std::min(shown.shown, kPositions); ++i)
        lightPosition(i);
    burnFuse(shown.shown);
    if (shown.shown < kPositions) {
        if (!shown.step.expired())
            return;
        playSound(findSound("Sound#TrailIncrement", shown.shown));
        lightPosition(shown.shown);
        shown.step.start(kCountUpSeconds);
        if (++shown.shown == kPositions)
            makeBlasts();
    } else if (shown.shown < trail.position) {
        playSound(findSound("Sound#TrailOverspillIncrement"));   // the media table has one instance
        ++shown.shown;
    }
}

/// Lamps go out from the top, each after 0.025 s for every lamp still lit; the count-down
/// always runs to 0.
void countDown()
{
    TrailView& shown = view();
    for (int i = shown.shown; i < kPositions; ++i)
        darkenPosition(i);
    shown.countingDown = true;
    if (shown.step.expired() && shown.shown > 0) {
        shown.shown = std::min(shown.shown, kPositions) - 1;
        darkenPosition(shown.shown);
        shown.step.start(kCountDownSecondsPerLamp * static_cast<float>(shown.shown));
    }
    if (shown.shown > 0) {
        if (CAudio* bomb = findSound("Sound#BombFuse"))
            bomb->setVolume(fuseVolume(shown.shown));
        return;
    }
    stopFuse();
    shown.countingDown = false;
}

void showHeldLamp(const TrailState& trail)
{
    TrailView& shown = view();
    if (spendable() < kHeldLampMoney || trail.heldCount == shown.heldShown)
        return;
    CNode2D* held = findImage("Trail#Held");
    if (held)
        held->RemoveAnimation(nullptr);
    shown.heldShown = trail.heldCount;
    if (held == nullptr)
        return;
    if (trail.heldCount <= 0) {
        fadeOut(*held);
        return;
    }
    playSound(findSound("Sound#TrailHeld"));
    held->m_blinkPeriod = 0.2f;
    held->m_opacity = 0.0f;
    held->AddAnimation(CreateAnimation(kAnimShow, 1.0f));   // ends the blinking, leaves it lit
    held->m_frameFunction = playAnimationsFrame;
    for (int i = 0; i < std::min(trail.position, kPositions); ++i)
        if (CNode2D* number = lamp(i))
            number->m_frameFunction = heldBlinkFrame;
}

void stripSpark(int i)
{
    if (CNode2D* spark = fuse(i)) {
        spark->m_visible = false;
        spark->RemoveAnimation(nullptr);
        spark->m_frameFunction = nullptr;
    }
}

} // namespace

bool updateTrailDisplay()
{
    PlayRecord& current = record();
    TrailState& trail = current.trail;
    TrailView& shown = view();
    showNudgeCounter(current.spin);
    if (trail.displayFlag) {
        resync(trail);
    } else {
        if (trail.position > shown.shown && !shown.countingDown)
            countUp(trail);
        if (trail.position < shown.shown || shown.countingDown)
            countDown();
    }
    showHeldLamp(trail);
    return true;
}

void refreshTrail()
{
    PresentationContext& context = presentationContext();
    const PlayRecord& current = context.rules->record();
    CNode2D* held = findImage("Trail#Held");
    clearAnimations(held);
    const bool stakeChanged = context.rules->playStake() != current.selectedStake;
    showNode(held, !stakeChanged && current.trail.heldCount > 0);
    for (int i = 0; i < kPositions; ++i) {
        if (!stakeChanged && i < current.trail.position) {
            showNode(lamp(i), true);
            if (CNode2D* spark = fuse(i))
                spark->m_frameFunction = sparkFrame;
            continue;
        }
        showNode(lamp(i), false);
        stripSpark(i);
    }
}

void resetTrailDisplay()
{
    view() = TrailView{};
    g_pictures = {};
}
