// The on-screen buttons and their lamp lines: the waiting set-up, Start, holds, Cancel and
// Transfer; the click test; the watch on the shell's money.
#include "presentation/Buttons.h"

#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "presentation/GlassDisplays.h"
#include "presentation/ModelHitTest.h"
#include "presentation/PresentationContext.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "presentation/TrailDisplay.h"
#include "rules/ReelSet.h"
#include "rules/RulesContext.h"
#include "rules/WinPlan.h"
#include "shell/ShellLink.h"

#include <cstdint>

namespace {

// Lamp lines of the buttons; the hold lamps of reels 0, 1 and 2 are 3, 4 and 6.
constexpr int kExitLamp = 0;
constexpr int kCancelLamp = 1;
constexpr int kTransferLamp = 2;
constexpr int kHoldLamps[kReelCount] = {3, 4, 6};
constexpr int kBetUpLamp = 5;
constexpr int kStartLamp = 7;

// Lamp states: the shell draws 2 as inviting a press and 3 as just acted on.
constexpr int kLampOff = 0;
constexpr int kLampLit = 1;
constexpr int kLampInvite = 2;
constexpr int kLampActed = 3;

// Relies on kStakes beginning with its smallest stake.
constexpr int kLowestStake = kStakes.front();

ShellLink& shell() { return *presentationContext().shell; }
PlayRecord& record() { return presentationContext().rules->record(); }

void setLamp(int line, int state) { shell().setLamps(state, {line}); }

/// Step 1 of the waiting set-up: every button hidden and its lamp off, then Exit offered.
void hideWaitingButtons()
{
    setLamp(kBetUpLamp, kLampOff);
    showNode(findImage("BetUpButton"), false);
    setLamp(kCancelLamp, kLampOff);
    showNode(findImage("CancelButton"), false);
    showNode(findImage("CollectButton"), false);
    for (int reel = 0; reel < kReelCount; ++reel) {
        setLamp(kHoldLamps[reel], kLampOff);
        showNode(findImage("HoldButton", reel), false);
        showNode(findImage("HeldButton", reel), false);
    }
    setLamp(kTransferLamp, kLampOff);
    showNode(findImage("TransferButton"), false);
    setLamp(kStartLamp, kLampOff);
    showNode(findImage("StartButton"), false);
    setLamp(kExitLamp, kLampActed);
    showNode(findImage("ExitButton"), true);
}

/// The hold buttons of the coming play; true when any reel is held.
bool showHoldButtons()
{
    const SpinState& spin = record().spin;
    bool anyHeld = false;
    for (int reel = 0; reel < kReelCount; ++reel) {
        const bool held = spin.held[static_cast<std::size_t>(reel)];
        showNode(findImage("HeldButton", reel), held);
        showNode(findImage("HoldButton", reel), !held);
        anyHeld = anyHeld || held;
    }
    return anyHeld;
}

/// The rectangle n was last drawn in, shrunk by inset or else grown by outset.
IntRect hitRectangle(const CNode2D& node, const IntRect* inset, const IntRect* outset)
{
    IntRect r = node.m_drawnRect;
    // The fields are amounts per side, not coordinates: 10 on each side turns 100..200 into
    // 110..190. The inset wins when both are given.
    if (inset)
        return {r.left + inset->left, r.top + inset->top, r.right - inset->right, r.bottom - inset->bottom};
    if (outset)
        return {r.left - outset->left, r.top - outset->top, r.right + outset->right, r.bottom + outset->bottom};
    return r;
}

// Edges count as hits in both shapes. The circle sits at the rectangle's centre with half its
// width as radius; the height does not affect the radius. For 100..200 both ways, the centre is
// 150,150 and the radius 50: a press at 180,190 gives 900 + 1600 = 2500 and just hits, while
// 181,190 gives 2561 and misses.
bool hits(const IntRect& r, bool circular, int px, int py)
{
    if (!circular)
        return r.left <= px && px <= r.right && r.top <= py && py <= r.bottom;
    const std::int64_t dx = (r.left + r.right) / 2 - px, dy = (r.top + r.bottom) / 2 - py;
    const double radius = (r.right - r.left) * 0.5;
    return static_cast<double>(dx * dx + dy * dy) <= radius * radius;
}

CNode2D* clickedImage(const char* name, int index, bool circular, const IntRect* inset, const IntRect* outset)
{
    CNode2D* node = findImage(name, index);
    if (node == nullptr)
        return nullptr;
    // A blinking button counts in its hidden phase too.
    if (!node->m_visible && !(node->m_blinkPeriod > 0.0f))
        return nullptr;
    const CInputs::Button& left = CInputs::get().m_left;
    if (!left.pressed)
        return nullptr;
    // Tests where the left button went down, not where the pointer is now.
    if (!hits(hitRectangle(*node, inset, outset), circular, left.downX, left.downY))
        return nullptr;
    // Slots 3 and 4 of the node keep the press position of its last hit; a miss leaves them alone.
    node->SetSlot(3, left.downX);
    node->SetSlot(4, left.downY);
    return node;
}

// Unlike an image, a hidden model is not hit even if it blinks. The press is tested as a ray
// against the bounding box, so a press beside the visible shape but inside its box counts.
CNode3D* clickedModel(const char* name, int index)
{
    CNode3D* node = findModel(name, index);
    if (node == nullptr || !node->IsVisible())
        return nullptr;
    const CInputs::Button& left = CInputs::get().m_left;
    if (!left.pressed || !rayMeetsBoundingBox(*node, left.downX, left.downY))
        return nullptr;
    return node;
}

// The shell's credit and bank + unreported win when last remembered; -1 at start.
struct RememberedMoney {
    int credit = -1;
    int bank = -1;
};
// With both at -1, the first moneyChanged(false) reports a change for any real amounts unless
// moneyChanged(true) has run before it.
RememberedMoney g_remembered;   // main thread

} // namespace

