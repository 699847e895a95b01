// Reading members of zip archives, with the traditional zip password.
#pragma once

#include "media/MediaBytes.h"

/// Reads the first item, in archive order, whose name begins with member (without regard to
/// case, over member's length) into bytes, opened with password (null or "" for none).
/// False when the archive does not open, no item matches or the item does not unpack.
bool ReadZipMember(const char* archivePath, const char* member, const char* password, MediaBytes& bytes);
