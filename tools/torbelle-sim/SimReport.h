// The simulator's results added up over its machines, and their text, JSON and trace forms.
#pragma once

#include "rules/CPlaySimulator.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SimTotals {
    std::int64_t plays = 0;
    std::int64_t staked = 0;
    std::int64_t paidReel = 0;
    std::int64_t paidFeature = 0;
    std::vector<double> cycles;                   // each machine's completed cycles, machine by machine
    std::map<std::string, std::int64_t> journal;  // element name -> total, in name order
    std::vector<std::string> elementOrder;        // registration order, for the text report
    double seconds = 0.0;

    void add(CPlaySimulator& machine);
    double rtp() const;
    double playsPerSecond() const { return seconds > 0.0 ? static_cast<double>(plays) / seconds : 0.0; }
    std::int64_t journalTotal(const char* element) const;
    /// CashIn = money staked, CashOut = reel wins + features and Total Game Plays = plays, each
    /// compared as the journal's 32-bit meters count, modulo 2^32.
    bool journalAgrees() const;
    /// The checked meters whose count passed their 32-bit range and wrapped, in check order.
    std::vector<std::string> wrappedMeters() const;
};

/// One trace line (without its newline) into out; machine < 0 leaves the machine field out.
void formatTraceLine(const SimulatedPlay& play, int machine, std::string& out);
std::string formatJsonReport(const SimTotals& totals);
std::string formatTextReport(const SimTotals& totals, const std::string& varsFolder);
