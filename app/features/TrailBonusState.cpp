// What the player sees of the trail bonus: the option names flicker on the message line until
// Start reveals one; BOOST, ADD AGAIN and NUMBERS IN VIEW move the trail at once, SELECTOR and
// SKILL SHOT run the trail lamps up and down until Start stops them.
#include "app/features/TrailBonusState.h"

#include "app/GameContext.h"
#include "app/play/PlayInput.h"
#include "app/play/PlayMachine.h"
#include "graphics/CInputs.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/TrailRules.h"
#include "rules/features/FeatureTables.h"

namespace {

constexpr int kCancelLine = 1;
constexpr int kStartLine = 7;
constexpr float kNamesDecisionSeconds = 15.0f;
constexpr float kOptionDecisionSeconds = 30.0f;
constexpr float kRevealSeconds = 1.0f;
constexpr float kRevealPulseSeconds = 0.5f;
constexpr float kNameTickSeconds = 0.125f, kNameSteeredSeconds = 1.0f;
constexpr float kSelectorTickSeconds = 0.5f, kSelectorSteeredSeconds = 1.5f;
constexpr float kSkillShotTickSeconds = 0.05f, kSkillShotSteeredSeconds = 0.5f;
constexpr int kOptions = static_cast<int>(TrailBonusOption::Count);

const char* nameOf(int option)
{
    return kTrailBonusOptions[static_cast<std::size_t>(option)].shown;
}

std::uint32_t drawBelow(RulesContext& rules, int n)
{
    return rules.random(static_cast<std::uint32_t>(n));
}

bool startClicked()
{
    return CInputs::get().m_left.pressed && isClicked("StartButton", 0) != nullptr;
}

} // namespace

void TrailBonusState::enter()
{
    m_scene.startButton = findImage("StartButton");
    for (int i = 0; i < static_cast<int>(m_scene.trailNumbers.size()); ++i)
        m_scene.trailNumbers[static_cast<std::size_t>(i)] = findImage("Trail#Numbers", i);
    m_scene.pickNoise = findSound("Sound#TrailBonusPickNoise");
    m_scene.selectNoise = findSound("Sound#TrailBonusSelectNoise");
}

PlayState TrailBonusState::step()
{
    switch (m_step) {
    case Step::SetUp:         m_step = setUp(); break;
    case Step::Cycling:       m_step = cycleNames(); break;
    case Step::Reveal:        m_step = reveal(); break;
    case Step::Boost:         m_step = setTrail(m_pick.boost); break;
    case Step::Selector:      m_step = selector(); break;
    case Step::AddAgain:      m_step = setTrail(m_pick.addAgain); break;
    case Step::NumbersInView: m_step = setTrail(m_pick.numbersInView); break;
    case Step::SkillShot:     m_step = skillShot(); break;
    case Step::Done:          return done();
    }
    return PlayState::TrailBonus;
}

// Step -3, one frame: the pick, counted in the journal; the names start cycling.
TrailBonusState::Step TrailBonusState::setUp()
{
    const TrailOffer& four = m_game.record().offers.trailFour;
    const bool permission = four.set && four.tier >= 0 && four.prize >= 1;
    m_pick = pickTrailBonus(permission, trailNumbersInView(m_game.reels()), m_game.rules());
    m_game.rules().count("TrailBonus", kTrailBonusOptions[static_cast<std::size_t>(m_pick.option)].journalEntry);
    m_startLatch = !m_input.held(kStartLine);
    m_shown = -1;
    ShellLink& shell = m_game.shell();
    shell.setLamps(0, { 1, 2, 7, 3, 4, 6 });
    shell.setLamps(1, { kStartLine });
    showNode(m_scene.startButton, true);
    m_decision.start(kNamesDecisionSeconds);
    m_tick.expireNow();
    return Step::Cycling;
}

// Step -2: the names cycle; Start (or 15 s) reveals the option chosen.
TrailBonusState::Step TrailBonusState::cycleNames()
{
    if (m_decision.expired()) {
        m_input.inject(kStartLine);
        m_startLatch = true;
    }
    if (startTaken(true)) {
        stopSound(m_scene.pickNoise);
        playSound(m_scene.selectNoise);
        m_game.shell().setLamps(3, { kStartLine });
        m_game.shell().setLamps(0, { kCancelLine });
        showMessage(-1.0f, "%s", nameOf(m_pick.option));
        pulseMessage(kRevealPulseSeconds);
        m_tick.start(kRevealSeconds);
        return Step::Reveal;
    }
    if (m_tick.expired())
        tickName();
    stopSteering(kNameTickSeconds);
    return Step::Cycling;
}

// The next name, never the same twice; with the skill flag, Cancel held makes it the choice.
void TrailBonusState::tickName()
{
    playSound(m_scene.pickNoise);
    int shown = 0;
    do shown = static_cast<int>(drawBelow(m_game.rules(), kOptions));
    while (shown == m_shown);
    m_shown = shown;
    showMessage(-1.0f, "%s", nameOf(shown));
    if (steer(kNameSteeredSeconds, kNameTickSeconds, true))
        m_pick.option = shown;
}

