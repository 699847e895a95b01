// The lab's command line: a run's options, or "merge FILE..." with the shards' reports.
#pragma once

#include "LabReport.h"
#include "LabStrategy.h"

#include <optional>
#include <string>
#include <vector>

struct LabArguments {
    RunSetup setup;             // the strategy's name and the checkpoints are filled in later
    Strategy strategy;
    int jobs = 1;
    int shardPart = 0;          // --shard K/N: K, 0 for the whole run
    int shardCount = 0;         //              N
    bool json = false;
    std::string traceFile;
    std::string plotFolder;
    std::string varsFolder;
    std::string package;
    bool merge = false;         // "merge FILE...": add up the shards' reports in mergeFiles
    std::vector<std::string> mergeFiles;
};

/// Parses argv. Nothing, with the status to exit with in exitStatus, after --help or --version
/// (printed) or a bad command line (its line written to standard error).
std::optional<LabArguments> parseLabArguments(int argc, char** argv, int& exitStatus);
