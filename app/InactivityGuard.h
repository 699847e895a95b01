// The inactivity guard: five minutes without a new play end the program.
#pragma once

#include <cstdint>

class InactivityGuard {
public:
    static constexpr std::uint32_t kPeriodMs = 300000;

    /// The deadline moves to five minutes from now.
    void renew();
    /// Sets the quit flag once the deadline has passed; true then.
    bool check();

private:
    std::uint32_t m_deadlineMs = 0;   // on the wrapping millisecond tick count
};
