// How the tools write JSON, through nlohmann_json: objects keep their members in the order they
// were added; a document is indented by two spaces, a line reads {"a": 1, "b": [2, 3]}. A text
// that is not UTF-8 is written with U+FFFD for each bad byte, so the output always parses.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

using Json = nlohmann::ordered_json;

/// The value as a document: indented by two spaces, ending with a line break.
std::string jsonDocument(const Json& value);
/// The value on one line, without a line break, a space after each comma and colon.
std::string jsonLine(const Json& value);
/// A float as the shortest decimal that reads back as the same float, a whole number without a
/// decimal point; null when not finite, which JSON cannot say.
Json jsonNumber(float number);
