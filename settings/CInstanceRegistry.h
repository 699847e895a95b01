// Single-instance registration: the running copy holds a lock per instance key and records its
// window and process id under that key.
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
    ~CInstanceRegistry();
    CInstanceRegistry(const CInstanceRegistry&) = delete;
    CInstanceRegistry& operator=(const CInstanceRegistry&) = delete;

    /// Installs the window layer's checks (null: no recorded window can be seen). Not owned.
    void setWindowSystem(IWindowSystem* windows) { m_windows = windows; }

    /// True when another running instance holds key. The key is held by an operating-system
    /// lock on a file beside the store, taken here and kept until releaseInstance() or the
    /// process's end, so two copies started together never both pass and a crash frees it.
    /// When the lock is free, what an ended instance left in the store is cleared, key is
    /// remembered and the result is false. When another process holds it, the recorded
    /// window is moved to (0, 0) and focused only when the recorded process is alive and runs
    /// this program; a recorded instance of this program whose window is gone from this
    /// display hangs, and is ended so that this launch can go ahead.
    bool checkInstance(const std::string& key);
    /// Records window and this process under key (none: the remembered key). Does nothing
    /// without a key or with a null window.
    void registerInstance(WindowHandle window, const std::optional<std::string>& key = std::nullopt);
    /// Removes both values under key (none: the remembered key) and forgets the remembered key.
    /// The lock stays until releaseInstance(): the ending instance still writes its files.
    void unregisterInstance(const std::optional<std::string>& key = std::nullopt);
    /// Gives up the instance lock, once this instance has written everything.
    void releaseInstance();

    const std::optional<std::string>& getRememberedKey() const { return m_rememberedKey; }

    /// True when process pid is alive and runs the same executable as this process (never this process itself).
    static bool runsThisProgram(pid_t pid);
    /// The lock file of key beside the store file storePath.
    static std::string lockPathFor(const std::string& storePath, const std::string& key);

private:
    enum class LockState {
        Taken,          // this object holds the key's lock
        HeldElsewhere,  // another open of the lock file holds it: a running instance
        Unavailable,    // the lock file cannot be opened (its folder is not writable)
    };
    struct Recorded {
        WindowHandle window = 0;
        pid_t pid = 0;
    };

    CKeyValueStore store() const;
    LockState takeLock(const std::string& lockPath);
    bool holdsLock(const std::string& lockPath) const;
    bool waitForLock(const std::string& lockPath);
    Recorded readRecord(const CKeyValueStore& values, const std::string& key) const;
    void clearRecord(CKeyValueStore& values, const std::string& key);
    bool isRecordedInstance(const Recorded& recorded) const;
    bool endHungInstance(const CKeyValueStore& values, const std::string& key, const Recorded& recorded);

    std::string m_storePath;
    IWindowSystem* m_windows = nullptr;
    std::optional<std::string> m_rememberedKey;
    int m_lockFd = -1;          // open while this object holds m_lockPath's lock
    std::string m_lockPath;
};
