// Play.dat: the play's steps, the snapshots of the meters a play changes, the recent plays and
// the start-up's decision about an interrupted play.
#include "app/PlayKeeper.h"

#include "app/GameContext.h"
#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "engine/LittleEndian.h"
#include "journal/CJournal.h"
#include "log/ErrorLog.h"
#include "rules/PlaySettlement.h"
#include "rules/TrailRules.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr const char* kComponent = "PlayKeeper";

// In the order of PlayStore, whose values index this table, the file hashes and the snapshots
// alike. A new store needs its name at the matching place; a missing one would leave a null
// pointer here.
constexpr std::array<const char*, static_cast<std::size_t>(PlayStore::Count)> kStoreFiles{
    kJournalFileName, kGameSettingsFileName, kSaveFileName,
};

std::string storePath(PlayStore store)
{
    return CEngine::get().variablesFolder() + "/" + kStoreFiles[static_cast<std::size_t>(store)];
}

// A missing file hashes as an empty one: either way the snapshot is newer than it.
std::uint64_t hashOfFile(const std::string& path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        bytes.clear();
    return hashBytes(bytes);
}

// The journal's meters as plain names and values (no scrambling, so no random key is drawn).
std::string journalSnapshot(const CJournal& journal)
{
    // Counts go before the items they count, so restoreJournal() knows how much to read; the two
    // must change together.
    LittleEndianWriter out;
    out.uint32(static_cast<std::uint32_t>(journal.elements().size()));
    for (const JournalElement& element : journal.elements()) {
        out.text(element.name);
        out.uint32(static_cast<std::uint32_t>(element.entries.size()));
        for (const JournalEntry& entry : element.entries) {
            out.text(entry.name);
            out.uint32(static_cast<std::uint32_t>(entry.value));
        }
    }
    return out.out();
}

// Each entry is set, not added: a snapshot holds every entry the file holds, and more.
bool restoreJournal(CJournal& journal, std::string_view snapshot)
{
    LittleEndianReader in(snapshot);
    const std::uint32_t elements = in.uint32();
    for (std::uint32_t e = 0; in.ok() && e < elements; ++e) {
        const std::string name = in.text();
        const std::uint32_t entries = in.uint32();
        for (std::uint32_t i = 0; in.ok() && i < entries; ++i) {
            const std::string entry = in.text();
            // The value went out as unsigned bits, and the cast brings the sign back: 4294967291
            // reads as -5.
            const auto value = static_cast<std::int32_t>(in.uint32());
            // A read cut short must not set a meter to a half-read value. Entries set before it
            // stay set, and the result is then false.
            if (in.ok())
                journal.update(JournalOp::Set, name.c_str(), entry.empty() ? nullptr : entry.c_str(), value);
        }
    }
    return in.ok();
}

std::string settingsSnapshot(const CGameSettings& settings)
{
    // No counts are written: the layout is every variant in turn with all its statistics, so
    // changing either limit changes the snapshot's length and meaning.
    LittleEndianWriter out;
    for (int v = 0; v < kMaxGameVariants; ++v)
        for (int s = 0; s < kMaxVariantStatistics; ++s) {
            std::uint32_t bits = 0;
            // The float's bits are copied rather than its value converted, so the statistic comes
            // back exactly.
            const float value = settings.statistic(v, s);
            std::memcpy(&bits, &value, sizeof bits);
            out.uint32(bits);
        }
    return out.out();
}

bool restoreSettings(CGameSettings& settings, std::string_view snapshot)
{
    LittleEndianReader in(snapshot);
    for (int v = 0; v < kMaxGameVariants; ++v)
        for (int s = 0; s < kMaxVariantStatistics; ++s) {
            const std::uint32_t bits = in.uint32();
            // A snapshot that is too short ends the restore here; the statistics already read keep
            // their restored values.
            if (!in.ok())
                return false;
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            settings.setStatistic(v, s, value);
        }
    return true;
}

std::int64_t secondsNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

