// The game settings: variants, statistics, "GameSettings.dat" against an encoder and decoder
// written here from the layout, the reset actions and the operator's lists.
#include "settings/CGameSettings.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks CGameSettings in memory and through its file. Charged stakes lower the statistics of
// every variant, bounds clamp them, and a save writes them shifted by a key that differs from save
// to save. The encoder and decoder here do not call the class, so loading and saving are each held
// against a separate reading of the layout. The file tests share a fixture that points the engine
// at a temporary folder and registers a reset action, which reports through globals that are
// cleared before each of those tests.
float halfPercent(const char*, float percent, float)
{
    return percent / 2.0f;
}

// Three variants, bounds, an adjust action and bands: what the game's one statistic cannot show.
constexpr VariantTable kTestVariants{{
    { 50, 7000, 78.0f, {{
        { "Game",   StatisticReset::Cycles, 100.0f },
        { "Capped", StatisticReset::None,   10.0f, nullptr, {}, -100.0f, 100.0f },
        { "Floor",  StatisticReset::Cycles, 0.0f,  nullptr, {}, 5.0f, 0.0f },
        { "Banded", StatisticReset::None,   0.0f,  nullptr, { 3, { 10.0f, 20.0f, 30.0f } } },
    }} },
    { 100, 10000, 80.0f, {{ { "Half", StatisticReset::None, 50.0f, &halfPercent } }} },
    { 200, 25000, 90.0f, {{ { "Game", StatisticReset::Cycles, 1.0f } }} },   // a second "Game": never found by name
}};

// Names passed to the reset action, in call order. The action is a plain function pointer and
// cannot carry state of its own, hence the globals.
std::vector<std::string> gResets;
// When set, the reset action saves this object. It points at a local of the running test, so SetUp
// puts it back to null before another test can use it.
CGameSettings* gSaveOnReset = nullptr;

// Runs while load() is still at work, so with gSaveOnReset set a save happens inside the load.
void recordReset(const char* name)
{
    gResets.push_back(name);
    if (gSaveOnReset)
        gSaveOnReset->save();   // as the payout cycles do once they are set up
}

// The engine's path and the reset action belong to the whole process, so whatever SetUp installs
// TearDown has to take out again, or later tests would inherit it.
class CGameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. The folder is removed
        // first in case an earlier process with the same id left files behind.
        m_folder = fs::temp_directory_path() / ("settings-test-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        CEngine::get().setPlatformVariablesPath(m_folder.string());
        gResets.clear();
        gSaveOnReset = nullptr;
        CGameSettings::setResetAction(StatisticReset::Cycles, &recordReset);
    }
    void TearDown() override
    {
        // Tests outside this fixture also create settings, and must not report into gResets.
        CGameSettings::setResetAction(StatisticReset::Cycles, nullptr);
        CEngine::get().setPlatformVariablesPath("");
        fs::remove_all(m_folder);
    }
    std::string path() const { return (m_folder / "GameSettings.dat").string(); }
    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns a string. A failed read is still reported, and the caller then gets whatever bytes
    // there are.
    std::string readSettingsFile() const
    {
        std::string bytes;
        EXPECT_TRUE(readWholeFile(path(), bytes));
        return bytes;
    }

    fs::path m_folder;
};

// --- An independent encoder and decoder of the layout ---------------------------------------

using ValuesTable = std::array<std::array<float, 64>, 16>;

