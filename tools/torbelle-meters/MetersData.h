// What the meters tool read from one variables folder, file by file.
#pragma once

#include "journal/CJournal.h"
#include "tools/torbelle-meters/SaveImage.h"

#include <string>
#include <vector>

/// Loaded, absent, or present but unusable (another product's, or damaged: problem says which).
enum class FileStatus { Loaded, Missing, Rejected };

struct FileReport {
    std::string path;
    FileStatus status = FileStatus::Missing;
    std::string problem;   // why a rejected file is not shown
    std::string note;      // what to know about a file that is shown (a short "Save.dat")
};

struct JournalReport : FileReport {
    std::int32_t version = 0;
    std::string versionText;
    std::vector<JournalElement> elements;
};

struct StatisticReport {
    int variant = 0;
    std::string name;
    float value = 0.0f;
};

struct SettingsReport : FileReport {
    std::vector<StatisticReport> statistics;
};

struct SavedReport : FileReport {
    SaveImage image;
};

struct MetersData {
    std::string folder;
    JournalReport journal;
    SettingsReport settings;
    SavedReport saved;

    bool anyRejected() const
    {
        return journal.status == FileStatus::Rejected || settings.status == FileStatus::Rejected
            || saved.status == FileStatus::Rejected;
    }
    /// None of the three files is there: most likely not a variables folder at all.
    bool noneFound() const
    {
        return journal.status == FileStatus::Missing && settings.status == FileStatus::Missing
            && saved.status == FileStatus::Missing;
    }
};
