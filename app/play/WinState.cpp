// What the player sees of a win: the symbols popping out of the line, the paid row flashing on
// the win plan, then the gamble ladder with GAMBLE and COLLECT (and EXCHANGE on two rungs), the
// pound signs raining, and the win paid into the bank.
#include "app/play/WinState.h"

#include "app/GameContext.h"
#include "app/play/GambleLadder.h"
#include "app/play/JackpotFireworks.h"
#include "app/play/PlayInput.h"
#include "app/play/PlayMachine.h"
#include "graphics/CInputs.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/PoundSigns.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneActions.h"
#include "rules/StoredPlay.h"
#include "rules/WinPlan.h"

namespace {

constexpr float kJackpotSeconds = 10.0f;
constexpr float kWinSeconds = 2.0f;
constexpr float kCollectSeconds = 1.5f;
constexpr float kExchangeSeconds = 0.5f;
constexpr float kTurnSeconds = 1.0f;
constexpr float kLadderMoveSeconds = 0.5f;
constexpr int kCollectLine = 1;
constexpr int kExchangeLine = 2;
constexpr int kGambleLine = 7;

// Pressing inside this box of the top screen takes the exchange too.
constexpr IntRect kExchangeArea{ 100, 350, 668, 450 };

constexpr std::array<const char*, 3> kExchangeMessages{ "GAMBLE", "COLLECT", "OR EXCHANGE" };
constexpr std::array<const char*, 2> kGambleMessages{ "GAMBLE", "OR COLLECT" };

bool isGambleRow(int winIndex)
{
    return winIndex >= kRowCherries && winIndex <= kRowRed7s;
}

bool isCashOrJackpot(int winIndex)
{
    return winIndex == kRow50p || winIndex == kRow1Pound || winIndex == kRow2Pound || winIndex == kRowJackpot;
}

bool clicked(const char* name)
{
    return CInputs::get().m_left.pressed && isClicked(name, 0) != nullptr;
}

} // namespace

void WinState::enter()
{
    m_scene.lookUp(m_game.record().selectedStake);
    m_step = startWin();
}

void WinState::resume(const StoredPlay& play)
{
    m_scene.lookUp(m_game.record().selectedStake);
    m_lossDivisor = play.lossDivisor;
    m_turnsOffered = play.turnsOffered;
    m_exchangeEnabled = play.exchangeEnabled;
    m_jackpotByGamble = false;
    m_continue = false;
    m_message.expireNow();
    m_messagePosition = 0;
    WinInfo& line = m_game.record().lineResult;
    if (play.jackpotByGamble) {
        line.winIndex = kRowJackpot;
        line.value = m_game.rules().jackpotValue();
        line.symbol = { static_cast<int>(Symbol::Jackpot), static_cast<int>(Symbol::Jackpot), static_cast<int>(Symbol::Jackpot) };
        m_step = startWin();
        return;
    }
    m_rung = play.rung;
    if (m_rung < 0) {
        line.value = 0;
        m_step = Step::Payout;
        return;
    }
    setPoundSigns(true);
    restartLooping(m_scene.gambleLoop, m_game.shell().values().gameVolume.load());
    if (m_exchangeEnabled)
        dealExchangeTexts(m_scene);
    m_step = Step::Offer;
}

PlayState WinState::step()
{
    switch (m_step) {
    case Step::Entry:        m_step = startWin(); break;
    case Step::ReelsStill:   m_step = waitForReels(); break;
    case Step::Presentation: m_step = present(); break;
    case Step::Presented:    m_step = endPresentation(); break;
    case Step::Offer:        m_step = offerTurn(); break;
    case Step::Decision:     m_step = decide(); break;
    case Step::Turn:         m_step = waitForTurn(); break;
    case Step::Payout:       return payOut();
    }
    return PlayState::Win;
}

// Step 0: a jackpot shakes the reels and sets off the fireworks.
WinState::Step WinState::startWin()
{
    for (CNode2D* button : m_scene.nudgeButtons)
        showNode(button, false);
    if (m_game.record().lineResult.winIndex == kRowJackpot) {
        playSound(m_scene.jackpotTune);
        m_game.reels().addBounceAll(0.1f, 0.5f);
        playSound(m_scene.bigBang);
        startJackpotFireworks();
    }
    return Step::ReelsStill;
}

WinState::Step WinState::waitForReels()
{
    if (m_game.reels().isMoving())
        return Step::ReelsStill;
    m_jackpotByGamble = false;
    return Step::Presentation;
}

