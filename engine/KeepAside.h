// Keeping a stored file that could not be read beside itself, before a save replaces it.
#pragma once

#include <string>

/// Keeps the file at path under the name "<path>.unread-YYYYMMDD-HHMMSS" (local time; "-2",
/// "-3" … added when that name is taken) through a hard link, or a copy where the folder
/// allows no links, so that a save may then replace path without losing what it held. Nothing
/// is ever deleted or overwritten. True with keptPath set when kept, true with keptPath empty
/// when path is no longer there; false (errno set) when it could not be kept.
bool keepFileAside(const std::string& path, std::string& keptPath);
