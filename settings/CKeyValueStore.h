// A small file-backed key/value store that stands in for the per-user registry.
#pragma once

#include <optional>
#include <string>

// The file holds one "key path\value name=value" line per value and is rewritten whole and
// durably on every change. Each value is addressed by one path that is split at its last
// backslash into the key path and the value name; names compare without regard to case,
// as registry names do. Reads that fail count as missing; failed writes change nothing.
class CKeyValueStore {
public:
    /// A store kept in filePath; the folders leading to it are created on the first write.
    explicit CKeyValueStore(std::string filePath);

    /// "$XDG_CONFIG_HOME/torbelle/registry", with ~/.config when the variable is unset or not absolute.
    static std::string defaultPath();

    const std::string& getFilePath() const { return m_filePath; }

    /// The text stored under valuePath ("key path\value name"); nothing when it is missing.
    std::optional<std::string> readValue(const std::string& valuePath) const;
    /// Stores value under valuePath, creating the key. False when the path has no key part, the
    /// name holds '=' or either holds a line break, or the file cannot be rewritten.
    bool writeValue(const std::string& valuePath, const std::string& value);
    /// Removes the value; true when it is gone afterwards.
    bool deleteValue(const std::string& valuePath);

private:
    bool rewrite(const std::string& valuePath, const std::optional<std::string>& value);

    std::string m_filePath;
};
