// The frame part of each incoming message and the field table applied to the shell values.
#include "shell/ShellMessages.h"

#include "shell/IShellWindow.h"
#include "shell/ShellFraming.h"
#include "shell/ShellState.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace {

// Reads a number field; without digits (or beyond 32 bits) the stored value stays.
void readNumber(std::string_view value, std::atomic<std::int32_t>& target)
{
    std::int32_t number = 0;
    if (parseInt32(value, number))
        target.store(number);
}

// Reads a number field where no digits count as 0.
std::int32_t numberOrZero(std::string_view value)
{
    std::int32_t number = 0;
    return parseInt32(value, number) ? number : 0;
}

// Reads up to `count` numbers separated by the given characters ("50:7000|100:7000",
// "0,0,768,1360") as far as they match, like a scanf format that stops at the first mismatch.
int readNumberList(std::string_view value, std::string_view separators, std::int32_t* out, int count)
{
    int read = 0;
    std::size_t pos = 0;
    while (read < count) {
        std::size_t used = 0;
        if (!parseInt32(value.substr(pos), out[read], &used))
            return read;
        ++read;
        pos += used;
        if (read == count)
            break;
        if (pos >= value.size() || value[pos] != separators[read - 1])
            return read;
        ++pos;
    }
    return read;
}

void applyStakesAndPrizes(ShellState& state, std::string_view value)
{
    std::int32_t numbers[4] = {0, 0, 0, 0};
    if (readNumberList(value, ":|:", numbers, 4) >= 2)
        state.values.hasFirstStakeAndPrize = true;
    state.values.stakes[0] = numbers[0];
    state.values.prizes[0] = numbers[1];
    state.values.stakes[1] = numbers[2];
    state.values.prizes[1] = numbers[3];
}

void applyClientRect(ShellState& state, std::string_view value)
{
    std::int32_t numbers[4] = {};
    const int read = readNumberList(value, ",,,", numbers, 4);
    for (int i = 0; i < read; ++i)
        state.values.clientRect[i] = numbers[i];
}

// The mask is a 32-bit word: 0 to 4294967295, or a negative number for the same bits
// (-1 closes every line, as 4294967295 does). No digits, or more than 32 bits, count as 0.
std::uint32_t maskOrZero(std::string_view value)
{
    std::int32_t number = 0;
    if (parseInt32(value, number))
        return static_cast<std::uint32_t>(number);
    std::size_t pos = 0;
    while (pos < value.size() && value[pos] == ' ')
        ++pos;
    if (pos < value.size() && value[pos] == '+')
        ++pos;
    std::uint64_t mask = 0;
    const std::size_t digits = pos;
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9' && mask <= 0xFFFFFFFFull; ++pos)
        mask = mask * 10 + static_cast<std::uint64_t>(value[pos] - '0');
    return pos > digits && mask <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(mask) : 0u;
}

void applyClosedMask(ShellState& state, std::string_view value)
{
    const std::uint32_t mask = maskOrZero(value);
    for (int line = 0; line < state.inputLineCount(); ++line)
        state.closed[line] = ((mask >> line) & 1u) != 0;
}

void applyShow(ShellState& state, std::string_view value)
{
    if (IShellWindow* window = state.window.load())
        window->showWindow(numberOrZero(value) > 0);
}

void applyCursor(ShellState& state, std::string_view value)
{
    const bool visible = numberOrZero(value) > 0;
    if (IShellWindow* window = state.window.load())
        window->resetCursor(visible);
    state.values.cursor = visible;
}

// Request ids stay positive: -1 is the refusal of send(), and 0 reads as no id in some shells.
void applyNextRequestId(ShellState& state, std::string_view value)
{
    std::int32_t id = 0;
    if (parseInt32(value, id) && id > 0)
        state.nextRequestId = id;
}

// A play id is a whole number from 0 up; anything else ("abc", "", "-1", beyond 32 bits) is none.
void applyPlayId(ShellState& state, std::string_view value)
{
    std::int32_t id = -1;
    std::size_t used = 0;
    const bool whole = parseInt32(value, id, &used) && used == value.size() && id >= 0;
    state.messagePlayId = whole ? id : -1;
    state.messageNamesPlay = true;
}

void applyGameVolume(ShellState& state, std::string_view value)
{
    std::int32_t volume = 0;
    if (parseInt32(value, volume))
        state.values.gameVolume = std::clamp(volume, 0, ShellState::kMaxVolume);
}

void applyReturnPercentage(ShellState& state, std::string_view value)
{
    std::int32_t percent = 0;
    if (!parseInt32(value, percent))
        return;
    state.values.returnPercentage = percent;
    state.values.returnPercentageReal = static_cast<float>(percent);
}

using FieldAction = void (*)(ShellState&, std::string_view value);

struct FieldRule {
    std::string_view name;   // with its "="
    FieldAction apply;       // null: recognised, no effect
};

