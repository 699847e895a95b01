// The media library with a fake factory: counting, lookups and their cache, groups, unloading.
#include "media/CMediaLibrary.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

/// Makes tagged objects and records every call; "missing" in a locator fails the make.
class FakeFactory : public IMediaFactory {
public:
    // What each void pointer from the factory really points to. Tests read the fields to see which
    // make method the library chose and with which arguments.
    struct Object {
        std::string what;
        std::string locator;
        int layer = 0;
        float x = 0, y = 0;
    };

    void* makeImage(const char* locator, const char*, int layer, float x, float y) override
    {
        return make("image", locator, layer, x, y);
    }
    void* makeModel(const char* locator, const char*) override
    {
        // The match is case-sensitive, so "missing.X" fails here. A null locator does not fail; it
        // goes on to make, which records it as "(none)".
        return locator != nullptr && std::string(locator).find("missing") != std::string::npos ? nullptr : make("model", locator);
    }
    void* makeRectangle(const char* picture, const char*, bool& loaded) override
    {
        // Unlike a model, a rectangle is returned even when its picture is missing; loaded alone
        // reports that. The picture must not be null, as it is turned into a std::string.
        loaded = std::string(picture).find("missing") == std::string::npos;
        return make("rectangle", picture);
    }
    void* makeSound(const char* locator, const char*) override
    {
        // Recorded before the check, so attempts also shows the names that did not open and the
        // order in which they were tried.
        attempts.push_back(locator);
        return m_present.count(locator) ? make("sound", locator) : nullptr;
    }
    void* makeVideo(const char* locator, const char*) override { return make("video", locator); }
    void* makeText(const char* locator, int size) override { return make("text" + std::to_string(size), locator); }
    void* makeBitmapText(const char* picture, const char* characters, const char*) override
    {
        // Both arguments are joined into one locator so that a test can check the split with a
        // single comparison: "Digits.tga|0123456789".
        return make("bitmap", std::string(picture) + "|" + characters);
    }
    void destroy(MediaObjectType, void* object) override
    {
        // The locator is copied into the list before the object is deleted, so the order of
        // destruction can be checked afterwards.
        destroyed.push_back(static_cast<Object*>(object)->locator);
        delete static_cast<Object*>(object);
        --live;
    }

    void soundExists(const std::string& locator) { m_present.insert(locator); }

    std::vector<std::string> attempts;
    std::vector<std::string> destroyed;
    int live = 0;

private:
    void* make(const std::string& what, const char* locator, int layer = 0, float x = 0, float y = 0)
    {
        // Turns a null locator into "(none)", then forwards. The explicit std::string selects the
        // overload below; passing a const char* would call this one again without end.
        return make(what, std::string(locator != nullptr ? locator : "(none)"), layer, x, y);
    }
    void* make(const std::string& what, const std::string& locator, int layer = 0, float x = 0, float y = 0)
    {
        ++live;
        return new Object{ what, locator, layer, x, y };
    }
    std::set<std::string> m_present;
};

FakeFactory::Object* as(void* object) { return static_cast<FakeFactory::Object*>(object); }

class CMediaLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Just these two sounds open. "Music.wav" is left out on purpose, so that "Music.audio"
        // has to fall back to ".mp3".
        m_factory.soundExists("ReelStop.wav");
        m_factory.soundExists("Music.mp3");
        m_library.setFactory(&m_factory);
        m_library.setPassword("pw");
    }
    void TearDown() override
    {
        // Unloading comes before the count, which makes every test of this fixture also check that
        // each object made was destroyed once the library let go of it.
        m_library.UnloadAll();
        EXPECT_EQ(m_factory.live, 0);
    }

    // Declared before the library, which is given its address: members are destroyed in reverse
    // order, so the factory outlives the library.
    FakeFactory m_factory;
    CMediaLibrary m_library;
};

// A null pointer ends a group list, so a list that starts with one is empty.
#define NO_GROUPS { nullptr }

// Names are compared by pointer in the caches, so the table's texts are these constants.
const char kReelStop[] = "Sound#ReelStop";
const char kCredit[] = "Glass#Credit";
const char kFuses[] = "Trail#Fuses";