// The waiting buttons are all hidden first and then shown again as the shell's money and the play
// record allow, so the result does not depend on which of them were showing before. Amounts are in
// pence.
void refreshButtons()
{
    hideWaitingButtons();
    const ShellValues& values = shell().values();
    const int stake = record().selectedStake;
    const int spendable = values.spendable.load();
    if (values.paying.load() == 0) {
        setLamp(kBetUpLamp, kLampActed);
        const int transferable = values.transferable.load();
        if (transferable > 0) {
            setLamp(kTransferLamp, kLampActed);
            showNode(findImage("TransferButton"), true);
            // The prompt appears only when the spendable money does not cover the stake; 1250
            // reads as 12.50. \xA3 is the pound sign in Latin-1.
            if (spendable < stake)
                showMessage(5.0f, "Transfer \xA3%d.%02d", transferable / 100, transferable % 100);
        }
    }
    bool anyHeld = false;
    if (spendable >= stake) {
        setLamp(kStartLamp, kLampLit);
        showNode(findImage("StartButton"), true);
        // Holds belong to the stake they were won at: with another stake selected they are not
        // offered, and startButtons() drops them if that stake is played.
        if (presentationContext().rules->playStake() == stake && record().spin.holdsEnabled)
            anyHeld = showHoldButtons();
        if (anyHeld) {
            setLamp(kCancelLamp, kLampInvite);
            showNode(findImage("CancelButton"), true);
        }
    }
    refreshTrail();
    // Needs only the lowest stake, so a player short of the selected one, with Start hidden, can
    // still change it. A held reel blocks this, as a new stake would lose the holds.
    if (spendable >= kLowestStake && !anyHeld) {
        setLamp(kBetUpLamp, kLampActed);
        showNode(findImage("BetUpButton"), true);
    }
}

