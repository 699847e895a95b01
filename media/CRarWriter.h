// Writing packages: RAR 5.0 archives of stored, AES-256 encrypted members.
#pragma once

#include "media/MediaBytes.h"
#include "media/RarCrypto.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct RarWriteOptions {
    bool encryptNames = false;   // encrypt every header too, so names need the password
    int kdfCount = 15;           // 2^15 = 32,768 rounds, the archiver's default
};

/// Writes a package to a temporary file beside the target and renames it into place on finish(),
/// so a failed or interrupted build never leaves a torn package.
class CRarWriter {
public:
    CRarWriter() = default;
    ~CRarWriter();
    CRarWriter(const CRarWriter&) = delete;
    CRarWriter& operator=(const CRarWriter&) = delete;

    /// Starts the archive; the password must not be empty. False when the file cannot be made.
    bool open(const std::string& path, const std::string& password, const RarWriteOptions& options);
    /// Adds one stored, encrypted member named name ("/" between folders).
    bool addFile(const std::string& name, const MediaBytes& bytes, std::uint32_t modifiedUnixTime);
    /// Writes the end of the archive, flushes it to disk and renames it over the target.
    bool finish();
    /// The text of the last failure.
    const std::string& getError() const { return m_error; }

private:
    bool writeHeader(const std::string& header);
    bool write(const void* data, std::size_t size);
    bool fail(const std::string& message);
    void abandon();
    std::string encryptionRecord(const AesBlock& iv) const;

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_temporaryPath;
    RarWriteOptions m_options;
    Rar5Salt m_salt {};
    Rar5Keys m_keys;
    std::string m_error;
};

/// Progress of a build: files done and files in all.
using BuildProgress = std::function<void(std::size_t done, std::size_t total)>;

/// Writes every regular file under folder (names relative to it, "/" separated, sorted) into a
/// new package at path. False with error set when anything fails; the old package is untouched.
bool buildPackage(const std::string& path, const std::string& folder, const std::string& password,
                  const RarWriteOptions& options, const BuildProgress& progress, std::string& error);
