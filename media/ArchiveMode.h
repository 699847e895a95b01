// The archive mode of the 3D engine's read-file: which package (and password) its opens read from.
#pragma once

#include "media/MediaBytes.h"

#include <string>

/// Switches the archive mode: both texts are cleared; with an archive, at most 519 characters of
/// it and of the password are kept and the mode is on; with none, the mode is off.
extern "C" __attribute__((visibility("default")))
void CReadFile_SetRARArchiveFilenameAndPassword(const char* archive, const char* password);

/// A copy of the archive mode as it stands (process-wide, set before every engine load).
struct ArchiveModeState {
    bool on = false;
    std::string archive;
    std::string password;
};
ArchiveModeState getArchiveMode();

/// What a read-file opened by the engine under fileName holds.
struct ReadFileSource {
    enum class Kind {
        NotOpen,   // the file counts as not open
        Memory,    // bytes hold the whole member (empty when the package has no such member)
        Disk,      // read from diskPath
    };
    Kind kind = Kind::NotOpen;
    MediaBytes bytes;
    std::string diskPath;
};

/// Opens fileName the way the engine's read-file does. Mode on: the member fileName of the mode's
/// archive, read with the mode's password (Memory; an empty Memory when no entry matches, so that
/// the engine's loader fails and warns); bad data turns the mode off and gives NotOpen, and a
/// package that does not open gives NotOpen with the mode left on. Mode off:
/// the loose file (Disk, found by findDiskFile) or NotOpen.
ReadFileSource openReadFileSource(const char* fileName);
