// Where the scene set-up puts the trail, the win plan symbols, the nudge numbers and the buttons.
#pragma once

#include <array>

struct ScenePlace {
    float x, y;
};

/// Trail number places as drawn, x of 977, 985, 935, 966, 978, 922, 972, 937 with 2 added.
inline constexpr float kTrailNumberXOffset = 2.0f;
inline constexpr std::array<ScenePlace, 8> kTrailNumberPlaces{{
    {977, 1385}, {985, 1315}, {935, 1269}, {966, 1204}, {978, 1118}, {922, 1064}, {972, 993}, {937, 900},
}};
inline constexpr std::array<ScenePlace, 8> kTrailFusePlaces{{
    {955, 1343}, {1004, 1266}, {908, 1210}, {914, 1154}, {1007, 1064}, {916, 1004}, {1008, 926}, {852, 830},
}};
/// The same eight places serve the three stake panels.
inline constexpr std::array<ScenePlace, 8> kWinPlanSymbolPlaces{{
    {139, 1393}, {226, 1393}, {316, 1388}, {399, 1393}, {480, 1393}, {577, 1393}, {692, 1393}, {848, 1388},
}};
inline constexpr std::array<ScenePlace, 4> kNudgeNumberPlaces{{
    {78, 1262}, {72, 1145}, {73, 1024}, {69, 911},
}};
inline constexpr ScenePlace kTrailHeldPlace{926, 807};
inline constexpr ScenePlace kNudgesLabelPlace{74, 1345};

/// The button row along the bottom of the main screen.
inline constexpr float kButtonRowY = 1488;
inline constexpr float kFirstHoldX = 374;
inline constexpr float kHoldSpacing = 140;
inline constexpr float kHoldRowEndX = 794;   // the hold places run while x stays below this

struct ButtonPlace {
    const char* name;
    float x;
};
/// Placed first, before the reel buttons.
inline constexpr ButtonPlace kBetUpButtonPlace{"BetUpButton", 78};
/// The other buttons with one instance, in the order the set-up places them after the reel buttons.
inline constexpr std::array<ButtonPlace, 7> kSingleButtonPlaces{{
    {"StartButton", 942}, {"GambleButton", 942}, {"ExchangeButton", 802}, {"CancelButton", 78},
    {"CollectButton", 78}, {"TransferButton", 802}, {"ExitButton", 222},
}};
inline constexpr std::array<const char*, 3> kReelButtonNames{{"HoldButton", "HeldButton", "NudgeButton"}};

/// The stake badges above the win plan, anchored by their top-left corner.
inline constexpr float kStakeBadgeY = 779;
inline constexpr std::array<ButtonPlace, 3> kStakeBadgePlaces{{
    {"Stake50", 131}, {"Stake100", 75}, {"Stake200", 16},
}};

/// One stake's win plan panel: its background, its symbols and their group, its lit symbols
/// and theirs.
struct WinPlanPanelNames {
    const char* back;
    const char* symbols;
    const char* symbolGroup;
    const char* litSymbols;
    const char* litGroup;
};
inline constexpr std::array<WinPlanPanelNames, 3> kWinPlanPanels{{
    {"Winplan#Back",    "Winplan#Symbols",    "Winplan#Group",    "Winplan#Symbols(L)",    "Winplan(L)#Group"},
    {"Winplan100#Back", "Winplan100#Symbols", "Winplan100#Group", "Winplan100#Symbols(L)", "Winplan100(L)#Group"},
    {"Winplan200#Back", "Winplan200#Symbols", "Winplan200#Group", "Winplan200#Symbols(L)", "Winplan200(L)#Group"},
}};
inline constexpr int kWinPlanSymbols = 8;
inline constexpr int kWinPlanLitSymbols = 9;
