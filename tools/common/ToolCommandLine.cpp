// Parsing a tool's command line with CLI11 and saying what is wrong with it in our own words.
#include "tools/common/ToolCommandLine.h"

#include "rules/WinPlan.h"

#include <charconv>
#include <cstdio>

namespace {

/// A value an option's own check refused; what() is the whole sentence.
class BadOptionValue : public CLI::ParseError {
public:
    // Being a ParseError, it is caught by the last handler in parse(), and describe() hands its
    // text on unchanged.
    explicit BadOptionValue(std::string message) : CLI::ParseError("BadOptionValue", std::move(message), kExitUsage) {}
};

} // namespace

ToolCommandLine::ToolCommandLine(std::string program, std::string helpText)
    : m_program(std::move(program)), m_helpText(std::move(helpText)), m_app(std::string(), m_program)
{
    m_app.set_help_flag("-h,--help");
    m_app.set_version_flag("--version", m_program + " " TORBELLE_VERSION);
    m_app.allow_extras();   // what is left over is reported in our own words after parsing
    // Options copy these defaults when they are added, so this must come before any flag() or
    // value() call. With "--seed 1 --seed 2" the value is 2.
    m_app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* ToolCommandLine::flag(const std::string& names, bool& into)
{
    return m_app.add_flag(names, into);
}

CLI::Option* ToolCommandLine::value(const std::string& names, std::string& into)
{
    return m_app.add_option(names, into);
}

CLI::Option* ToolCommandLine::value(const std::string& names, std::string needs,
                                    std::function<bool(const std::string&)> take)
{
    CLI::Option* option = m_app.add_option(names);
    // Checked while CLI11 validates the values, each as it was given.
    option->each([option, needs = std::move(needs), take = std::move(take)](const std::string& text) {
        if (!take(text))
            throw BadOptionValue(option->get_name() + " needs " + needs);
    });
    return option;
}

CLI::Option* ToolCommandLine::values(const std::string& names, std::vector<std::string>& into)
{
    // One value for each time the option is given; otherwise a vector option would also swallow
    // the plain words that follow it.
    return m_app.add_option(names, into)->allow_extra_args(false);
}

void ToolCommandLine::words(std::vector<std::string>& into)
{
    m_app.add_option("words", into);
}

std::optional<int> ToolCommandLine::parse(int argc, const char* const* argv)
{
    // CLI11 reports help and version by throwing too, and both types derive from ParseError, so
    // they must be caught before it.
    try {
        m_app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(m_helpText.c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return 0;
    } catch (const CLI::ParseError& error) {
        return usageError(describe(error));
    }
    // allow_extras() lets unknown words through without an exception, so a parse that succeeded
    // can still be a bad command line.
    if (const std::string leftOver = describeLeftOver(); !leftOver.empty())
        return usageError(leftOver);
    return std::nullopt;
}

int ToolCommandLine::usageError(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s (see --help)\n", m_program.c_str(), message.c_str());
    return kExitUsage;
}

// CLI11 names the option first in what it says of a missing value ("--plays: 1 required TEXT
// missing"); our own checks' refusals are whole sentences already.
std::string ToolCommandLine::describe(const CLI::ParseError& error) const
{
    const std::string text = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // The colon is part of the match so that an option whose name begins another's is not
        // taken for it: "--play:" does not match "--plays: 1 required".
        for (const CLI::Option* option : m_app.get_options())
            if (text.rfind(option->get_name() + ":", 0) == 0)
                return option->get_name() + " needs a value";
    }
    return text;
}

std::string ToolCommandLine::describeLeftOver() const
{
    // Reports the first leftover word only. A bare "--" is just the separator, and a lone "-"
    // counts as an argument, not an option.
    for (const std::string& word : m_app.remaining()) {
        if (word == "--")
            continue;
        return (word.size() > 1 && word[0] == '-' ? "unknown option " : "unexpected argument ") + word;
    }
    return {};
}

std::optional<long long> parseWholeNumber(std::string_view text, long long low, long long high)
{
    long long number = 0;
    // from_chars() skips no spaces, takes no '+' and stops at the first character that does not
    // fit, so "12x" is caught by the end check and an overflowing number by the error code.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < low || number > high)
        return std::nullopt;
    return number;
}

std::optional<double> parseRealNumber(std::string_view text, double low, double high)
{
    double number = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The range test is written as a negated "inside" so that NaN, which from_chars() can read
    // from "nan", is refused: every comparison with it is false.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(number >= low && number <= high))
        return std::nullopt;
    return number;
}

std::function<bool(const std::string&)> textInto(std::string& into)
{
    // The target is held by reference and must still exist when parse() runs.
    return [&into](const std::string& text) {
        into = text;
        return !text.empty();
    };
}

std::function<bool(const std::string&)> playStakeInto(int& into)
{
    return [&into](const std::string& text) {
        // The range check comes first so that the number fits an int before the cast; the lookup
        // then refuses values between stakes, such as 75.
        const std::optional<long long> stake = parseWholeNumber(text, kStakes.front(), kStakes.back());
        if (!stake || stakeIndexOf(static_cast<int>(*stake)) < 0)
            return false;
        into = static_cast<int>(*stake);
        return true;
    };
}