void startButtons()
{
    alternateLit(false);
    RulesContext& rules = *presentationContext().rules;
    PlayRecord& playRecord = rules.record();
    // A new stake loses the trail and the holds of the last one.
    if (rules.playStake() != playRecord.selectedStake) {
        playRecord.trail.position = 0;
        playRecord.trail.heldCount = 0;
        playRecord.spin.holdsEnabled = false;
        playRecord.spin.held = {};
    }
    // A negative index means the stake is not in the table; the panel is then left as it is.
    if (const int index = stakeIndexOf(playRecord.selectedStake); index >= 0)
        showGroup(kStakeMedia[static_cast<std::size_t>(index)].panelGroup);
    shell().setLamps(kLampOff, {kExitLamp, kCancelLamp, kHoldLamps[0], kHoldLamps[1], kHoldLamps[2], kTransferLamp, kBetUpLamp});
    setLamp(kStartLamp, kLampActed);
    playSound(findSound("Sound#StartButton"));
    for (const char* name : {"HoldButton", "HeldButton", "NudgeButton"})
        for (int reel = 0; reel < kReelCount; ++reel)
            showNode(findImage(name, reel), false);
    for (const char* name : {"TransferButton", "ExitButton", "StartButton", "CancelButton", "BetUpButton", "CollectButton"})
        showNode(findImage(name), false);
}

// Sets the flag that showHoldButtons() reads later, and changes the affected buttons directly
// instead of running refreshButtons(). A reel outside 0..2 is ignored.
void holdReel(int reel)
{
    if (reel < 0 || reel >= kReelCount)
        return;
    alternateLit(false);
    playSound(findSound("Sound#HoldReel", reel));
    record().spin.held[static_cast<std::size_t>(reel)] = true;
    // A reel still turning is not pulsed, but its flag and buttons change all the same.
    if (!presentationContext().rules->reels().isMoving(reel))
        pulseHeldReel(reel);
    showNode(findImage("HoldButton", reel), false);
    showNode(findImage("HeldButton", reel), true);
    showNode(findImage("CancelButton"), true);
    // Bet Up goes as soon as one reel is held, the same rule refreshButtons() applies.
    showNode(findImage("BetUpButton"), false);
    setLamp(kCancelLamp, kLampInvite);
    setLamp(kBetUpLamp, kLampOff);
}

void cancelHolds()
{
    alternateLit(false);
    bool anyHeld = false;
    for (bool& held : record().spin.held) {
        // Each flag must be noted before it is cleared, or the sound and the reel reset below
        // would never run.
        anyHeld = anyHeld || held;
        held = false;
    }
    if (anyHeld) {
        playSound(findSound("Sound#BombExplode"));
        resetHeldReels();
    }
    // Must follow the clearing: with flags still set it could show Cancel again and keep Bet Up
    // hidden.
    refreshButtons();
}

void transfer()
{
    // Only asks for the transfer; the sound follows at once and does not wait for an outcome.
    shell().requestTransfer();
    playSound(findSound("Sound#Torbelle_CashWin"));
}

// The caller must cast the result back to the node type that belongs to mode. Mode 1 ignores
// circular, inset and outset; an unknown mode gives null.
void* isClicked(const char* name, int index, bool circular, const IntRect* inset, const IntRect* outset, int mode)
{
    switch (mode) {
    case 0: return clickedImage(name, index, circular, inset, outset);
    case 1: return clickedModel(name, index);
    default: return nullptr;
    }
}

bool moneyChanged(bool remember)
{
    const ShellValues& values = shell().values();
    const int credit = values.credit.load();
    // Summed so that a win moving into the bank is no change: bank 500 with 200 unreported is 700,
    // and so is bank 700 with nothing unreported.
    const int bank = values.bank.load() + shell().getUnreportedWin();
    if (remember) {
        g_remembered = {credit, bank};
        return false;
    }
    const bool changed = credit != g_remembered.credit || bank != g_remembered.bank;
    // Stored on every call, so one change is reported only once.
    g_remembered = {credit, bank};
    return changed;
}
