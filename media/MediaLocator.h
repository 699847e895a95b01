// Turning a media locator into a path for the 3D engine's loaders, with the archive mode set.
#pragma once

#include <string>

/// For every texture, mesh and font the 3D engine loads: a loose file (media root applied) wins
/// and turns the archive mode off; else a ".vmz::" (or ".VMZ::") locator selects that package and
/// returns the member name; else the default package is selected and the locator returned as
/// the member name. The archive mode takes the package password. The text lives in one static
/// buffer that the next call overwrites; null for a null locator or one longer than 259 characters.
const char* ResolveForFileSystem(const char* locator);

/// The locator with the media root in front ("%s/%s") when a root is set and the locator does
/// not already begin with it (without regard to case); the locator as it stands otherwise.
std::string applyMediaRoot(const char* locator);

/// Splits "archive.vmz::member" (".vmz::" or else ".VMZ::"); false when there is no such separator.
bool splitPackageLocator(const char* locator, std::string& archive, std::string& member);
/// Splits "archive.zip::member" (without regard to case); false when there is no such separator.
bool splitZipLocator(const char* locator, std::string& archive, std::string& member);
