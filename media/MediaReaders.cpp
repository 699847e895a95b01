// The readers by consumer and their search orders; loose files always come first.
#include "media/MediaReaders.h"

#include "media/DiskPath.h"
#include "media/MediaLocator.h"
#include "media/PackageSettings.h"
#include "media/RarPackage.h"
#include "media/ZipPackage.h"

#include <cstring>

namespace {

// A ".vmz::" locator is settled by that package alone: if its read fails, the zip form is not
// tried. The public readers replace a null password with "" before calling.
bool readNamedPackage(const char* locator, const char* password, bool zipToo, MediaSource& source)
{
    std::string archive;
    std::string member;
    if (splitPackageLocator(locator, archive, member))
        return readPackageMember(archive, member, password, source.bytes) == PackageStatus::Ok;
    if (zipToo && splitZipLocator(locator, archive, member))
        return ReadZipMember(archive.c_str(), member.c_str(), password, source.bytes);
    return false;
}

// The whole locator serves as the member name, including any "::" in it. An empty package name
// means there is no default to search.
bool readDefaultPackage(const char* locator, const char* password, MediaSource& source)
{
    const char* package = GetPackageName();
    if (package[0] == '\0')
        return false;
    return readPackageMember(package, locator, password, source.bytes) == PackageStatus::Ok;
}

// With wantBytes false only the path is found and the file is not read, which suits a consumer
// that opens it itself.
bool readLoose(const char* locator, bool wantBytes, MediaSource& source)
{
    source.diskPath = findDiskFile(locator);
    if (source.diskPath.empty())
        return false;
    if (wantBytes && !readDiskFile(source.diskPath, source.bytes)) {
        // The callers go on to try packages with the same source, so a path left here would end up
        // in a result that came from memory.
        source.diskPath.clear();
        return false;
    }
    return true;
}

bool usable(const char* locator)
{
    return locator != nullptr && locator[0] != '\0' && std::strlen(locator) <= kMaxLocatorLength;
}

// Moves the caller's source out, so the bytes are not copied; the caller must return at once and
// not use it again.
MediaSource found(MediaSource& source, MediaSource::Kind kind)
{
    source.kind = kind;
    return std::move(source);
}

} // namespace

// The "::" decides the route alone: such a locator is looked up only in its named package, any
// other only on disk. The default package is not consulted.
MediaSource readImage2D(const char* locator, const char* password)
{
    MediaSource source;
    if (!usable(locator))
        return source;
    if (std::strstr(locator, "::") != nullptr) {
        if (readNamedPackage(locator, password != nullptr ? password : "", true, source))
            return found(source, MediaSource::Kind::Memory);
        // Failure returns a fresh source, so nothing a failed read may have left in the working
        // one reaches the caller.
        return MediaSource{};
    }
    if (readLoose(locator, true, source))
        return found(source, MediaSource::Kind::Disk);
    return MediaSource{};
}

MediaSource readSound(const char* locator, const char* password)
{
    MediaSource source;
    if (!usable(locator))
        return source;
    const char* pw = password != nullptr ? password : "";
    if (readLoose(locator, true, source))
        return found(source, MediaSource::Kind::Disk);
    // When the named package fails, or the locator names none, the full locator is still tried as
    // a member of the default package.
    if (readNamedPackage(locator, pw, true, source) || readDefaultPackage(locator, pw, source))
        return found(source, MediaSource::Kind::Memory);
    return MediaSource{};
}

MediaSource readVideo(const char* locator, const char* password, bool inMemory)
{
    MediaSource source;
    if (!usable(locator))
        return source;
    const char* pw = password != nullptr ? password : "";
    // inMemory affects loose files only: when false, the result carries just diskPath. Package
    // members have no path of their own, so they are read into bytes either way.
    if (readLoose(locator, inMemory, source))
        return found(source, MediaSource::Kind::Disk);
    // Zip locators are not split for video; false leaves ".vmz::" as the only named form.
    if (readNamedPackage(locator, pw, false, source) || readDefaultPackage(locator, pw, source))
        return found(source, MediaSource::Kind::Memory);
    return MediaSource{};
}

// Follows the search order of ResolveForFileSystem(), but reads the bytes itself and does not
// touch the archive mode.
MediaSource readEngineMedia(const char* locator, const char* password)
{
    MediaSource source;
    if (!usable(locator))
        return source;
    const char* pw = password != nullptr ? password : "";
    // The media root applies to the loose lookup only; the package lookups below use the locator
    // as given.
    if (readLoose(applyMediaRoot(locator).c_str(), true, source))
        return found(source, MediaSource::Kind::Disk);
    std::string archive;
    std::string member;
    if (splitPackageLocator(locator, archive, member)) {
        if (readPackageMember(archive, member, pw, source.bytes) == PackageStatus::Ok)
            return found(source, MediaSource::Kind::Memory);
        // Unlike readSound(), a named package that lacks the member ends the search without trying
        // the default one.
        return MediaSource{};
    }
    if (readDefaultPackage(locator, pw, source))
        return found(source, MediaSource::Kind::Memory);
    return MediaSource{};
}
