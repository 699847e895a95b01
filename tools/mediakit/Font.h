// The glass font: a freely licensed bold face from Debian's fonts, renamed "FlamencoD" as its licence allows.
#pragma once

#include <string>

class Kit;

/// Writes "FLAMENN.TTF" and its licence into the kit, renaming the face with python3's fontTools.
void makeFont(Kit& kit, const std::string& sourceFont);