StoredMoney moneyOf(const ShellValues& values)
{
    return StoredMoney{ values.credit.load(), values.bank.load() };
}

std::optional<PlayFile> readPlayFile(const std::string& path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    return decodePlayFile(bytes);
}

} // namespace

std::string PlayKeeper::path() const
{
    return CEngine::get().variablesFolder() + "/" + kPlayFileName;
}

void PlayKeeper::load()
{
    // Starting from an empty file means that each failure below ends with no play in progress.
    m_file = PlayFile{};
    std::string bytes;
    if (!readWholeFile(path(), bytes))
        return;   // no file: no play was ever kept here
    if (std::optional<PlayFile> file = decodePlayFile(bytes)) {
        m_file = std::move(*file);
        return;
    }
    // Notes the unreadable file so that save() can ask m_unread about it before writing over the
    // same path.
    m_unread.remember(path());
    // The copy the last save replaced holds the play one step before: better than no play.
    const std::string previous = previousCopyPath(path());
    if (std::optional<PlayFile> file = readPlayFile(previous)) {
        logError(kComponent, "%s is damaged (%zu bytes); using its last good copy %s", path().c_str(), bytes.size(),
                 previous.c_str());
        m_file = std::move(*file);
        return;
    }
    logError(kComponent, "%s is damaged (%zu bytes); no play is restored from it", path().c_str(), bytes.size());
}

// Brings back meter changes that were in memory when the program stopped. Example: the journal
// file hashed to H when the snapshot was taken. If it still does, the snapshot is newer and is put
// in; if the file was saved later, its hash differs and the file wins. Each store is judged alone,
// and the result is true when at least one was restored.
bool PlayKeeper::restoreStores()
{
    if (!m_file.current.isInProgress())
        return false;
    bool restored = false;
    for (std::size_t s = 0; s < kStoreFiles.size(); ++s) {
        const auto store = static_cast<PlayStore>(s);
        const std::string& snapshot = m_file.snapshots[s];
        if (snapshot.empty() || hashOfFile(storePath(store)) != m_file.fileHashes[s])
            continue;   // saved since the snapshot: the file holds all of it
        switch (store) {
        case PlayStore::Journal:  restored |= restoreJournal(CJournal::get(), snapshot); break;
        case PlayStore::Settings: restored |= restoreSettings(CGameSettings::get(), snapshot); break;
        // The saved variables count as restored only when the whole snapshot was consumed.
        case PlayStore::Saved:    restored |= CSavedVariables::get().loadFromBytes(snapshot) == snapshot.size(); break;
        case PlayStore::Count:    break;
        }
    }
    return restored;
}

// Turns the stored step and the shell's open play, if it reported one, into what the start-up does
// next. It also settles the stored play: a stake not taken is dropped, a taken one moves on to
// Staked, and an ended play the shell no longer holds is filed under the recent ones.
ResumeAction PlayKeeper::planResume(std::optional<std::int32_t> openPlay)
{
    StoredPlay& play = m_file.current;
    switch (play.step) {
    case PlayStep::None:
    case PlayStep::Count:
        return ResumeAction::None;
    case PlayStep::StakeOut:
        // A play the shell opened after the one before this stake is this stake's.
        if (!openPlay || *openPlay < 0 || *openPlay == play.previousPlayId) {
            // play refers to m_file.current, so the stake is logged before dropPlay() replaces it.
            logError(kComponent, "The stake of %d of the interrupted play was not taken; no play is restored", play.stake);
            dropPlay();
            return ResumeAction::None;
        }
        m_game.rules().setPlayStake(play.stake);
        m_game.cycles().playTaken();
        // Staked as kept: the game's own state is the stored play's, not yet this run's.
        play.step = PlayStep::Staked;
        play.playId = *openPlay;
        save();
        return ResumeAction::Resume;
    case PlayStep::Ended:
        // Only a report of some other id, or of none open, proves the end arrived. Without a
        // report the end is sent again.
        if (openPlay && *openPlay != play.playId) {
            completed();   // the shell has its end already
            return ResumeAction::None;
        }
        return ResumeAction::EndAgain;
    default:
        if (openPlay && *openPlay != play.playId)
            logError(kComponent, "The shell reports play %d open, not the interrupted play %d; its end goes anyway",
                     *openPlay, play.playId);
        return ResumeAction::Resume;
    }
}

