// The media library: the registry of named media objects made from the game's media table.
#pragma once

#include "media/IMediaFactory.h"
#include "media/MediaKind.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <thread>
#include <vector>

/// One row of the game's static media table; the table ends at the first row whose name is null.
struct MediaDescription {
    const char* name;          // registry name, "Group#Item" by convention
    const char* locator;       // media locator; its ending gives the kind
    std::int32_t count;        // instances to make; 0 or less means 1
    float x, y;                // initial position of image nodes
    std::int32_t reserved;
    std::int32_t layer;        // drawing layer 1 to 31 that image nodes join; 0 none
    const char* groups[8];     // groups the objects join; ends at the first null
};

/// One instance in the registry (load order).
struct MediaEntry {
    const char* name = nullptr;      // points into the table
    const char* locator = nullptr;
    int kind = 0;                    // MediaKind value of the object held
    void* object = nullptr;          // null when making it failed
    std::int32_t count = 1;          // the row's instance count, at least 1
    MediaObjectType type = MediaObjectType::ImageNode;   // how to destroy object
};

using MediaProgressCallback = void (*)(std::int32_t percent);
using MediaGroupFunction = void (*)(void* member, float amount, int code);

class CMediaLibrary {
public:
    /// The process-wide library.
    static CMediaLibrary& get();

    CMediaLibrary() = default;
    ~CMediaLibrary();
    CMediaLibrary(const CMediaLibrary&) = delete;
    CMediaLibrary& operator=(const CMediaLibrary&) = delete;

    /// The subsystems' object maker; the library does not own it.
    void setFactory(IMediaFactory* factory) { m_factory = factory; }
    /// The password handed to the factory for pictures, meshes and sounds (the package password
    /// when none is set).
    void setPassword(const char* password) { m_password = password; }
    void setProgressCallback(MediaProgressCallback callback) { m_progress = callback; }

    /// Makes every instance of every row: the number made, -1 for no table; with threaded, 1 once
    /// a background load has started (the loading flag tells when it ends).
    std::int32_t Load(const MediaDescription* table, bool threaded);
    /// The index-th (from 0) entry named exactly name; the previous successful result when there
    /// is none, or for a negative index; a null name repeats the last looked-up name.
    void* Lookup(const char* name, std::int32_t index);
    /// The count of the first entry named name (cached by the name's pointer).
    std::int32_t CountOf(const char* name);
    /// Destroys every object, last first, and empties the registry.
    void UnloadAll();

    /// Creates a group with n first members; false when one of that name (any case) exists.
    bool AddGroup(const char* name, void* const* members, int n);
    /// Puts object at the end of the group named exactly name; false when there is none.
    bool AddToGroup(const char* name, void* object);
    /// Calls fn(member, amount, code) for each member of each group named exactly name, looking
    /// at no more than limit groups.
    void ForEachInGroup(const char* name, MediaGroupFunction fn, float amount, int code, int limit);

    bool isLoading() const { return m_loading.load(std::memory_order_acquire); }
    bool isLoaderRunning() const { return m_loaderRunning.load(std::memory_order_acquire); }
    const std::list<MediaEntry>& entries() const { return m_registry; }
    /// Waits for a background load to end.
    void joinLoader();

private:
    struct Group {
        const char* name;
        std::vector<void*> members;
    };

    std::int32_t loadProper(const MediaDescription* table);
    void makeObject(const MediaDescription& row, MediaKind kind, MediaEntry& entry, std::int32_t& loaded);
    void makeImage(const MediaDescription& row, MediaEntry& entry, const char* locator);
    void makeAudio(const MediaDescription& row, MediaEntry& entry);
    void makeText(const MediaDescription& row, MediaEntry& entry);
    void joinGroups(const MediaDescription& row, void* object);
    Group* findGroup(const char* name);
    const char* password() const;

    MediaProgressCallback m_progress = nullptr;
    std::list<MediaEntry> m_registry;
    std::atomic<bool> m_loading{false};
    std::jthread m_loader;
    std::atomic<bool> m_loaderRunning{false};
    std::atomic<bool> m_loaderStarted{false};

    // The last successful lookup, which is also Lookup's one-entry cache, and CountOf's cache
    // (main thread).
    const char* m_lastName = nullptr;
    std::int32_t m_lastIndex = 0;
    void* m_lastResult = nullptr;
    const char* m_countName = nullptr;
    std::int32_t m_countResult = 0;

    std::list<Group> m_groups;
    IMediaFactory* m_factory = nullptr;
    const char* m_password = nullptr;
};
