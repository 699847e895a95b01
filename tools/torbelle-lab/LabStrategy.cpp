// The player's strategies as the command line spells them.
#include "LabStrategy.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

// Turns a strategy's text into a Strategy and back. parseStrategy cuts the text at commas, reads
// the first part as the gamble rule and each further part as an option over the defaults, and
// gives nothing as soon as one part fails. The parts are views into the caller's text, used only
// while parsing. strategyName writes the rule, then the switches that differ from their defaults,
// then the thinking range.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // Even an empty text yields one part, which lets parseStrategy read parts[0] unchecked.
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

template <typename Number>
bool readNumber(std::string_view text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up, so "3x" is refused.
    return error == std::errc{} && stop == end;
}

bool readGamble(std::string_view text, Strategy& s)
{
    if (text == "collect") {
        s.gamble = GambleRule::Collect;
        return true;
    }
    if (text.substr(0, 5) == "rung:") {
        s.gamble = GambleRule::ToRung;
        // The strategy is changed even when the range check fails; parseStrategy then drops it.
        return readNumber(text.substr(5), s.rung) && s.rung >= 1 && s.rung <= 7;
    }
    if (text.substr(0, 7) == "chance:") {
        s.gamble = GambleRule::Chance;
        return readNumber(text.substr(7), s.chance) && s.chance >= 0.0 && s.chance <= 1.0;
    }
    return false;
}

bool readThink(std::string_view text, Strategy& s)
{
    const std::vector<std::string_view> range = splitAt(text, '-');
    // A minus sign splits too, so "-1-2" makes three parts and is refused.
    return range.size() == 2 && readNumber(range[0], s.thinkMinSeconds) && readNumber(range[1], s.thinkMaxSeconds) &&
           s.thinkMinSeconds >= 0.0 && s.thinkMaxSeconds >= s.thinkMinSeconds && s.thinkMaxSeconds <= 60.0;
}

} // namespace

std::optional<Strategy> parseStrategy(std::string_view text)
{
    const std::vector<std::string_view> parts = splitAt(text, ',');
    Strategy s;
    if (!readGamble(parts[0], s))
        return std::nullopt;
    // An option given twice is no error; the later think range wins.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (part == "exchange")
            s.takeExchange = true;
        else if (part == "no-holds")
            s.holds = false;
        else if (part == "no-nudges")
            s.nudges = false;
        else if (part.substr(0, 6) != "think:" || !readThink(part.substr(6), s))
            return std::nullopt;
    }
    return s;
}

std::string strategyName(const Strategy& s)
{
    char text[128];
    switch (s.gamble) {
    case GambleRule::Collect: std::snprintf(text, sizeof text, "collect"); break;
    case GambleRule::ToRung:  std::snprintf(text, sizeof text, "rung:%d", s.rung); break;
    case GambleRule::Chance:  std::snprintf(text, sizeof text, "chance:%g", s.chance); break;
    }
    std::string name = text;
    if (s.takeExchange)
        name += ",exchange";
    if (!s.holds)
        name += ",no-holds";
    if (!s.nudges)
        name += ",no-nudges";
    // Always written, so the default strategy comes out as "collect,think:0.4-1.2".
    std::snprintf(text, sizeof text, ",think:%g-%g", s.thinkMinSeconds, s.thinkMaxSeconds);
    return name + text;
}
