// The command line every tool shares, over CLI11: "--opt=value" and "--opt value", --help with
// the tool's own text, --version with its name and the project's version, and one wording for a
// bad command line: "NAME: WHAT (see --help)" on standard error and exit status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kExitUsage = 2;

class ToolCommandLine {
public:
    /// helpText is what --help prints, as it stands.
    ToolCommandLine(std::string program, std::string helpText);

    /// A flag such as "--json"; names as CLI11 takes them ("-v,--verbose").
    CLI::Option* flag(const std::string& names, bool& into);
    /// An option with a value, stored as given; the last one counts when it is given again.
    CLI::Option* value(const std::string& names, std::string& into);
    /// An option with a value that take() checks and stores; when take() refuses it, the
    /// command line is bad: "OPTION needs NEEDS".
    CLI::Option* value(const std::string& names, std::string needs, std::function<bool(const std::string&)> take);
    /// An option that may be given again, each time with one value, all kept in order.
    CLI::Option* values(const std::string& names, std::vector<std::string>& into);
    /// The words that are not options, in order; without it, any such word is a usage error.
    void words(std::vector<std::string>& into);
    /// The parser itself, for what the calls above do not cover.
    CLI::App& app() { return m_app; }

    /// Parses the command line: nothing when the tool should go on, else the status to exit
    /// with: 0 after --help or --version (printed on standard output), kExitUsage after a bad
    /// command line (its line printed on standard error).
    std::optional<int> parse(int argc, const char* const* argv);
    /// Prints "NAME: message (see --help)" on standard error; returns kExitUsage.
    int usageError(const std::string& message) const;

private:
    std::string describe(const CLI::ParseError& error) const;
    std::string describeLeftOver() const;

    std::string m_program;
    std::string m_helpText;
    CLI::App m_app;
};

/// A whole decimal number from low to high, the whole text (an optional '-' and digits).
std::optional<long long> parseWholeNumber(std::string_view text, long long low, long long high);
/// A decimal number from low to high, the whole text.
std::optional<double> parseRealNumber(std::string_view text, double low, double high);

/// A check for ToolCommandLine::value() that stores a whole number from low to high in into.
template <typename Number>
std::function<bool(const std::string&)> wholeNumberInto(Number& into, long long low, long long high)
{
    return [&into, low, high](const std::string& text) {
        const std::optional<long long> number = parseWholeNumber(text, low, high);
        if (number)
            into = static_cast<Number>(*number);
        return number.has_value();
    };
}

/// A check for ToolCommandLine::value() that stores any text but an empty one in into.
std::function<bool(const std::string&)> textInto(std::string& into);
/// A check for ToolCommandLine::value() that stores a play stake (50, 100 or 200 pence) in into.
std::function<bool(const std::string&)> playStakeInto(int& into);
