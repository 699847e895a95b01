// Finding loose media files on a case-sensitive file system for names written for one that is not.
#pragma once

#include "media/MediaBytes.h"

#include <string>

/// The path of an existing regular file named by path: as written; else with "\" read as "/";
/// else matching each path component without regard to case. Empty when there is none.
std::string findDiskFile(const std::string& path);

/// Reads a whole file found by findDiskFile(path) into bytes; false when none opens, it cannot be
/// read or it is larger than kMaxMemberBytes.
bool readDiskFile(const std::string& path, MediaBytes& bytes);
