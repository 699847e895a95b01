// Rendering the tools' JSON values.
#include "tools/common/ToolJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

/// One value with nothing inside it (a number, a text, true, false or null), or a key.
std::string scalarText(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Recurses through arrays and objects itself, because the library's one-line dump puts no space
// after commas and colons.
void appendLine(const Json& value, std::string& out)
{
    if (!value.is_structured()) {
        out += scalarText(value);
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    const char* separator = "";
    for (const auto& item : value.items()) {
        out += separator;
        separator = ", ";
        // items() gives array elements a key too, their index, so keys are written for objects
        // only.
        if (object) {
            out += scalarText(item.key());
            out += ": ";
        }
        appendLine(item.value(), out);
    }
    out += object ? '}' : ']';
}

} // namespace

std::string jsonDocument(const Json& value)
{
    return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string jsonLine(const Json& value)
{
    std::string out;
    appendLine(value, out);
    return out;
}

Json jsonNumber(float number)
{
    if (!std::isfinite(number))
        return nullptr;
    // Whole numbers in this range fit an int64 exactly, so 5.0f becomes 5.
    if (number == std::trunc(number) && std::fabs(number) < 9.0e15f)
        return static_cast<std::int64_t>(number);
    // Widening 0.1f straight to double would print 0.10000000149011612; the shortest float text,
    // "0.1", read back as a double prints as 0.1.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, number);
    double shortest = 0.0;
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}
