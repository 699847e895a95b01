// The package front door: archive indexes cached by file identity, lookups by the member rules.
#include "media/RarPackage.h"

#include "media/DiskPath.h"
#include "media/PackageSettings.h"
#include "media/RarIndex.h"
#include "media/RarMemberReader.h"

#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

/// What identifies one version of an archive file on disk.
struct FileIdentity {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanos = 0;
    // The change time also moves when a file is rewritten and its modification time set back, a
    // case that the modification time alone would miss.
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanos = 0;
    // Tells apart a file that was replaced by another one under the same path.
    std::uint64_t inode = 0;

    // The defaulted comparison covers each field, so one added later takes part in it without
    // further work.
    bool operator==(const FileIdentity&) const = default;
};

bool identify(const std::string& path, FileIdentity& identity)
{
    struct stat info {};
    // Only regular files qualify; a folder or device at the path is reported as not identified.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanos = info.st_mtim.tv_nsec;
    identity.changedSeconds = info.st_ctim.tv_sec;
    identity.changedNanos = info.st_ctim.tv_nsec;
    identity.inode = info.st_ino;
    return true;
}

struct CachedIndex {
    FileIdentity identity;
    RarIndex index;
};

// Readers on any thread share the cache; an index is immutable once stored.
std::mutex g_indexMutex;
// Keyed by path; archives with encrypted headers by path and password, since the index is
// only readable with the right one.
std::map<std::string, std::shared_ptr<const CachedIndex>> g_indexes;
// When the map is full it is emptied rather than trimmed, so there is no record of use to
// maintain.
inline constexpr std::size_t kMaxCachedIndexes = 32;

std::string encryptedKey(const std::string& path, const std::string& password)
{
    // A path cannot contain a zero byte, so the separator keeps "a" with "bc" apart from "ab" with
    // "c", and no such key can equal a plain path.
    return path + '\0' + password;
}

std::shared_ptr<const CachedIndex> cachedIndex(const std::string& key, const FileIdentity& identity)
{
    std::lock_guard lock(g_indexMutex);
    const auto it = g_indexes.find(key);
    if (it == g_indexes.end())
        return nullptr;
    // The shared pointer keeps the index alive for this reader even if another thread erases the
    // entry or clears the map.
    if (it->second->identity == identity)
        return it->second;
    // The file has changed since it was indexed; removing the entry makes indexFor walk the
    // headers again.
    g_indexes.erase(it);
    return nullptr;
}

/// The index of the archive at path, from the cache or from one walk over its headers.
PackageStatus indexFor(const std::string& path, const std::string& password, std::shared_ptr<const CachedIndex>& out)
{
    // Taken before the walk: should the file change during it, the stored identity is the older
    // one, and the next lookup discards the entry.
    FileIdentity identity;
    if (!identify(path, identity))
        return PackageStatus::OpenFailed;
    // An archive with readable headers is found under its path whatever the password. One with
    // encrypted headers is found only under the path together with the password that opened it.
    if ((out = cachedIndex(path, identity)) || (out = cachedIndex(encryptedKey(path, password), identity)))
        return PackageStatus::Ok;
    const CRarSource source(path);
    auto fresh = std::make_shared<CachedIndex>();
    fresh->identity = identity;
    // The walk runs without the lock, so a slow archive does not hold up lookups of others. Two
    // threads may index the same file at once; the later store then replaces the earlier, and each
    // keeps a usable pointer.
    const PackageStatus status = readRarIndex(source, password, fresh->index);
    if (status != PackageStatus::Ok)
        return status;
    std::lock_guard lock(g_indexMutex);
    if (g_indexes.size() >= kMaxCachedIndexes)
        g_indexes.clear();
    // Which key applies is known only after the walk, when the index says whether the headers were
    // encrypted.
    g_indexes[fresh->index.headerEncrypted ? encryptedKey(path, password) : path] = fresh;
    out = std::move(fresh);
    return PackageStatus::Ok;
}

/// How a member is looked for: by the game's rule, or exactly first (an operator's tool).
enum class NameRule { Game, ExactFirst };