// Step 1, one frame: the win on screen, and the exchange offered for the rows that can gamble.
WinState::Step WinState::present()
{
    const WinInfo& line = m_game.record().lineResult;
    playSound(m_scene.cashRegister);
    playSound(m_scene.reelWin);
    resetGroup(m_scene.litGroup);
    presentLineWin(m_scene, m_game.rules(), line);
    m_timer.start(line.winIndex == kRowJackpot ? kJackpotSeconds : kWinSeconds);
    m_lossDivisor = 1;
    m_exchangeEnabled = !isCashOrJackpot(line.winIndex);
    if (m_exchangeEnabled) {
        dealExchangeTexts(m_scene);
        m_game.game().exchange.taken = false;
    }
    m_message.expireNow();
    m_messagePosition = 0;
    return Step::Presented;
}

// Step 2: rows Cherries to Red7s are gambled; cash wins and the jackpot are paid. A gamble loses
// the trail.
WinState::Step WinState::endPresentation()
{
    if (!m_timer.expired())
        return Step::Presented;
    showLineFaces();
    const WinInfo& line = m_game.record().lineResult;
    if (!isGambleRow(line.winIndex))
        return Step::Payout;
    setPoundSigns(true);
    m_game.rules().count("Gamble");
    m_turnsOffered = -1;
    m_rung = line.winIndex;
    resetGroup(m_scene.panelGroup);
    resetGroup(m_scene.litGroup);
    restartLooping(m_scene.gambleLoop, m_game.shell().values().gameVolume.load());
    resetGroup("Trail#Group");
    TrailState& trail = m_game.record().trail;
    trail.position = 0;
    trail.displayFlag = true;
    trail.heldCount = 0;
    return Step::Offer;
}

// Step 3, one frame: the turn on the current rung.
WinState::Step WinState::offerTurn()
{
    showNode(m_scene.playTitle, false);
    showNode(m_scene.gambleTitle, true);
    resetGroup(m_scene.litGroup);
    showLadder(m_scene, m_rung);
    ++m_turnsOffered;
    m_game.flags().gambleRung = m_rung;
    ShellLink& shell = m_game.shell();
    shell.setLamps(0, { 1, 2, 7, 3, 4, 6 });
    showMessage(-1.0f, "G A M B L E");
    shell.setLamps(1, { kCollectLine });
    showNode(m_scene.collectButton, true);
    shell.setLamps(2, { kGambleLine });
    showNode(m_scene.gambleButton, true);
    WinInfo& line = m_game.record().lineResult;
    const WinPlanEntry& row = (*m_game.rules().winPlan())[static_cast<std::size_t>(m_rung)];
    line.value = rowValue(row, m_game.rules().playStake());
    line.winIndex = row.symbols[3];
    m_continue = false;
    m_decision.start(kDecisionSeconds);
    m_game.keeper().gambleOffered(m_rung, m_lossDivisor, m_turnsOffered - 1, m_exchangeEnabled);
    return Step::Decision;
}

// Step 4: exchange (on its rungs), collect or gamble; after 15 s the machine collects.
WinState::Step WinState::decide()
{
    cycleMessage();
    if (m_decision.expired())
        m_input.inject(kCollectLine);
    if (isExchangeRung()) {
        if (m_exchangeBlink.expired()) {
            m_exchangeBig = !m_exchangeBig;
            m_exchangeBlink.start(kExchangeBlinkSeconds);
        }
        pulseExchangeText(m_scene, exchangeIndexOf(m_rung), m_exchangeBig);
        m_game.shell().setLamps(2, { kExchangeLine });
        showNode(m_scene.exchangeButton, true);
        if (wantsExchange())
            return exchange();
    } else {
        restExchangeTexts(m_scene, kExchangeBlinkSeconds);
    }
    if (m_input.pressed(kCollectLine) || clicked("CollectButton"))
        return collect();
    if (m_input.pressed(kGambleLine) || clicked("GambleButton"))
        return gamble();
    return Step::Decision;
}

void WinState::cycleMessage()
{
    if (!m_message.expired())
        return;
    const bool exchange = isExchangeRung();
    const int count = exchange ? static_cast<int>(kExchangeMessages.size()) : static_cast<int>(kGambleMessages.size());
    if (m_messagePosition >= count)
        m_messagePosition = 0;
    const auto index = static_cast<std::size_t>(m_messagePosition);
    showMessage(kMessageSeconds, "%s", exchange ? kExchangeMessages[index] : kGambleMessages[index]);
    m_messagePosition = (m_messagePosition + 1) % count;
    m_message.start(kMessageSeconds);
}

