// Formatting the simulator's results.
#include "SimReport.h"

#include "engine/Money.h"
#include "tools/common/ToolJson.h"
#include "tools/common/WesternText.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// The attribute lets the compiler check the arguments against the format string, which is
// parameter 2, with the values starting at parameter 3. It stands on a separate declaration
// because GCC does not accept it in this position on a definition.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, even when it was cut. A piece of
    // 600 characters therefore adds only the 511 that are in the buffer, and without the limit
    // append would read past its end. A negative result is an error and adds nothing.
    if (length > 0)
        out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

/// The value rounded to that many decimal places, for the report's fixed precision.
double rounded(double value, int places)
{
    // For example, 94.12346 at 4 places becomes 941234.6, rounds to 941235 and comes back as
    // 94.1235.
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

bool isOfferOrErrorCount(const std::string& name)
{
    // The marks are looked for anywhere in the name. "[Taken" has no closing bracket, so it also
    // matches names with more words inside the brackets.
    for (const char* mark : { "[Offer]", "[Taken", "[Error]", "[Failed]", "Invalid GameWin" })
        if (name.find(mark) != std::string::npos) return true;
    return false;
}

double percent(std::int64_t part, std::int64_t whole)
{
    // A whole of 0 gives 0 instead of a division by zero, which covers a run with nothing staked.
    // Otherwise 3900 paid of 5000 staked gives 78.
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

struct MeterCheck {
    const char* element;
    std::int64_t counted;   // what the machines counted, in 64 bits
};

// Pairs each journal element with the 64-bit count it should match. journalAgrees and
// wrappedMeters both work from this list, so a meter added here is covered by both.
std::array<MeterCheck, 3> meterChecks(const SimTotals& totals)
{
    return {{ { "CashIn", totals.staked },
              { "CashOut", totals.paidReel + totals.paidFeature },
              { "Total Game Plays", totals.plays } }};
}

/// A meter holds its count modulo 2^32; the machines' meters add up the same way.
bool agreesAsMetersCount(std::int64_t meter, std::int64_t counted)
{
    // Both sides are reduced to 32 bits before comparing. A count of 3000000000 shows as
    // -1294967296 in a signed 32-bit meter, and both reduce to the same unsigned value.
    return static_cast<std::uint32_t>(meter) == static_cast<std::uint32_t>(counted);
}

} // namespace

void SimTotals::add(CPlaySimulator& machine)
{
    plays += machine.plays();
    staked += machine.staked();
    paidReel += machine.paidReel();
    paidFeature += machine.paidFeature();
    cycles.insert(cycles.end(), machine.cycleReturns().begin(), machine.cycleReturns().end());
    // Taken before the loop, because the loop itself fills elementOrder. The first machine with
    // elements sets the order, and later machines only add to the sums, so names are not listed
    // twice.
    const bool first = elementOrder.empty();
    for (const JournalElement& element : machine.journal().elements()) {
        journal[element.name] += element.total();
        if (first)
            elementOrder.push_back(element.name);
    }
}

double SimTotals::rtp() const
{
    return percent(paidReel + paidFeature, staked);
}

std::int64_t SimTotals::journalTotal(const char* element) const
{
    const auto found = journal.find(element);
    // A name the journal does not hold counts as 0; find is used because this method is const and
    // must not insert an entry.
    return found == journal.end() ? 0 : found->second;
}

bool SimTotals::journalAgrees() const
{
    for (const MeterCheck& check : meterChecks(*this))
        if (!agreesAsMetersCount(journalTotal(check.element), check.counted))
            return false;
    return true;
}

std::vector<std::string> SimTotals::wrappedMeters() const
{
    std::vector<std::string> wrapped;
    // Both conditions are needed: the figures differ in full but match modulo 2^32. A count of
    // 5000000000 against a meter of 705032704 is a wrap, while a meter that is simply wrong is not
    // listed here and makes journalAgrees false.
    for (const MeterCheck& check : meterChecks(*this))
        if (journalTotal(check.element) != check.counted && agreesAsMetersCount(journalTotal(check.element), check.counted))
            wrapped.emplace_back(check.element);
    return wrapped;
}

// A trace line has a fixed shape of numbers, null and the simulator's offer names, which are
// plain words: it is formatted directly, since a run writes one per play and the JSON library
// would cost many times the play itself.
void formatTraceLine(const SimulatedPlay& play, int machine, std::string& out)
{
    // The caller can pass the same string for every play, as old content is dropped first. No line
    // end is added, so the caller has to write it.
    out.clear();
    appendf(out, "{\"play\": %" PRId64 ", ", play.play);
    // A negative machine number leaves the field out, as a run with one machine does not need it;
    // 0 is a valid number and is printed.
    if (machine >= 0)
        appendf(out, "\"machine\": %d, ", machine);
    appendf(out, "\"stake\": %d, \"stops\": [%d, %d, %d], \"offer\": ", play.stake, play.stops[0], play.stops[1], play.stops[2]);
    if (play.offer)
        appendf(out, "\"%s\"", play.offer);
    else
        out += "null";
    // Row 0 of the win plan is a real win, so only a negative index becomes null.
    if (play.winIndex >= 0)
        appendf(out, ", \"winIndex\": %d", play.winIndex);
    else
        out += ", \"winIndex\": null";
    const char* kind = play.kind == PaidAs::Reel ? "\"reel\"" : play.kind == PaidAs::Feature ? "\"feature\"" : "null";
    appendf(out, ", \"value\": %d, \"kind\": %s, \"trail\": %d}", play.value, kind, play.trail);
}

std::string formatJsonReport(const SimTotals& totals)
{
    Json cycles = Json::array();
    for (const double cycle : totals.cycles)
        cycles.push_back(rounded(cycle, 4));
    Json journal = Json::object();
    // Names are converted because JSON text has to be UTF-8, while the journal keeps its names in
    // a single-byte Western encoding.
    for (const auto& [name, total] : totals.journal)
        journal[westernToUtf8(name)] = total;
    // Counts and money go out as exact whole numbers in pence; only the percentages and the time
    // are rounded. The play rate is given as a whole number.
    const Json report = {
        { "plays", totals.plays },
        { "staked", totals.staked },
        { "paidReel", totals.paidReel },
        { "paidFeature", totals.paidFeature },
        { "paid", totals.paidReel + totals.paidFeature },
        { "rtp", rounded(totals.rtp(), 4) },
        { "cycles", cycles },
        { "journal", journal },
        { "journalAgrees", totals.journalAgrees() },
        { "metersWrapped", totals.wrappedMeters() },
        { "seconds", rounded(totals.seconds, 3) },
        { "playsPerSecond", std::llround(totals.playsPerSecond()) },
    };
    return jsonLine(report) + "\n";
}

std::string formatTextReport(const SimTotals& totals, const std::string& varsFolder)
{
    std::string out;
    const std::int64_t paid = totals.paidReel + totals.paidFeature;
    appendf(out, "Plays           %" PRId64 "\n", totals.plays);
    appendf(out, "Staked          %s\n", formatMoney(static_cast<long>(totals.staked)).c_str());
    appendf(out, "Paid            %s  (reel wins %s, features %s)\n", formatMoney(static_cast<long>(paid)).c_str(),
            formatMoney(static_cast<long>(totals.paidReel)).c_str(), formatMoney(static_cast<long>(totals.paidFeature)).c_str());
    // Both shares are divided by the same stake total, so they add up to the return apart from the
    // rounding to two places.
    appendf(out, "Return          %.2f %%  (reel wins %.2f %%, features %.2f %%)\n", totals.rtp(),
            percent(totals.paidReel, totals.staked), percent(totals.paidFeature, totals.staked));
    if (!totals.cycles.empty()) {
        // The iterators are dereferenced below, which is valid only because the list was found not
        // to be empty; the division by n relies on the same test.
        const auto [low, high] = std::minmax_element(totals.cycles.begin(), totals.cycles.end());
        double sum = 0.0;
        double squares = 0.0;
        for (double r : totals.cycles) {
            sum += r;
            squares += r * r;
        }
        const double n = static_cast<double>(totals.cycles.size());
        const double mean = sum / n;
        // The spread is the root of the mean square less the squared mean: returns of 70 and 80
        // give 5650 - 5625 = 25, so 5. With equal returns, rounding can push that difference just
        // below 0, and the max keeps sqrt from giving NaN.
        appendf(out, "Cycles          %zu completed: return mean %.2f %%, spread %.2f, lowest %.2f %%, highest %.2f %%\n",
                totals.cycles.size(), mean, std::sqrt(std::max(0.0, squares / n - mean * mean)), *low, *high);
        out += "                ";
        // At most 12 returns are listed, in the order they were collected. With 20 cycles the line
        // ends in "...", and with exactly 12 it does not.
        const std::size_t shown = std::min<std::size_t>(totals.cycles.size(), 12);
        for (std::size_t i = 0; i < shown; ++i)
            appendf(out, "%.1f ", totals.cycles[i]);
        out += totals.cycles.size() > shown ? "...\n" : "\n";
    } else {
        appendf(out, "Cycles          none completed (%d base-stake plays each)\n", kCyclePlays);
    }
    out += "Journal offers and errors:\n";
    // This walks the order kept from the machine's journal, not the order of the journal map.
    for (const std::string& name : totals.elementOrder) {
        if (!isOfferOrErrorCount(name))
            continue;
        appendf(out, "  %-32s %" PRId64 "\n", name.c_str(), totals.journalTotal(name.c_str()));
    }
    appendf(out, "Journal check   %s (CashIn %" PRId64 ", CashOut %" PRId64 ")\n",
            totals.journalAgrees() ? "agrees with the money" : "DISAGREES with the money",
            totals.journalTotal("CashIn"), totals.journalTotal("CashOut"));
    // Prints nothing unless a meter wrapped, and explains why the check can agree although the
    // figures on the line above differ from the money.
    for (const std::string& name : totals.wrappedMeters())
        appendf(out, "                the 32-bit meter %s wrapped; it is compared as it counts, modulo 2^32\n", name.c_str());
    appendf(out, "Speed           %.0f plays per second (%.2f s)\n", totals.playsPerSecond(), totals.seconds);
    // An empty folder name leaves the line out.
    if (!varsFolder.empty())
        appendf(out, "Variables       %s\n", varsFolder.c_str());
    return out;
}