// The columns the tests rely on are the name, the locator, the instance count, x, y, the layer (31
// for the credit) and the groups. A count of -3 still makes one instance. The row with a null name
// ends the table, and loading would run past the array without it. Expected totals, indexes and
// destruction order below all depend on the order of the rows.
const MediaDescription kTable[] = {
    { kCredit,        "Glass_Credit.tga",                     0,  10, 20, 0, 31, { "Glass#Group", nullptr } },
    { kReelStop,      "ReelStop.wav",                         1,  0,  0,  0, 0,  { "Sound#Group", nullptr } },
    { kReelStop,      "Missing.wav",                          1,  0,  0,  0, 0,  { "Sound#Group", nullptr } },
    { kReelStop,      "ReelStop.wav",                         -3, 0,  0,  0, 0,  NO_GROUPS },
    { kFuses,         ".image",                               35, 0,  0,  0, 5,  { "Trail#Group", "Glass#Group", nullptr } },
    { "Music#Loop",   "Music.audio",                          1,  0,  0,  0, 0,  NO_GROUPS },
    { "Reel#Model",   "missing.X",                            1,  0,  0,  0, 0,  { "Reel#Group", nullptr } },
    { "Reel#Model",   "Reel.x",                               1,  0,  0,  0, 0,  NO_GROUPS },
    { "Panel#Rect",   "Panels/Back.PNG.Rectangle3D",          1,  0,  0,  0, 0,  NO_GROUPS },
    { "Font#Glass",   "FLAMENN.TTF::FlamencoD",               1,  0,  0,  0, 0,  NO_GROUPS },
    { "Font#Bitmap",  "Digits.tga::0123456789.bitmaptext2d",  1,  0,  0,  0, 0,  NO_GROUPS },
    { "Font#NoFace",  "::0123.bitmaptext2d",                  1,  0,  0,  0, 0,  NO_GROUPS },
    { "Text#Surface", "Message.text2d",                       1,  1,  2,  0, 30, NO_GROUPS },
    { "Clip#Intro",   "Intro.avi",                            1,  0,  0,  0, 0,  NO_GROUPS },
    { "Misc#Note",    "readme.txt",                           1,  0,  0,  0, 0,  NO_GROUPS },
    { nullptr,        nullptr,                                0,  0,  0,  0, 0,  NO_GROUPS },
};

} // namespace

TEST_F(CMediaLibraryTest, LoadCountsInstancesAndProgress)
{
    // Static so that the callback can reach it without a capture. It keeps its contents between
    // runs of the test in one process, hence the clear.
    static std::vector<int> progress;
    progress.clear();
    m_library.setProgressCallback([](std::int32_t percent) { progress.push_back(percent); });
    // 1 + 1 + 1 + 1 + 35 + 1 + 1 + 1 + 7 rows of 1 = 49 instances; the failed model is not counted.
    EXPECT_EQ(m_library.Load(kTable, false), 48);
    // The failed model still gets an entry, so there is one more entry than the count Load
    // returned. The failed sound also keeps an entry but is counted.
    EXPECT_EQ(m_library.entries().size(), 49u);
    ASSERT_EQ(progress.size(), 16u);   // once per row, then 100
    EXPECT_EQ(progress[0], 0);
    // Reported before the fifth row, when four of the 49 instances are done: 400 / 49 gives 8 in
    // whole numbers. The 35 fuses then bring it to 39 instances, and 3900 / 49 gives 79, so
    // progress follows instances, not rows.
    EXPECT_EQ(progress[4], 4 * 100 / 49);
    EXPECT_EQ(progress[5], 39 * 100 / 49);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_FALSE(m_library.isLoading());
    EXPECT_EQ(m_library.Load(nullptr, false), -1);
}

