// Play.dat's binary format: one field list, walked by the writer and the reader alike.
#include "rules/StoredPlay.h"

#include "engine/LittleEndian.h"

#include <cstring>

namespace {

// Turns a PlayFile into the bytes of Play.dat and back. Both directions run the same transfer
// templates, with Writer or Reader as Io, so the order of calls in them is the format itself.
// Encoding builds the body first, because the header in front of it carries the body's length and
// hash. Decoding checks magic, version, length and hash before it reads a field of the body, then
// range-checks each play and requires the body to be used up exactly. A mismatch gives nullopt,
// not a partly filled file.
constexpr char kMagic[8] = { 'T', 'B', 'P', 'L', 'A', 'Y', 0, 0 };
// Reordering, adding or resizing fields in the transfer templates changes the bytes, so this
// number has to change with them: decodePlayFile accepts no other version.
constexpr std::uint32_t kFormatVersion = 1;
// 8 magic bytes plus version, length and hash at 4 bytes each: the body starts at byte 20.
constexpr std::size_t kHeaderBytes = sizeof kMagic + 3 * sizeof(std::uint32_t);

// Indexed by the step's number, so the order must follow PlayStep; a step added to the enum
// without a name here leaves a null pointer at the end.
constexpr std::array<const char*, static_cast<std::size_t>(PlayStep::Count)> kStepNames{
    "None", "StakeOut", "Staked", "Spin", "Nudge", "Win", "Feature", "Ended",
};

// The field list's walkers: the writer appends each field, the reader fills it in.
class Writer : public LittleEndianWriter {
public:
    // Takes a non-const reference although it only reads, so that one template compiles for both
    // Writer and Reader.
    void flag(bool& value) { uint32(value ? 1 : 0); }
    void field(std::int32_t& value) { uint32(static_cast<std::uint32_t>(value)); }
    void field(std::int64_t& value) { uint64(static_cast<std::uint64_t>(value)); }
};

class Reader : public LittleEndianReader {
public:
    using LittleEndianReader::LittleEndianReader;

