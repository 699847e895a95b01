// Single-instance registration: the running copy records its window and process id per instance key.
#pragma once

#include "settings/CKeyValueStore.h"
#include "settings/IWindowSystem.h"

#include <optional>
#include <string>
#include <sys/types.h>

/// The store key under which every instance key lives.
inline constexpr const char* kInstanceRoot = "Software\\Hollowmere";
/// This game's instance key.
inline constexpr const char* kTorbelleInstanceKey = "AWP\\CatC\\Torbelle";

class CInstanceRegistry {
public:
    /// The engine's one registration object, on the default store path.
    static CInstanceRegistry& get();

    /// A registration kept in storePath; empty means CKeyValueStore::defaultPath(), formed at each use.
    explicit CInstanceRegistry(std::string storePath = {});

    /// Installs the window layer's checks (null: every recorded window counts as gone). Not owned.
    void setWindowSystem(IWindowSystem* windows) { m_windows = windows; }

    /// True when another running instance holds key; its window is then moved to (0, 0) and
    /// focused. Also true, with nothing moved, when the recorded process still runs this program
    /// but the window system cannot see its windows (it may be alive on another display).
    /// Otherwise clears what a crashed instance left behind (ending its process when it still
    /// runs this program), remembers key and returns false.
    bool checkInstance(const std::string& key);
    /// Records window and this process under key (none: the remembered key). Does nothing
    /// without a key or with a null window.
    void registerInstance(WindowHandle window, const std::optional<std::string>& key = std::nullopt);
    /// Removes both values under key (none: the remembered key) and forgets the remembered key.
    void unregisterInstance(const std::optional<std::string>& key = std::nullopt);

    const std::optional<std::string>& getRememberedKey() const { return m_rememberedKey; }

    /// True when process pid is alive and runs the same executable as this process (never this process itself).
    static bool runsThisProgram(pid_t pid);

private:
    CKeyValueStore store() const;
    bool windowExists(WindowHandle window) const;
    bool isUnseenLiveInstance(CKeyValueStore& values, const std::string& pidPath) const;
    void endStaleProcess(CKeyValueStore& values, const std::string& pidPath);

    std::string m_storePath;
    IWindowSystem* m_windows = nullptr;
    std::optional<std::string> m_rememberedKey;
};
