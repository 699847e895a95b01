// torbelle-config: shows and rewrites the built-in option block of a built program file.
#include "engine/DurableFile.h"
#include "settings/COptionBlock.h"
#include "settings/CUserOptions.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/torbelle-config/OptionMeanings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Prints or patches the option bytes inside a program file without changing its length. main hands
// the words to runCommand, which picks a command; show and set both start from findBlock, whose
// result carries the whole file's bytes and the block located in them. set works on that copy
// until every assignment has passed its checks, then writes back only the stretch holding the
// block's entries and ends in show, which reads the file afresh. The built-in command needs no
// file and asks this program's own CUserOptions.
constexpr const char* kUsage =
    "Usage: torbelle-config show FILE\n"
    "       torbelle-config set FILE KEY=VALUE...\n"
    "       torbelle-config built-in\n"
    "\n"
    "Shows or changes the built-in options (\"1\" to \"11\") stored inside a built Torbelle\n"
    "program file.\n"
    "\n"
    "  show FILE       print each option of FILE's block as KEY=VALUE, one a line, with\n"
    "                  what the value means to the game\n"
    "  set FILE K=V... rewrite options of FILE in place, e.g. set torbelle 1=7 11=0\n"
    "  built-in        print the options this program itself carries, as the game reads them\n"
    "  --help          this text\n"
    "  --version       show the program's name and version\n"
    "\n"
    "KEY and VALUE are decimal numbers without leading zeros. A VALUE is a byte 0 to 255, or\n"
    "several bytes separated by commas for a longer option, and must be one the game\n"
    "understands for that option (\"1\" 0 to 7, \"2\" 0 to 8, \"3\" 0 to 2, \"11\" 0 to 5; the\n"
    "others any byte). A new value must have the length of the old one (one byte for every\n"
    "option this build ships). Exit status: 0 done, 1 failed, 2 wrong usage.\n";

constexpr int kFailed = 1;

int fail(const std::string& message)
{
    std::fprintf(stderr, "torbelle-config: %s\n", message.c_str());
    return kFailed;
}

std::string formatValue(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i)
            out += ',';
        // The cast keeps high bytes positive: where char is signed, byte 200 would otherwise print
        // as -56, which parseValue does not accept back.
        out += std::to_string(static_cast<unsigned char>(value[i]));
    }
    return out;
}

// Plain decimal only: "01" or "+1" would let two spellings name one option.
std::optional<int> parseNumber(std::string_view text, int low, int high)
{
    // A lone "0" passes because of the size test; "07" is refused.
    if (text.size() > 1 && text[0] == '0')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars reports an error for empty text and for overflow, and stops early at a stray
    // character, so "12x" fails the end test. It does read a minus sign, which leaves negative
    // numbers to the low bound.
    if (error != std::errc() || end != text.data() + text.size() || number < low || number > high)
        return std::nullopt;
    return number;
}

// "7" or "7,0": decimal bytes separated by commas.
std::optional<std::string> parseValue(std::string_view text)
{
    std::string out;
    while (true) {
        const std::size_t comma = text.find(',');
        // With no comma left, substr(0, npos) takes the whole rest. "7,0" yields byte 7, drops
        // "7," and then yields byte 0. An empty piece, as in "7," or "", is refused, so a returned
        // value has at least one byte.
        const std::optional<int> byte = parseNumber(text.substr(0, comma), 0, 255);
        if (!byte)
            return std::nullopt;
        out += static_cast<char>(*byte);
        if (comma == std::string_view::npos)
            return out;
        text.remove_prefix(comma + 1);
    }
}

// The block is read and changed only together with the bytes it was found in, so the two travel as
// a pair. An empty block is what show and set turn into exit status 1.
struct FoundBlock {
    std::string bytes;
    std::optional<COptionBlock> block;
};

// Reads FILE and finds its one complete block; prints why not and leaves block empty otherwise.
FoundBlock findBlock(const std::string& path)
{
    FoundBlock found;
    if (!readWholeFile(path, found.bytes)) {
        fail("cannot read " + path + ": " + std::strerror(errno));
        return found;
    }
    const std::vector<std::size_t> starts = COptionBlock::findAll(found.bytes);
    if (starts.empty())
        fail(path + " holds no Torbelle option block (is it a Torbelle program?)");
    else if (starts.size() > 1)
        fail(path + " holds " + std::to_string(starts.size()) + " option blocks; refusing to guess which is live");
    else
        found.block = COptionBlock::parse(found.bytes, starts.front());
    return found;
}

int show(const std::string& path)
{
    const FoundBlock found = findBlock(path);
    if (!found.block)
        return kFailed;
    const std::vector<std::string> values = found.block->values(found.bytes);
    for (std::size_t k = 0; k < values.size(); ++k) {
        // values counts from 0 while the options count from 1, hence k + 1 here and in
        // describeOption.
        const std::string assignment = std::to_string(k + 1) + "=" + formatValue(values[k]);
        std::printf("%-7s %s\n", assignment.c_str(), describeOption(static_cast<int>(k + 1), values[k]).c_str());
    }
    return 0;
}

