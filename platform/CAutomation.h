// The automation layer: programme ids resolve to classes registered in this process, whose running
// objects are called by dispatch id. On a stock machine nothing is registered.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

/// A dispatch interface: methods called by id with 32-bit integer arguments.
class IAutomationDispatch {
public:
    virtual ~IAutomationDispatch() = default;
    /// False when the call itself failed; result receives the method's value (0 for none, a
    /// boolean as 0 or 1).
    virtual bool invoke(int dispatchId, std::span<const std::int32_t> arguments, std::int32_t& result) = 0;
};

/// A running object of a registered class.
class IAutomationObject {
public:
    virtual ~IAutomationObject() = default;
    /// Its dispatch interface, or null when it has none.
    virtual IAutomationDispatch* queryDispatch() = 0;
};

/// What a registered programme id stands for.
class IAutomationClass {
public:
    virtual ~IAutomationClass() = default;
    /// The class's running object, or null when none is running.
    virtual IAutomationObject* runningObject() = 0;
};

namespace CAutomation {

/// Registers (or with null, removes) the class behind a programme id; ids compare without regard to case.
void registerClass(std::string_view programmeId, IAutomationClass* automationClass);
/// The class id of a programme id, or nothing when none is registered.
std::optional<int> classIdFromProgrammeId(std::string_view programmeId);
/// The running object of that class, or null.
IAutomationObject* getActiveObject(int classId);

} // namespace CAutomation
