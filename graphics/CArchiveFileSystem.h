// The engine's read-files in archive mode: a file archive of our own, first in the engine's list,
// that opens every file the engine asks for from the package the archive mode names.
#pragma once

#include <irrlicht/IFileArchive.h>
#include <irrlicht/IReadFile.h>

#include "media/MediaBytes.h"

#include <string>

namespace irr::io { class IFileSystem; }

/// A read-file over a whole member held in memory; frees it when dropped.
class CMemoryReadFile : public irr::io::IReadFile {
public:
    CMemoryReadFile(MediaBytes bytes, const irr::io::path& name);

    irr::s32 read(void* buffer, irr::u32 sizeToRead) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override { return static_cast<long>(m_bytes.size()); }
    long getPos() const override { return m_position; }
    const irr::io::path& getFileName() const override { return m_name; }

private:
    MediaBytes m_bytes;
    long m_position = 0;
    irr::io::path m_name;
};

/// A name the engine made absolute (its loaders prefix the working folder or "./") as the game or
/// a model file gave it: the package member's name, and the texture name that materials are
/// found by.
std::string nameAsTheGameGaveIt(const char* engineName);

/// The name to hand the engine's loaders for a locator: ResolveForFileSystem's result, with a
/// package member's folders joined by "\\". The engine makes names absolute through the disk
/// before asking the archive, which cuts a name at its first folder that is not on disk; one
/// path component survives whole, and members match "\\" and "/" alike. Empty when the locator
/// does not resolve.
std::string engineFileName(const char* locator);

class CArchiveFileSystem : public irr::io::IFileArchive {
public:
    explicit CArchiveFileSystem(irr::io::IFileSystem* fileSystem);
    ~CArchiveFileSystem() override;

    /// With the archive mode on: the member of that name, memory-backed (empty when the package
    /// has no such member; null on bad data, which turns the mode off). Mode off: the loose file
    /// (found without regard to letter case), or null.
    irr::io::IReadFile* createAndOpenFile(const irr::io::path& filename) override;
    irr::io::IReadFile* createAndOpenFile(irr::u32 index) override;
    const irr::io::IFileList* getFileList() const override { return m_emptyList; }

    /// Registers an archive with the engine's file system, first in its search order.
    static CArchiveFileSystem* install(irr::io::IFileSystem* fileSystem);

private:
    irr::io::IFileSystem* m_fileSystem = nullptr;   // the engine's; outlives this archive
    irr::io::IFileList* m_emptyList = nullptr;
};
