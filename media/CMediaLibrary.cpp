// The media library: loading the media table into the registry, lookups, counts and groups.
#include "media/CMediaLibrary.h"

#include "engine/CClock.h"
#include "log/ErrorLog.h"
#include "media/PackageSettings.h"
#include "settings/ThreadPriority.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Turns the rows of a media table into objects made by the factory, and finds, groups and destroys
// them. Load runs loadProper on the calling thread or on m_loader; for each instance it makes the
// object, appends a registry entry and then joins the row's groups. Lookup and CountOf search that
// registry and remember their last hit. No lock guards the registry or the groups, so use them
// after a threaded load has ended, which joinLoader waits for.
inline constexpr std::int64_t kLoaderStartMicros = 5'000'000;
inline constexpr int kTextCharacterSize = 32;

// Used for both the total and the loop in loadProper, so that the progress figures agree with what
// is made.
std::int32_t instancesOf(const MediaDescription& row) { return row.count > 0 ? row.count : 1; }

} // namespace

CMediaLibrary& CMediaLibrary::get()
{
    // Built on the first call and destroyed at program exit, where the destructor still calls the
    // factory; the factory must live that long or be set to null before.
    static CMediaLibrary library;
    return library;
}

CMediaLibrary::~CMediaLibrary()
{
    // The loader appends to the registry, so it has to end before the entries are destroyed.
    joinLoader();
    UnloadAll();
}

const char* CMediaLibrary::password() const
{
    return m_password != nullptr ? m_password : GetPackagePassword();
}

void CMediaLibrary::joinLoader()
{
    if (m_loader.joinable())
        m_loader.join();
}

std::int32_t CMediaLibrary::Load(const MediaDescription* table, bool threaded)
{
    if (table == nullptr)
        return -1;
    if (threaded) {
        // Two loads must not fill the registry at once, so an earlier one is waited for before the
        // flags are reset.
        joinLoader();
        m_loaderStarted = false;
        // Raised before the thread exists: raised later, it could overwrite the false of a load
        // that had already ended. It also covers the moment before loadProper raises m_loading.
        m_loaderRunning = true;
        const int priority = threadPriorityLevel();   // options are read on the main thread
        try {
            m_loader = std::jthread([this, table, priority] {
                applyThreadPriority(priority);
                m_loaderStarted = true;
                loadProper(table);
                m_loaderRunning = false;
            });
        } catch (const std::exception&) {
            // No thread could be created, so m_loader stays unjoinable; the wait below ends at
            // once and the table is loaded on the calling thread.
            m_loaderRunning = false;
        }
        const std::int64_t start = CClock::nowMicros();
        // Waits up to five seconds for the thread to run its first steps, not for the load itself.
        while (m_loader.joinable() && !m_loaderStarted && CClock::nowMicros() - start < kLoaderStartMicros)
            std::this_thread::yield();
        if (m_loaderStarted)
            return 1;
        logError("CMediaLibrary", "Failed to initialise thread");
        if (m_loader.joinable())
            return 1;   // it started late after all and is loading now
    }
    return loadProper(table);
}

// Appends to what the registry already holds; loading a table again without UnloadAll adds its
// entries a second time.
std::int32_t CMediaLibrary::loadProper(const MediaDescription* table)
{
    std::int64_t total = 0;
    for (const MediaDescription* row = table; row->name != nullptr; ++row)
        total += instancesOf(*row);
    std::int32_t loaded = 0;
    m_loading = true;
    for (const MediaDescription* row = table; row->name != nullptr; ++row) {
        // Reports the share made before this row, on the loading thread. Rows of 1, 3 and 4
        // instances that all load give 0, 12 and 50, then 100 after the loop.
        if (m_progress != nullptr)
            m_progress(total > 0 ? static_cast<std::int32_t>(loaded * std::int64_t{100} / total) : 0);
        const MediaKind kind = MediaKindOf(row->locator);
        for (std::int32_t i = 0; i < instancesOf(*row); ++i) {
            MediaEntry entry;
            entry.name = row->name;
            entry.locator = row->locator;
            entry.count = instancesOf(*row);
            makeObject(*row, kind, entry, loaded);
            // Kept even when the object is null, so the index of an instance does not shift when
            // an earlier one fails.
            m_registry.push_back(entry);
            joinGroups(*row, entry.object);
            std::this_thread::yield();
        }
    }
    if (m_progress != nullptr)
        m_progress(100);
    m_loading = false;
    return loaded;
}

