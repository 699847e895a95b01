// The simulator's money ledger: one JSON line per money event, appended and flushed at once.
#pragma once

#include <cstdint>
#include <string>

class CCabinetLedger {
public:
    CCabinetLedger() = default;
    ~CCabinetLedger();
    CCabinetLedger(const CCabinetLedger&) = delete;
    CCabinetLedger& operator=(const CCabinetLedger&) = delete;

    /// Opens the file for appending (created when missing); false with a message on failure.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return m_fd >= 0; }
    /// Appends {"event": ..., "amount": ..., ["pId": ...,] "credit": ..., "bank": ...}; a play id
    /// below 0 is left out. Each line reaches the disk before the call returns.
    void record(const char* event, std::int64_t amount, std::int32_t playId, std::int64_t credit, std::int64_t bank);

private:
    int m_fd = -1;
};
