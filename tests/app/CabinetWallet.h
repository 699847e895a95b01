// The cabinet simulator's wallet as its "wallet" command reports it, for the test harnesses.
#pragma once

#include "tests/tools/CabinetProcess.h"

#include <string>

namespace apptest {

/// The cabinet's wallet, in pence.
struct Wallet {
    long credit = 0, bank = 0, spendable = 0, collectable = 0, transferable = 0;
};

/// The wallet in the cabinet's answer to "wallet".
inline Wallet walletOf(const std::string& answer)
{
    using cabinettest::numberIn;
    return { numberIn(answer, "credit"), numberIn(answer, "bank"), numberIn(answer, "spendable"),
             numberIn(answer, "collectable"), numberIn(answer, "transferable") };
}

} // namespace apptest
