// Looking up and wording the built-in options' meanings.
#include "tools/torbelle-config/OptionMeanings.h"

// Finds an option's row by its number and uses it to put a value into words or to check the
// value's range. optionMeaning guards the table, and the other two turn its null into a message.
// Keys count from 1, so key 1 is index 0.
const OptionMeaning* optionMeaning(int key)
{
    if (key < 1 || key > static_cast<int>(kOptionMeanings.size()))
        return nullptr;
    return &kOptionMeanings[static_cast<std::size_t>(key - 1)];
}

std::string describeOption(int key, const std::string& value)
{
    const OptionMeaning* option = optionMeaning(key);
    if (option == nullptr)
        return "unknown option";
    if (value.empty())
        return std::string(option->subject) + ": empty";
    // Only the first byte is judged. The cast keeps bytes above 127 positive where char is signed:
    // 200 stays 200, not -56.
    const int first = static_cast<unsigned char>(value[0]);
    const char* meaning = option->otherMeaning;
    for (const OptionValueMeaning& row : option->values)
        if (row.meaning != nullptr && row.value == first)
            meaning = row.meaning;
    // The range is tested after the rows, so it overrules even a row that matched.
    if (meaning == nullptr || first < option->lowest || first > option->highest)
        meaning = "not a value the game understands";
    return std::string(option->subject) + ": " + meaning;
}

std::string checkOptionValue(int key, const std::string& value)
{
    const OptionMeaning* option = optionMeaning(key);
    if (option == nullptr || value.empty())
        return "no such option or an empty value";
    const int first = static_cast<unsigned char>(value[0]);
    // An empty result means the value is accepted; any text is the complaint to show.
    if (first >= option->lowest && first <= option->highest)
        return {};
    return "option " + std::to_string(key) + " (" + option->subject + ") takes " + std::to_string(option->lowest)
        + " to " + std::to_string(option->highest);
}
