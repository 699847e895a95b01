// The user's own folders the game keeps its files in, after the XDG base directory rules.
#pragma once

#include <string>

/// $HOME, else the account's home folder, else "/tmp".
std::string homeFolder();
/// $XDG_CONFIG_HOME when it is absolute, else ~/.config.
std::string configHome();
/// $XDG_STATE_HOME when it is absolute, else ~/.local/state.
std::string stateHome();

/// True for a Windows path that begins with a drive letter ("Z:/...", "c:\\...", "Z:").
bool isDriveLetterPath(const std::string& path);
/// Where a drive-letter variables path is kept on this system: stateHome()/torbelle/ and the
/// path's last two folders, its profile and its mode ("Z:/.../StatisticProfile/live" becomes
/// ".../torbelle/StatisticProfile/live"); "." and ".." are left out.
std::string stateFolderForDrivePath(const std::string& path);
