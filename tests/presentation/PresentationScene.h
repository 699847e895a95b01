// The scene fixture of the presentation tests: the built package's media table loaded on a real
// device under X, the game context with a reel set ticked by hand, the manual clock, and the
// parts of the scene set-up the reels and the trail need.
#pragma once

#include "app/GameContext.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "video/CSoundVideoFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CAudio;
class CNode2D;

namespace presentationtest {

inline constexpr int kFrameMs = 40;

/// Device, package and media library are made once per test suite; each test gets a fresh game
/// context, freshly placed trail and nudge objects and freshly built reels.
class PresentationScene : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// One frame as the main cycle runs it: the clock 40 ms on, one reel tick, then the device's
    /// frame (trail display, reel frames, drawing, the layers' per-frame functions).
    void frame();
    void frames(int count);
    /// Frames until done() or limit frames have run; the frames run.
    template <typename Done>
    int framesUntil(Done done, int limit)
    {
        int run = 0;
        while (!done() && run < limit) {
            frame();
            ++run;
        }
        return run;
    }

    GameContext& game() { return *m_game; }
    PlayRecord& record() { return m_game->record(); }
    /// The shell's figures as the link thread would write them (no shell talks in these tests).
    ShellValues& shellValues();

    /// Arms a sound so that a test can tell whether it was played: paused while looping, it plays
    /// on for ever once anything plays it, whatever the machine's speed.
    static CAudio* probe(const char* name, int index = 0);
    static bool wasPlayed(const char* name, int index = 0);
    /// A looping sound left playing, to see whether something stops it.
    static CAudio* keepPlaying(const char* name, int index = 0);

    /// The frame as drawn (the small window) and a screenshot of it under the build folder.
    std::vector<std::uint32_t> capture(int& width, int& height);
    static void screenshot(const std::string& name);
    static std::filesystem::path outputFolder();

    /// Whether the suite could start (a display and the package); tests skip otherwise.
    static bool s_ready;
    static int s_windowWidth, s_windowHeight;

private:
    static void placeScene();

    std::unique_ptr<GameContext> m_game;
};

/// The same scene drawn 1:1 in a window of the whole 1024 x 1536 logical screen.
class FullSizeScene : public PresentationScene {
protected:
    static void SetUpTestSuite();
};

} // namespace presentationtest
