// Running a tool or a script through the shell from a test: quoting and collecting its output.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

/// The text as one shell word, whatever it holds.
inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct CommandOutput {
    int status = -1;      // the exit status; -1 when it could not run or was killed
    std::string output;   // standard output
};

/// Runs a shell command line and collects its standard output.
inline CommandOutput runCommand(const std::string& commandLine)
{
    CommandOutput result;
    if (std::FILE* pipe = ::popen(commandLine.c_str(), "r")) {
        std::array<char, 65536> buffer;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            result.output.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}