// Step -1: a second on the revealed name, then the option plays.
TrailBonusState::Step TrailBonusState::reveal()
{
    if (!m_tick.expired())
        return Step::Reveal;
    stopSound(m_scene.pickNoise);
    m_game.shell().setLamps(1, { kStartLine });
    m_startLatch = !m_input.held(kStartLine);
    m_decision.start(kOptionDecisionSeconds);
    return static_cast<Step>(m_pick.option);
}

TrailBonusState::Step TrailBonusState::setTrail(int position)
{
    m_game.record().trail.position = position;
    return Step::Done;
}

// Option 1: counts from 1 to the top flash on the trail, never 4 and never the same twice; Start
// (or 30 s) stops on the one shown.
TrailBonusState::Step TrailBonusState::selector()
{
    if (m_decision.expired()) {
        m_input.inject(kStartLine);
        m_startLatch = true;
    }
    // Start counts once a count is on the trail (the first tick is due in the first frame): a
    // press before it would set the trail to 0.
    if (startTaken(true) && m_selectorCount > 0) {
        showNode(m_scene.startButton, false);
        const Step next = setTrail(m_selectorCount);
        select();
        m_selectorCount = 0;
        return next;
    }
    if (m_tick.expired())
        tickSelector();
    stopSteering(kSelectorTickSeconds);
    return Step::Selector;
}

void TrailBonusState::tickSelector()
{
    playSound(m_scene.pickNoise);
    int count = 0;
    do count = 1 + static_cast<int>(drawBelow(m_game.rules(), m_pick.selectorTop));
    while (count == m_selectorCount || count == kTrailBonusPosition);
    m_selectorCount = count;
    showCount(count);
    steer(kSelectorSteeredSeconds, kSelectorTickSeconds, m_pick.selectorTop >= kTrailFull);
}

// Option 4: the trail runs 5, 6, 7, 8, 7, ... 4, 5, ...; Start (the line only, or 30 s) stops it.
TrailBonusState::Step TrailBonusState::skillShot()
{
    if (m_tick.expired())
        tickSkillShot();
    stopSteering(kSkillShotTickSeconds);
    if (m_decision.expired()) {
        m_input.inject(kStartLine);
        m_startLatch = true;
    }
    if (!startTaken(false))
        return Step::SkillShot;
    const Step next = setTrail(m_skillCount);
    select();
    m_skillCount = kSkillShotLowest;
    m_skillDirection = 1;
    return next;
}

void TrailBonusState::tickSkillShot()
{
    playSound(m_scene.pickNoise);
    m_skillCount += m_skillDirection;
    if (m_skillCount > kSkillShotHighest) {
        m_skillCount = kSkillShotHighest - 1;
        m_skillDirection = -m_skillDirection;
    } else if (m_skillCount <= kSkillShotLowest) {
        m_skillCount = kSkillShotLowest;
        m_skillDirection = -m_skillDirection;
    }
    showCount(m_skillCount);
    steer(kSkillShotSteeredSeconds, kSkillShotTickSeconds, m_pick.skillShotTop >= kTrailFull);
}

// Step 255, one frame: the bonus is used for this play; a full trail goes to the feature award.
PlayState TrailBonusState::done()
{
    PlayRecord& record = m_game.record();
    m_step = Step::SetUp;
    record.trail.bonusUsed = true;
    clearMessage();
    return record.trail.position >= kTrailFull ? PlayState::FeatureAward : PlayState::EndOfPlay;
}

bool TrailBonusState::startTaken(bool clickCounts)
{
    const bool line = m_input.held(kStartLine) || m_input.pressed(kStartLine);
    const bool taken = (line || (clickCounts && startClicked())) && m_startLatch;
    if (!line)
        m_startLatch = true;
    return taken;
}

// The trail shows count lamps and nothing else.
void TrailBonusState::showCount(int count)
{
    hideGroup("Trail#Group");
    for (int i = 0; i < count && i < static_cast<int>(m_scene.trailNumbers.size()); ++i)
        showNode(m_scene.trailNumbers[static_cast<std::size_t>(i)], true);
}

bool TrailBonusState::steer(float heldSeconds, float freeSeconds, bool topAllows)
{
    const bool steering = m_pick.skill && m_input.held(kCancelLine) && topAllows;
    m_game.shell().setLamps(steering ? 3 : 0, { kCancelLine });
    m_tick.start(steering ? heldSeconds : freeSeconds);
    return steering;
}

void TrailBonusState::stopSteering(float freeSeconds)
{
    if (m_pick.skill && m_tick.remaining() > freeSeconds && !m_input.held(kCancelLine))
        m_tick.expireNow();
}

void TrailBonusState::select()
{
    stopSound(m_scene.pickNoise);
    playSound(m_scene.selectNoise);
    m_game.shell().setLamps(3, { kStartLine });
}
