// Adding up, merging and writing the lab's report.
#include "LabReport.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Collects plays into sums per session, and sessions into a report that can be merged, stored as
// JSON and printed. Each play enters through SessionSums::add; the finished session goes into the
// report's map by index, and totals, estimates and the curve are worked out from that map whenever
// they are asked for. Money stays in whole pence until an estimate or percentage is made, so
// adding sessions loses nothing to rounding. The JSON keeps the sessions themselves, and fromJson
// rebuilds a report from them and the setup.
constexpr double kZ95 = 1.959963984540054;

// One row per Part. The key is used for both writing and reading, so changing it makes reports
// already saved unreadable.
struct PartInfo {
    Part part;
    const char* key;     // in the JSON
    const char* shown;   // in the text
};
constexpr std::array<PartInfo, static_cast<std::size_t>(Part::Count)> kParts{{
    { Part::Reel,       "reel",          "reel wins (as presented)" },
    { Part::GambleGain, "gambleGains",   "gamble gains" },
    { Part::GambleLoss, "gambleLosses",  "gamble losses" },
    { Part::Exchange,   "exchanges",     "exchanges (feature less line win)" },
    { Part::DodeVudu,   "dodeVudu",      "Dode Vudu" },
    { Part::RoviDiraz,  "roviDiraz",     "Rovi Diraz" },
    { Part::Torbelle,   "torbelleBonus", "Torbelle bonus" },
    { Part::Repeat,     "repeats",       "repeats" },
}};
// Checked while compiling: row i must describe the Part with value i. A missing last row would be
// filled with zeros, which means Part::Reel, and so fails the check too.
constexpr bool partsInOrder()
{
    for (std::size_t i = 0; i < kParts.size(); ++i)
        if (static_cast<std::size_t>(kParts[i].part) != i) return false;
    return true;
}
static_assert(partsInOrder());

SourceSums& partOf(SessionSums& s, Part part)
{
    return s.parts[static_cast<std::size_t>(part)];
}