TEST_F(CMediaLibraryTest, ObjectsAreMadeByKind)
{
    m_library.Load(kTable, false);
    struct Case { const char* name; int index; const char* what; const char* locator; int kind; };
    // The index picks among entries of equal name in load order, so 34 is the last of the 35
    // fuses. A null what means that the entry exists without an object. The suffix decides the
    // kind and is removed from the rectangle's path, which also arrives in lower case. With
    // nothing before "::" there is no picture, so no bitmap font is made.
    const Case cases[] = {
        { kCredit,        0, "image",     "Glass_Credit.tga",        0 },
        { kReelStop,      0, "sound",     "ReelStop.wav",            3 },
        { kReelStop,      1, nullptr,     nullptr,                   0 },   // the sound that does not open
        { kFuses,         34, "image",    "(none)",                  0 },
        { "Music#Loop",   0, "sound",     "Music.mp3",               3 },   // ".wav" missing, ".mp3" taken
        { "Reel#Model",   0, nullptr,     nullptr,                   0 },
        { "Reel#Model",   1, "model",     "Reel.x",                  1 },
        { "Panel#Rect",   0, "rectangle", "panels/back.png",         2 },
        { "Font#Glass",   0, "text32",    "FLAMENN.TTF::FlamencoD",  5 },
        { "Font#Bitmap",  0, "bitmap",    "Digits.tga|0123456789",   5 },
        { "Font#NoFace",  0, nullptr,     nullptr,                   5 },
        { "Text#Surface", 0, "image",     "(none)",                  5 },
        { "Clip#Intro",   0, "video",     "Intro.avi",               4 },
        { "Misc#Note",    0, nullptr,     nullptr,                   9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        int matches = 0;
        const MediaEntry* found = nullptr;
        // The short circuit matters: matches increases only for entries with the right name, so it
        // counts instances of that name. The text is compared here, not the pointer.
        for (const MediaEntry& e : m_library.entries())
            if (std::string(e.name) == c.name && matches++ == c.index)
                found = &e;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->kind, c.kind);
        // The kind was checked before this point, so entries without an object are covered too: 0
        // for a failed sound or model, 5 for the font without a picture and 9 for an unknown
        // suffix.
        if (c.what == nullptr) {
            EXPECT_EQ(found->object, nullptr);
            continue;
        }
        ASSERT_NE(found->object, nullptr);
        EXPECT_EQ(as(found->object)->what, c.what);
        EXPECT_EQ(as(found->object)->locator, c.locator);
    }
    // Shows that the table's x, y and layer reach the factory in the right parameters: 10, 20 and
    // 31.
    FakeFactory::Object* credit = as(m_library.Lookup(kCredit, 0));
    EXPECT_EQ(credit->layer, 31);
    EXPECT_FLOAT_EQ(credit->x, 10);
    EXPECT_FLOAT_EQ(credit->y, 20);
    // The full list also proves that nothing was tried twice: the row with count -3 appears once,
    // and ".mp3" is tried only after ".wav" failed.
    EXPECT_EQ((std::vector<std::string>{ "ReelStop.wav", "Missing.wav", "ReelStop.wav", "Music.wav", "Music.mp3" }),
              m_factory.attempts);
}

