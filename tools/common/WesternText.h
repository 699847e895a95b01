// The system's texts are in the single-byte Western code page (the pound sign is 0xA3); the
// operator's terminal and JSON readers want UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The text with every byte from 0x80 up turned into its UTF-8 character.
std::string westernToUtf8(std::string_view text);

/// Characters in a UTF-8 text (what a terminal column counts), not bytes.
std::size_t utf8Length(std::string_view text);

/// The UTF-8 text padded with spaces to width characters: on the right, or on the left.
std::string padRight(std::string_view text, std::size_t width);
std::string padLeft(std::string_view text, std::size_t width);
