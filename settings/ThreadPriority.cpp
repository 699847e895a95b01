// Thread priorities from the user options.
#include "settings/ThreadPriority.h"

#include "settings/CUserOptions.h"

#include <array>
#include <cctype>
#include <string_view>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct PriorityName {
    std::string_view name;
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

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

int threadPriorityLevel()
{
    const std::string* value = CUserOptions::get().lookup("ThreadPrioritySetting", CUserOptions::kFile);
    if (value == nullptr)
        return 0;
    for (const PriorityName& entry : kPriorityNames)
        if (equalsNoCase(*value, entry.name))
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