// Writes the lowest byte first by shifting, whatever the byte order of the host: 33 becomes the
// bytes 33, 0, 0, 0.
void putLittleEndian(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// Builds a whole file: the start position and key length as two plain words, the key itself, then
// the 32 tag bytes and 16 * 64 floats shifted by the key. With the default key of 33 bytes that is
// 8 + 33 + 32 + 4096 = 4169 bytes. The key length must not be 0, since the position is taken
// modulo it.
std::string encodeSettings(const std::string& tag, const ValuesTable& values, std::uint32_t position = 3, std::uint32_t keyLength = 33)
{
    // The tag field always has 32 bytes: a shorter tag is filled up with zeros and a longer one is
    // cut.
    std::string plain(32, '\0');
    std::memcpy(plain.data(), tag.data(), std::min<std::size_t>(tag.size(), 32));
    for (const auto& variant : values)
        for (float value : variant) {
            std::uint32_t bits = 0;
            // Copies the bit pattern, so the float is stored exactly and not converted to a whole
            // number.
            std::memcpy(&bits, &value, 4);
            putLittleEndian(plain, bits);
        }
    std::string file;
    putLittleEndian(file, position);
    putLittleEndian(file, keyLength);
    std::string key;
    // The cast keeps the low byte, so the key runs 200, 213, 226, 239, 252 and then wraps to 9.
    for (std::uint32_t i = 0; i < keyLength; ++i)
        key.push_back(static_cast<char>(200 + 13 * i));
    file += key;
    for (char c : plain) {
        // The sum wraps at 256. With the default position of 3 the first tag byte, T or 84, meets
        // key byte 239: 84 + 239 = 323, stored as 67. A position equal to the key length reads the
        // string's closing zero here, and the step below then goes on from (33 + 1) % 33 = 1.
        file.push_back(static_cast<char>(static_cast<unsigned char>(c) + static_cast<unsigned char>(key[position])));
        position = (position + 1) % keyLength;
    }
    return file;
}

struct DecodedSettings {
    std::uint32_t keyLength = 0;
    std::string tag;   // all 32 bytes
    ValuesTable values{};
};

// Undoes the shift with the position and key read from the file itself, so it copes with the fresh
// key of each save. It expects a complete file, as save() leaves it.
DecodedSettings decodeSettings(const std::string& file)
{
    DecodedSettings decoded;
    // Reads four bytes, lowest first. The at() call throws if the file ends too early.
    auto word = [&file](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(file.at(at + i))) << (8 * i);
        return v;
    };
    std::uint32_t position = word(0);
    decoded.keyLength = word(4);
    const std::string key = file.substr(8, decoded.keyLength);
    std::string plain;
    for (std::size_t i = 8 + decoded.keyLength; i < file.size(); ++i) {
        // The inverse of the encoder's sum, wrapping the same way: 67 - 239 = -172, which as a
        // byte is 84 again.
        plain.push_back(static_cast<char>(static_cast<unsigned char>(file[i]) - static_cast<unsigned char>(key[position])));
        position = (position + 1) % decoded.keyLength;
    }
    EXPECT_EQ(plain.size(), 32u + 4096u);
    decoded.tag = plain.substr(0, 32);
    // The stored bytes are taken over as floats directly, which needs a host with the file's own
    // byte order, lowest byte first. The length is limited so that a longer text cannot run past
    // the table.
    std::memcpy(decoded.values.data(), plain.data() + 32, std::min<std::size_t>(plain.size() - 32, 4096));
    return decoded;
}

// Option sources for the operator lists: the test fills this table.
std::map<std::pair<std::string, int>, std::string> gOptions;

// Returns a pointer into gOptions, so a result holds only until that table is changed. The kind is
// part of the key, and a name stored under another kind gives null, just like an unknown name.
const std::string* fakeLookup(std::string_view key, int kind)
{
    const auto found = gOptions.find({ std::string(key), kind });
    return found == gOptions.end() ? nullptr : &found->second;
}

} // namespace

