// The simulator's side of one game connection: answers the game's requests from the wallet and
// the configured initialisation fields, keeps the lamps and the input lines.
#pragma once

#include "CCabinetWallet.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CabinetConfig {
    int port = 6669;
    std::int32_t rtp = 85;
    std::string sap = "50:7000|100:7000";
    std::string mode = "live";
    std::string varsRoot;
    std::int32_t gameVolume = 100;
    std::int32_t cursor = 0;
    std::int32_t firstRequestId = 1000;   // "mId": the id the game numbers from after the handshake
    std::int32_t freePlayCredit = 3000;
    std::int32_t refuseEvery = 0;         // every Nth stake is refused although money covers it; 0: none
};

class CCabinetSession {
public:
    static constexpr int kLines = 16;
    static constexpr std::size_t kRecentMessages = 200;   // more than the tallest terminal shows

    CCabinetSession(const CabinetConfig& config, CCabinetWallet& wallet);

    /// Answers one request body ("id/command?fields"); returns the bodies to send back (without
    /// STX/ETX), possibly none.
    std::vector<std::string> handle(const std::string& body);

    /// The unsolicited report of the input lines: "/ips?closed=MASK".
    std::string inputReport() const;
    /// The unsolicited money report after the wallet changed outside a request: "/wallet?...".
    std::string walletReport() const;
    void setLine(int line, bool closed);
    std::uint32_t closedMask() const { return m_closedMask; }
    const std::array<std::int32_t, kLines>& lamps() const { return m_lamps; }
    bool isStartLit() const { return m_lamps[7] != 0; }
    bool hasEnded() const { return m_ended; }

    /// The last messages both ways, for the live view ("> " to the game, "< " from it).
    const std::deque<std::string>& recent() const { return m_recent; }
    void note(const std::string& text);

private:
    /// A whole decimal field of the request; nothing when it is missing or not a number.
    static std::optional<std::int32_t> numberIn(const std::string& fields, std::string_view name);
    std::string reply(std::int32_t id, const std::string& command, const std::string& fields = "") const;
    std::string initialisationReply(std::int32_t id) const;
    std::string startPlay(std::int32_t id, const std::string& fields);
    std::string endPlay(std::int32_t id, const std::string& fields);
    void setLamps(const std::string& fields);

    const CabinetConfig& m_config;
    CCabinetWallet& m_wallet;
    std::uint32_t m_closedMask = 0;
    std::array<std::int32_t, kLines> m_lamps{};
    std::deque<std::string> m_recent;
    std::int64_t m_stakesAsked = 0;
    bool m_ended = false;
};
