// Locator resolution for the 3D engine: loose file first, then the named or the default package.
#include "media/MediaLocator.h"

#include "media/ArchiveMode.h"
#include "media/DiskPath.h"
#include "media/PackageSettings.h"

#include <cstring>
#include <strings.h>

namespace {

// The one result buffer of ResolveForFileSystem (main thread, overwritten by each call).
std::string g_resolved;

// The lower-case spelling is searched through the whole locator first, so it wins even when
// ".VMZ::" stands earlier. Mixed case is not recognised.
const char* findPackageSeparator(const char* locator)
{
    const char* at = std::strstr(locator, ".vmz::");
    return at != nullptr ? at : std::strstr(locator, ".VMZ::");
}

std::string withRoot(const std::string& path)
{
    const char* root = GetMediaRoot();
    return root != nullptr ? std::string(root) + "/" + path : path;
}

} // namespace

// The locator must not be null. With the root "data", "a.png" becomes "data/a.png", while
// "Data/a.png" is returned unchanged.
std::string applyMediaRoot(const char* locator)
{
    const char* root = GetMediaRoot();
    if (root == nullptr || ::strncasecmp(locator, root, std::strlen(root)) == 0)
        return locator;
    return std::string(root) + "/" + locator;
}

bool splitPackageLocator(const char* locator, std::string& archive, std::string& member)
{
    const char* at = locator != nullptr ? findPackageSeparator(locator) : nullptr;
    if (at == nullptr)
        return false;
    // Four characters keep ".vmz" in the archive name and six skip the "::" as well:
    // "a.vmz::b/c.x" gives "a.vmz" and "b/c.x".
    archive.assign(locator, at + 4);
    member.assign(at + 6);
    return true;
}

bool splitZipLocator(const char* locator, std::string& archive, std::string& member)
{
    if (locator == nullptr)
        return false;
    for (const char* at = std::strstr(locator, "::"); at != nullptr; at = std::strstr(at + 1, "::")) {
        // The distance test prevents reading before the start of the locator. Separators without
        // ".zip" in front are passed over: "x::y.zip::z" gives "x::y.zip" and "z".
        if (at - locator >= 4 && ::strncasecmp(at - 4, ".zip", 4) == 0) {
            archive.assign(locator, at);
            member.assign(at + 2);
            return true;
        }
    }
    return false;
}

const char* ResolveForFileSystem(const char* locator)
{
    // A refused locator returns before the archive mode is touched, so the earlier setting stays.
    if (locator == nullptr || std::strlen(locator) > kMaxLocatorLength)
        return nullptr;
    const std::string path = applyMediaRoot(locator);
    const std::string loose = findDiskFile(path);
    if (!loose.empty()) {
        // A package selected by an earlier call must be cleared, or the path of a loose file would
        // be paired with that archive.
        CReadFile_SetRARArchiveFilenameAndPassword(nullptr, nullptr);
        g_resolved = loose;
        return g_resolved.c_str();
    }
    std::string archive;
    std::string member;
    if (splitPackageLocator(locator, archive, member)) {
        CReadFile_SetRARArchiveFilenameAndPassword(withRoot(archive).c_str(), GetPackagePassword());
        g_resolved = member;
        return g_resolved.c_str();
    }
    // Nothing checks that the package holds the member, so a non-null result does not prove that
    // the media exists.
    CReadFile_SetRARArchiveFilenameAndPassword(GetPackageName(), GetPackagePassword());
    g_resolved = locator;
    return g_resolved.c_str();
}
