// Where the game finds its media package "data2.vmz": the folder the command line names, the
// folder it starts in, or the installed package beside the program.
#pragma once

#include <string>

/// The package's file name.
inline constexpr const char* kGamePackageName = "data2.vmz";

/// The package path the game uses: dataFolder's data2.vmz when a folder is named; otherwise
/// "data2.vmz" when the working folder holds it; otherwise the package beside the program
/// when there is one; otherwise "data2.vmz", whose failure to load the scene then reports.
std::string findGamePackage(const std::string& dataFolder);

/// The package beside this program, found from its own location: installed
/// (PREFIX/share/torbelle beside PREFIX/bin) or built (BUILD/game beside BUILD/bin); empty
/// when neither is there.
std::string packageBesideProgram();