// Writes the changed bytes back where they stand; the file keeps its size, mode and owner.
bool writeInPlace(const std::string& path, const std::string& bytes, std::size_t from, std::size_t to)
{
    // Without O_TRUNC the bytes outside the range survive, and without O_CREAT a missing file is a
    // failure and not a new file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t at = from;
    while (at < to) {
        // bytes is an image of the whole file, so one index serves as buffer position and file
        // offset. After a short write the loop goes on with the remainder: 4 of 10 bytes written
        // leaves 6 to ask for.
        const ssize_t written = ::pwrite(fd, bytes.data() + at, to - at, static_cast<off_t>(at));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too; otherwise a write that makes no progress would loop forever.
        if (written <= 0) {
            // close may overwrite errno, which set still needs for its message and for the ETXTBSY
            // test.
            const int failure = errno;
            ::close(fd);
            errno = failure;
            return false;
        }
        at += static_cast<std::size_t>(written);
    }
    // Success is reported only once the data has been flushed, so a late I/O error still reaches
    // the caller.
    const bool synced = ::fsync(fd) == 0;
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return synced;
}

// All or nothing up to the write: the first bad assignment returns while the file is still
// untouched. If a key is given twice, as in 1=7 1=4, the later value wins.
int set(const std::string& path, const std::vector<std::string>& assignments)
{
    FoundBlock found = findBlock(path);
    if (!found.block)
        return kFailed;
    std::vector<std::string> values = found.block->values(found.bytes);
    for (const std::string& assignment : assignments) {
        const std::size_t equals = assignment.find('=');
        // The upper bound is the number of options in this block, which makes *key - 1 a valid
        // index below. Only the first '=' splits, so a second one lands in the value and
        // parseValue refuses it.
        const std::optional<int> key =
            equals == std::string::npos ? std::nullopt
                                        : parseNumber(std::string_view(assignment).substr(0, equals), 1,
                                                      static_cast<int>(values.size()));
        if (!key)
            return fail(assignment + ": expected KEY=VALUE with KEY 1 to " + std::to_string(values.size()) +
                        " (no leading zeros)");
        const std::optional<std::string> value = parseValue(std::string_view(assignment).substr(equals + 1));
        if (!value)
            return fail(assignment + ": a value is bytes 0 to 255 separated by commas (no leading zeros)");
        if (const std::string problem = checkOptionValue(*key, *value); !problem.empty())
            return fail(assignment + ": " + problem);
        std::string& old = values[static_cast<std::size_t>(*key - 1)];
        // Two bytes for a one-byte option stop here, which keeps the offsets found earlier valid
        // for the write.
        if (value->size() != old.size())
            return fail(assignment + ": option " + std::to_string(*key) + " holds " + std::to_string(old.size()) +
                        " byte(s), the new value " + std::to_string(value->size()) + "; a length cannot change in place");
        old = *value;
    }
    // This changes only the copy in memory; the file itself changes in writeInPlace.
    found.block->writeValues(found.bytes, values);
    const std::vector<COptionBlock::Entry>& entries = found.block->getEntries();
    if (entries.empty())
        return 0;
    // One contiguous range from the first entry to the end of the last is written; front() relies
    // on the empty check above.
    if (!writeInPlace(path, found.bytes, entries.front().offset, found.block->getEntriesEnd()))
        return fail("cannot write " + path + ": " + std::strerror(errno) +
                    (errno == ETXTBSY ? " (the program is running; stop it or change a copy)" : ""));
    // Reading the file again prints what is now stored, and a failure to do so becomes the status
    // of set.
    return show(path);
}

int showBuiltIn()
{
    CUserOptions& options = CUserOptions::get();
    options.load();
    for (int k = 1; k <= options.getBuiltInCount(); ++k) {
        // A key without a built-in value gives null and is left out of the listing.
        const std::string* value = options.lookup(std::to_string(k), CUserOptions::kBuiltIn);
        if (value) {
            const std::string assignment = std::to_string(k) + "=" + formatValue(*value);
            std::printf("%-7s %s\n", assignment.c_str(), describeOption(k, *value).c_str());
        }
    }
    return 0;
}

// Each command with the words it needs; a command given with others is a usage error.
int runCommand(const ToolCommandLine& line, const std::vector<std::string>& words)
{
    if (words.empty())
        return line.usageError("no command given");
    const std::string& command = words[0];
    // The counts include the command word itself, so show with one FILE makes two words.
    if (command == "show")
        return words.size() == 2 ? show(words[1]) : line.usageError("show needs one FILE");
    if (command == "set")
        return words.size() >= 3 ? set(words[1], std::vector<std::string>(words.begin() + 2, words.end()))
                                 : line.usageError("set needs FILE and KEY=VALUE...");
    if (command == "built-in")
        return words.size() == 1 ? showBuiltIn() : line.usageError("built-in takes nothing more");
    return line.usageError("unknown command " + command);
}

} // namespace

int main(int argc, char** argv)
{
    ToolCommandLine line("torbelle-config", kUsage);
    std::vector<std::string> words;
    line.words(words);
    // A status here means the run is already over, as after --help, and no command may start.
    if (const std::optional<int> status = line.parse(argc, argv))
        return *status;
    return runCommand(line, words);
}
