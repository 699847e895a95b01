// Asking each source in the game's order what it lacks.
#include "SourceDiagnosis.h"

#include "media/DiskPath.h"
#include "media/MediaLocator.h"
#include "media/PackageSettings.h"
#include "media/RarPackage.h"
#include "media/ZipPackage.h"

#include <cstdio>

namespace {

// Repeats the search for a locator's bytes after something failed to open and turns the first
// obstacle into words. whyNotFound tries the disk, then a package or zip archive named in the
// locator, then the default package; packageFailure and zipFailure attempt a real read and throw
// the bytes away. An empty string means the bytes were found, and reportUnopened takes that to
// mean that their format is at fault.
std::string packageFailure(const std::string& archive, const std::string& member, const char* password)
{
    MediaBytes bytes;
    const PackageStatus status = readPackageMember(archive, member, password, bytes);
    switch (status) {
    case PackageStatus::Ok:
        return {};
    case PackageStatus::OpenFailed:
        // A package that did not open is either absent or unusable; looking for it on disk tells
        // the two apart.
        return findDiskFile(archive).empty() ? "no package " + archive : archive + " " + describePackageStatus(status);
    case PackageStatus::NotFound:
        return "no member " + member + " in " + archive;
    case PackageStatus::WrongPassword:
        return "wrong password for " + archive;
    default:
        return member + " in " + archive + ": " + describePackageStatus(status);
    }
}

std::string zipFailure(const std::string& archive, const std::string& member, const char* password)
{
    MediaBytes bytes;
    // The result is only yes or no, so the message below has to list several possible causes once
    // the archive is known to exist.
    if (ReadZipMember(archive.c_str(), member.c_str(), password, bytes))
        return {};
    if (findDiskFile(archive).empty())
        return "no zip archive " + archive;
    return "cannot read " + member + " from " + archive + " (no such member, damaged data or a wrong password)";
}

} // namespace

std::string whyNotFound(const char* locator, const char* password)
{
    if (!findDiskFile(locator).empty())
        return {};
    std::string archive;
    std::string member;
    // A locator that names its own archive is settled there; the default package is not tried for
    // it.
    if (splitPackageLocator(locator, archive, member))
        return packageFailure(archive, member, password);
    if (splitZipLocator(locator, archive, member))
        return zipFailure(archive, member, password);
    const std::string onDisk = std::string("no file ") + locator + " on disk";
    // With no default package set, the disk was the last place to look.
    if (GetPackageName()[0] == '\0')
        return onDisk;
    const std::string fromPackage = packageFailure(GetPackageName(), locator, password);
    // An empty answer from the default package means the member was read, so the missing disk file
    // no longer matters. Otherwise both reasons are joined, since either place would have done.
    return fromPackage.empty() ? std::string() : onDisk + ", and " + fromPackage;
}

void reportUnopened(const char* what, const char* locator, const char* password)
{
    // The lookup runs anew here, so the message tells what is true now, not at the time of the
    // failed open.
    const std::string why = whyNotFound(locator, password);
    std::fprintf(stderr, "torbelle-media: cannot open %s %s: %s\n", what, locator,
                 why.empty() ? "its bytes are there, but not in a form the game plays" : why.c_str());
}
