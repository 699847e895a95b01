// The whole game in the benchmark's process: its start against the built-in responder, the
// cabinet's window, the real scene from the built package and a main cycle, with helpers that
// bring the play to Idle, to spinning reels and into a feature.
#pragma once

#include "app/GameContext.h"
#include "app/cycle/MainCycle.h"
#include "app/play/PlayMachine.h"
#include "app/scene/GameScene.h"
#include "app/start/GameMain.h"
#include "app/start/GameStart.h"
#include "audio/AudioDevice.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/CMediaLibrary.h"
#include "rules/features/FeatureTables.h"
#include "settings/CUserOptions.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace benchscene {

inline const std::filesystem::path kBuiltPackage = std::filesystem::path(TORBELLE_BINARY_DIR) / "game" / "data2.vmz";

/// The game of a start's result: older trees return the game itself, later ones a result that
/// holds it (bench/compare builds these benchmarks over both).
template <typename Started>
std::unique_ptr<GameContext> startedGame(Started started)
{
    if constexpr (requires { started.game; })
        return std::move(started.game);
    else
        return started;
}

/// A fresh folder under the temporary folder with the built package linked into it.
inline std::filesystem::path scratchFolder(const char* name)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (!fs::exists(folder / "data2.vmz"))
        fs::create_symlink(kBuiltPackage, folder / "data2.vmz");
    return folder;
}

struct LiveScene {
    std::unique_ptr<GameContext> game;
    std::unique_ptr<MainCycle> cycle;
    std::filesystem::path folder;   // the game's working folder, removed with the scene

    /// paced: frames keep the game's own rate (false: as fast as they draw).
    explicit LiveScene(bool paced)
    {
        if (!CX11Window::isDisplayAvailable() || !std::filesystem::exists(kBuiltPackage))
            return;
        folder = scratchFolder(paced ? "torbelle-paced-bench" : "torbelle-frame-bench");
        std::filesystem::current_path(folder);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("TORBELLE_RESPONDER_PROFILE", (folder.string() + "/").c_str(), 1);
        GameStartParameters start;
        start.shell.port = 1;
        game = startedGame(gameStart(start));
        if (!game)
            return;
        CUserOptions::get().load();
        static const IntRect kWindow{0, 0, kGameFrameWidth, kGameFrameHeight};
        GraphicsStartRecord record = gameStartRecord(&kWindow);
        if (!startGameGraphics(record))
            return;
        setGamePackage();
        if (!InitialiseGameScene(*game))
            return;
        CVideoDevice::get().setPacing(paced);
        cycle = std::make_unique<MainCycle>(*game);
        for (int i = 0; i < 25; ++i)   // past the first frames' texture uploads
            cycle->runFrame();
    }
    ~LiveScene()
    {
        cycle.reset();
        game.reset();
        CMediaLibrary::get().UnloadAll();
        AudioDevice::get().close();
        CVideoDevice::get().Close();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    LiveScene(const LiveScene&) = delete;
    LiveScene& operator=(const LiveScene&) = delete;

    bool isOpen() const { return cycle != nullptr; }
    bool inState(PlayState wanted)
    {
        return cycle->half() == MainCycle::Half::InCredit && cycle->isHalfRunning() &&
               cycle->inCredit().machine().state() == wanted;
    }
    bool isSpinning() { return inState(PlayState::Spinning) && game->reels().isMoving(); }
    /// Frames until done() holds; false after seconds of real time.
    bool runUntil(const std::function<bool()>& done, int seconds = 30)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            cycle->runFrame();
        }
        return true;
    }
    /// Free credit when the money is gone, then frames until the play waits in Idle.
    bool toIdle()
    {
        if (game->shell().values().spendable.load() < game->record().selectedStake && game->shell().values().credit.load() == 0)
            game->shell().requestFreePlay();
        return runUntil([this] { return inState(PlayState::Idle); });
    }
    /// From Idle, Start with nothing armed but what armed() sets on the play record.
    bool startPlay(const std::function<void(PlayRecord&)>& armed)
    {
        if (!toIdle())
            return false;
        PlayRecord& record = game->record();
        record.offers = OfferRecords{};
        record.spin.holdsEnabled = false;
        record.spin.held = {};
        armed(record);
        game->shell().inputLine(7, 1);   // a latched press of Start
        return true;
    }
    /// From wherever the play stands to reels spinning a losing play, Start pressed from Idle.
    bool toSpinning()
    {
        if (isSpinning())
            return true;
        if (!startPlay([](PlayRecord&) {}))
            return false;
        return runUntil([this] { return isSpinning() || inState(PlayState::EndOfPlay); }) && isSpinning();
    }
    /// From Idle into the feature's own state, through the spin that drops in three cash
    /// symbols and the feature award; the award's choices are the player's own (none: its timers).
    bool toFeature(FeatureKind kind, int prize, PlayState featureState)
    {
        if (!startPlay([&](PlayRecord& record) { record.offers.trailWinDropIn = TrailOffer{true, static_cast<int>(kind), prize}; }))
            return false;
        return runUntil([&] { return inState(featureState); }, 60);
    }
};

} // namespace benchscene