TEST(CGameSettingsVariantTest, VariantFieldsAndTheirRange)
{
    CGameSettings settings;
    EXPECT_EQ(settings.variantCount(), 1);
    struct Case { int v; std::int32_t price; std::int32_t prize; float payout; };
    // An index inside the table with no variant reads as zeros, and so does one outside it, on
    // either side.
    const Case cases[] = {
        {  0, 50, 7000, 78.0f },
        {  1,  0,    0,  0.0f },   // not defined
        { 15,  0,    0,  0.0f },
        { 16,  0,    0,  0.0f },   // past the table
        { -1,  0,    0,  0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(settings.price(c.v), c.price);
        EXPECT_EQ(settings.maxPrize(c.v), c.prize);
        EXPECT_EQ(settings.payout(c.v), c.payout);
    }
    settings.setPrice(0, 200);
    // Slot 15 can be written although no variant is defined there. The two calls with 16 below
    // fall outside the table and change nothing.
    settings.setMaxPrize(15, 5);
    settings.setPayout(16, 50.0f);
    settings.setPrice(16, 50);
    EXPECT_EQ(settings.price(0), 200);
    EXPECT_EQ(settings.maxPrize(15), 5);
    EXPECT_EQ(settings.price(16), 0);
    EXPECT_EQ(settings.payout(16), 0.0f);
}

TEST(CGameSettingsVariantTest, StatisticsByNameChargesClampAndBands)
{
    CGameSettings settings(kTestVariants);
    EXPECT_EQ(settings.variantCount(), 3);
    struct Case { const char* step; bool (*apply)(CGameSettings&); const char* name; float expected; };
    // The steps run in order on one object, so each value builds on those before it. A 50p charge
    // takes 50 * 78% = 39 from Game, from 5 to -34; 100p takes 78 and 200p takes 156. A charge of
    // -50 counts as 50. Half gets 50%, halved by its action to 25%, of an 80% payout, so the 400p
    // charged in total takes 80. An upper bound of 0, as in Floor, means no upper bound.
    const Case cases[] = {
        { "add by other case",  [](CGameSettings& s) { return s.add("game", 5.0f); },     "Game",   5.0f },
        { "add by prefix",      [](CGameSettings& s) { return !s.add("Gam", 5.0f); },     "Game",   5.0f },
        { "add with a blank",   [](CGameSettings& s) { return !s.add("Game ", 5.0f); },   "Game",   5.0f },
        { "charge 50p",         [](CGameSettings& s) { s.chargePlay(50); return true; },  "Game", -34.0f },
        { "charge 100p",        [](CGameSettings& s) { s.chargePlay(100); return true; }, "Game", -112.0f },
        { "charge 200p",        [](CGameSettings& s) { s.chargePlay(200); return true; }, "Game", -268.0f },
        { "charge is a loss",   [](CGameSettings& s) { s.chargePlay(-50); return true; }, "Game", -307.0f },
        { "adjusted charge",    [](CGameSettings&) { return true; },                      "Half", -(50 + 100 + 200 + 50) / 100.0f * 20.0f },
        { "upper bound",        [](CGameSettings& s) { return s.add("CAPPED", 500.0f); }, "Capped", 100.0f },
        { "lower bound",        [](CGameSettings& s) { return s.add("Capped", -900.0f); }, "Capped", -100.0f },
        { "lower only",         [](CGameSettings& s) { return s.add("Floor", -1.0f); },  "Floor",  5.0f },
        { "no upper",           [](CGameSettings& s) { return s.add("Floor", 1e6f); },   "Floor",  1e6f + 5.0f },
        { "unknown name",       [](CGameSettings& s) { return !s.add("Main", 1.0f); },   "Main",   0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_TRUE(c.apply(settings));
        EXPECT_FLOAT_EQ(settings.value(c.name), c.expected);
    }
    // Read by index, because a lookup by name stops at the first Game. Its share is 1% of 90%, so
    // 400p takes 3.6.
    EXPECT_FLOAT_EQ(settings.statistic(2, 0), -(50 + 100 + 200 + 50) / 100.0f * 0.9f);

    struct BandCase { float value; int band; };
    // The band is the number of limits reached, and a value equal to a limit has reached it: 10
    // gives band 1, 29.9 gives 2.
    const BandCase bands[] = { { 0.0f, 0 }, { 10.0f, 1 }, { 29.9f, 2 }, { 30.0f, 3 }, { 99.0f, 3 } };
    for (const BandCase& c : bands) {
        SCOPED_TRACE(c.value);
        // Adding the difference moves the statistic to exactly the value wanted, whatever the
        // previous case left there.
        settings.add("Banded", c.value - settings.value("Banded"));
        EXPECT_EQ(settings.band("Banded"), c.band);
    }
    // An unknown name and a statistic without limits both give band 0.
    EXPECT_EQ(settings.band("Main"), 0);
    EXPECT_EQ(settings.band("Game"), 0);
}

TEST(CGameSettingsVariantTest, GameChargesItsPayoutShareOfEachStake)
{
    struct Case { std::int32_t stake; float drop; };
    // The drop is 78% of the stake, as in 200 * 0.78 = 156.
    const Case cases[] = { { 50, 39.0f }, { 100, 78.0f }, { 200, 156.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stake);
        CGameSettings settings;
        settings.chargePlay(c.stake);
        EXPECT_EQ(settings.value("Game"), -c.drop);
    }
}

TEST_F(CGameSettingsTest, FreshInstallationResetsOnceThenLoadsItsFile)
{
    CGameSettings settings;
    // Makes the reset action save in the middle of the first load, which must neither upset that
    // load nor cause a second reset.
    gSaveOnReset = &settings;
    EXPECT_FALSE(settings.load());
    EXPECT_EQ(gResets, std::vector<std::string>{ "Game" });
    settings.add("Game", -39.0f);
    ASSERT_TRUE(settings.save());

    // A new object has nothing but the file to go by. The reset count staying at 1 shows that a
    // successful load runs no reset action.
    CGameSettings later;
    EXPECT_TRUE(later.load());
    EXPECT_EQ(gResets.size(), 1u);
    EXPECT_EQ(later.value("Game"), -39.0f);
}

TEST_F(CGameSettingsTest, SavedValuesLoadIdenticallyAndDecodeIndependently)
{
    CGameSettings settings(kTestVariants);
    settings.add("Game", 1234.5f);
    settings.add("Capped", 42.0f);
    settings.add("Half", -0.25f);
    ASSERT_TRUE(settings.save());
    const std::string first = readSettingsFile();
    ASSERT_TRUE(settings.save());
    const std::string second = readSettingsFile();
    EXPECT_NE(first, second) << "each save draws a new key";

    const DecodedSettings decoded = decodeSettings(second);
    EXPECT_GE(decoded.keyLength, 32u);
    EXPECT_LE(decoded.keyLength, 255u);
    // Two words of 4 bytes, the key, the tag and 1024 floats, with nothing after them.
    EXPECT_EQ(second.size(), 8 + decoded.keyLength + 32 + 4096);
    EXPECT_EQ(decoded.tag, std::string("Torbelle") + std::string(24, '\0'));
    EXPECT_EQ(decoded.values[0][0], 1234.5f);
    EXPECT_EQ(decoded.values[0][1], 42.0f);
    EXPECT_EQ(decoded.values[0][2], 5.0f) << "clamped to its lower bound before the save";
    EXPECT_EQ(decoded.values[1][0], -0.25f);

    CGameSettings loaded(kTestVariants);
    EXPECT_TRUE(loaded.load());
    EXPECT_TRUE(gResets.empty());
    // Goes through all 1024 slots, including those without a statistic, since the file holds the
    // full table.
    for (int v = 0; v < 16; ++v)
        for (int s = 0; s < 64; ++s)
            ASSERT_EQ(loaded.statistic(v, s), decoded.values[static_cast<std::size_t>(v)][static_cast<std::size_t>(s)]) << v << "," << s;
}

TEST_F(CGameSettingsTest, FileFromIndependentEncoderLoads)
{
    ValuesTable values{};
    values[0][0] = -4567.0f;
    values[0][1] = 500.0f;    // above the bound: clamped after the load
    values[9][63] = 3.5f;     // no statistic there, kept as stored
    // Takes the longest key and starts at its last byte, so the position wraps to 0 after a single
    // byte.
    ASSERT_TRUE(writeFileDurably(path(), encodeSettings("Torbelle", values, 254, 255)));
    CGameSettings settings(kTestVariants);
    EXPECT_TRUE(settings.load());
    EXPECT_EQ(settings.value("Game"), -4567.0f);
    EXPECT_EQ(settings.value("Capped"), 100.0f);
    EXPECT_EQ(settings.statistic(9, 63), 3.5f);
    EXPECT_TRUE(gResets.empty());
}

TEST_F(CGameSettingsTest, ForeignOrDamagedFilesRunTheResetActions)
{
    ValuesTable values{};
    values[0][0] = 77.0f;
    const std::string good = encodeSettings("Torbelle", values);
    struct Case { const char* what; std::string bytes; };
    // The first two tags differ from the right one just after or at its last letter, so a
    // comparison of a prefix would not be enough. The key lengths 31 and 256 lie one outside the
    // limits of 32 and 255, and a position of 33 is one past the end of a 33-byte key.
    std::vector<Case> cases = {
        { "empty",           "" },
        { "other product",   encodeSettings("Torbellex", values) },
        { "tag prefix only", encodeSettings("Torbell", values) },
        { "key too short",   encodeSettings("Torbelle", values, 0, 31) },
        { "key too long",    encodeSettings("Torbelle", values, 0, 256) },
        { "position past key", encodeSettings("Torbelle", values, 33, 33) },
    };
    // Adds the good file cut at each length from 0 to one byte short, so a load must refuse a file
    // that ends in any field.
    for (std::size_t length = 0; length < good.size(); ++length)
        cases.push_back({ "cut", good.substr(0, length) });
    CGameSettings settings(kTestVariants);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.bytes.size()));
        // Gives Game a value to lose, so that the 0 expected below shows the reset and not an
        // untouched statistic.
        settings.add("Game", 10.0f);
        gResets.clear();
        ASSERT_FALSE(settings.loadFromBytes(c.bytes));
        // Resets go variant by variant and, within one, in table order. Game appears twice because
        // the third variant has one too, while statistics marked None are not reported.
        ASSERT_EQ(gResets, (std::vector<std::string>{ "Game", "Floor", "Game" }));
        ASSERT_EQ(settings.value("Game"), 0.0f);
        ASSERT_EQ(settings.value("Floor"), 5.0f) << "clamped after the reset";
    }
    // The same object has been through every refused file by now, and a good one must still load.
    EXPECT_TRUE(settings.loadFromBytes(good));
    EXPECT_EQ(settings.value("Game"), 77.0f);
}