bool WinState::isExchangeRung() const
{
    return m_exchangeEnabled && exchangeIndexOf(m_rung) >= 0;
}

bool WinState::wantsExchange()
{
    if (m_input.pressed(kExchangeLine) || clicked("ExchangeButton"))
        return true;
    const CInputs& inputs = CInputs::get();
    return inputs.m_left.held && inputs.m_pointerX >= kExchangeArea.left && inputs.m_pointerX <= kExchangeArea.right &&
           inputs.m_pointerY >= kExchangeArea.top && inputs.m_pointerY <= kExchangeArea.bottom;
}

// The win becomes a feature: Dode Vudu on rung 3, Rovi Diraz on rung 5, for a prize of its own.
WinState::Step WinState::exchange()
{
    ShellLink& shell = m_game.shell();
    shell.setLamps(0, { 1, 2, 7, 3, 4, 6 });
    shell.setLamps(3, { kExchangeLine });
    showNode(m_scene.exchangeButton, false);
    showNode(m_scene.gambleButton, false);
    showNode(m_scene.collectButton, false);
    showMessage(2.0f, "EXCHANGE");
    const int index = exchangeIndexOf(m_rung);
    const ExchangeRung& rung = kExchangeRungs[static_cast<std::size_t>(index)];
    WinInfo& line = m_game.record().lineResult;
    m_game.rules().count("Gamble", rung.journalEntry);
    const ExchangeChoice choice{ true, rung.featureKind, m_game.cycles().exchangeValue(rung.featureKind, line.value) };
    m_game.game().exchange = choice;
    m_game.keeper().exchanged(choice.kind, choice.prize);
    flyExchangeText(m_scene, index);
    resetGroup(m_scene.panelGroup);
    playSound(m_scene.gambleExchange);
    line.winIndex = 0;
    m_continue = false;
    m_timer.start(kExchangeSeconds);
    return Step::Turn;
}

WinState::Step WinState::collect()
{
    // The decision's lamps go out with its buttons: nothing is offered while the win is paid.
    m_game.shell().setLamps(0, { kCollectLine, kExchangeLine, kGambleLine });
    for (CNode2D* text : m_scene.exchangeTexts)
        showNode(text, false);
    for (CNode2D* node : { m_scene.exchangeButton, m_scene.gambleButton, m_scene.collectButton, m_scene.gambleTitle })
        showNode(node, false);
    showCollected(m_scene, m_rung);
    showMessage(1.0f, "COLLECTED");
    m_game.rules().add("Gamble", "Collected", m_turnsOffered);
    playSound(m_scene.cashRegister);
    fadeOutSound(m_scene.gambleLoop, 1.0f);
    m_continue = false;
    m_timer.start(kCollectSeconds);
    return Step::Turn;
}

// A turn is won only when the payout cycle can afford the next rung, then by chance.
WinState::Step WinState::gamble()
{
    for (CNode2D* node : { m_scene.exchangeButton, m_scene.gambleButton, m_scene.collectButton })
        showNode(node, false);
    restExchangeTexts(m_scene, 0.0f);
    for (CNode2D* text : m_scene.exchangeTexts)
        showNode(text, true);
    showNode(m_scene.gambleTitle, false);

    CPayoutCycles& cycles = m_game.cycles();
    RulesContext& rules = m_game.rules();
    const WinInfo& line = m_game.record().lineResult;
    const int chance = gambleChance(m_rung, cycles.reelWinDue(-1), m_lossDivisor);
    const bool affordable = cycles.canAfford(nextLadderValue(rules.playStake(), line.value), nextLadderIndex(line.winIndex));
    const bool won = affordable && static_cast<int>(rules.random(100)) < chance;
    if (won)
        winTurn();
    else
        loseTurn();
    keepTurn(won);
    markRung(m_scene, m_rung, m_continue);
    m_timer.start(kTurnSeconds);
    return Step::Turn;
}

