// The readers by consumer: where each kind of media user finds the bytes a locator names.
#pragma once

#include "media/MediaBytes.h"

#include <string>

/// Where a reader found a locator's bytes.
struct MediaSource {
    enum class Kind {
        NotFound,
        Disk,     // a loose file: diskPath (and bytes when the caller asked for memory)
        Memory,   // a package or zip member: bytes
    };
    Kind kind = Kind::NotFound;
    std::string diskPath;
    MediaBytes bytes;

    bool found() const { return kind != Kind::NotFound; }
};

/// Images on the 2D back ends: with "::", the ".vmz" member (RAR, password) or the ".zip"
/// member; without, the loose file only. No default-package fall-back. Bytes always filled.
MediaSource readImage2D(const char* locator, const char* password);

/// Sounds: the loose file; else the named ".vmz" or ".zip" member; else the default package's
/// member named by the locator. Bytes always filled.
MediaSource readSound(const char* locator, const char* password);

/// Video: the loose file (bytes read too when inMemory); else the named ".vmz" member, or the
/// default package's member named by the locator.
MediaSource readVideo(const char* locator, const char* password, bool inMemory);

/// Images, models and fonts through the 3D engine, when the bytes are wanted directly rather
/// than through ResolveForFileSystem and the read-file: loose file; named ".vmz" package;
/// default package. Leaves the archive mode alone.
MediaSource readEngineMedia(const char* locator, const char* password);
