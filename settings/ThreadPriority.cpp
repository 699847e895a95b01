// Thread priorities from the user options.
#include "settings/ThreadPriority.h"

#include "settings/CUserOptions.h"

#include <array>
#include <strings.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct PriorityName {
    const char* name;
    int level;
};

inline constexpr std::array<PriorityName, 5> kPriorityNames{{
    { "normal",   0 },
    { "below",   -1 },
    { "above",    1 },
    { "highest",  2 },
    { "lowest",  -2 },
}};

constexpr int kNicePerLevel = 5;

} // namespace

int threadPriorityLevel()
{
    const std::string* value = CUserOptions::get().lookup("ThreadPrioritySetting", CUserOptions::kFile);
    if (value == nullptr)
        return 0;
    for (const PriorityName& entry : kPriorityNames)
        if (::strcasecmp(value->c_str(), entry.name) == 0)
            return entry.level;
    return 0;
}

void applyThreadPriority(int level)
{
    if (level == 0)
        return;
    // On Linux a nice value set through the thread id applies to that thread alone.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, -level * kNicePerLevel);
}
