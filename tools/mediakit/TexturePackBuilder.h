// Packs small pictures onto sheets and writes the ".tid" index that names each entry's rectangle.
#pragma once

#include "tools/mediakit/Canvas.h"

#include <memory>
#include <string>
#include <vector>

class TexturePackBuilder {
public:
    /// Adds an entry; with turned, it is stored turned a quarter (the game turns it back).
    void add(const std::string& name, std::unique_ptr<Canvas> picture, bool turned = false);
    /// Writes the sheets "<sheetBase><n>.png" and the index into folder; false on a write failure.
    bool write(const std::string& folder, const std::string& indexName, const std::string& sheetBase) const;
    /// The entries as added, for the contact sheet.
    const auto& entries() const { return m_entries; }

private:
    struct Entry {
        std::string name;
        std::unique_ptr<Canvas> picture;
        bool turned = false;
    };
    std::vector<Entry> m_entries;
};
