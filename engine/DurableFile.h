// Whole-file rewrites that survive a power cut: the old or the new contents, never a torn file.
#pragma once

#include <string>
#include <string_view>

/// Writes bytes to a temporary file beside path, flushes it to disk, renames it over path and
/// syncs the folder. False (with errno set) when any step fails; the old file is then untouched.
bool writeFileDurably(const std::string& path, std::string_view bytes);

/// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& bytes);