TEST_F(CMediaLibraryTest, LookupRulesAndItsCache)
{
    m_library.Load(kTable, false);
    void* first = m_library.Lookup(kReelStop, 0);
    // Instances are numbered across rows of the same name: 0 is the first row, 1 the sound that
    // failed and 2 the third row.
    void* third = m_library.Lookup(kReelStop, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(first, third);
    EXPECT_EQ(m_library.Lookup(kReelStop, 3), third);        // no fourth: the previous result
    EXPECT_EQ(m_library.Lookup(kReelStop, -1), third);       // negative: no search
    EXPECT_EQ(m_library.Lookup("glass#credit", 0), third);   // letter case matters
    // Getting the first reel sound back shows that the unsuccessful search for "glass#credit" did
    // not replace kReelStop as the remembered name.
    EXPECT_EQ(m_library.Lookup(nullptr, 0), first);          // the last looked-up name
    EXPECT_EQ(m_library.Lookup(kFuses, 7), m_library.Lookup(kFuses, 7));
    // Instances of a single row are separate objects, and the cache must tell them apart by index
    // as well as by name.
    EXPECT_NE(m_library.Lookup(kFuses, 7), m_library.Lookup(kFuses, 8));

    // An equal text at another address still finds the entry (and is not a cache hit).
    const std::string copy = kCredit;
    void* credit = m_library.Lookup(copy.c_str(), 0);
    EXPECT_EQ(credit, m_library.Lookup(kCredit, 0));
    // The lookup before the copy returned a fuse, whose locator is "(none)". This locator
    // therefore proves that the copied name was really found and that the previous result was not
    // simply handed back.
    EXPECT_EQ(as(credit)->locator, "Glass_Credit.tga");
}

TEST_F(CMediaLibraryTest, CountOfIsTheFirstRowsCount)
{
    m_library.Load(kTable, false);
    EXPECT_EQ(m_library.CountOf(kFuses), 35);
    EXPECT_EQ(m_library.CountOf(kReelStop), 1);   // three rows of one: the first row's count
    EXPECT_EQ(m_library.CountOf("Nothing#Here"), 1);   // not found: the previous result
    const std::string copy = kFuses;
    // The result before this was 1, so 35 can only come from finding the row by its text, although
    // the pointer differs from the table's.
    EXPECT_EQ(m_library.CountOf(copy.c_str()), 35);
}

TEST_F(CMediaLibraryTest, GroupsKeepOrderAndTheirCaseRules)
{
    m_library.Load(kTable, false);
    // Static because record captures nothing; both lists grow across calls until they are cleared.
    static std::vector<void*> visited;
    static std::vector<std::pair<float, int>> arguments;
    const auto record = [](void* member, float amount, int code) {
        visited.push_back(member);
        arguments.emplace_back(amount, code);
    };
    visited.clear();
    m_library.ForEachInGroup("Sound#Group", record, 0.5f, 3, 32767);
    // Two rows name this group, but one of them is the missing sound. The third reel sound opens
    // but lists no group.
    ASSERT_EQ(visited.size(), 1u);   // the sound that failed to open joins no group
    EXPECT_EQ(visited[0], m_library.Lookup(kReelStop, 0));
    EXPECT_EQ(arguments[0], std::make_pair(0.5f, 3));

    visited.clear();
    m_library.ForEachInGroup("Glass#Group", record, 0, 0, 32767);
    ASSERT_EQ(visited.size(), 36u);   // the credit, then the 35 fuses of the second row
    EXPECT_EQ(visited[0], m_library.Lookup(kCredit, 0));

    int marker = 0;
    // A new group is refused if its name differs from an existing one only in letter case, while
    // adding a member needs the exact name. Both calls therefore return false, and marker never
    // enters a group.
    EXPECT_FALSE(m_library.AddGroup("glass#GROUP", nullptr, 0));
    EXPECT_FALSE(m_library.AddToGroup("glass#group", &marker));
    // Adding a member that is already there returns true and moves it. The size stays at 36, and
    // the credit goes from first to last.
    EXPECT_TRUE(m_library.AddToGroup("Glass#Group", visited[0]));   // moved to the end, once
    visited.clear();
    m_library.ForEachInGroup("Glass#Group", record, 0, 0, 32767);
    ASSERT_EQ(visited.size(), 36u);
    EXPECT_EQ(visited.back(), m_library.Lookup(kCredit, 0));

    // Groups in creation order: Glass, Sound, Trail, Reel. A limit of 2 never reaches Trail.
    visited.clear();
    m_library.ForEachInGroup("Trail#Group", record, 0, 0, 2);
    EXPECT_TRUE(visited.empty());
    // The last argument limits how many groups are examined, not how many members are visited:
    // Trail is the third group, so 3 is just enough and all 35 fuses are reached.
    m_library.ForEachInGroup("Trail#Group", record, 0, 0, 3);
    EXPECT_EQ(visited.size(), 35u);
}

TEST_F(CMediaLibraryTest, UnloadDestroysLastFirst)
{
    m_library.Load(kTable, false);
    // Kept only to compare addresses; after UnloadAll the object is deleted and must not be read
    // through this pointer.
    void* stale = m_library.Lookup(kCredit, 0);
    m_library.UnloadAll();
    EXPECT_EQ(m_factory.live, 0);
    EXPECT_TRUE(m_library.entries().empty());
    // "Misc#Note" is the last row but has no object to destroy, so the video of the row before it
    // goes first.
    EXPECT_EQ(m_factory.destroyed.front(), "Intro.avi");
    EXPECT_EQ(m_factory.destroyed.back(), "Glass_Credit.tga");
    EXPECT_NE(m_library.Lookup(kCredit, 0), stale);   // no dangling cached object
}

TEST_F(CMediaLibraryTest, BackgroundLoadReportsAndEnds)
{
    // A background load returns 1 for having started, not the number of instances, which is not
    // known yet.
    EXPECT_EQ(m_library.Load(kTable, true), 1);
    // The loader must be joined before entries is read, as it fills the list on its own thread.
    // Afterwards the list has the same 49 entries as a load in the foreground.
    m_library.joinLoader();
    EXPECT_FALSE(m_library.isLoading());
    EXPECT_FALSE(m_library.isLoaderRunning());
    EXPECT_EQ(m_library.entries().size(), 49u);
}
