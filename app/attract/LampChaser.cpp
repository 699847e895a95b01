// Lamp chases and their groups.
#include "app/attract/LampChaser.h"

#include "graphics/CNode2D.h"

#include <algorithm>
#include <cassert>

LampChaser::LampChaser(const ChaserPattern& pattern, std::span<CNode2D* const> nodes)
    : m_pattern(pattern)
    , m_lampCount(static_cast<int>(std::min<std::size_t>(nodes.size(), kMaxLamps)))
{
    assert(nodes.size() <= kMaxLamps && "a chase has at most eight lamps");
    // Reversed: of five nodes, nodes[4] becomes lamp 0 and nodes[0] lamp 4.
    for (int i = 0; i < m_lampCount; ++i)
        m_lamps[static_cast<std::size_t>(i)] = nodes[static_cast<std::size_t>(m_lampCount - 1 - i)];
    m_position = startPosition();
    m_remaining = m_pattern.count;
    m_stepTimer.expireNow();
}

bool LampChaser::step()
{
    if (!m_stepTimer.expired())
        return true;
    // The pattern is applied before the position moves, so a run's first step shows the start
    // position.
    applyPattern();
    const bool over = advance();
    // Flips on the last step too: a flashing run with count 8 takes nine steps, so the next run
    // starts dark.
    m_phase = !m_phase;
    m_stepTimer.start(m_pattern.periodSeconds);
    if (!over)
        return true;
    m_remaining = m_pattern.count;
    m_position = startPosition();
    // Overrides the period just started. In a group the next chase therefore draws over the last
    // step one frame later.
    m_stepTimer.expireNow();
    return false;
}

void LampChaser::applyPattern()
{
    for (int i = 0; i < m_lampCount; ++i) {
        CNode2D* lamp = m_lamps[static_cast<std::size_t>(i)];
        if (!lamp)
            continue;
        switch (m_pattern.mode) {
        case ChaserMode::AllButOne: lamp->m_visible = i != m_position; break;
        case ChaserMode::OneLit: lamp->m_visible = i == m_position; break;
        case ChaserMode::Flashing: lamp->m_visible = m_phase; break;
        case ChaserMode::AllLit: lamp->m_visible = true; break;
        case ChaserMode::AllDark: lamp->m_visible = false; break;
        }
    }
}

// A moving chase uses up one count per full pass: count 3 over eight lamps is 24 steps. In place,
// each step uses one and the run ends below zero, so count 1 gives two steps with one full period
// between them; that is how a single AllLit step stays for its 2 seconds.
bool LampChaser::advance()
{
    if (m_pattern.direction > 0) {
        if (++m_position < m_lampCount)
            return false;
        m_position = 0;
        return --m_remaining < 1;
    }
    if (m_pattern.direction < 0) {
        if (--m_position >= 0)
            return false;
        m_position = m_lampCount - 1;
        return --m_remaining < 1;
    }
    return --m_remaining < 0;
}

ChaserGroup::ChaserGroup(std::span<const ChaserPattern> patterns, std::span<CNode2D* const> lamps)
    : m_count(static_cast<int>(std::min<std::size_t>(patterns.size(), kMaxChasers)))
{
    assert(patterns.size() <= kMaxChasers && "a group plays at most six chases");
    for (int i = 0; i < m_count; ++i)
        m_chasers[static_cast<std::size_t>(i)] = LampChaser(patterns[static_cast<std::size_t>(i)], lamps);
}

void ChaserGroup::step()
{
    // Without chases the modulo below would divide by zero.
    if (m_count == 0)
        return;
    // Only the current chase is stepped; the others wait with their timers already due.
    if (!m_chasers[static_cast<std::size_t>(m_current)].step())
        m_current = (m_current + 1) % m_count;
}
