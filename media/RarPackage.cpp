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
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanos = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

bool identify(const std::string& path, FileIdentity& identity)
{
    struct stat info {};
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
inline constexpr std::size_t kMaxCachedIndexes = 32;

std::string encryptedKey(const std::string& path, const std::string& password)
{
    return path + '\0' + password;
}

std::shared_ptr<const CachedIndex> cachedIndex(const std::string& key, const FileIdentity& identity)
{
    std::lock_guard lock(g_indexMutex);
    const auto it = g_indexes.find(key);
    if (it == g_indexes.end())
        return nullptr;
    if (it->second->identity == identity)
        return it->second;
    g_indexes.erase(it);
    return nullptr;
}

/// The index of the archive at path, from the cache or from one walk over its headers.
PackageStatus indexFor(const std::string& path, const std::string& password, std::shared_ptr<const CachedIndex>& out)
{
    FileIdentity identity;
    if (!identify(path, identity))
        return PackageStatus::OpenFailed;
    if ((out = cachedIndex(path, identity)) || (out = cachedIndex(encryptedKey(path, password), identity)))
        return PackageStatus::Ok;
    const CRarSource source(path);
    auto fresh = std::make_shared<CachedIndex>();
    fresh->identity = identity;
    const PackageStatus status = readRarIndex(source, password, fresh->index);
    if (status != PackageStatus::Ok)
        return status;
    std::lock_guard lock(g_indexMutex);
    if (g_indexes.size() >= kMaxCachedIndexes)
        g_indexes.clear();
    g_indexes[fresh->index.headerEncrypted ? encryptedKey(path, password) : path] = fresh;
    out = std::move(fresh);
    return PackageStatus::Ok;
}

/// The first non-folder entry that the wanted name matches; when there is none, NotFound, or
/// BadData should the walk have stopped at damage before reaching it.
PackageStatus findMember(const RarIndex& index, const std::string& member, std::size_t& which)
{
    for (std::size_t i = 0; i < index.members.size(); ++i) {
        if (!index.members[i].directory && rarNameMatches(index.members[i].name, member)) {
            which = i;
            return PackageStatus::Ok;
        }
    }
    return index.damaged ? PackageStatus::BadData : PackageStatus::NotFound;
}

PackageStatus readFromIndex(const std::string& path, const RarIndex& index, const std::string& member,
                            const std::string& password, MediaBytes& bytes)
{
    std::size_t which = 0;
    if (const PackageStatus status = findMember(index, member, which); status != PackageStatus::Ok)
        return status;
    const CRarSource source(path);
    if (!source.isOpen())
        return PackageStatus::OpenFailed;
    return readRarMember(source, index, which, password, bytes);
}

} // namespace

PackageStatus readPackageMember(const std::string& archive, const std::string& member,
                                const std::string& password, MediaBytes& bytes)
{
    bytes.clear();
    const std::string path = findDiskFile(archive);
    if (path.empty() || member.empty())
        return path.empty() ? PackageStatus::OpenFailed : PackageStatus::NotFound;
    std::shared_ptr<const CachedIndex> cached;
    const PackageStatus status = indexFor(path, password, cached);
    if (status != PackageStatus::Ok)
        return status;
    return readFromIndex(path, cached->index, member, password, bytes);
}

bool ReadPackageMember(const char* archive, const char* member, MediaBytes& bytes)
{
    if (archive == nullptr || member == nullptr)
        return false;
    return readPackageMember(archive, member, GetPackagePassword(), bytes) == PackageStatus::Ok;
}

PackageStatus readPackageMemberUncached(const std::string& archive, const std::string& member,
                                        const std::string& password, MediaBytes& bytes)
{
    bytes.clear();
    clearRarKeyCache();
    const std::string path = findDiskFile(archive);
    const CRarSource source(path);
    RarIndex index;
    const PackageStatus status = readRarIndex(source, password, index);
    if (status != PackageStatus::Ok)
        return status;
    std::size_t which = 0;
    if (const PackageStatus found = findMember(index, member, which); found != PackageStatus::Ok)
        return found;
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
    return !cached->index.damaged;
}

void clearPackageCaches()
{
    {
        std::lock_guard lock(g_indexMutex);
        g_indexes.clear();
    }
    clearRarKeyCache();
}