TEST_F(CGameSettingsTest, UnwritableFolderFailsTheSaveAndKeepsTheValues)
{
    ASSERT_TRUE(writeFileDurably(path(), "x"));
    // The parent of this folder is an ordinary file, so the folder cannot exist. That makes the
    // save fail even for a user whom file permissions would not stop.
    CEngine::get().setPlatformVariablesPath(path() + "/inner");
    CGameSettings settings;
    settings.add("Game", 9.0f);
    EXPECT_FALSE(settings.save());
    EXPECT_EQ(settings.value("Game"), 9.0f);
}

TEST_F(CGameSettingsTest, OperatorListsApplyWhereTheBuiltInOptionAllows)
{
    // Built with a count because a literal holding just a zero character would become an empty
    // string.
    const std::string allow(1, '\0');
    struct Case {
        const char* what;
        std::map<std::pair<std::string, int>, std::string> options;
        std::array<float, 3> payout;
        std::array<std::int32_t, 3> price;
        std::array<std::int32_t, 3> prize;
    };
    // A gate opens on a zero byte; the byte 1 and the digit 0, which is 48, keep it shut. Items go
    // to the variants in order, blanks and line ends around a list are ignored, and a fourth item
    // has no variant to go to. A short list repeats its last item, so 85,95 gives 85, 95, 95. An
    // item that is no number, is negative, is over 100 for a payout or does not fit 32 bits leaves
    // its variant as it was, while 0 is accepted.
    const Case cases[] = {
        { "nothing allowed", { { { "PAYOUTPERCENTAGE", 1 }, "50" }, { { "PRICEOFPLAY", 1 }, "10" } },
          { 78, 80, 90 }, { 50, 100, 200 }, { 7000, 10000, 25000 } },
        { "gate not zero", { { { "7", 0 }, "\x01" }, { { "PAYOUTPERCENTAGE", 1 }, "50" } },
          { 78, 80, 90 }, { 50, 100, 200 }, { 7000, 10000, 25000 } },
        { "gate is a digit", { { { "7", 0 }, "0" }, { { "PAYOUTPERCENTAGE", 1 }, "50" } },
          { 78, 80, 90 }, { 50, 100, 200 }, { 7000, 10000, 25000 } },
        { "full lists", { { { "7", 0 }, allow }, { { "8", 0 }, allow }, { { "9", 0 }, allow },
                          { { "PAYOUTPERCENTAGE", 1 }, " 70.5,60,50,40\r\n" }, { { "PRICEOFPLAY", 1 }, "20,40,80" },
                          { { "MAXIMUMPRIZE", 1 }, "\t100,200,300" } },
          { 70.5f, 60, 50 }, { 20, 40, 80 }, { 100, 200, 300 } },
        { "short list repeats its last", { { { "7", 0 }, allow }, { { "8", 0 }, allow },
                          { { "PAYOUTPERCENTAGE", 1 }, "85,95" }, { { "PRICEOFPLAY", 1 }, "0" } },
          { 85, 95, 95 }, { 0, 0, 0 }, { 7000, 10000, 25000 } },
        { "bad items keep their variant", { { { "7", 0 }, allow }, { { "8", 0 }, allow }, { { "9", 0 }, allow },
                          { { "PAYOUTPERCENTAGE", 1 }, "101,-1,abc" }, { { "PRICEOFPLAY", 1 }, "-5,,x" },
                          { { "MAXIMUMPRIZE", 1 }, "99999999999,5" } },
          { 78, 80, 90 }, { 50, 100, 200 }, { 7000, 5, 5 } },
        { "allowed but absent", { { { "7", 0 }, allow }, { { "8", 0 }, allow }, { { "9", 0 }, allow } },
          { 78, 80, 90 }, { 50, 100, 200 }, { 7000, 10000, 25000 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gOptions = c.options;
        // A new object for each case, so the built-in values are back before the next lists apply.
        CGameSettings settings(kTestVariants);
        settings.applyOptionLists(&fakeLookup);
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(v);
            EXPECT_EQ(settings.payout(v), c.payout[static_cast<std::size_t>(v)]);
            EXPECT_EQ(settings.price(v), c.price[static_cast<std::size_t>(v)]);
            EXPECT_EQ(settings.maxPrize(v), c.prize[static_cast<std::size_t>(v)]);
        }
        EXPECT_EQ(settings.payout(3), 0.0f) << "only defined variants take list items";
    }
    gOptions.clear();
}
