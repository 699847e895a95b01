// The display frame rate hook.
#include "video/DisplayRate.h"

#include <atomic>

namespace {
constexpr int kDefaultFramesPerSecond = 25;
std::atomic<DisplayRateQuery> s_query{nullptr};
}

void setDisplayRateQuery(DisplayRateQuery query) { s_query.store(query); }

int displayFramesPerSecond()
{
    const DisplayRateQuery query = s_query.load();
    // Loaded once above, so the null check and the call use the same pointer even if another
    // thread swaps the hook.
    const int rate = query != nullptr ? query() : 0;
    return rate > 0 ? rate : kDefaultFramesPerSecond;
}
