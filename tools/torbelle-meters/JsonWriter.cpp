// JSON text for the meters tool's --json output.
#include "tools/torbelle-meters/JsonWriter.h"

#include "tools/torbelle-meters/WesternText.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>

// Streams JSON text straight to a FILE, remembering only the nesting: one flag per open bracket,
// telling whether that container already has an item. Values, keys and opening brackets pass
// through beforeValue(), which writes the comma, line break and indent due before them. A key
// suspends that step once, so its value stays on the same line. Callers pair each open with a
// matching close and give a key before each member's value.
void JsonWriter::open(char bracket)
{
    beforeValue();
    std::fputc(bracket, m_out);
    m_hasItems.push_back(false);
}

void JsonWriter::close(char bracket)
{
    // The level is popped before the line break, so the closing bracket lines up with its opener's
    // line; an empty container closes at once, as {} or [].
    const bool hadItems = m_hasItems.back();
    m_hasItems.pop_back();
    if (hadItems)
        newline();
    std::fputc(bracket, m_out);
}

void JsonWriter::key(std::string_view name)
{
    beforeValue();
    std::fputs(quote(name).c_str(), m_out);
    std::fputs(": ", m_out);
    m_afterKey = true;
}

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_hasItems.empty())
        return;
    if (m_hasItems.back())
        std::fputc(',', m_out);
    m_hasItems.back() = true;
    newline();
}

void JsonWriter::newline()
{
    std::fputc('\n', m_out);
    for (std::size_t i = 0; i < m_hasItems.size(); ++i)
        std::fputs("  ", m_out);
}

void JsonWriter::value(std::string_view text)
{
    beforeValue();
    std::fputs(quote(text).c_str(), m_out);
}

void JsonWriter::value(std::int64_t number)
{
    beforeValue();
    std::fprintf(m_out, "%" PRId64, number);
}

void JsonWriter::value(float number)
{
    if (!std::isfinite(number)) {
        null();
        return;
    }
    beforeValue();
    char text[32];
    // Nine significant digits identify any float, so the last try always matches. 0.5 stops at six
    // digits, while 16777216 needs eight: seven give 1.677722e+07, which reads back as 16777220.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(number));
        if (std::strtof(text, nullptr) == number)
            break;
    }
    std::fputs(text, m_out);
}

void JsonWriter::null()
{
    beforeValue();
    std::fputs("null", m_out);
}

void JsonWriter::finish()
{
    std::fputc('\n', m_out);
}

std::string JsonWriter::quote(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : westernToUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}
