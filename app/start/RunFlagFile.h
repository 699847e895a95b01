// The run flag file: present while the game runs, so that one left behind tells of a run that
// did not end cleanly.
#pragma once

#include <string>

/// "%s//output//executing" in the variables folder.
std::string runFlagFilePath();
/// Creates the variables folder and its "output" folder when needed and writes the file with
/// the local start time "%d/%d/%04d %02d:%02d:%02d" (day, month, year, hour, minute, second).
/// False, with one log line, when it cannot be written.
bool writeRunFlagFile();
void deleteRunFlagFile();