/// The first non-folder entry that the wanted name matches; when there is none, NotFound, or
/// BadData should the walk have stopped at damage before reaching it.
PackageStatus findMember(const RarIndex& index, const std::string& member, NameRule rule, std::size_t& which)
{
    if (rule == NameRule::ExactFirst) {
        // The exact pass covers the whole list before the looser rule is tried. With "A.txt"
        // stored before "a.txt", a request for "a.txt" gets the second entry here, but the first
        // under the game's rule.
        for (std::size_t i = 0; i < index.members.size(); ++i) {
            if (!index.members[i].directory && index.members[i].name == member) {
                which = i;
                return PackageStatus::Ok;
            }
        }
    }
    for (std::size_t i = 0; i < index.members.size(); ++i) {
        if (!index.members[i].directory && rarNameMatches(index.members[i].name, member)) {
            which = i;
            return PackageStatus::Ok;
        }
    }
    // In a damaged index the name may lie beyond the point where the walk stopped, so its absence
    // is not proven.
    return index.damaged ? PackageStatus::BadData : PackageStatus::NotFound;
}

// The decoded stream of the last solid RAR 5.0 archive read; one only, which bounds the memory.
struct CachedSolidStream {
    std::string key;   // path and password: encrypted data decodes only with the right one
    FileIdentity identity;
    std::shared_ptr<const RarSolidStream> stream;
};
// Guards g_solid, and is separate from the index lock so that a long decode does not block index
// lookups.
std::mutex g_solidMutex;
CachedSolidStream g_solid;
// Larger solid archives are read member by member, each decoding the files before it.
inline constexpr std::uint64_t kMaxSolidStreamBytes = 256ull * 1024 * 1024;

bool decodesThroughStream(const RarIndex& index, const RarMember& member)
{
    // Stored members need no decoding and are read directly. RAR 4 is left out because later files
    // of its solid streams are refused anyway.
    return index.solid && index.format == RarFormat::Rar5 && member.method != 0
        && solidStreamBytes(index) <= kMaxSolidStreamBytes;
}

std::shared_ptr<const RarSolidStream> solidStreamFor(const CachedIndex& cached, const CRarSource& source,
                                                     const std::string& path, const std::string& password)
{
    const std::string key = encryptedKey(path, password);
    // Held through the decode on purpose: a second reader of the same archive waits and then takes
    // the finished stream instead of decoding it again. Readers that need another solid stream
    // wait too.
    std::lock_guard lock(g_solidMutex);
    if (g_solid.stream && g_solid.key == key && g_solid.identity == cached.identity)
        return g_solid.stream;
    // Failures are kept along with the data, as each member's status is part of the stream.
    // Repeating a read with the same wrong password therefore does not decode again.
    g_solid = { key, cached.identity,
                std::make_shared<const RarSolidStream>(decodeRarSolidStream(source, cached.index, password)) };
    return g_solid.stream;
}

PackageStatus readAt(const std::string& path, const CachedIndex& cached, std::size_t which,
                     const std::string& password, MediaBytes& bytes)
{
    const CRarSource source(path);
    if (!source.isOpen())
        return PackageStatus::OpenFailed;
    const RarIndex& index = cached.index;
    std::shared_ptr<const RarSolidStream> stream;
    // The bound is tested before the member is looked at; a position out of range goes on to
    // readRarMember, which answers NotFound.
    if (which < index.members.size() && decodesThroughStream(index, index.members[which]))
        stream = solidStreamFor(cached, source, path, password);
    // The raw pointer may be null and is borrowed for this call only; the local shared pointer
    // keeps the stream alive even if g_solid is replaced meanwhile.
    return readRarMember(source, index, which, password, bytes, stream.get());
}

PackageStatus readByName(const std::string& archive, const std::string& member, const std::string& password,
                         NameRule rule, MediaBytes& bytes)
{
    bytes.clear();
    const std::string path = findDiskFile(archive);
    // A missing archive takes precedence over an empty member name when both apply.
    if (path.empty() || member.empty())
        return path.empty() ? PackageStatus::OpenFailed : PackageStatus::NotFound;
    // Holding this pointer to the end keeps the index valid through the search and the read, even
    // if the caches are cleared in between.
    std::shared_ptr<const CachedIndex> cached;
    if (const PackageStatus status = indexFor(path, password, cached); status != PackageStatus::Ok)
        return status;
    std::size_t which = 0;
    if (const PackageStatus status = findMember(cached->index, member, rule, which); status != PackageStatus::Ok)
        return status;
    return readAt(path, *cached, which, password, bytes);
}

} // namespace

