// The "ThreadPrioritySetting" option's words, in any letter case.
#include "settings/ThreadPriority.h"

#include "settings/CUserOptions.h"

#include <gtest/gtest.h>

// Loads one-line option texts into the shared CUserOptions and checks the level
// threadPriorityLevel() draws from them: -2 to 2 for the five known words, 0 for an unknown word
// or no option.
TEST(ThreadPriorityTest, OptionWordsBecomeLevels)
{
    struct Case { const char* file; int level; };
    const Case cases[] = {
        { "[ThreadPrioritySetting]=[lowest]\n",  -2 },
        { "[ThreadPrioritySetting]=[Below]\n",   -1 },
        { "[ThreadPrioritySetting]=[normal]\n",   0 },
        { "[ThreadPrioritySetting]=[ABOVE]\n",    1 },
        { "[ThreadPrioritySetting]=[highest]\n",  2 },
        { "[ThreadPrioritySetting]=[fast]\n",     0 },
        { "",                                     0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CUserOptions::get().reset();
        CUserOptions::get().loadFromBytes(c.file, "");
        EXPECT_EQ(threadPriorityLevel(), c.level);
    }
    // The instance is shared by the whole process, so the last row's option must not outlive this
    // test.
    CUserOptions::get().reset();
}
