// The built-in responder's settings from the environment and the command line.
#include "shell/ShellResponderSettings.h"

#include <cstdlib>

namespace {

// Settings start as the struct's defaults, then a set environment variable replaces its field, and
// applyArgument can overwrite the folder or user name afterwards. The helpers write to the target
// only on a match, so a miss keeps the earlier value.
void takeVariable(const char* name, std::string& target)
{
    if (const char* value = std::getenv(name))
        target = value;
}

bool takeArgument(std::string_view argument, std::string_view prefix, std::string& target)
{
    // An argument shorter than the prefix yields a shorter piece, which compares unequal.
    if (argument.substr(0, prefix.size()) != prefix)
        return false;
    target = std::string(argument.substr(prefix.size()));
    return true;
}

} // namespace

ShellResponderSettings ShellResponderSettings::fromEnvironment()
{
    ShellResponderSettings settings;
    takeVariable(kProfileVariable, settings.profileFolder);
    takeVariable(kUserVariable, settings.userName);
    takeVariable(kPasswordVariable, settings.password);
    return settings;
}

bool ShellResponderSettings::applyArgument(std::string_view argument)
{
    return takeArgument(argument, "-responder-profile=", profileFolder) ||
           takeArgument(argument, "-responder-user=", userName);
}
