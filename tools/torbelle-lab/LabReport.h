// The lab's report: every session's sums, added up into the return with its interval, the return
// by source, the wins by size, the journal, the shell's books and torbelle-sim over the same
// seeds. A report holds whole sessions, so reports of parts of a run add up into exactly the
// report of the whole run, whatever the order they come in.
#pragma once

#include "PlayWatch.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// What a run was asked to do; reports merge only when they agree on it.
struct RunSetup {
    std::int64_t plays = 0;
    std::int64_t sessionPlays = 0;
    int stake = 50;
    int returnPercentage = 78;
    std::string stakesAndPrizes;
    std::uint32_t seed = 1;
    std::string strategy;
    std::int64_t checkpointPlays = 0;   // the convergence curve's spacing in plays

    bool operator==(const RunSetup&) const = default;
    std::int64_t sessionCount() const { return (plays + sessionPlays - 1) / sessionPlays; }
    std::int64_t playsOfSession(std::int64_t session) const;
};

/// Sums over plays, all in pence, so that they add exactly.
struct MoneySums {
    std::int64_t plays = 0;
    std::int64_t staked = 0;
    std::int64_t paid = 0;
    std::int64_t paidSquares = 0;      // sum of win * win
    std::int64_t paidTimesStake = 0;   // sum of win * stake
    std::int64_t stakeSquares = 0;     // sum of stake * stake

    void add(const PlayResult& play);
    void add(const MoneySums& other);
};

struct SourceSums {
    std::int64_t count = 0;
    std::int64_t amount = 0;
    std::int64_t planned = 0;   // features: the prizes the award planned for them
};

/// The return by source; their amounts add up to what was paid.
enum class Part : int { Reel, GambleGain, GambleLoss, Exchange, DodeVudu, RoviDiraz, Torbelle, Repeat, Count };

struct SessionSums {
    std::int64_t index = 0;
    MoneySums money;
    std::array<SourceSums, static_cast<std::size_t>(Part::Count)> parts{};
    std::int64_t trailBonuses = 0;
    std::map<int, std::int64_t> winsBySize;              // win in pence -> plays
    std::map<std::string, std::int64_t> journal;
    std::vector<std::pair<std::int64_t, MoneySums>> checkpoints;   // run-wide play count -> the session's sums up to it
    std::int64_t simStaked = 0;
    std::int64_t simPaid = 0;
    std::int64_t simPaidFeature = 0;   // of simPaid, the features'
    std::int64_t frames = 0;
    std::int64_t gameMicros = 0;
    std::int64_t bookPlays = 0;
    std::int64_t bookStaked = 0;
    std::int64_t bookPaid = 0;
    std::vector<std::string> faults;

    /// Adds one play; firstPlay is the run-wide number of the session's first play.
    void add(const PlayResult& play, const RunSetup& setup, std::int64_t firstPlay);
};

/// A return and its 95 % interval, in per cent of the stakes.
struct ReturnEstimate {
    double percent = 0.0;
    double low = 0.0;
    double high = 0.0;
};

class LabReport {
public:
    explicit LabReport(RunSetup setup) : m_setup(std::move(setup)) {}

    const RunSetup& setup() const { return m_setup; }
    void addSession(SessionSums session);
    /// Adds another report's sessions; false (nothing added) when its setup differs or a
    /// session is in both, with the reason in why.
    bool merge(const LabReport& other, std::string& why);
    bool isComplete() const { return static_cast<std::int64_t>(m_sessions.size()) == m_setup.sessionCount(); }

    MoneySums money() const;
    ReturnEstimate estimate() const;
    /// The interval from the spread of the sessions' own returns (each session a batch of
    /// consecutive plays, so the payout cycles' pull towards the setting shows); nothing for
    /// fewer than 10 sessions.
    std::optional<ReturnEstimate> estimateBetweenSessions() const;
    /// The return after each checkpoint, with its interval, for the convergence picture.
    std::vector<std::pair<std::int64_t, ReturnEstimate>> curve() const;
    std::map<int, std::int64_t> winsBySize() const;
    const std::map<std::int64_t, SessionSums>& sessions() const { return m_sessions; }

    nlohmann::ordered_json toJson() const;
    static std::optional<LabReport> fromJson(const nlohmann::json& json, std::string& why);
    std::string toText() const;

private:
    RunSetup m_setup;
    std::map<std::int64_t, SessionSums> m_sessions;   // by index: the order never depends on who played them
};

/// The return of sums with its 95 % interval, the plays taken as independent.
ReturnEstimate estimateOf(const MoneySums& sums);
