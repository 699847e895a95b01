// The simulator's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SimArguments {
    std::int64_t plays = 1000000;
    float rtp = 78.0f;
    int stake = 50;
    int baseStake = 50;
    std::uint32_t seed = 1;
    int threads = 1;
    bool json = false;
    bool progress = true;
    std::string traceFile;
    std::string varsFolder;
    bool replace = false;   // --vars may replace the files a machine's folder already holds
};

/// Parses argv. Nothing, with the status to exit with in exitStatus, after --help or --version
/// (printed) or a bad command line (its line written to stderr).
std::optional<SimArguments> parseSimArguments(int argc, char** argv, int& exitStatus);
/// The --help text.
const char* simHelpText();
