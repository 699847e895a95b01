// The --json view.
#include "tools/torbelle-meters/MetersOutput.h"

#include "tools/common/ToolJson.h"
#include "tools/common/WesternText.h"

namespace {

// Turns the meters' data into one JSON object with a part each for the journal, the settings and
// the saved variables. printJson builds the whole document first, calling a part's builder only
// when its file was loaded, and then writes it as one string. Stored text passes through
// westernToUtf8 because JSON is UTF-8, and floats pass through jsonNumber. Both cycle states of a
// save share cycleStateJson, so their layouts stay alike.
Json journalJson(const JournalReport& journal)
{
    Json elements = Json::array();
    for (const JournalElement& element : journal.elements) {
        Json entries = Json::array();
        for (std::size_t i = 1; i < element.entries.size(); ++i)   // the first entry is the total
            entries.push_back({ { "name", westernToUtf8(element.entries[i].name) }, { "value", element.entries[i].value } });
        elements.push_back({ { "name", westernToUtf8(element.name) }, { "total", element.total() }, { "entries", entries } });
    }
    return { { "version", journal.version }, { "versionText", westernToUtf8(journal.versionText) }, { "elements", elements } };
}

// The list is flat: each statistic carries its variant's number instead of being nested under it.
Json settingsJson(const SettingsReport& settings)
{
    Json statistics = Json::array();
    for (const StatisticReport& statistic : settings.statistics)
        statistics.push_back({ { "variant", statistic.variant }, { "name", westernToUtf8(statistic.name) },
                               { "value", jsonNumber(statistic.value) } });
    return { { "statistics", statistics } };
}

Json cycleStateJson(const CycleStateImage& state)
{
    Json records = Json::array();
    for (const CycleRecordImage& record : state.records)
        records.push_back({ { "length", record.length },
                            { "played", record.played },
                            { "reelBankStart", record.reelBankStart },
                            { "reelBank", record.reelBank },
                            { "jackpotsLeft", record.jackpotsLeft },
                            { "featureBank", record.featureBank } });
    // The count and the current index are copied as stored and not compared with the number of
    // records.
    return { { "cycleCount", state.cycleCount }, { "currentCycle", state.currentCycle }, { "records", records } };
}

Json savedJson(const SavedReport& saved)
{
    const SaveImage& image = saved.image;
    Json stops = Json::array();
    for (const std::int32_t stop : image.stops)
        stops.push_back(stop);
    // An empty note becomes null, so the key is there whether or not the file had a remark.
    return { { "note", saved.note.empty() ? Json() : Json(westernToUtf8(saved.note)) },
             { "stops", stops },
             { "cycles", cycleStateJson(image.cycles) },
             { "initial", cycleStateJson(image.initial) },
             { "identity", { { "rtp", jsonNumber(image.rtp) }, { "stake", image.firstStake }, { "prize", image.firstPrize } } } };
}

} // namespace

void printJson(const MetersData& data, std::FILE* out)
{
    // A default Json is null, which keeps all three keys in place for a reader whatever was found.
    const Json document = {
        { "journal",  data.journal.status == FileStatus::Loaded ? journalJson(data.journal) : Json() },
        { "settings", data.settings.status == FileStatus::Loaded ? settingsJson(data.settings) : Json() },
        { "saved",    data.saved.status == FileStatus::Loaded ? savedJson(data.saved) : Json() },
    };
    std::fputs(jsonDocument(document).c_str(), out);
}
