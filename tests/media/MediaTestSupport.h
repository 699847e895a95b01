// Helpers of the media tests: a temporary folder, file writing, SHA-256 in hex.
#pragma once

#include "media/MediaBytes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <openssl/sha.h>
#include <string>

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    // mkdtemp writes the generated name over the six X's, so it needs a modifiable string and the
    // pattern becomes the path. If it fails, the path is left empty.
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "torbelle-media-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw on a file system error, which would end
        // the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Creates missing parent folders and replaces an existing file. If the file cannot be opened it
// returns silently, and the failure shows up in the test's later checks.
inline void writeTestFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

inline std::string sha256Hex(const MediaBytes& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes.data(), bytes.size(), digest);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    // The high half of the byte comes first: 0x2e gives "2", then "e".
    for (unsigned char b : digest) {
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 15]);
    }
    return hex;
}

inline std::string textOf(const MediaBytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline MediaBytes bytesOf(const std::string& text)
{
    return MediaBytes(text.begin(), text.end());
}
