// The user options: "User.ini" beside the program and the built-in option block inside it.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CUserOptions {
public:
    enum Kind { kBuiltIn = 0, kFile = 1 };
    static constexpr std::size_t kMaxEntries = 64;
    /// Longest "User.ini" line read; the rest of a longer line is dropped.
    static constexpr std::size_t kMaxLineLength = 1023;

    /// The one process-wide table.
    static CUserOptions& get();

    /// Reads "User.ini" and the built-in block; does nothing when the table already holds entries.
    /// Options past the table's room are not read (one log line) but kept for the save, as are
    /// the lines that hold no option.
    void load();
    /// As load(), from the bytes of a "User.ini" and of a built-in block instead of the file and
    /// the program's own block (the fuzzer and tests); the bytes count as the file read.
    void loadFromBytes(std::string_view fileBytes, std::string_view blockBytes);
    /// The value of the first entry of that kind whose key begins with key; null when none.
    /// Kind-0 values are raw bytes (std::string keeps their length). The pointer stays valid
    /// until that entry is replaced or the table is saved.
    const std::string* lookup(std::string_view key, int kind);
    /// Stores a formatted kind-1 value under exactly key, in place or appended; false for a null
    /// key or a full table.
    bool set(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /// Rewrites "User.ini" from the kind-1 entries ("[key]=[value]", or the whole line for an
    /// unchanged option the game read only part of), followed by the file's other lines (options
    /// the table could not hold, comments, lines the game cannot read), and empties the table.
    /// Writes nothing (false, one log line) unless the file was read by the last load or was not
    /// there.
    bool save();

    /// The value of the most recent successful lookup.
    const std::string& getLastValue() const { return m_lastValue; }
    /// The count byte of the built-in block last read.
    int getBuiltInCount() const { return m_builtInCount; }
    std::size_t entryCount() const;
    /// True when built-in option "10" exists and its first byte is 3.
    bool isFatalErrorMode() const;
    /// Empties the table without writing anything (tests).
    void reset();

    /// "User.ini" in the working folder.
    static std::string filePath();

private:
    struct Entry {
        int kind = kFile;
        std::string key;
        std::string value;
        std::string fileLine;   // a line the game read only part of, written back whole while unchanged
    };

    struct Loaded;
    /// What the last load found of "User.ini": only Read and Absent allow a rewrite.
    enum class FileState { NotRead, Absent, Read, Unreadable };

    CUserOptions();
    ~CUserOptions();
    void load(std::string_view fileBytes, std::string_view blockBytes, FileState state);
    void fill(const Loaded& loaded);
    const Entry* find(std::string_view key, int kind) const;

    // Main thread; the mutex lets the log ask for the fatal-error mode from any thread.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_keptLines;   // the file's other lines: options past the room, comments
    FileState m_fileState = FileState::NotRead;
    std::string m_lastValue;
    int m_builtInCount = 0;
};