// Puts the shell link back in step after a lost connection. Three cases are tried in order: a
// finished play whose end was lost, a stake without an answer, and a play under way.
void PlayKeeper::afterReconnect(std::optional<std::int32_t> openPlay)
{
    StoredPlay& play = m_file.current;
    ShellLink& shell = m_game.shell();
    // The last play's end went out as the connection was lost: a shell that still holds that
    // play open never had it, so it goes again.
    if (!play.isInProgress() && !m_file.recent.empty() && openPlay && *openPlay >= 0 &&
        *openPlay == m_file.recent.front().playId) {
        shell.resumePlay(*openPlay, m_file.recent.front().win);
        shell.endPlay();
        return;
    }
    if (play.step == PlayStep::StakeOut && !shell.isPlayStartAcknowledged()) {
        // The same test as in planResume(): the open play must be a valid id other than the one
        // before the stake.
        const bool taken = openPlay && *openPlay >= 0 && *openPlay != play.previousPlayId;
        shell.resumePlay(taken ? *openPlay : -1, 0);   // the waiting state starts the play or drops it
        return;
    }
    // The win not yet reported is handed back with the play id, so the resumed play still carries
    // it. A play without an id has nothing to resume.
    if (play.isInProgress() && play.playId >= 0)
        shell.resumePlay(play.playId, shell.getUnreportedWin());
}

// Copies the game's live state into the stored play, so the file holds the step and the state that
// belongs to it. It must not run while the live state is not yet the stored play's, which is why
// planResume() saves without it.
void PlayKeeper::takeGameState(StoredPlay& play) const
{
    const GameRecord& game = m_game.game();
    play.rules = m_game.record();
    play.repeatPending = game.repeatPending;
    play.jackpotRepeatArmed = game.jackpotRepeat[0];
    play.jackpotRepeatAmount = game.jackpotRepeat[1];
    play.lastTorbelleScript = game.lastTorbelleScript;
}

// Starts a fresh stored play while the stake has no answer yet. The previous play id kept here is
// what planResume() and afterReconnect() later compare with the shell's open play.
void PlayKeeper::stakeGoingOut(bool repeat)
{
    StoredPlay play;
    play.step = PlayStep::StakeOut;
    play.startedAt = secondsNow();
    play.previousPlayId = m_game.shell().values().playId.load();
    play.stake = m_game.record().selectedStake;
    play.repeat = repeat;
    play.before = moneyOf(m_game.shell().values());
    play.stopsBefore = m_game.rules().currentStops();
    // Until the reels' destinations are known, the play stands at the stops it started from.
    play.stops = play.stopsBefore;
    const SpinState& spin = m_game.record().spin;
    for (int r = 0; r < kReelCount; ++r)
        if (spin.held[static_cast<std::size_t>(r)])
            play.heldMask |= 1 << r;
    // An armed repeat has its win fixed before the reels turn, so it is stored along with the
    // stake.
    if (repeat && m_game.game().jackpotRepeat[0] != 0)
        play.decided = OwedWin{ m_game.game().jackpotRepeat[1], kAwardReel, kRowJackpot };
    takeGameState(play);
    m_file.current = play;
    save();
}

void PlayKeeper::staked(std::int32_t playId)
{
    m_file.current.step = PlayStep::Staked;
    m_file.current.playId = playId;
    takeGameState(m_file.current);
    save();
}

void PlayKeeper::dropPlay()
{
    m_file.current = StoredPlay{};
    save();
}

