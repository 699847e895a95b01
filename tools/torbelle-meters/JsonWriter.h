// A small streaming JSON writer: commas, indentation and string escapes handled in one place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : m_out(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    /// The name of the next member of the current object.
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(std::int64_t number);
    void value(std::int32_t number) { value(static_cast<std::int64_t>(number)); }
    /// Shortest text that reads back as the same float; null for NaN and infinities, which JSON lacks.
    void value(float number);
    void null();
    /// Ends the document with a line break.
    void finish();

    /// Text bytes as a JSON string in UTF-8: bytes from 0x80 up are taken as the single-byte
    /// Western code page, the system's own.
    static std::string quote(std::string_view text);

private:
    void open(char bracket);
    void close(char bracket);
    void beforeValue();
    void newline();

    std::FILE* m_out;
    std::vector<bool> m_hasItems;   // one per open object or array
    bool m_afterKey = false;
};
