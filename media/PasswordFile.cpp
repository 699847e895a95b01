// Reading the first line of a password file.
#include "media/PasswordFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Read a character at a time up to the line's end, so that a pipe (a shell's "<(...)") serves
// as well as a file.
bool readPasswordFile(const std::string& path, std::string& password, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read the password file " + path + ": " + std::strerror(errno);
        return false;
    }
    password.clear();
    for (int c; (c = std::fgetc(file)) != EOF && c != '\n' && c != '\r';)
        password.push_back(static_cast<char>(c));
    const bool failed = std::ferror(file) != 0;
    const int failure = errno;
    std::fclose(file);
    if (failed) {
        error = "cannot read the password file " + path + ": " + std::strerror(failure);
        return false;
    }
    if (password.empty()) {
        error = "the password file " + path + " is empty";
        return false;
    }
    return true;
}