    void field(std::int32_t& value) { value = static_cast<std::int32_t>(uint32()); }
    void field(std::int64_t& value) { value = static_cast<std::int64_t>(uint64()); }
    void flag(bool& value)
    {
        const std::uint32_t v = uint32();
        // A flag has just two valid encodings; any other number fails the whole read, which
        // decodePlayFile notices through ok().
        if (v > 1)
            fail();
        value = v == 1;
    }
};

// No element count is written: N comes from the array's type on both sides, so changing a constant
// such as kStoredNudges changes the file layout.
template <typename Io, typename T, std::size_t N>
void fields(Io& io, std::array<T, N>& values)
{
    for (T& value : values)
        io.field(value);
}

template <typename Io, std::size_t N>
void flags(Io& io, std::array<bool, N>& values)
{
    for (bool& value : values)
        io.flag(value);
}

template <typename Io>
void transferWin(Io& io, WinInfo& win)
{
    io.field(win.value);
    fields(io, win.symbol);
    fields(io, win.number);
    io.field(win.totalNumber);
    io.field(win.winIndex);
    fields(io, win.nudges);
}

template <typename Io>
void transferRow(Io& io, RowOffer& offer)
{
    io.flag(offer.set);
    io.field(offer.winIndex);
    io.field(offer.heldMask);
}

template <typename Io>
void transferTrailOffer(Io& io, TrailOffer& offer)
{
    io.flag(offer.set);
    io.field(offer.tier);
    io.field(offer.prize);
}

template <typename Io>
void transferRules(Io& io, PlayRecord& r)
{
    SpinState& spin = r.spin;
    io.flag(spin.holdsEnabled);
    flags(io, spin.held);
    io.field(spin.heldMask);
    io.field(spin.consecutiveHolds);
    fields(io, spin.previousHeldCodes);
    fields(io, spin.targets);
    io.flag(spin.nudgesAvailable);
    io.flag(spin.nudgePhase);
    io.field(spin.nudgeCount);
    io.flag(spin.bonusNudge);
    transferWin(io, spin.nudgeTarget);
    TrailState& trail = r.trail;
    io.field(trail.position);
    io.field(trail.heldCount);
    flags(io, trail.counted);
    io.flag(trail.displayFlag);
    io.flag(trail.bonusUsed);
    OfferRecords& offers = r.offers;
    transferRow(io, offers.hold3OnAPair);
    transferRow(io, offers.holdOnWin);
    transferRow(io, offers.reelWinStraight);
    // Spelled out because this offer has reserved and dropDistance where transferRow expects a
    // heldMask.
    io.flag(offers.reelWinDropIn.set);
    io.field(offers.reelWinDropIn.winIndex);
    io.field(offers.reelWinDropIn.reserved);
    io.field(offers.reelWinDropIn.dropDistance);
    transferRow(io, offers.reelWinNudgable);
    transferRow(io, offers.holdAfterNudge);
    io.flag(offers.freeNudges);
    transferTrailOffer(io, offers.trailWinHold);
    transferTrailOffer(io, offers.trailWinNudge);
    transferTrailOffer(io, offers.trailWinDropIn);
    transferTrailOffer(io, offers.trailFour);
    transferWin(io, r.lineResult);
    io.flag(r.featureDueLatch);
    io.field(r.losingStreak);
    io.flag(r.nudgesGiven);
    io.flag(r.featureWon);
    io.field(r.selectedStake);
}

template <typename Io>
void transferPlay(Io& io, StoredPlay& p)
{
    // The enum passes through an int32 that field can bind to. When writing, the assignment back
    // changes nothing; when reading, it stores whatever number the file held, and isPlausible
    // rejects one out of range later.
    auto step = static_cast<std::int32_t>(p.step);
    io.field(step);
    p.step = static_cast<PlayStep>(step);
    io.field(p.startedAt);
    io.field(p.playId);
    io.field(p.previousPlayId);
    io.field(p.stake);
    io.flag(p.repeat);
    io.field(p.before.credit);
    io.field(p.before.bank);
    io.field(p.after.credit);
    io.field(p.after.bank);
    fields(io, p.stopsBefore);
    fields(io, p.stops);
    io.field(p.heldMask);
    io.field(p.decided.amount);
    io.field(p.decided.kind);
    io.field(p.decided.index);
    io.field(p.nudgeCount);
    fields(io, p.nudgeReels);
    io.field(p.turnCount);
    // All the slots are transferred whatever turnCount says, so every play record has the same
    // length.
    for (GambleTurn& turn : p.turns) {
        io.field(turn.rung);
        io.field(turn.value);
    }
    io.field(p.rung);
    io.field(p.lossDivisor);
    io.field(p.turnsOffered);
    io.flag(p.exchangeEnabled);
    io.flag(p.gambleContinues);
    io.flag(p.jackpotByGamble);
    io.flag(p.exchangeTaken);
    io.field(p.exchangeKind);
    io.field(p.exchangePrize);
    io.field(p.featureKind);
    io.field(p.featurePrize);
    io.field(p.partCount);
    fields(io, p.partPrizes);
    fields(io, p.partWins);
    io.field(p.win);
    io.field(p.repeatPending);
    io.field(p.jackpotRepeatArmed);
    io.field(p.jackpotRepeatAmount);
    io.field(p.lastTorbelleScript);
    transferRules(io, p.rules);
}

// Counts that index the fixed arrays must lie inside them, or the file is not one we wrote.
bool isPlausible(const StoredPlay& p)
{
    // A matching hash shows only that the bytes are unchanged, not that the values are in range.
    // turnCount may equal kStoredTurns, meaning a full array, but step may not equal Count.
    return p.step >= PlayStep::None && p.step < PlayStep::Count && p.nudgeCount >= 0 &&
           p.turnCount >= 0 && p.turnCount <= kStoredTurns && p.partCount >= 0 && p.partCount <= kStoredParts;
}

std::uint32_t hash32(std::string_view bytes)
{
    // Folds the upper half into the lower so that both affect the result: 0x0000000100000003 gives
    // 1 ^ 3 = 2.
    const std::uint64_t wide = hashBytes(bytes);
    return static_cast<std::uint32_t>(wide ^ (wide >> 32));
}

} // namespace

