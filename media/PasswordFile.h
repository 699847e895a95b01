// The package password an operator's tool reads from a file rather than its command line.
#pragma once

#include <string>

/// The first line of the file at path (up to its CR or LF). False, with error naming the file
/// and the reason, when the file cannot be read or that line is empty.
bool readPasswordFile(const std::string& path, std::string& password, std::string& error);
