// The archive mode inside the engine: member reads into memory-backed read-files.
#include "graphics/CArchiveFileSystem.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "graphics/PictureCheck.h"
#include "log/ErrorLog.h"
#include "media/ArchiveMode.h"
#include "media/MediaLocator.h"

#include <irrlicht/IFileList.h>
#include <irrlicht/IFileSystem.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace irr;

CMemoryReadFile::CMemoryReadFile(MediaBytes bytes, const io::path& name) : m_bytes(std::move(bytes)), m_name(name) {}

s32 CMemoryReadFile::read(void* buffer, u32 sizeToRead)
{
    const long left = getSize() - m_position;
    const long count = std::min<long>(static_cast<long>(sizeToRead), left);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, m_bytes.data() + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return static_cast<s32>(count);
}

bool CMemoryReadFile::seek(long finalPos, bool relativeMovement)
{
    const long target = relativeMovement ? m_position + finalPos : finalPos;
    if (target < 0 || target > getSize())
        return false;
    m_position = target;
    return true;
}

std::string nameAsTheGameGaveIt(const char* engineName)
{
    std::string name = engineName ? engineName : "";
    std::string working = CEngine::get().getWorkingFolder();
    if (!working.empty() && working.back() != '/')
        working += '/';
    if (!working.empty() && name.rfind(working, 0) == 0)
        name.erase(0, working.size());
    while (name.rfind("./", 0) == 0)
        name.erase(0, 2);
    return name;
}

std::string engineFileName(const char* locator)
{
    const char* resolved = ResolveForFileSystem(locator);
    if (resolved == nullptr)
        return {};
    std::string name = resolved;
    if (getArchiveMode().on)
        std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

CArchiveFileSystem::CArchiveFileSystem(io::IFileSystem* fileSystem) : m_fileSystem(fileSystem)
{
    m_emptyList = fileSystem->createEmptyFileList("", true, true);
}

CArchiveFileSystem::~CArchiveFileSystem()
{
    if (m_emptyList)
        m_emptyList->drop();
}

namespace {

// What the engine is handed in place of a refused picture: zeros, which no image loader takes
// for any format, so it neither decodes the picture nor opens the name from disk behind us.
constexpr std::size_t kRefusedPictureBytes = 64;

// A picture is checked before any decoder sees it; a refusal is one log line and a load failure.
bool isRefusedPicture(const std::string& name, const MediaBytes& bytes)
{
    const char* why = refusePicture(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (why == nullptr)
        return false;
    logError("GEng", "Picture %s refused: %s", name.c_str(), why);
    return true;
}

bool isRefusedDiskPicture(const std::string& name, const std::string& diskPath)
{
    if (!isPictureName(name))
        return false;
    std::string bytes;
    if (!readWholeFile(diskPath, bytes))
        return false;   // the engine's own open reports it
    return isRefusedPicture(name, MediaBytes(bytes.begin(), bytes.end()));
}

} // namespace

io::IReadFile* CArchiveFileSystem::createAndOpenFile(const io::path& filename)
{
    // Opening a loose file goes back through the engine's file system, which asks us first.
    static thread_local bool opening = false;
    if (opening)
        return nullptr;
    const bool archiveMode = getArchiveMode().on;
    const std::string name = archiveMode ? nameAsTheGameGaveIt(filename.c_str()) : std::string(filename.c_str());
    ReadFileSource source = openReadFileSource(name.c_str());
    switch (source.kind) {
    case ReadFileSource::Kind::Memory:
        if (!source.bytes.empty() && isRefusedPicture(name, source.bytes))
            return new CMemoryReadFile(MediaBytes(kRefusedPictureBytes, 0), filename);
        return new CMemoryReadFile(std::move(source.bytes), filename);
    case ReadFileSource::Kind::Disk:
        // The loose file as found on disk (its letter case may differ from the request).
    {
        if (isRefusedDiskPicture(name, source.diskPath))
            return new CMemoryReadFile(MediaBytes(kRefusedPictureBytes, 0), filename);
        opening = true;
        io::IReadFile* file = m_fileSystem->createAndOpenFile(source.diskPath.c_str());
        opening = false;
        return file;
    }
    default:
        return nullptr;
    }
}

io::IReadFile* CArchiveFileSystem::createAndOpenFile(u32 index)
{
    (void)index;
    return nullptr;
}

CArchiveFileSystem* CArchiveFileSystem::install(io::IFileSystem* fileSystem)
{
    if (fileSystem == nullptr)
        return nullptr;
    auto* archive = new CArchiveFileSystem(fileSystem);
    fileSystem->addFileArchive(archive);
    // Ours must be asked first, before any archive the engine opened itself.
    const u32 count = fileSystem->getFileArchiveCount();
    if (count > 1)
        fileSystem->moveFileArchive(count - 1, -static_cast<s32>(count - 1));
    // Kept alive for the engine's lifetime: the file system holds it without taking a reference.
    return archive;
}
