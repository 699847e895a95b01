// What the attract tests share: a shell on the responder transport that answers with the figures a
// test sets, the lamp pictures registered as the scene would have them, and the frame step.
#pragma once

#include "app/GameContext.h"
#include "app/cycle/MainCycleHalves.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "media/CMediaLibrary.h"
#include "presentation/SceneLookup.h"
#include "settings/CGameSettings.h"
#include "shell/ShellFraming.h"
#include "shell/ShellLink.h"
#include "tests/shell/Eventually.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace attracttest {

/// The longest real-time wait for the link thread to hand over what a test awaits.
inline constexpr int kLinkWaitMs = 3000;

/// The shell's money figures, in pence.
struct Figures {
    int spendable = 0;
    int credit = 0;
    int bank = 0;
    int collectable = 0;
    int transferable = 0;
};

inline std::string fieldsOf(const Figures& f)
{
    return "spendable=" + std::to_string(f.spendable) + "&credit=" + std::to_string(f.credit) +
           "&bank=" + std::to_string(f.bank) + "&collectable=" + std::to_string(f.collectable) +
           "&transferable=" + std::to_string(f.transferable);
}

/// A shell behind the link's responder transport: the handshake gives its mode and figures, a
/// report sends new figures or input lines, a free-play request may grant credit. It records every
/// request the game sends. It must outlive the link it serves.
class ScriptedShell {
public:
    ScriptedShell(std::string mode, Figures figures) : m_mode(std::move(mode)), m_figures(figures) {}

    /// A link on this shell, handshake done; null (with a failure) when the handshake went unanswered.
    std::unique_ptr<ShellLink> connect()
    {
        auto link = ShellLink::create(0, 16, 16);
        link->setResponder([this](char* buffer, std::size_t capacity) { return respond(buffer, capacity); });
        EXPECT_TRUE(link->initialise({ "ver=1.2" }));
        EXPECT_TRUE(eventually([&] { return link->modeIs(m_mode.c_str()); }, kLinkWaitMs));
        return link;
    }

    /// New figures, reported to the game at the link's next cycle.
    void report(const Figures& figures)
    {
        std::lock_guard lock(m_mutex);
        m_figures = figures;
        m_pending += "\x02/wallet?" + fieldsOf(figures) + "\x03";
    }
    /// Input lines held closed from now on (bit n: line n).
    void holdLines(unsigned mask)
    {
        std::lock_guard lock(m_mutex);
        m_pending += "\x02/input?closed=" + std::to_string(mask) + "\x03";
    }
    /// A free-play request from now on grants this credit (0: none).
    void grantOnFreePlay(int credit)
    {
        std::lock_guard lock(m_mutex);
        m_freePlayCredit = credit;
    }

    std::vector<std::string> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    int countRequests(const char* command) const
    {
        int n = 0;
        for (const std::string& r : requests())
            n += r.find(command) != std::string::npos ? 1 : 0;
        return n;
    }
    bool isQuiet() const
    {
        std::lock_guard lock(m_mutex);
        return m_pending.empty();
    }

private:
    // Link thread.
    int respond(char* buffer, std::size_t capacity)
    {
        std::lock_guard lock(m_mutex);
        if (buffer[0] == kStx) {
            const char* end = static_cast<const char*>(std::memchr(buffer, kEtx, capacity));
            const std::string request(buffer + 1, end ? static_cast<std::size_t>(end - buffer - 1) : 0);
            buffer[0] = '\0';   // answered or not, it is not seen again
            m_requests.push_back(request);
            if (request.find("/ini?") != std::string::npos) {
                std::string reply(1, kStx);
                reply.append(request, 0, request.find('/'));
                reply += "/ini?mId=1000&sap=50:7000|100:7000&" + fieldsOf(m_figures) + "&mode=" + m_mode;
                reply += kEtx;
                return place(buffer, capacity, reply);
            }
            if (request.find("/freep") != std::string::npos && m_freePlayCredit > 0) {
                m_figures.credit = m_figures.spendable = m_freePlayCredit;
                return place(buffer, capacity, "\x02/wallet?" + fieldsOf(m_figures) + "\x03");
            }
            return 0;
        }
        if (m_pending.empty())
            return 0;
        const int placed = place(buffer, capacity, m_pending);
        m_pending.clear();
        return placed;
    }
    static int place(char* buffer, std::size_t capacity, const std::string& message)
    {
        if (message.size() >= capacity)
            return 0;
        std::memcpy(buffer, message.data(), message.size());
        buffer[message.size()] = '\0';
        return static_cast<int>(message.size());
    }