// Formats into a fixed buffer, so one call adds at most 511 bytes and anything longer is cut off.
void appendf(std::string& out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// The sign is taken off first, so that the division and the remainder work on a positive amount:
// -105 gives a minus sign, then 1 and 05.
std::string pounds(std::int64_t pence)
{
    char text[64];
    const std::int64_t whole = pence < 0 ? -pence : pence;
    std::snprintf(text, sizeof text, "%s\xC2\xA3%" PRId64 ".%02d", pence < 0 ? "-" : "", whole / 100,
                  static_cast<int>(whole % 100));
    return text;
}

// Gives 0 when nothing was staked or counted, so an empty report prints zeros instead of dividing
// by zero.
double percentOf(std::int64_t part, std::int64_t whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

nlohmann::ordered_json moneyJson(const MoneySums& m)
{
    return { { "plays", m.plays }, { "staked", m.staked }, { "paid", m.paid }, { "paidSquares", m.paidSquares },
             { "paidTimesStake", m.paidTimesStake }, { "stakeSquares", m.stakeSquares } };
}

// A missing field or a wrong type throws from at or from the conversion; the exception passes up
// through the reading functions to fromJson, which turns it into a reason.
MoneySums moneyFrom(const nlohmann::json& j)
{
    MoneySums m;
    m.plays = j.at("plays");
    m.staked = j.at("staked");
    m.paid = j.at("paid");
    m.paidSquares = j.at("paidSquares");
    m.paidTimesStake = j.at("paidTimesStake");
    m.stakeSquares = j.at("stakeSquares");
    return m;
}

// These names must match those in setupFrom. Each field that RunSetup compares has to be carried
// here, or a report read back would no longer merge with others of its run.
nlohmann::ordered_json setupJson(const RunSetup& s)
{
    return { { "plays", s.plays }, { "sessionPlays", s.sessionPlays }, { "stake", s.stake },
             { "rtp", s.returnPercentage }, { "sap", s.stakesAndPrizes }, { "seed", s.seed },
             { "strategy", s.strategy }, { "checkpointPlays", s.checkpointPlays } };
}

RunSetup setupFrom(const nlohmann::json& j)
{
    RunSetup s;
    s.plays = j.at("plays");
    s.sessionPlays = j.at("sessionPlays");
    s.stake = j.at("stake");
    s.returnPercentage = j.at("rtp");
    s.stakesAndPrizes = j.at("sap");
    s.seed = j.at("seed");
    s.strategy = j.at("strategy");
    s.checkpointPlays = j.at("checkpointPlays");
    return s;
}

nlohmann::ordered_json sessionJson(const SessionSums& s)
{
    nlohmann::ordered_json j;
    j["index"] = s.index;
    j["money"] = moneyJson(s.money);
    nlohmann::ordered_json parts;
    for (const PartInfo& info : kParts) {
        const SourceSums& p = s.parts[static_cast<std::size_t>(info.part)];
        // Written as an array without names, so the order count, amount, planned is what
        // sessionFrom relies on when it reads places 0, 1 and 2.
        parts[info.key] = { p.count, p.amount, p.planned };
    }
    j["parts"] = parts;
    j["trailBonuses"] = s.trailBonuses;
    nlohmann::ordered_json sizes = nlohmann::ordered_json::array();
    // Stored as pairs of win and plays, because the keys are numbers and JSON object keys can only
    // be strings.
    for (const auto& [win, plays] : s.winsBySize)
        sizes.push_back({ win, plays });
    j["winsBySize"] = sizes;
    j["journal"] = s.journal;
    nlohmann::ordered_json checkpoints = nlohmann::ordered_json::array();
    for (const auto& [at, money] : s.checkpoints)
        checkpoints.push_back({ { "at", at }, { "money", moneyJson(money) } });
    j["checkpoints"] = checkpoints;
    j["sim"] = { { "staked", s.simStaked }, { "paid", s.simPaid }, { "paidFeature", s.simPaidFeature } };
    j["books"] = { { "plays", s.bookPlays }, { "staked", s.bookStaked }, { "paid", s.bookPaid } };
    j["frames"] = s.frames;
    j["gameMicros"] = s.gameMicros;
    j["faults"] = s.faults;
    return j;
}

// The mirror of sessionJson: a field added to one must be added to the other. Since every field
// read here is required, a new one also makes older reports fail to load.
SessionSums sessionFrom(const nlohmann::json& j)
{
    SessionSums s;
    s.index = j.at("index");
    s.money = moneyFrom(j.at("money"));
    for (const PartInfo& info : kParts) {
        const nlohmann::json& p = j.at("parts").at(info.key);
        s.parts[static_cast<std::size_t>(info.part)] = SourceSums{ p.at(0), p.at(1), p.at(2) };
    }
    s.trailBonuses = j.at("trailBonuses");
    for (const nlohmann::json& size : j.at("winsBySize"))
        s.winsBySize[size.at(0).get<int>()] = size.at(1);
    s.journal = j.at("journal").get<std::map<std::string, std::int64_t>>();
    for (const nlohmann::json& c : j.at("checkpoints"))
        s.checkpoints.emplace_back(c.at("at").get<std::int64_t>(), moneyFrom(c.at("money")));
    s.simStaked = j.at("sim").at("staked");
    s.simPaid = j.at("sim").at("paid");
    s.simPaidFeature = j.at("sim").at("paidFeature");
    s.bookPlays = j.at("books").at("plays");
    s.bookStaked = j.at("books").at("staked");
    s.bookPaid = j.at("books").at("paid");
    s.frames = j.at("frames");
    s.gameMicros = j.at("gameMicros");
    s.faults = j.at("faults").get<std::vector<std::string>>();
    return s;
}

} // namespace

// The last session may be short: with 2500 plays in sessions of 1000, session 2 starts at 2000 and
// gets 500. A session past the end would come out negative and gets 0.
std::int64_t RunSetup::playsOfSession(std::int64_t session) const
{
    const std::int64_t first = session * sessionPlays;
    return std::max<std::int64_t>(0, std::min(sessionPlays, plays - first));
}

void MoneySums::add(const PlayResult& play)
{
    ++plays;
    staked += play.stake;
    paid += play.win;
    // Widened before multiplying, because a win of 50000 pence squared is already 2500000000, more
    // than a 32-bit int holds. The three sums of products let estimateOf find the spread without
    // keeping the plays.
    paidSquares += std::int64_t{ play.win } * play.win;
    paidTimesStake += std::int64_t{ play.win } * play.stake;
    stakeSquares += std::int64_t{ play.stake } * play.stake;
}

void MoneySums::add(const MoneySums& o)
{
    plays += o.plays;
    staked += o.staked;
    paid += o.paid;
    paidSquares += o.paidSquares;
    paidTimesStake += o.paidTimesStake;
    stakeSquares += o.stakeSquares;
}

// Splits one play over the parts so that the amounts of its known source add up to its win. The
// play joins the session's money first, because the checkpoint at the end has to include it.
void SessionSums::add(const PlayResult& play, const RunSetup& setup, std::int64_t firstPlay)
{
    money.add(play);
    ++winsBySize[play.win];
    if (play.trailBonus)
        ++trailBonuses;
    const auto count = [this](Part part, std::int64_t amount, std::int64_t planned = 0) {
        SourceSums& sums = partOf(*this, part);
        ++sums.count;
        sums.amount += amount;
        sums.planned += planned;
    };
    switch (play.source) {
    case WinSource::Reel:
        count(Part::Reel, play.lineWin);
        // A line win of 200 gambled up to 400 counts 200 as reel and 200 as gain; gambled down to
        // 0 it counts 200 as reel and -200 as loss. Losses are therefore negative amounts.
        if (play.win > play.lineWin)
            count(Part::GambleGain, play.win - play.lineWin);
        else if (play.win < play.lineWin)
            count(Part::GambleLoss, play.win - play.lineWin);
        break;
    case WinSource::Exchange:
        // The line win stays with the reels and only the difference goes to the exchange: a line
        // win of 200 that ends as 1000 counts 200 and 800. The planned prize is reduced in the
        // same way.
        count(Part::Reel, play.lineWin);
        count(Part::Exchange, play.win - play.lineWin, play.featurePrize - play.lineWin);
        break;
    case WinSource::Feature:
        // Relies on the three features standing next to each other in Part, in the order of
        // featureKind. The clamp keeps an unexpected kind within those three.
        count(static_cast<Part>(static_cast<int>(Part::DodeVudu) + std::clamp(play.featureKind, 0, 2)), play.win, play.featurePrize);
        break;
    case WinSource::Repeat:
        count(Part::Repeat, play.win);
        break;
    default:
        break;
    }
    // firstPlay acts as the number of plays before this session. With firstPlay 1000 and a spacing
    // of 400, the session's first checkpoint comes after its 200th play, at 1200. A spacing of 0
    // turns checkpoints off and also keeps the remainder from dividing by zero.
    const std::int64_t runWide = firstPlay + money.plays;
    if (setup.checkpointPlays > 0 && runWide % setup.checkpointPlays == 0)
        checkpoints.emplace_back(runWide, money);
}

// Works from the sums alone. With two plays at 50 that win 0 and 100, r is 1, the residual is
// 10000 - 10000 + 5000 = 5000 and the standard error is 50 / 50 = 1, so the result is 100 % with
// an interval from -96 to 296. The low end is not held at zero. Without stakes, or with fewer than
// two plays, all three values stay 0.
ReturnEstimate estimateOf(const MoneySums& m)
{
    ReturnEstimate e;
    if (m.staked <= 0 || m.plays < 2)
        return e;
    const double n = static_cast<double>(m.plays);
    const double r = static_cast<double>(m.paid) / static_cast<double>(m.staked);
    // The ratio's variance by the delta method: the spread of win - r * stake over the plays.
    const double residual = static_cast<double>(m.paidSquares) - 2.0 * r * static_cast<double>(m.paidTimesStake) +
                            r * r * static_cast<double>(m.stakeSquares);
    const double meanStake = static_cast<double>(m.staked) / n;
    // When all plays lie close to the ratio, rounding can leave the residual slightly below zero;
    // the max keeps the square root from giving NaN.
    const double se = std::sqrt(std::max(0.0, residual / (n - 1.0)) / n) / meanStake;
    e.percent = 100.0 * r;
    e.low = 100.0 * (r - kZ95 * se);
    e.high = 100.0 * (r + kZ95 * se);
    return e;
}

// Treats each session as one observation, so dependence between plays inside a session is part of
// the measured spread. Ten sessions staking 10000 each, five paying 7900 and five 7700, give r =
// 0.78, differences of 100 either way and a residual of 100000. The standard error is then about
// 0.0033, and the interval about 77.35 to 78.65.
std::optional<ReturnEstimate> LabReport::estimateBetweenSessions() const
{
    constexpr std::size_t kFewest = 10;
    if (m_sessions.size() < kFewest)
        return std::nullopt;
    const MoneySums total = money();
    if (total.staked <= 0)
        return std::nullopt;
    const double b = static_cast<double>(m_sessions.size());
    const double r = static_cast<double>(total.paid) / static_cast<double>(total.staked);
    double residual = 0.0;
    for (const auto& [index, session] : m_sessions) {
        const double d = static_cast<double>(session.money.paid) - r * static_cast<double>(session.money.staked);
        residual += d * d;
    }
    const double se = std::sqrt(residual / (b * (b - 1.0))) / (static_cast<double>(total.staked) / b);
    return ReturnEstimate{ 100.0 * r, 100.0 * (r - kZ95 * se), 100.0 * (r + kZ95 * se) };
}

// A session whose index is already held replaces the earlier one; merge is the method that refuses
// duplicates.
void LabReport::addSession(SessionSums session)
{
    const std::int64_t index = session.index;
    m_sessions[index] = std::move(session);
}

bool LabReport::merge(const LabReport& other, std::string& why)
{
    if (!(other.m_setup == m_setup)) {
        why = "the reports are of different runs (plays, stake, return, seed, strategy or sessions differ)";
        return false;
    }
    // All indexes are checked before any session is copied, so a refused merge leaves this report
    // as it was.
    for (const auto& [index, session] : other.m_sessions)
        if (m_sessions.count(index)) {
            why = "session " + std::to_string(index) + " is in two reports";
            return false;
        }
    for (const auto& [index, session] : other.m_sessions)
        m_sessions[index] = session;
    return true;
}

MoneySums LabReport::money() const
{
    MoneySums total;
    for (const auto& [index, session] : m_sessions)
        total.add(session.money);
    return total;
}

ReturnEstimate LabReport::estimate() const
{
    return estimateOf(money());
}

// Sessions hold consecutive plays of the run, so the sums before a checkpoint are the earlier
// sessions' whole sums and the session's own up to it.
std::vector<std::pair<std::int64_t, ReturnEstimate>> LabReport::curve() const
{
    std::vector<std::pair<std::int64_t, ReturnEstimate>> points;
    MoneySums before;
    for (const auto& [index, session] : m_sessions) {
        for (const auto& [at, money] : session.checkpoints) {
            // With sessions of 1000 plays and a checkpoint every 500, the point at 1500 is all of
            // session 0 plus the first 500 plays of session 1. In a report of part of a run, only
            // the sessions it holds are added, while the play count still refers to the whole run.
            MoneySums upTo = before;
            upTo.add(money);
            points.emplace_back(at, estimateOf(upTo));
        }
        before.add(session.money);
    }
    return points;
}

std::map<int, std::int64_t> LabReport::winsBySize() const
{
    std::map<int, std::int64_t> sizes;
    for (const auto& [index, session] : m_sessions)
        for (const auto& [win, plays] : session.winsBySize)
            sizes[win] += plays;
    return sizes;
}

nlohmann::ordered_json LabReport::toJson() const
{
    nlohmann::ordered_json j;
    j["report"] = "torbelle-lab";
    j["setup"] = setupJson(m_setup);
    const MoneySums total = money();
    const ReturnEstimate e = estimate();
    // The completeness flag, the totals and the intervals are here for whoever reads the file.
    // fromJson ignores them and works them out again from the sessions, so editing them changes
    // nothing.
    j["complete"] = isComplete();
    j["money"] = moneyJson(total);
    j["rtp"] = { { "percent", e.percent }, { "low", e.low }, { "high", e.high } };
    if (const auto between = estimateBetweenSessions())
        j["rtpBetweenSessions"] = { { "low", between->low }, { "high", between->high } };
    nlohmann::ordered_json sessions = nlohmann::ordered_json::array();
    for (const auto& [index, session] : m_sessions)
        sessions.push_back(sessionJson(session));
    j["sessions"] = sessions;
    return j;
}

// Returns nothing, with the reason in why, for another kind of file or one with missing or
// mistyped fields. Input that is not an object ends up in the same catch, since at throws on it.
std::optional<LabReport> LabReport::fromJson(const nlohmann::json& json, std::string& why)
{
    try {
        if (json.at("report") != "torbelle-lab") {
            why = "not a torbelle-lab report";
            return std::nullopt;
        }
        LabReport report(setupFrom(json.at("setup")));
        for (const nlohmann::json& session : json.at("sessions"))
            report.addSession(sessionFrom(session));
        return report;
    } catch (const nlohmann::json::exception& error) {
        why = std::string("a field is missing or has the wrong type: ") + error.what();
        return std::nullopt;
    }
}

namespace {

struct Totals {
    std::array<SourceSums, static_cast<std::size_t>(Part::Count)> parts{};
    std::int64_t trailBonuses = 0;
    std::map<std::string, std::int64_t> journal;
    std::int64_t simStaked = 0, simPaid = 0, simPaidFeature = 0;
    std::int64_t bookPlays = 0, bookStaked = 0, bookPaid = 0;
    std::int64_t frames = 0, gameMicros = 0;
    std::vector<std::string> faults;
};

// Adds up what money() and winsBySize() do not cover, for the text. Each fault gets its session's
// index in front, because the joined list no longer shows where it came from.
Totals totalsOf(const std::map<std::int64_t, SessionSums>& sessions)
{
    Totals t;
    for (const auto& [index, s] : sessions) {
        for (std::size_t p = 0; p < t.parts.size(); ++p) {
            t.parts[p].count += s.parts[p].count;
            t.parts[p].amount += s.parts[p].amount;
            t.parts[p].planned += s.parts[p].planned;
        }
        t.trailBonuses += s.trailBonuses;
        for (const auto& [name, total] : s.journal)
            t.journal[name] += total;
        t.simStaked += s.simStaked;
        t.simPaid += s.simPaid;
        t.simPaidFeature += s.simPaidFeature;
        t.bookPlays += s.bookPlays;
        t.bookStaked += s.bookStaked;
        t.bookPaid += s.bookPaid;
        t.frames += s.frames;
        t.gameMicros += s.gameMicros;
        for (const std::string& fault : s.faults)
            t.faults.push_back("session " + std::to_string(index) + ": " + fault);
    }
    return t;
}

// Wins by size in a few bands, for the text; the JSON keeps every amount.
void appendSizes(std::string& out, const std::map<int, std::int64_t>& sizes, std::int64_t plays)
{
    constexpr std::array<int, 9> kUpTo{ 0, 100, 200, 500, 1000, 2000, 5000, 10000, 1000000000 };
    out += "Wins by size        plays   of plays        paid\n";
    int from = 0;
    // Each band starts one penny above the end of the one before, so a win of 200 falls in "up to"
    // 200 and one of 201 in the next. The last limit only stands for no limit, and its label names
    // the band's lower end instead, 10000 pence.
    for (int upTo : kUpTo) {
        std::int64_t count = 0, paid = 0;
        for (const auto& [win, n] : sizes)
            if (win >= from && win <= upTo) {
                count += n;
                paid += std::int64_t{ win } * n;
            }
        char band[48];
        if (upTo == 0)
            std::snprintf(band, sizeof band, "nothing");
        else if (upTo == kUpTo.back())
            std::snprintf(band, sizeof band, "over %s", pounds(from - 1).c_str());
        else
            std::snprintf(band, sizeof band, "up to %s", pounds(upTo).c_str());
        appendf(out, "  %-16s %9" PRId64 "  %7.3f %%  %12s\n", band, count, percentOf(count, plays), pounds(paid).c_str());
        from = upTo + 1;
    }
}

} // namespace

std::string LabReport::toText() const
{
    const MoneySums total = money();
    const ReturnEstimate e = estimate();
    const Totals t = totalsOf(m_sessions);
    std::string out;
    appendf(out, "torbelle-lab: %" PRId64 " real plays at %s, return setting %d %%, strategy %s, seed %u\n", total.plays,
            pounds(m_setup.stake).c_str(), m_setup.returnPercentage, m_setup.strategy.c_str(), m_setup.seed);
    appendf(out, "Sessions: %zu of %" PRId64 "%s, each a fresh machine of up to %" PRId64 " plays\n", m_sessions.size(),
            m_setup.sessionCount(), isComplete() ? "" : " (a part of the run)", m_setup.sessionPlays);
    appendf(out, "Return: %.3f %% (95 %% interval %.3f to %.3f, plays taken as independent)\n", e.percent, e.low, e.high);
    // The second interval appears only from ten sessions on; printed beside the first, it shows
    // how far the plays depart from being independent.
    if (const auto between = estimateBetweenSessions())
        appendf(out, "        95 %% interval %.3f to %.3f from the spread between the %zu sessions\n", between->low,
                between->high, m_sessions.size());
    appendf(out, "Staked %s, paid %s\n\n", pounds(total.staked).c_str(), pounds(total.paid).c_str());

    out += "By source                              plays          paid   of stakes       planned\n";
    for (const PartInfo& info : kParts) {
        const SourceSums& p = t.parts[static_cast<std::size_t>(info.part)];
        appendf(out, "  %-34s %9" PRId64 " %13s  %8.3f %%", info.shown, p.count, pounds(p.amount).c_str(),
                percentOf(p.amount, total.staked));
        // Compares by the order of Part: only the exchange and the three features carry a planned
        // amount, so the other rows leave that column blank.
        if (info.part >= Part::Exchange && info.part <= Part::Torbelle)
            appendf(out, " %13s", pounds(p.planned).c_str());
        out += "\n";
    }
    appendf(out, "  trail bonuses played: %" PRId64 "\n\n", t.trailBonuses);
    appendSizes(out, winsBySize(), total.plays);

    appendf(out, "\ntorbelle-sim over the same seeds and plays: %.3f %% (staked %s, paid %s: reels %.3f %%, features %.3f %%)\n",
            percentOf(t.simPaid, t.simStaked), pounds(t.simStaked).c_str(), pounds(t.simPaid).c_str(),
            percentOf(t.simPaid - t.simPaidFeature, t.simStaked), percentOf(t.simPaidFeature, t.simStaked));
    // Balanced takes more than a session list without faults: the books' number of stakes, money
    // taken and money paid must each equal the sums of the watched plays exactly.
    const bool balanced = t.faults.empty() && t.bookPlays == total.plays && t.bookStaked == total.staked &&
                          t.bookPaid == total.paid;
    appendf(out, "Shell's books: %s (%" PRId64 " stakes, %s taken, %s paid)\n", balanced ? "balanced" : "NOT BALANCED",
            t.bookPlays, pounds(t.bookStaked).c_str(), pounds(t.bookPaid).c_str());
    for (const std::string& fault : t.faults)
        appendf(out, "  fault: %s\n", fault.c_str());
    // An hour is 3.6e9 microseconds and a frame 40000, so one hour of game time counts as 90000
    // frames. The two frame counts show how many of those were actually stepped.
    appendf(out, "Game time: %.1f hours; frames stepped: %" PRId64 " of %" PRId64 " at 40 ms\n",
            static_cast<double>(t.gameMicros) / 3.6e9, t.frames, t.gameMicros / 40000);

    out += "\nJournal (element totals)\n";
    // Entries whose total is zero are left out here, but the JSON keeps them for each session.
    for (const auto& [name, value] : t.journal)
        if (value != 0)
            appendf(out, "  %-32s %14" PRId64 "\n", name.c_str(), value);
    return out;
}
