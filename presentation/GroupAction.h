// The operation codes handed to the media groups, and the small per-frame functions of the flows.
#pragma once

class CNode2D;

/// Group action codes (the amount's meaning depends on the code).
enum GroupActionCode : int {
    kGroupHide = 0,
    kGroupShow = 1,
    kGroupOpacity = 2,          // amount / 1000
    kGroupFadeOut = 3,          // over amount / 1000 s
    kGroupFadeIn = 4,
    kGroupReset = 5,
    kGroupCall = 8,             // the function given to groupCall
    kGroupBlink = 9,            // period amount / 1000 s
    kGroupModelHide = 16777216,
    kGroupModelShow = 16777217,
    kGroupModelScale = 16777218,   // uniform scale = amount
    kGroupModelReset = 16777219,
};

/// The group limit of a walk over every group (ForEachInGroup looks at no more than this many).
inline constexpr int kEveryGroup = 32767;

/// The function handed to CMediaLibrary::ForEachInGroup. Codes below kGroupModelHide act on
/// image nodes, the others on model nodes.
void groupAction(void* node, float amount, int code);
/// Calls fn with every member of the group (code kGroupCall): a function does not fit in the
/// float amount of a group walk, so it is handed over here.
void groupCall(const char* group, bool (*fn)(CNode2D* node));

bool playAnimationsFrame(CNode2D* node);
bool nudgeButtonsFrame(CNode2D* node);
bool repeatNoFrame(CNode2D* node);
bool oppositeFrame(CNode2D* node);
