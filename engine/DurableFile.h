// Whole-file rewrites that survive a power cut: the old or the new contents, never a torn file.
#pragma once

#include <string>
#include <string_view>

/// Writes bytes to a temporary file of its own beside path (a fresh name for every call, so two
/// writers never share one), flushes it to disk, renames it over path and syncs the folder.
/// The file it replaces stays beside it as its last good copy, previousCopyPath(path), so that
/// a new file some file systems leave empty or zeroed after a power cut never leaves the store
/// with nothing. False (with errno set) when any step fails; the old file is then untouched.
bool writeFileDurably(const std::string& path, std::string_view bytes);

/// "<path>.prev": the copy writeFileDurably keeps of the contents path held before its last
/// rewrite. A store whose file cannot be read falls back on it, with a log line.
std::string previousCopyPath(const std::string& path);

/// Creates path with bytes and flushes it to disk. The file must not exist yet (O_EXCL), so
/// nothing is ever written over; false (errno set) when it does or any step fails, and a partial
/// file is removed again.
bool createFileDurably(const std::string& path, std::string_view bytes);

/// Reads a whole regular file; false (errno set) when it cannot be opened or read. A folder
/// fails with EISDIR and any other kind of file (a FIFO, a device) with EINVAL, without waiting.
bool readWholeFile(const std::string& path, std::string& bytes);
