// The user options: "User.ini" beside the program and the built-in option block inside it.
#pragma once

#include <string>
#include <string_view>

class CUserOptions {
public:
    enum Kind { kBuiltIn = 0, kFile = 1 };

    /// The one process-wide table.
    static CUserOptions& get();

    /// Reads "User.ini" and the built-in block; does nothing when the table already holds entries.
    void load();
    /// The value of the first entry of that kind whose key begins with key; null when none.
    /// Kind-0 values are raw bytes (std::string keeps their length).
    const std::string* lookup(std::string_view key, int kind);
    /// Stores a formatted kind-1 value under exactly key, in place or appended; false for a null key.
    bool set(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /// Rewrites "User.ini" from the kind-1 entries and empties the table.
    bool save();
};
