// The simulator's money ledger: one JSON line per money event, appended and flushed at once.
#pragma once

#include <cstdint>
#include <string>

/// One ledger line: the event, its amount and play, why it was refused, and the wallet after it.
struct LedgerLine {
    const char* event = "";
    std::int64_t amount = 0;
    std::int32_t playId = -1;       // below 0: left out
    const char* reason = nullptr;   // refusals only
    std::int64_t credit = 0;
    std::int64_t bank = 0;
};

class CCabinetLedger {
public:
    CCabinetLedger() = default;
    ~CCabinetLedger();
    CCabinetLedger(const CCabinetLedger&) = delete;
    CCabinetLedger& operator=(const CCabinetLedger&) = delete;

    /// Opens the file for appending (created when missing); false with a message on failure.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return m_fd >= 0; }
    /// Appends {"event": ..., "amount": ..., ["pId": ...,] ["reason": ...,] "credit": ..., "bank": ...}.
    /// Each line reaches the disk before the call returns.
    void record(const LedgerLine& line);

private:
    int m_fd = -1;
};
