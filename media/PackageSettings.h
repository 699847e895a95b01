// The process-wide media package settings: default package name, package password, media root.
#pragma once

#include <string>

/// Longest texts the settings keep (the last byte of each block stays the terminator).
inline constexpr std::size_t kPackageTextBytes = 512;
inline constexpr std::size_t kMediaRootBytes = 260;
/// Longest locator: 259 characters and its terminator.
inline constexpr std::size_t kMaxLocatorLength = 259;

/// Copies name (at most 511 characters) as the default package; null clears it.
void SetPackageName(const char* name);
/// Copies the package password (at most 511 characters); null clears it. Never logged.
void SetPackagePassword(const char* password);
/// The default package name; "" when none is set.
const char* GetPackageName();
/// The package password; "" when none is set.
const char* GetPackagePassword();

/// Sets the folder that locators are taken relative to (at most 259 characters); null clears it.
void SetMediaRoot(const char* folder);
/// The media root, or null when none is set.
const char* GetMediaRoot();

/// The password the game gives its package: TORBELLE_PACKAGE_PASSWORD when that is set and not
/// empty, otherwise the built-in default. The one place that default lives.
std::string defaultPackagePassword();