void WinState::winTurn()
{
    showTurn(m_scene, m_rung, true);
    showMessage(1.5f, "WELL DONE!");
    m_game.rules().add("Gamble", "Win", m_turnsOffered);
    m_continue = true;
    playSound(m_scene.gambleWon);
    if (++m_rung > kRowRed7s) {
        // Past Red7s the ladder ends in the jackpot, which is presented again before it is paid.
        WinInfo& line = m_game.record().lineResult;
        line.winIndex = kRowJackpot;
        line.value = m_game.rules().jackpotValue();
        line.symbol = { static_cast<int>(Symbol::Jackpot), static_cast<int>(Symbol::Jackpot), static_cast<int>(Symbol::Jackpot) };
        m_jackpotByGamble = true;
        m_continue = false;
    }
    showRungOnReels(m_rung);
}

void WinState::loseTurn()
{
    ++m_lossDivisor;
    showTurn(m_scene, m_rung, false);
    m_game.rules().add("Gamble", "Lose", m_turnsOffered);
    playSound(m_scene.gambleLost);
    WinInfo& line = m_game.record().lineResult;
    --line.winIndex;
    --m_rung;
    if (m_rung < 0) {
        line.value = 0;
        fadeOutSound(m_scene.gambleLoop, 1.0f);
        showMessage(1.5f, "!!! L O S E !!!");
        m_continue = false;
        return;
    }
    line.value = rowValue((*m_game.rules().winPlan())[static_cast<std::size_t>(m_rung)], m_game.rules().playStake());
    m_continue = true;
    showMessage(1.5f, "WINNER \xA3%d.%02d", line.value / 100, line.value % 100);
    showRungOnReels(m_rung);
}

// The turn's result is kept before it shows: the value on the rung reached (the line's value
// follows a won turn only at the next offer).
void WinState::keepTurn(bool won)
{
    const WinInfo& line = m_game.record().lineResult;
    const bool onLadder = won && !m_jackpotByGamble;
    const int value = onLadder ? rowValue((*m_game.rules().winPlan())[static_cast<std::size_t>(m_rung)], m_game.rules().playStake())
                               : line.value;
    m_game.keeper().gambleTurn(m_rung, value, m_continue, m_jackpotByGamble, m_lossDivisor);
}

// Step 5: the turn's result shows until its timer runs out; another turn or the payout follows.
WinState::Step WinState::waitForTurn()
{
    if (!m_timer.expired())
        return Step::Turn;
    return m_continue ? Step::Offer : Step::Payout;
}

// The reels turn the short way to the rung's combination, every reel, straight away.
void WinState::showRungOnReels(int rung)
{
    const std::array<int, 3>& symbols = kLadderCombinations[static_cast<std::size_t>(rung)];
    const int targets[2 * kReelCount] = { symbols[0], 0xFF, symbols[1], 0xFF, symbols[2], 0xFF };
    ReelSet& reels = m_game.reels();
    const bool windows = reels.startWindowsArmed();
    const bool delays = reels.spinDelaysArmed();
    reels.setHeld(-1, false);
    reels.setStartWindowsArmed(false);
    reels.setSpinDelaysArmed(false);
    reels.spinTo(0, targets, 0, kLadderMoveSeconds);
    reels.setStartWindowsArmed(windows);
    reels.setSpinDelaysArmed(delays);
}

// Step 255, one frame: the win goes to the play's win, to the feature award, or (a jackpot won by
// gambling) back to be presented as a jackpot.
PlayState WinState::payOut()
{
    GameRecord& game = m_game.game();
    PlayRecord& record = m_game.record();
    const WinInfo& line = record.lineResult;
    setPoundSigns(false);
    if (!game.exchange.taken)
        for (CNode2D* text : m_scene.exchangeTexts)
            showNode(text, false);
    clearMessage();
    m_step = Step::Entry;
    showNode(m_scene.gambleTitle, false);
    stopSound(m_scene.gambleLoop);
    if (line.winIndex >= 0 && line.value > 0) {
        playSound(m_scene.cashWin);
        if (line.winIndex == kRowJackpot) {
            game.repeatPending = 1;
            game.jackpotRepeat = { 1, m_game.rules().jackpotValue() };
        }
    }
    resetGroup(m_scene.litGroup);
    record.spin.held = {};
    record.offers = OfferRecords{};
    if (game.exchange.taken)
        return PlayState::FeatureAward;
    if (m_jackpotByGamble) {
        m_step = startWin();
        return PlayState::Win;
    }
    // A gamble lost below the first rung asks for 0 here, which the award refuses and counts.
    m_game.cycles().awardWin(line.value, kAwardReel, line.winIndex);
    return PlayState::EndOfPlay;
}