std::uint64_t hashBytes(std::string_view bytes)
{
    // This starting value is also the result for empty input.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // Without the cast, a byte of 0x80 or above would be sign-extended where char is signed,
        // and the hash would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

const char* playStepName(PlayStep step)
{
    // A negative step becomes a huge unsigned index, so the single comparison below covers both
    // ends; Count itself also gives "?".
    const auto index = static_cast<std::size_t>(step);
    return index < kStepNames.size() ? kStepNames[index] : "?";
}

std::string encodePlayFile(const PlayFile& file)
{
    Writer body;
    // The transfer templates need a modifiable play and file is const, hence the copy.
    StoredPlay current = file.current;
    transferPlay(body, current);
    // Plays past the first kRecalledPlays are dropped, as the decoder refuses a larger count. With
    // the newest first, the oldest go.
    const std::size_t recent = file.recent.size() < kRecalledPlays ? file.recent.size() : kRecalledPlays;
    body.uint32(static_cast<std::uint32_t>(recent));
    for (std::size_t i = 0; i < recent; ++i) {
        StoredPlay play = file.recent[i];
        transferPlay(body, play);
    }
    body.uint32(static_cast<std::uint32_t>(PlayStore::Count));
    for (std::size_t s = 0; s < file.snapshots.size(); ++s) {
        body.uint64(file.fileHashes[s]);
        body.text(file.snapshots[s]);
    }
    Writer out;
    out.out().append(kMagic, sizeof kMagic);
    out.uint32(kFormatVersion);
    out.uint32(static_cast<std::uint32_t>(body.out().size()));
    out.uint32(hash32(body.out()));
    out.out() += body.out();
    return out.out();
}

std::optional<PlayFile> decodePlayFile(std::string_view bytes)
{
    // The size test must come first: it keeps memcmp and the substr calls below within the bytes.
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Reader header(bytes.substr(sizeof kMagic, 3 * sizeof(std::uint32_t)));
    const std::uint32_t version = header.uint32();
    const std::uint32_t length = header.uint32();
    const std::uint32_t hash = header.uint32();
    // Runs to the end of the input, so the length test below catches both a truncated file and
    // extra bytes after the body.
    const std::string_view body = bytes.substr(kHeaderBytes);
    if (version != kFormatVersion || length != body.size() || hash != hash32(body))
        return std::nullopt;
    Reader in(body);
    PlayFile file;
    transferPlay(in, file.current);
    const std::uint32_t recent = in.uint32();
    // Checked before the loop, so that a bad count cannot drive it.
    if (!in.ok() || recent > kRecalledPlays || !isPlausible(file.current))
        return std::nullopt;
    for (std::uint32_t i = 0; i < recent; ++i) {
        StoredPlay play;
        transferPlay(in, play);
        if (!isPlausible(play))
            return std::nullopt;
        file.recent.push_back(play);
    }
    if (in.uint32() != static_cast<std::uint32_t>(PlayStore::Count))
        return std::nullopt;
    for (std::size_t s = 0; s < file.snapshots.size(); ++s) {
        file.fileHashes[s] = in.uint64();
        file.snapshots[s] = in.text();
    }
    // Catches a failed read anywhere above, including a bad flag in a recent play, and bytes left
    // over after the last snapshot.
    if (!in.ok() || !in.atEnd())
        return std::nullopt;
    return file;
}
