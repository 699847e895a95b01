// torbelle-tables: the game's fixed tables as JSON, for whoever checks the game's mathematics.
#include "tools/common/ToolCommandLine.h"
#include "tools/common/ToolJson.h"
#include "tools/torbelle-tables/GameTables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Prints the chosen tables as one JSON object on standard output. Each name from the command line
// is looked up before any table is made, so an unknown name ends the run with a usage error. The
// chosen entries then make their values in turn, and the finished document is written in one go.
constexpr int kExitFailed = 1;

std::string usageText()
{
    std::string text =
        "Usage: torbelle-tables [--table NAME]...\n"
        "\n"
        "Prints the fixed tables the game is built with as one JSON object, one member per\n"
        "table, each an object. The numbers are the game's own: money in pence, chances in\n"
        "per cent, glass texts in UTF-8.\n"
        "\n"
        "  --table NAME   print only this table (may be given more than once)\n"
        "  --help         show this text\n"
        "  --version      show the program's name and version\n"
        "\n"
        "Tables:\n";
    for (const GameTable& table : kGameTables) {
        // The buffer holds 255 characters and snprintf cuts the rest, newline included. With a
        // name of up to 16 characters that leaves 235 for the summary.
        char row[256];
        std::snprintf(row, sizeof row, "  %-16s %s\n", table.name, table.summary);
        text += row;
    }
    return text + "\nExit status: 0 when everything was written, 1 when the output could not be written,\n"
                  "2 for a usage error.\n";
}

} // namespace

int main(int argc, char** argv)
{
    ToolCommandLine line("torbelle-tables", usageText());
    std::vector<std::string> names;
    line.values("--table", names);
    if (const std::optional<int> status = line.parse(argc, argv))
        return *status;
    std::vector<const GameTable*> chosen;
    for (const std::string& name : names) {
        const GameTable* table = findGameTable(name.c_str());
        if (table == nullptr)
            return line.usageError("no table named " + name);
        chosen.push_back(table);
    }
    // Without --table, every table is taken in the order of kGameTables.
    if (chosen.empty())
        for (const GameTable& table : kGameTables)
            chosen.push_back(&table);

    Json tables = Json::object();
    for (const GameTable* table : chosen)
        tables[table->name] = table->make();
    std::fputs(jsonDocument(tables).c_str(), stdout);
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier, inside fputs.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "torbelle-tables: could not write the tables: %s\n", std::strerror(errno));
        return kExitFailed;
    }
    return 0;
}