    mutable std::mutex m_mutex;
    std::string m_mode;
    Figures m_figures;
    std::string m_pending;
    int m_freePlayCredit = 0;
    std::vector<std::string> m_requests;
};

/// The lamp pictures, the Exit button and the message glass as the media table names them, as
/// image nodes without pictures (no video device is needed).
inline const MediaDescription kLampScene[] = {
    { "Nudges#Nudges",      ".image", 0, 0, 0, 0, 0, {} },
    { "Nudges#Numbers",     ".image", 4, 0, 0, 0, 0, {} },
    { "Trail#Numbers",      ".image", 8, 0, 0, 0, 0, {} },
    { "Winplan#Symbols",    ".image", 8, 0, 0, 0, 0, {} },
    { "Winplan100#Symbols", ".image", 8, 0, 0, 0, 0, {} },
    { "Winplan200#Symbols", ".image", 8, 0, 0, 0, 0, {} },
    { "ExitButton",         ".image", 0, 0, 0, 0, 0, {} },
    { "Glass#Message",      ".image", 0, 0, 0, 0, 0, {} },
    { nullptr,              nullptr,  0, 0, 0, 0, 0, {} },
};

/// The visible flags of instances 0 .. count - 1 of name, as "0" and "1".
inline std::string lampPattern(const char* name, int count)
{
    std::string pattern;
    for (int i = 0; i < count; ++i) {
        const CNode2D* lamp = findImage(name, i);
        pattern += lamp && lamp->m_visible ? '1' : '0';
    }
    return pattern;
}

/// Every lamp of the three rows, for "nothing changed" checks.
inline std::string allLamps()
{
    return lampPattern("Nudges#Nudges", 1) + lampPattern("Nudges#Numbers", 4) + "|" +
           lampPattern("Trail#Numbers", 8) + "|" + lampPattern("Winplan#Symbols", 8) +
           lampPattern("Winplan100#Symbols", 8) + lampPattern("Winplan200#Symbols", 8);
}

/// The game on a scripted shell over the registered lamps, on the manual clock. The play price is 50.
class AttractFixture : public ::testing::Test {
protected:
    static constexpr int kFrameMs = 40;

    void SetUp() override
    {
        CEngine::get().setQuit(false);
        CEngine::get().getRandom().setSeed(20240601);
        CClock::setManual(true);
        CMediaLibrary::get().setFactory(&m_factory);
        ASSERT_GT(CMediaLibrary::get().Load(kLampScene, false), 0);
        m_previousPrice = CGameSettings::get().price(0);
        CGameSettings::get().setPrice(0, 50);
    }
    void TearDown() override
    {
        m_half.reset();
        m_game.reset();
        m_shell.reset();
        CMediaLibrary::get().UnloadAll();
        CMediaLibrary::get().setFactory(nullptr);
        CGameSettings::get().setPrice(0, m_previousPrice);
        CClock::setManual(false);
        CEngine::get().setQuit(false);
    }

    /// A scripted shell, the game context on it and its attract half (not begun), with every lamp
    /// dark; any earlier game goes first.
    ScriptedShell& startGame(const char* mode, Figures figures = {})
    {
        m_half.reset();
        m_game.reset();
        m_shell = std::make_unique<ScriptedShell>(mode, figures);
        m_game = std::make_unique<GameContext>(m_shell->connect(), ReelThread::None);
        m_half = std::make_unique<AttractHalf>(*m_game);
        for (const MediaEntry& entry : CMediaLibrary::get().entries())
            if (entry.object && entry.type == MediaObjectType::ImageNode)
                static_cast<CNode2D*>(entry.object)->m_visible = false;
        return *m_shell;
    }
    /// One frame of the main cycle: the clock moves 40 ms, the reels tick, the half steps.
    bool frame()
    {
        CClock::advanceMs(kFrameMs);
        m_game->reels().tick();
        const bool more = m_half->stepFrame();
        CInputs::get().ClearEdges();
        return more;
    }
    ShellLink& link() { return m_game->shell(); }
    /// Waits (real time, bounded) until the link thread has handed over what the test awaits.
    template <typename Predicate>
    static bool linkShows(Predicate predicate) { return eventually(predicate, kLinkWaitMs); }

    CGraphicsMediaFactory m_factory;
    std::unique_ptr<ScriptedShell> m_shell;   // outlives the link it serves
    std::unique_ptr<GameContext> m_game;
    std::unique_ptr<AttractHalf> m_half;
    int m_previousPrice = 0;
};

} // namespace attracttest
