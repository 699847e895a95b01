// torbelle-tables: the game's fixed tables as JSON, for whoever checks the game's mathematics.
#include "tools/torbelle-meters/JsonWriter.h"
#include "tools/torbelle-tables/GameTables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These values are promised in the last lines of the usage text and must change together with it.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Table names are padded to 16 columns to line up the summaries; the longest now, torbelleScripts,
// has 15 characters.
void printUsage(std::FILE* out)
{
    std::fputs("Usage: torbelle-tables [--table NAME]...\n"
               "\n"
               "Prints the fixed tables the game is built with as one JSON object, one member per\n"
               "table, each an object. The numbers are the game's own: money in pence, chances in\n"
               "per cent, glass texts in UTF-8.\n"
               "\n"
               "  --table NAME   print only this table (may be given more than once)\n"
               "  --help         show this text\n"
               "\n"
               "Tables:\n",
               out);
    for (const GameTable& table : kGameTables)
        std::fprintf(out, "  %-16s %s\n", table.name, table.summary);
    std::fputs("\nExit status: 0 when everything was written, 1 when the output could not be written,\n"
               "2 for a usage error.\n",
               out);
}

} // namespace

int main(int argc, char** argv)
{
    // The whole command line is checked before anything is printed, so a usage error leaves
    // standard output empty. Tables are written in the order they were asked for.
    std::vector<const GameTable*> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Help ends the run at once: arguments after it are not checked, while a bad one before it
        // is still an error.
        if (argument == "--help" || argument == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (argument != "--table") {
            std::fprintf(stderr, "torbelle-tables: unknown argument %s (see --help)\n", argument.c_str());
            return kExitUsage;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "torbelle-tables: --table needs a table name (see --help)\n");
            return kExitUsage;
        }
        // The increment consumes the name, so the loop does not take it for an option and argv[i]
        // below is that name.
        const GameTable* table = findGameTable(argv[++i]);
        if (table == nullptr) {
            std::fprintf(stderr, "torbelle-tables: no table named %s (see --help)\n", argv[i]);
            return kExitUsage;
        }
        chosen.push_back(table);
    }
    if (chosen.empty())
        for (const GameTable& table : kGameTables)
            chosen.push_back(&table);

    JsonWriter json(stdout);
    json.beginObject();
    for (const GameTable* table : chosen) {
        json.key(table->name);
        json.beginObject();
        table->write(json);
        json.endObject();
    }
    json.endObject();
    json.finish();
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "torbelle-tables: could not write the tables: %s\n", std::strerror(errno));
        return kExitFailed;
    }
    return 0;
}
