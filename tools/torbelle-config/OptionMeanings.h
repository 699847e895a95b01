// What each built-in option "1" to "11" means, and which of its values the game understands.
#pragma once

#include <array>
#include <string>

/// One value of an option that has a meaning of its own.
struct OptionValueMeaning {
    int value;
    const char* meaning;
};

/// An option: its subject, the values it accepts (first byte, low to high) and what they mean;
/// values without a row of their own mean otherMeaning.
struct OptionMeaning {
    int key;
    const char* subject;
    int lowest;
    int highest;
    std::array<OptionValueMeaning, 9> values;   // rows past the used ones have a null meaning
    const char* otherMeaning;
};

inline constexpr std::array<OptionMeaning, 11> kOptionMeanings{{
    { 1, "video device kind", 0, 7, {{ { 0, "the kind the game asks for" }, { 1, "DirectDraw, newest (not on this platform)" },
          { 2, "DirectDraw 2 (not on this platform)" }, { 3, "DirectDraw 7 (not on this platform)" }, { 4, "the first 3D engine that starts" },
          { 5, "Direct3D 9 (not on this platform)" }, { 6, "Direct3D 8 (not on this platform)" }, { 7, "OpenGL" } }}, nullptr },
    { 2, "screen size", 0, 8, {{ { 0, "the game's own" }, { 1, "160 x 120" }, { 2, "320 x 240" }, { 3, "640 x 480" },
          { 4, "800 x 600" }, { 5, "1024 x 768" }, { 6, "1280 x 768" }, { 7, "1280 x 1024" }, { 8, "1650 x 1050" } }}, nullptr },
    { 3, "colour depth", 0, 2, {{ { 0, "the game's own" }, { 1, "32 bits" }, { 2, "16 bits" } }}, nullptr },
    { 4, "window mode", 0, 255, {{ { 0, "left as the game sets it" }, { 1, "full screen" } }}, "windowed" },
    { 5, "not read by the game", 0, 255, {}, "no effect" },
    { 6, "not read by the game", 0, 255, {}, "no effect" },
    { 7, "PAYOUTPERCENTAGE in User.ini", 0, 255, {{ { 0, "used" } }}, "ignored" },
    { 8, "PRICEOFPLAY in User.ini", 0, 255, {{ { 0, "used" } }}, "ignored" },
    { 9, "MAXIMUMPRIZE in User.ini", 0, 255, {{ { 0, "used" } }}, "ignored" },
    { 10, "error mode", 0, 255, {{ { 3, "fatal: every error shows a box and ends the game" } }}, "errors are logged" },
    { 11, "platform", 0, 5, {{ { 0, "none; PlatformCommunicationProtocols in User.ini may name one" },
          { 1, "itbox (TCP port 6667)" }, { 2, "gamestec or gamesnet (automation)" }, { 3, "open (TCP port 6667)" },
          { 4, "the platform library" }, { 5, "TCP port 7475 with cursor exchange" } }}, nullptr },
}};
constexpr bool optionMeaningsInOrder()
{
    for (std::size_t i = 0; i < kOptionMeanings.size(); ++i)
        if (kOptionMeanings[i].key != static_cast<int>(i) + 1) return false;
    return true;
}
static_assert(optionMeaningsInOrder());

/// The row of option key; null for keys outside 1 to 11.
const OptionMeaning* optionMeaning(int key);

/// "video device kind: OpenGL" for option 1 holding 7; the first byte decides, as the game reads it.
std::string describeOption(int key, const std::string& value);

/// Empty when the game understands value for option key; otherwise why not.
std::string checkOptionValue(int key, const std::string& value);
