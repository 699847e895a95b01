// The --json view.
#include "tools/torbelle-meters/MetersOutput.h"

#include "tools/torbelle-meters/JsonWriter.h"

namespace {

// Turns the collected reports into one JSON object by walking them in a fixed order and handing
// each piece to a shared JsonWriter. Each helper writes exactly one complete value, so the caller
// must have written the key before calling it. printJson() picks either a section's helper or a
// null, which keeps the three top-level keys present whatever was found. Numbers go out raw,
// without the money formatting of the tables.
void writeJournal(JsonWriter& json, const JournalReport& journal)
{
    json.beginObject();
    json.key("version");
    json.value(journal.version);
    json.key("versionText");
    json.value(journal.versionText);
    json.key("elements");
    json.beginArray();
    for (const JournalElement& element : journal.elements) {
        json.beginObject();
        json.key("name");
        json.value(element.name);
        json.key("total");
        json.value(element.total());
        json.key("entries");
        json.beginArray();
        for (std::size_t i = 1; i < element.entries.size(); ++i) {   // the first entry is the total
            json.beginObject();
            json.key("name");
            json.value(element.entries[i].name);
            json.key("value");
            json.value(element.entries[i].value);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// The list is flat: each statistic carries its variant number, so a variant with several
// statistics appears as several objects in a row, in the order they were read.
void writeSettings(JsonWriter& json, const SettingsReport& settings)
{
    json.beginObject();
    json.key("statistics");
    json.beginArray();
    for (const StatisticReport& statistic : settings.statistics) {
        json.beginObject();
        json.key("variant");
        json.value(statistic.variant);
        json.key("name");
        json.value(statistic.name);
        json.key("value");
        json.value(statistic.value);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// Serves both the live state and the initial copy, so the two objects have the same shape and can
// be compared member by member.
void writeCycleState(JsonWriter& json, const CycleStateImage& state)
{
    json.beginObject();
    json.key("cycleCount");
    json.value(state.cycleCount);
    json.key("currentCycle");
    json.value(state.currentCycle);
    json.key("records");
    json.beginArray();
    // Every record in the fixed array of four is written, whatever cycleCount says. With a count
    // of 2, the last two records still appear, and a reader needs cycleCount to tell which are in
    // use.
    for (const CycleRecordImage& record : state.records) {
        json.beginObject();
        json.key("length");        json.value(record.length);
        json.key("played");        json.value(record.played);
        json.key("reelBankStart"); json.value(record.reelBankStart);
        json.key("reelBank");      json.value(record.reelBank);
        json.key("jackpotsLeft");  json.value(record.jackpotsLeft);
        json.key("featureBank");   json.value(record.featureBank);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void writeSaved(JsonWriter& json, const SavedReport& saved)
{
    const SaveImage& image = saved.image;
    json.beginObject();
    json.key("note");
    // Both branches are void calls, so the conditional only selects which one writes the value. An
    // empty note becomes null rather than an empty string.
    saved.note.empty() ? json.null() : json.value(saved.note);
    json.key("stops");
    json.beginArray();
    for (const std::int32_t stop : image.stops)
        json.value(stop);
    json.endArray();
    json.key("cycles");
    writeCycleState(json, image.cycles);
    json.key("initial");
    writeCycleState(json, image.initial);
    json.key("identity");
    json.beginObject();
    // The rtp is a float and takes the shortest round-trip form, whereas the stake and prize are
    // printed as integers.
    json.key("rtp");   json.value(image.rtp);
    json.key("stake"); json.value(image.firstStake);
    json.key("prize"); json.value(image.firstPrize);
    json.endObject();
    json.endObject();
}

} // namespace

void printJson(const MetersData& data, std::FILE* out)
{
    JsonWriter json(out);
    json.beginObject();
    json.key("journal");
    // A section that was not loaded must still get a value here, because the key is already
    // written and the writer is waiting for what follows it.
    data.journal.status == FileStatus::Loaded ? writeJournal(json, data.journal) : json.null();
    json.key("settings");
    data.settings.status == FileStatus::Loaded ? writeSettings(json, data.settings) : json.null();
    json.key("saved");
    data.saved.status == FileStatus::Loaded ? writeSaved(json, data.saved) : json.null();
    json.endObject();
    json.finish();
}
