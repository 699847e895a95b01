// The registry of automation classes known to this process.
#include "platform/CAutomation.h"

#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct Registration {
    std::string programmeId;
    IAutomationClass* automationClass = nullptr;
};

std::mutex g_mutex;
std::vector<Registration> g_classes;   // a class id is an index; a removed class leaves its slot empty

} // namespace

namespace CAutomation {

// Registers, replaces or, with a null class, empties the slot of a programme id. A known id reuses
// its slot, so class ids stay stable: removing class 1 and registering its name again gives 1, and
// class 2 keeps its number throughout.
void registerClass(std::string_view programmeId, IAutomationClass* automationClass)
{
    std::lock_guard lock(g_mutex);
    // The view need not end in a zero, which strcasecmp requires, hence the copy.
    const std::string id(programmeId);
    for (Registration& r : g_classes) {
        if (::strcasecmp(r.programmeId.c_str(), id.c_str()) == 0) {
            r.automationClass = automationClass;
            return;
        }
    }
    if (automationClass)
        g_classes.push_back({id, automationClass});
}

std::optional<int> classIdFromProgrammeId(std::string_view programmeId)
{
    std::lock_guard lock(g_mutex);
    const std::string id(programmeId);
    for (std::size_t i = 0; i < g_classes.size(); ++i)
        if (g_classes[i].automationClass && ::strcasecmp(g_classes[i].programmeId.c_str(), id.c_str()) == 0)
            return static_cast<int>(i);
    return std::nullopt;
}

IAutomationObject* getActiveObject(int classId)
{
    std::lock_guard lock(g_mutex);
    // The sign test comes before the cast, which would turn -1 into a huge index.
    if (classId < 0 || static_cast<std::size_t>(classId) >= g_classes.size() || !g_classes[classId].automationClass)
        return nullptr;
    // Runs with g_mutex held, so an implementation must not call back into CAutomation: std::mutex
    // is not recursive.
    return g_classes[classId].automationClass->runningObject();
}

} // namespace CAutomation