// Shell message fields, matched exactly by name at the start of each field.
const std::array<FieldRule, 27> kFieldRules{{
    { "show=",         applyShow },
    { "closed=",       applyClosedMask },
    { "mId=",          applyNextRequestId },
    { "currency=",     nullptr },
    { "sap=",          applyStakesAndPrizes },
    { "split=",        nullptr },
    { "pot=",          nullptr },
    { "transferable=", [](ShellState& s, std::string_view v) { readNumber(v, s.values.transferable); } },
    { "collectable=",  [](ShellState& s, std::string_view v) { readNumber(v, s.values.collectable); } },
    { "paying=",       [](ShellState& s, std::string_view v) { readNumber(v, s.values.paying); } },
    { "spendable=",    [](ShellState& s, std::string_view v) { readNumber(v, s.values.spendable); } },
    { "credit=",       [](ShellState& s, std::string_view v) { readNumber(v, s.values.credit); } },
    { "bank=",         [](ShellState& s, std::string_view v) { readNumber(v, s.values.bank); } },
    { "rtp=",          applyReturnPercentage },
    { "mode=",         [](ShellState& s, std::string_view v) { s.values.setMode(v); } },
    { "pId=",          applyPlayId },
    { "varsRoot=",     [](ShellState& s, std::string_view v) { s.values.setVarsRoot(v); } },
    { "cursor=",       applyCursor },
    { "asounds=",      nullptr },
    { "gsounds=",      applyGameVolume },
    { "crect=",        applyClientRect },
    { "username=",     nullptr },
    { "userpwd=",      nullptr },   // the cabinet's secret: never stored or logged
    { "rtm=",          nullptr },
    { "border=",       [](ShellState& s, std::string_view v) { s.values.border = numberOrZero(v) > 0; } },
    { "action=",       [](ShellState& s, std::string_view v) { s.values.setAction(v); } },
    { "reason=",       [](ShellState& s, std::string_view v) { s.values.setReason(v); } },
}};

void applyField(ShellState& state, std::string_view field)
{
    for (const FieldRule& rule : kFieldRules) {
        if (field.substr(0, rule.name.size()) != rule.name)
            continue;
        if (rule.apply)
            rule.apply(state, field.substr(rule.name.size()));
        return;
    }
}

bool isSpace(char c)
{
    return c == ' ';
}

// Reads the id in front of the "/", when the header has one.
std::int32_t readReplyId(std::string_view header)
{
    std::int32_t id = -1;
    if (header.empty() || !parseInt32(header, id))
        return -1;
    return id;
}

} // namespace

int applyShellFields(ShellState& state, std::string_view fields)
{
    if (fields.empty())
        return 0;
    int read = 0;
    std::size_t pos = 0;
    while (true) {
        if (read == kMaxShellFields)
            return -1;
        const std::size_t amp = fields.find('&', pos);
        const std::size_t end = amp == std::string_view::npos ? fields.size() : amp;
        applyField(state, fields.substr(pos, end - pos));
        ++read;
        if (amp == std::string_view::npos || amp + 1 >= fields.size())
            return read;
        pos = amp + 1;
    }
}

ShellMessageResult handleShellMessage(ShellState& state, const char* message, std::size_t length)
{
    ShellMessageResult result;
    // The body runs from after the STX up to, not including, the ETX.
    std::string_view body(message, length);
    if (!body.empty() && body.front() == kStx)
        body.remove_prefix(1);
    if (!body.empty() && body.back() == kEtx)
        body.remove_suffix(1);
    while (!body.empty() && isSpace(body.front()))
        body.remove_prefix(1);

    // A "/" in the header (before any "?") separates the reply id; a "/" inside a field value
    // (a folder path) is no header.
    const std::size_t query = body.find('?');
    const std::size_t slash = body.substr(0, query).find('/');
    if (slash != std::string_view::npos) {
        result.id = readReplyId(body.substr(0, slash));
        body.remove_prefix(slash + 1);
        while (!body.empty() && isSpace(body.front()))
            body.remove_prefix(1);
    }

    const std::size_t mark = body.find('?');
    result.command = body.substr(0, mark);
    std::string_view fields;
    if (mark != std::string_view::npos) {
        fields = body.substr(mark + 1);
        while (!fields.empty() && (isSpace(fields.front()) || fields.front() == '?'))
            fields.remove_prefix(1);
    }

    state.messagePlayId = -1;
    state.messageNamesPlay = false;
    const int read = applyShellFields(state, fields);
    result.abandoned = read < 0;
    result.fields = read < 0 ? kMaxShellFields : read;

    if (result.command == "term") {
        state.values.terminated = true;
        if (ShellQuitCallback quit = state.quitCallback.load())
            quit();
    } else if (result.command == "fail") {
        state.values.failed = true;
    }

    // The ack comes after the fields, so whoever sees it also sees the values it carried.
    if (result.id != -1)
        state.pending.acknowledge(result.id);
    if (!result.abandoned) {
        state.replyWait.noteReply(result.id);
        state.lastReplyId = result.id;
    }
    return result;
}
