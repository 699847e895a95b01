// The read-file's archive mode and what a read-file opened under it holds.
#include "media/ArchiveMode.h"

#include "media/DiskPath.h"
#include "media/RarPackage.h"

#include <mutex>

namespace {

inline constexpr std::size_t kArchiveModeChars = 519;

// Set by ResolveForFileSystem before every engine load; the mutex only keeps a reader on another
// thread from seeing half a text.
std::mutex g_modeMutex;
ArchiveModeState g_mode;

std::string clipped(const char* text)
{
    if (text == nullptr)
        return {};
    std::string copy(text);
    if (copy.size() > kArchiveModeChars)
        copy.resize(kArchiveModeChars);
    return copy;
}

void turnOff()
{
    std::lock_guard lock(g_modeMutex);
    g_mode.on = false;
}

} // namespace

extern "C" void CReadFile_SetRARArchiveFilenameAndPassword(const char* archive, const char* password)
{
    std::lock_guard lock(g_modeMutex);
    g_mode = ArchiveModeState{};
    if (archive == nullptr)
        return;
    g_mode.archive = clipped(archive);
    g_mode.password = clipped(password);
    g_mode.on = true;
}

ArchiveModeState getArchiveMode()
{
    std::lock_guard lock(g_modeMutex);
    return g_mode;
}

ReadFileSource openReadFileSource(const char* fileName)
{
    ReadFileSource source;
    if (fileName == nullptr)
        return source;
    const ArchiveModeState mode = getArchiveMode();
    if (!mode.on) {
        source.diskPath = findDiskFile(fileName);
        source.kind = source.diskPath.empty() ? ReadFileSource::Kind::NotOpen : ReadFileSource::Kind::Disk;
        return source;
    }
    switch (readPackageMember(mode.archive, fileName, mode.password, source.bytes)) {
    case PackageStatus::Ok:
        source.kind = ReadFileSource::Kind::Memory;
        break;
    case PackageStatus::NotFound:
        source.bytes.clear();
        source.kind = ReadFileSource::Kind::Memory;   // empty: the engine's loader fails and warns
        break;
    case PackageStatus::BadData:
    case PackageStatus::WrongPassword:
    case PackageStatus::Unsupported:
        turnOff();
        source.bytes.clear();
        break;
    case PackageStatus::OpenFailed:
        source.bytes.clear();
        break;
    }
    return source;
}
