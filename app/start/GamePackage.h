// Where the game finds its media package "data2.vmz": the folder the command line names, the
// folder it starts in, or the installed package beside the program.
#pragma once

#include <string>

/// The package's file name.
inline constexpr const char* kGamePackageName = "data2.vmz";

/// The package path the game uses: dataFolder's data2.vmz when a folder is named; otherwise
/// "data2.vmz" when the working folder holds it; otherwise the installed package (the share
/// folder beside the program's bin folder) when that exists; otherwise "data2.vmz", whose
/// failure to load the scene then reports.
std::string findGamePackage(const std::string& dataFolder);

/// The installed package's path, from this program's own location; empty when unknown.
std::string installedGamePackage();
