// Helpers of the presentation tests: a table of scene objects and the presentation context over a
// shell link whose figures the test sets, and the same over the game's package on a device.
#pragma once

#include "graphics/CGraphicsMediaFactory.h"
#include "media/CMediaLibrary.h"
#include "presentation/PresentationContext.h"
#include "rules/CPlaySimulator.h"
#include "shell/ShellLink.h"
#include "tests/support/PackageScene.h"
#include "video/CSoundVideoFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace prestest {

/// A folder under the build tree for screenshots.
std::filesystem::path outputFolder();

/// The presentation context over a shell link whose figures the test sets, with rules from a
/// simulated machine, and the rows of table() loaded as scene objects. Nothing is drawn: image
/// nodes have no pictures. The clock is manual.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The rows to load (bare image nodes of the buttons, panels, signs and texts by default).
    virtual const MediaDescription* table() const;

    /// The shell's figures, written as the link thread would (no shell talks to this link).
    ShellValues& figures() { return const_cast<ShellValues&>(m_link->values()); }
    ShellLink& link() { return *m_link; }
    RulesContext& rules() { return m_machine->context(); }
    PlayRecord& record() { return m_machine->record(); }
    ScreenFlags& flags() { return m_flags; }
    PresentationContext& context() { return m_context; }
    void advanceSeconds(double seconds);

private:
    CSoundVideoFactory m_soundsAndVideos;
    CGraphicsMediaFactory m_factory{&m_soundsAndVideos};
    std::unique_ptr<ShellLink> m_link;
    std::unique_ptr<CPlaySimulator> m_machine;
    ScreenFlags m_flags;
    PresentationContext m_context;
    bool m_loaded = false;
};

/// The same over the game's package, with the device (logical 1024 x 1536, shown in a small
/// window) and the audio device open, so pictures are painted and sounds play. Skips without an
/// X display.
class SceneTest : public ContextTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The glass, the buttons and their sounds by default.
    const MediaDescription* table() const override;

    int m_windowWidth = 128, m_windowHeight = 192;

private:
    scenetest::PackageScene m_scene;
};

} // namespace prestest