const char* describePackageStatus(PackageStatus status)
{
    // There is no default case, so a compiler can warn when a new status has no text; the return
    // after the switch covers values outside the enumeration.
    switch (status) {
    case PackageStatus::Ok:            return "read";
    case PackageStatus::NotFound:      return "no such member";
    case PackageStatus::BadData:       return "damaged data or a wrong password";
    case PackageStatus::OpenFailed:    return "cannot be opened as a RAR archive";
    case PackageStatus::WrongPassword: return "wrong password";
    case PackageStatus::Unsupported:
        return "a later member of a solid RAR 4 (RAR 2.9 format) archive, which cannot be decoded here";
    }
    return "unknown result";
}

PackageStatus readPackageMember(const std::string& archive, const std::string& member,
                                const std::string& password, MediaBytes& bytes)
{
    return readByName(archive, member, password, NameRule::Game, bytes);
}

PackageStatus readPackageMemberExact(const std::string& archive, const std::string& member,
                                     const std::string& password, MediaBytes& bytes)
{
    return readByName(archive, member, password, NameRule::ExactFirst, bytes);
}

PackageStatus readPackageMemberAt(const std::string& archive, std::size_t position, const std::string& password,
                                  MediaBytes& bytes)
{
    bytes.clear();
    const std::string path = findDiskFile(archive);
    std::shared_ptr<const CachedIndex> cached;
    if (path.empty())
        return PackageStatus::OpenFailed;
    if (const PackageStatus status = indexFor(path, password, cached); status != PackageStatus::Ok)
        return status;
    // Positions count folders, as in the list from listPackageMembers. A folder's position passes
    // this test and gets NotFound from readRarMember.
    if (position >= cached->index.members.size())
        return PackageStatus::NotFound;
    return readAt(path, *cached, position, password, bytes);
}

bool ReadPackageMember(const char* archive, const char* member, MediaBytes& bytes)
{
    // A std::string must not be built from a null pointer, so the test has to precede the
    // conversions in the call below.
    if (archive == nullptr || member == nullptr)
        return false;
    return readPackageMember(archive, member, GetPackagePassword(), bytes) == PackageStatus::Ok;
}

PackageStatus readPackageMemberUncached(const std::string& archive, const std::string& member,
                                        const std::string& password, MediaBytes& bytes)
{
    bytes.clear();
    // The key cache is shared, so this also costs other readers their derived keys, which they
    // then have to derive again.
    clearRarKeyCache();
    const std::string path = findDiskFile(archive);
    const CRarSource source(path);
    RarIndex index;
    const PackageStatus status = readRarIndex(source, password, index);
    if (status != PackageStatus::Ok)
        return status;
    std::size_t which = 0;
    if (const PackageStatus found = findMember(index, member, NameRule::Game, which); found != PackageStatus::Ok)
        return found;
    // No stream is passed, so a packed member of a solid RAR 5.0 archive decodes the files before
    // it on each call.
    return readRarMember(source, index, which, password, bytes);
}

bool listPackageMembers(const std::string& archive, const std::string& password,
                        std::vector<PackageMemberInfo>& members)
{
    members.clear();
    std::shared_ptr<const CachedIndex> cached;
    const std::string path = findDiskFile(archive);
    if (path.empty() || indexFor(path, password, cached) != PackageStatus::Ok)
        return false;
    for (const RarMember& m : cached->index.members)
        members.push_back({ m.name, m.unpackedSize, m.packedSize, m.method, m.encrypted, m.directory });
    // For a damaged index the result is false, yet members still holds the entries read before the
    // damage.
    return !cached->index.damaged;
}

void preparePackage(const std::string& archive, const std::string& password)
{
    std::vector<PackageMemberInfo> members;
    listPackageMembers(archive, password, members);
    // The list's size stands for "none chosen yet". Packed sizes of 900, 40 and 40 select the
    // second file, since only a strictly smaller one replaces the choice.
    std::size_t smallest = members.size();
    for (std::size_t i = 0; i < members.size(); ++i)
        if (!members[i].directory && (smallest == members.size() || members[i].packedSize < members[smallest].packedSize))
            smallest = i;
    MediaBytes bytes;
    // The bytes and status are discarded; the read is made for the caches it fills. An empty list,
    // or one with folders only, leaves nothing to read.
    if (smallest < members.size())
        readPackageMemberAt(archive, smallest, password, bytes);
}

void clearPackageCaches()
{
    {
        // Each lock has its own scope, so the two are never held together here and no locking
        // order arises between them.
        std::lock_guard lock(g_indexMutex);
        g_indexes.clear();
    }
    {
        std::lock_guard lock(g_solidMutex);
        g_solid = {};
    }
    clearRarKeyCache();
}
