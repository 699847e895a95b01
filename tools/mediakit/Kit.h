// The kit being made: its output folder, its texture pack and the thumbnails of the contact sheet.
#pragma once

#include "tools/mediakit/Canvas.h"
#include "tools/mediakit/TexturePackBuilder.h"

#include <memory>
#include <string>
#include <vector>

class Kit {
public:
    explicit Kit(std::string folder) : m_folder(std::move(folder)) {}

    const std::string& folder() const { return m_folder; }
    /// The path of a member, with "\" taken as a folder separator; its folders are created.
    std::string pathOf(const std::string& member) const;

    /// Writes a picture as TGA or PNG by the member's ending and keeps its thumbnail.
    bool savePicture(const std::string& member, const Canvas& picture);
    /// Adds an entry to the texture pack and keeps its thumbnail.
    void addPackEntry(const std::string& entry, std::unique_ptr<Canvas> picture, bool turned = false);
    /// Writes any file of the kit.
    bool saveBytes(const std::string& member, const std::string& bytes);
    /// Writes the texture pack's sheets and index.
    bool finishTexturePack();

    /// Keeps a thumbnail of a picture that is not written as a file (a clip's frame).
    void keepThumbnail(const std::string& name, const Canvas& picture);
    /// Draws every kept thumbnail with its name on one sheet.
    bool writeContactSheet(const std::string& path) const;
    /// Failures so far (each already reported on standard error).
    int failures() const { return m_failures; }
    void fail(const std::string& what);

private:
    struct Thumbnail {
        std::string name;
        std::unique_ptr<Canvas> picture;
    };
    std::string m_folder;
    TexturePackBuilder m_pack;
    std::vector<Thumbnail> m_thumbnails;
    int m_failures = 0;
};
