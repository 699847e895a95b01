// The built-in responder's profile folder, user name and password, changeable without a rebuild.
#pragma once

#include <string>
#include <string_view>

struct ShellResponderSettings {
    static constexpr const char* kProfileVariable = "TORBELLE_RESPONDER_PROFILE";
    static constexpr const char* kUserVariable = "TORBELLE_RESPONDER_USER";
    static constexpr const char* kPasswordVariable = "TORBELLE_RESPONDER_PASSWORD";

    std::string profileFolder = "Z:/projects/[ Hollowmere Ltd ]/AWP/CatC/Torbelle/StatisticProfile/";
    std::string userName = "tovi";
    std::string password = "qintaro";   // default only; the game never reads it back

    /// The defaults, overridden by whichever of the three environment variables are set.
    static ShellResponderSettings fromEnvironment();
    /// Takes "-responder-profile=" and "-responder-user=" arguments; false for any other.
    /// The password is not taken from the command line, where other users could read it.
    bool applyArgument(std::string_view argument);
};