std::array<std::int32_t, kReelCount> PlayKeeper::destinationStops() const
{
    // Copies as many stops as both sides hold; a reel without a destination keeps 0.
    const std::vector<int>& stops = m_game.reels().destinationStops();
    std::array<std::int32_t, kReelCount> out{};
    for (std::size_t r = 0; r < out.size() && r < stops.size(); ++r)
        out[r] = stops[r];
    return out;
}

// What the reels at these stops pay once they rest: the trail as they leave it may start the
// feature the offers armed, or the line pays.
OwedWin PlayKeeper::decidedAt(const std::array<std::int32_t, kReelCount>& stops) const
{
    RulesContext& rules = m_game.rules();
    // Works on a copy, because counting the reel stops changes the trail and the live record must
    // not move ahead of the reels.
    PlayRecord record = m_game.record();
    for (int r = 0; r < kReelCount; ++r)
        countReelStop(record, r, rules.codeAt(r, stops[static_cast<std::size_t>(r)]));
    WinInfo line;
    rules.evaluateLine(stops.data(), &line);
    // The feature is tested first and returns at once, so a line win at the same stops is not
    // added to it. The choice is made by the same call as in FeatureAwardState::chooseFeature(),
    // and the two must stay alike.
    if (startsFeature(record, line)) {
        const FeatureChoice choice = chooseFeatureFromOffers(record.offers, m_game.cycles().scaledPence(kFallbackFeaturePrize));
        return OwedWin{ choice.prize, kAwardFeature, choice.kind };
    }
    return line.value > 0 ? OwedWin{ line.value, kAwardReel, line.winIndex } : OwedWin{};
}

// Stores the result of the spin from the destination stops rather than the current ones. The stops
// are set first because decidedAt() reads them.
void PlayKeeper::decided()
{
    StoredPlay& play = m_file.current;
    play.step = PlayStep::Spin;
    play.stops = destinationStops();
    play.decided = decidedAt(play.stops);
    takeGameState(play);
    save();
}

void PlayKeeper::nudged(int reel)
{
    StoredPlay& play = m_file.current;
    play.step = PlayStep::Nudge;
    // Only the first kStoredNudges reels are listed, while the count goes on past them; a reader
    // of the list has to limit itself to the array.
    if (play.nudgeCount < kStoredNudges)
        play.nudgeReels[static_cast<std::size_t>(play.nudgeCount)] = reel;
    ++play.nudgeCount;
    // A nudge moves the reels' destination, so the stops and what they pay are worked out afresh
    // and replace the earlier result.
    play.stops = destinationStops();
    play.decided = decidedAt(play.stops);
    takeGameState(play);
    save();
}

// Stores the gamble's starting position, open for a turn; gambleTurn() then updates the rung and
// says whether it goes on.
void PlayKeeper::gambleOffered(int rung, int lossDivisor, int turnsOffered, bool exchangeEnabled)
{
    StoredPlay& play = m_file.current;
    play.step = PlayStep::Win;
    play.rung = rung;
    play.lossDivisor = lossDivisor;
    play.turnsOffered = turnsOffered;
    play.exchangeEnabled = exchangeEnabled;
    play.gambleContinues = true;
    takeGameState(play);
    save();
}

void PlayKeeper::gambleTurn(int rung, int value, bool continues, bool jackpotByGamble, int lossDivisor)
{
    StoredPlay& play = m_file.current;
    play.step = PlayStep::Win;
    // The first turn raises the count to 1 and fills slot 0. Once the list is full the count stays
    // and the last slot is overwritten, so the newest turn is always kept.
    if (play.turnCount < kStoredTurns)
        ++play.turnCount;
    play.turns[static_cast<std::size_t>(play.turnCount - 1)] = GambleTurn{ rung, value };
    play.rung = rung;
    play.gambleContinues = continues;
    play.jackpotByGamble = jackpotByGamble;
    play.lossDivisor = lossDivisor;
    takeGameState(play);
    save();
}