// Counts the instance first and takes it back only for a model that fails. Without a factory or a
// locator the entry still counts, with a null object and kind 0.
void CMediaLibrary::makeObject(const MediaDescription& row, MediaKind kind, MediaEntry& entry, std::int32_t& loaded)
{
    ++loaded;
    const char* locator = row.locator;
    if (m_factory == nullptr || locator == nullptr)
        return;
    switch (kind) {
    case MediaKind::Image:
        // A locator ending in ".image" names no picture, so the factory is given null; ".model"
        // and ".video" work the same way below.
        makeImage(row, entry, endsWithNoCase(locator, ".image") ? nullptr : locator);
        entry.kind = static_cast<int>(MediaKind::Image);
        break;
    case MediaKind::Model:
        entry.type = MediaObjectType::ModelNode;
        entry.object = m_factory->makeModel(endsWithNoCase(locator, ".model") ? nullptr : locator, password());
        if (entry.object == nullptr)
            --loaded;   // a model whose mesh does not load is not counted
        else
            entry.kind = static_cast<int>(MediaKind::Model);
        break;
    case MediaKind::Rectangle: {
        // Lower case lets the search below find the ending however it is written:
        // "Wall.PNG.Rectangle3D" becomes "wall.png". The factory gets the lower-case path too.
        std::string picture = locator;
        std::transform(picture.begin(), picture.end(), picture.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        picture.resize(picture.find(".rectangle3d"));
        bool pictureLoaded = false;
        entry.type = MediaObjectType::ModelNode;
        entry.object = m_factory->makeRectangle(picture.c_str(), password(), pictureLoaded);
        // Kind 0 marks a missing picture; an object the factory returned all the same stays in the
        // entry and is destroyed with it.
        entry.kind = pictureLoaded ? static_cast<int>(MediaKind::Rectangle) : 0;
        break;
    }
    case MediaKind::Audio:
        makeAudio(row, entry);
        break;
    case MediaKind::Video:
        entry.type = MediaObjectType::Video;
        entry.object = m_factory->makeVideo(endsWithNoCase(locator, ".video") ? nullptr : locator, password());
        entry.kind = static_cast<int>(MediaKind::Video);
        break;
    case MediaKind::Text:
        makeText(row, entry);
        break;
    case MediaKind::Other:
    case MediaKind::None:
        // ".text2d" has no ending of its own in the kinds table, yet names an empty text surface.
        if (endsWithNoCase(locator, ".text2d")) {
            makeImage(row, entry, nullptr);
            entry.kind = static_cast<int>(MediaKind::Text);
        } else {
            entry.kind = static_cast<int>(MediaKind::Other);
        }
        break;
    }
}

void CMediaLibrary::makeImage(const MediaDescription& row, MediaEntry& entry, const char* locator)
{
    entry.type = MediaObjectType::ImageNode;
    entry.object = m_factory->makeImage(locator, password(), row.layer, row.x, row.y);
}

void CMediaLibrary::makeAudio(const MediaDescription& row, MediaEntry& entry)
{
    entry.type = MediaObjectType::Sound;
    // "door.audio" leaves the format open: "door.wav" is tried first, then "door.mp3".
    if (endsWithNoCase(row.locator, ".audio")) {
        std::string base(row.locator);
        base.resize(base.size() - std::strlen(".audio"));
        entry.object = m_factory->makeSound((base + ".wav").c_str(), password());
        if (entry.object == nullptr)
            entry.object = m_factory->makeSound((base + ".mp3").c_str(), password());
    } else {
        entry.object = m_factory->makeSound(row.locator, password());
    }
    entry.kind = entry.object != nullptr ? static_cast<int>(MediaKind::Audio) : 0;
}

void CMediaLibrary::makeText(const MediaDescription& row, MediaEntry& entry)
{
    entry.kind = static_cast<int>(MediaKind::Text);
    const char* locator = row.locator;
    if (endsWithNoCase(locator, ".bitmaptext2d")) {
        std::string rest(locator);
        rest.resize(rest.size() - std::strlen(".bitmaptext2d"));
        // The last "::" divides picture from characters: "font.png::ABC.bitmaptext2d" gives
        // "font.png" and "ABC". With no "::", or nothing before it, the object stays null while
        // the kind remains Text.
        const std::size_t split = rest.rfind("::");
        if (split == std::string::npos || split == 0)
            return;
        const std::string picture = rest.substr(0, split);
        const std::string characters = rest.substr(split + 2);
        entry.type = MediaObjectType::BitmapText;
        entry.object = m_factory->makeBitmapText(picture.c_str(), characters.c_str(), password());
        return;
    }
    if (endsWithNoCase(locator, ".text2d")) {
        makeImage(row, entry, nullptr);
        return;
    }
    entry.type = MediaObjectType::Text;
    entry.object = m_factory->makeText(locator, kTextCharacterSize);
}

void CMediaLibrary::joinGroups(const MediaDescription& row, void* object)
{
    for (const char* group : row.groups) {
        if (group == nullptr)
            break;
        if (findGroup(group) == nullptr)
            AddGroup(group, nullptr, 0);
        if (object != nullptr)   // a member that failed to load would be handed to every group call
            AddToGroup(group, object);
    }
}

// Keeps the name pointer, not a copy, so the text must stay alive and unchanged, as a literal
// does. After a hit on index 0, a null name with index 1 gives the second instance.
void* CMediaLibrary::Lookup(const char* name, std::int32_t index)
{
    if (name == nullptr) {
        name = m_lastName;
        if (name == nullptr)
            return m_lastResult;
    }
    if (index < 0)
        return m_lastResult;
    // Compares addresses, not text; an equal name at another address just takes the search below.
    if (name == m_lastName && index == m_lastIndex)
        return m_lastResult;
    std::int32_t matches = 0;
    for (const MediaEntry& entry : m_registry) {
        if (std::strcmp(entry.name, name) != 0)
            continue;
        // Counts matches over the whole registry, so rows sharing a name are numbered on from one
        // another in load order.
        if (matches++ == index) {
            m_lastName = name;
            m_lastIndex = index;
            m_lastResult = entry.object;
            return entry.object;
        }
    }
    return m_lastResult;
}

// Gives the count of one row, not the sum over rows of the same name. An unknown name returns the
// previous count, 0 at first.
std::int32_t CMediaLibrary::CountOf(const char* name)
{
    if (name == nullptr || name == m_countName)
        return m_countResult;
    for (const MediaEntry& entry : m_registry) {
        if (std::strcmp(entry.name, name) == 0) {
            m_countName = name;
            m_countResult = entry.count;
            return m_countResult;
        }
    }
    return m_countResult;
}

// Does not wait for the loader, so call joinLoader first if one may be running. Without a factory
// the entries are dropped and their objects are not destroyed.
void CMediaLibrary::UnloadAll()
{
    while (!m_registry.empty()) {
        MediaEntry& entry = m_registry.back();
        if (entry.object != nullptr && m_factory != nullptr)
            m_factory->destroy(entry.type, entry.object);
        m_registry.pop_back();
    }
    // Nothing may point at the destroyed objects any more.
    m_lastResult = nullptr;
    // Otherwise a lookup with the same pointer after a new load would be answered from the old
    // cache.
    m_lastName = nullptr;
    m_lastIndex = 0;
    m_countName = nullptr;
    m_countResult = 0;
    m_groups.clear();
}

// The pointer stays good while other groups are added, as a list does not move its elements.
CMediaLibrary::Group* CMediaLibrary::findGroup(const char* name)
{
    for (Group& group : m_groups)
        if (std::strcmp(group.name, name) == 0)
            return &group;
    return nullptr;
}

bool CMediaLibrary::AddGroup(const char* name, void* const* members, int n)
{
    if (name == nullptr)
        return false;
    // Ignores case, while findGroup compares exactly, so a group's name must be spelled alike
    // wherever it is used.
    for (const Group& group : m_groups)
        if (::strcasecmp(group.name, name) == 0)
            return false;
    // Only the pointer is stored; the name must outlive the group.
    m_groups.push_back(Group{ name, {} });
    for (int i = 0; members != nullptr && i < n; ++i)
        if (members[i] != nullptr)
            AddToGroup(name, members[i]);
    return true;
}

bool CMediaLibrary::AddToGroup(const char* name, void* object)
{
    Group* group = name != nullptr ? findGroup(name) : nullptr;
    if (group == nullptr)
        return false;
    // Keeps an object in the group once: adding a to a, b, c gives b, c, a.
    std::erase(group->members, object);
    group->members.push_back(object);
    return true;
}

void CMediaLibrary::ForEachInGroup(const char* name, MediaGroupFunction fn, float amount, int code, int limit)
{
    if (name == nullptr || fn == nullptr)
        return;
    for (const Group& group : m_groups) {
        // fn must not add to the group being walked, since that changes the vector under the loop.
        if (std::strcmp(group.name, name) == 0)
            for (void* member : group.members)
                fn(member, amount, code);
        // Every group passed counts, matching or not: limit 2 looks at the first two, and 0 or
        // less still looks at the first.
        if (limit-- <= 1)
            break;
    }
}
