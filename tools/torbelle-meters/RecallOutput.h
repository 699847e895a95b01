// The meters tool's recall: the play in progress and the last ten plays of "Play.dat".
#pragma once

#include <cstdio>
#include <string>

/// Prints the recall of the folder's Play.dat as text, or as one JSON object; returns the exit
/// status: 0 when read, 1 when the file is missing or damaged (said on standard error).
int printRecall(const std::string& folder, bool json, std::FILE* out);