// Keeps the feature kind and prize the exchange gave until featurePlanned() stores the feature
// itself.
void PlayKeeper::exchanged(int kind, int prize)
{
    StoredPlay& play = m_file.current;
    play.step = PlayStep::Win;
    play.exchangeTaken = true;
    play.exchangeKind = kind;
    play.exchangePrize = prize;
    takeGameState(play);
    save();
}

void PlayKeeper::featurePlanned()
{
    StoredPlay& play = m_file.current;
    const FeatureRecord& feature = m_game.game().feature;
    play.step = PlayStep::Feature;
    // From here the planned feature stands for the award, so the exchange is no longer marked as
    // open.
    play.exchangeTaken = false;
    play.featureKind = feature.kind;
    play.featurePrize = feature.prize;
    // The repeats come after the current part: 2 repeats make 3 parts. Slots beyond that count get
    // a prize of 0.
    play.partCount = feature.repeats + 1;
    for (int part = 0; part < kStoredParts; ++part) {
        play.partPrizes[static_cast<std::size_t>(part)] = part < play.partCount ? feature.partPrizes[static_cast<std::size_t>(part)] : 0;
        // -1 marks a part not yet decided, as distinct from 0, a part that won nothing.
        play.partWins[static_cast<std::size_t>(part)] = -1;
    }
    takeGameState(play);
    save();
}

void PlayKeeper::featurePartDecided(int win)
{
    StoredPlay& play = m_file.current;
    const int part = m_game.game().feature.partIndex;
    // A part's win is taken only after featurePlanned() has set the step and the part count;
    // outside that range nothing is stored or saved.
    if (play.step != PlayStep::Feature || part < 0 || part >= play.partCount)
        return;
    play.partWins[static_cast<std::size_t>(part)] = win;
    takeGameState(play);
    save();
}

void PlayKeeper::ending()
{
    StoredPlay& play = m_file.current;
    play.step = PlayStep::Ended;
    // Kept with the play because afterReconnect() needs the amount if the end has to be sent
    // again.
    play.win = m_game.shell().getUnreportedWin();
    takeGameState(play);
    save();
}

// Files the play as the newest recent one, with the money after it, and drops the oldest beyond
// kRecalledPlays. A second call does nothing, as the first leaves no play in progress.
void PlayKeeper::completed()
{
    if (!m_file.current.isInProgress())
        return;
    StoredPlay play = m_file.current;
    play.after = moneyOf(m_game.shell().values());
    m_file.recent.insert(m_file.recent.begin(), play);
    if (m_file.recent.size() > kRecalledPlays)
        m_file.recent.resize(kRecalledPlays);
    m_file.current = StoredPlay{};
    save();
}

OwedWin PlayKeeper::owed() const
{
    return owedToPlayer(m_file.current);
}

// The snapshots go with a play in progress only: between plays the stores hold everything.
void PlayKeeper::save()
{
    const bool inProgress = m_file.current.isInProgress();
    for (std::size_t s = 0; s < kStoreFiles.size(); ++s) {
        m_file.fileHashes[s] = inProgress ? hashOfFile(storePath(static_cast<PlayStore>(s))) : 0;
        // An empty snapshot tells restoreStores() to pass over the store, so old contents must not
        // linger after the play.
        m_file.snapshots[s].clear();
    }
    if (inProgress) {
        m_file.snapshots[static_cast<std::size_t>(PlayStore::Journal)] = journalSnapshot(CJournal::get());
        m_file.snapshots[static_cast<std::size_t>(PlayStore::Settings)] = settingsSnapshot(CGameSettings::get());
        m_file.snapshots[static_cast<std::size_t>(PlayStore::Saved)] = CSavedVariables::get().toBytes();
    }
    const std::string target = path();
    // When this returns false nothing is written and the file on disk stays as it was.
    if (!m_unread.keepBeforeSave(target))
        return;
    // A failed write is only logged; the play goes on from memory, and the next step tries again
    // with the full state.
    if (!writeFileDurably(target, encodePlayFile(m_file)))
        logError(kComponent, "Cannot write %s: %s", target.c_str(), std::strerror(errno));
}
