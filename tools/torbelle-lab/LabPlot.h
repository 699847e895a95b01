// The report's pictures, drawn with cairo: the return as it converges, with its 95 % band and
// the setting, and the wins by size.
#pragma once

#include "LabReport.h"

#include <string>

/// Writes "return.png" and "wins.png" into the folder (made when missing); false, with one line
/// on stderr, when a picture cannot be written.
bool plotReport(const LabReport& report, const std::string& folder);
