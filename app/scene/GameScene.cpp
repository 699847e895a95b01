// The scene set-up, step by step in drawing order: a node joins a layer at its end, and a layer
// is drawn in joining order. An object the library could not make leaves its step undone.
#include "app/scene/GameScene.h"

#include "app/GameContext.h"
#include "app/scene/GameLocators.h"
#include "app/scene/GameMediaTable.h"
#include "app/scene/GameScenePlaces.h"
#include "app/scene/VideoDisplay.h"
#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CVideoDevice.h"
#include "log/ErrorLog.h"
#include "media/CMediaLibrary.h"
#include "media/MediaKind.h"
#include "media/MediaReaders.h"
#include "media/PackageSettings.h"
#include "presentation/GlassDisplays.h"
#include "presentation/PoundSigns.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneLookup.h"
#include "presentation/TrailDisplay.h"
#include "presentation/WinPlanPanel.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Nodes that must sit behind or around the 3D scene join this layer; every step that names no
// layer falls to the glass layer below.
constexpr int kBackLayer = 1;   // the attract and play layer, drawn around the 3D scene
constexpr int kGlassLayer = 30; // drawn over everything, every frame

enum class Shown { No, Yes };

/// What one step does to a node; a field left at its default is left as the node has it.
struct Setting {
    // Only the position is optional. prepare writes the visibility and joins the layer on every
    // call, so an empty {} hides the node and puts it in the glass layer.
    Shown shown = Shown::No;
    int layer = kGlassLayer;
    // Tells a real position from none, since (0, 0) is itself a valid place: the top glass is laid
    // there.
    bool placed = false;
    float x = 0, y = 0;
};

// Applies one setting and hands the same node back, so calls can be nested in anchorTopLeft or
// joinGroup. A null node passes straight through as null, which is how a missing object skips its
// step without stopping the others.
CNode2D* prepare(CNode2D* node, const Setting& setting)
{
    if (!node)
        return nullptr;
    node->m_visible = setting.shown == Shown::Yes;
    if (setting.placed) {
        node->m_x = setting.x;
        node->m_y = setting.y;
    }
    // Joining appends to the layer, so the order of prepare calls decides what covers what. Moving
    // a call changes the picture even when its coordinates stay the same.
    AddToLayer(node, setting.layer);
    return node;
}

CNode2D* prepare(const char* name, int index, const Setting& setting)
{
    return prepare(findImage(name, index), setting);
}

Setting at(float x, float y, Shown shown = Shown::No, int layer = kGlassLayer)
{
    return {shown, layer, true, x, y};
}

// Makes x and y mean the node's top left corner. It accepts null so that it can wrap prepare
// directly.
void anchorTopLeft(CNode2D* node)
{
    if (!node)
        return;
    node->m_xAnchor = kAnchorLeft;
    node->m_yAnchor = kAnchorTop;
}

// Group membership comes on top of the layer: the layer has the node drawn, the group lets a set
// of nodes be addressed by one name. The group is made with makeGroup before its first member
// joins.
void joinGroup(const char* group, CNode2D* node)
{
    if (node)
        CMediaLibrary::get().AddToGroup(group, node);
}

void makeGroup(const char* group)
{
    CMediaLibrary::get().AddGroup(group, nullptr, 0);
}

void prepareBackground()
{
    // The back layer is drawn around the 3D scene, so clearing m_over3D is what puts this picture
    // behind the reels.
    if (CNode2D* background = prepare("Glass#Background", 0, at(512, 384, Shown::Yes, kBackLayer)))
        background->m_over3D = false;
    if (CNode2D* display = prepare("Video#Display", 0, at(512, 384, Shown::No, kBackLayer))) {
        // The clip's pointer is stored in the node's slot 0 as an integer, before the frame
        // function is attached, so the slot is filled by the time that function first runs.
        display->SetSlot(0, reinterpret_cast<std::intptr_t>(findClip("Video#Control")));
        display->m_over3D = false;
        display->m_frameFunction = &videoDisplayFrame;
    }
    CNode2D* topGlass = findImage("TorbelleGlass#1");
    anchorTopLeft(prepare(topGlass, at(0, 0, Shown::Yes)));
    // With the bottom anchor, y = 1536 is the lower edge of this glass and the picture extends
    // upwards from it, while the top glass hangs down from y = 0.
    if (CNode2D* lowerGlass = prepare("TorbelleGlass#2", 0, at(0, 1536, Shown::Yes))) {
        lowerGlass->m_xAnchor = kAnchorLeft;
        lowerGlass->m_yAnchor = kAnchorBottom;
    }
    // The panel backs all share one place and start hidden; showWinPlanPanel runs at the end of
    // the set-up, once they are laid.
    for (const WinPlanPanelNames& panel : kWinPlanPanels)
        anchorTopLeft(prepare(panel.back, 0, at(0, 1320)));
}

void prepareGlass()
{
    struct Figure {
        const char* name;
        float x, y;
        CNode2D::FrameFunction frame;
    };
    for (const Figure& figure : {Figure{"Glass#Credit", 730, 796, &creditGlassFrame},
                                 Figure{"Glass#Bank", 210, 796, &bankGlassFrame}}) {
        CNode2D* node = prepare(figure.name, 0, at(figure.x, figure.y));
        if (!node)
            continue;
        node->m_xAnchor = kAnchorLeft;
        node->m_frameFunction = figure.frame;
        // Run once by hand while the node is still hidden, so the figure is brought up to date
        // before it is first shown. Visibility is set afterwards and so has the last word.
        figure.frame(node);
        node->m_visible = true;
    }
    if (CNode2D* message = prepare("Glass#Message", 0, at(512, 804, Shown::Yes)))
        message->m_frameFunction = &messageGlassFrame;
    anchorTopLeft(prepare("Glass#PopPanel", 0, at(0, 768, Shown::Yes)));
    if (CNode2D* rtp = prepare("Rtp#Message", 0, at(230, 735, Shown::Yes))) {
        anchorTopLeft(rtp);
        rtp->m_frameFunction = &rtpGlassFrame;
    }
}

void prepareTrail()
{
    makeGroup("Trail#Group");
    for (std::size_t i = 0; i < kTrailNumberPlaces.size(); ++i) {
        const ScenePlace& place = kTrailNumberPlaces[i];
        // The index pairs each instance of the picture with its entry in the place table; the
        // common offset shifts the whole column sideways.
        joinGroup("Trail#Group", prepare("Trail#Numbers", static_cast<int>(i), at(place.x + kTrailNumberXOffset, place.y)));
    }
    joinGroup("Trail#Group", prepare("Trail#Held", 0, at(kTrailHeldPlace.x, kTrailHeldPlace.y)));
    // The fuses join the layer but not Trail#Group, so whatever is done to that group leaves them
    // alone.
    for (std::size_t i = 0; i < kTrailFusePlaces.size(); ++i)
        prepare("Trail#Fuses", static_cast<int>(i), at(kTrailFusePlaces[i].x, kTrailFusePlaces[i].y));
}

void preparePoundSigns()
{
    // The number of signs comes from the library, so a change of the count in the media table
    // needs no change here. No position is given, so each sign keeps the one it has.
    const int count = CMediaLibrary::get().CountOf("PoundSignAnimation");
    for (int i = 0; i < count; ++i)
        if (CNode2D* sign = prepare("PoundSignAnimation", i, {Shown::No, kBackLayer}))
            sign->m_frameFunction = &poundSignFrame;
}

void prepareWinPlanSymbols()
{
    for (const WinPlanPanelNames& panel : kWinPlanPanels) {
        makeGroup(panel.symbolGroup);
        for (int i = 0; i < kWinPlanSymbols; ++i) {
            const ScenePlace& place = kWinPlanSymbolPlaces[static_cast<std::size_t>(i)];
            joinGroup(panel.symbolGroup, prepare(panel.symbols, i, at(place.x, place.y)));
        }
        makeGroup(panel.litGroup);
        // Unlike the plain symbols above, the lit ones go to the back layer and get no place here,
        // so their position must be set before they are shown.
        for (int i = 0; i < kWinPlanLitSymbols; ++i)
            joinGroup(panel.litGroup, prepare(panel.litSymbols, i, {Shown::No, kBackLayer}));
    }
}

void prepareNudges()
{
    makeGroup("Nudges#Group");
    for (std::size_t i = 0; i < kNudgeNumberPlaces.size(); ++i)
        joinGroup("Nudges#Group",
                  prepare("Nudges#Numbers", static_cast<int>(i), at(kNudgeNumberPlaces[i].x, kNudgeNumberPlaces[i].y)));
    joinGroup("Nudges#Group", prepare("Nudges#Nudges", 0, at(kNudgesLabelPlace.x, kNudgesLabelPlace.y)));
}

void prepareFeaturePieces()
{
    prepare("CashGrab#Polo", 0, {});
    const int wheelItems = CMediaLibrary::get().CountOf("CashGrab#WheelItems");
    for (int i = 0; i < wheelItems; ++i)
        prepare("CashGrab#WheelItems", i, {});
    for (int i = 0; i < 2; ++i)
        prepare("ExchangeText", i, {});
}

void prepareCoins()
{
    for (const char* name : {"£2Coin#Flat", "£1Coin#Flat"}) {
        const int count = CMediaLibrary::get().CountOf(name);
        // Only the layer is joined, without prepare, so the coins keep their own visibility and
        // position. The £2 coins join first, so £1 coins are drawn over them.
        for (int i = 0; i < count; ++i)
            if (CNode2D* coin = findImage(name, i))
                AddToLayer(coin, kGlassLayer);
    }
}

void createFeatureLight()
{
    // 0.1 in each of the four channels.
    constexpr std::uint32_t kChannel = 26;
    // 26 of 255 is about 0.1, and packing it into all four bytes gives 0x1A1A1A1A.
    constexpr std::uint32_t kColour = kChannel << 24 | kChannel << 16 | kChannel << 8 | kChannel;
    CreateLight("Feature Window", "Ambeint", Vec3{-9.1f, -31.8f, -59.77f}, kLightPoint, kColour, 65.8f, 0);
    ShowLights("Feature Window", nullptr);
}

void prepareRepeatOffer()
{
    makeGroup("Repeat#Group");
    struct Piece {
        const char* name;
        float x, y;
    };
    // The two answers stand 200 to either side of the text's x of 512: 712 for yes and 312 for no.
    for (const Piece& piece : {Piece{"Repeat#Text", 512, 569}, Piece{"Repeat#TextYes", 712, 646},
                               Piece{"Repeat#TextNo", 312, 646}})
        joinGroup("Repeat#Group", prepare(piece.name, 0, at(piece.x, piece.y)));
}

// As with the coins, these nodes only join the layer; their visibility and position stay as they
// are.
void layFeatureTitles()
{
    for (const char* name : {"LootShoot#TakeIt", "LootShoot#LeaveIt", "LootShoot#Title", "CashGrab#Title",
                             "Generic#TryAgain", "Generic#WellDone", "Generic#GetReady"})
        if (CNode2D* node = findImage(name))
            AddToLayer(node, kGlassLayer);
}

// The 42 coin frames go into the engine's texture cache, which the coins' nodes share later.
void loadCoinSpinTextures()
{
    // A throwaway node that joins no layer and is never drawn. Each SetImage replaces its last
    // picture, and the textures outlive it in the cache.
    CNode2D loader;
    for (int i = 0; i < GameLocators::kCoinSpinFrames; ++i) {
        char locator[128];
        // The frame number is padded to five digits: i = 5 gives "Texpack.tid>>2 POUND
        // SPIN_00005.tga". Frames run from 0 to 20, two coins a turn.
        std::snprintf(locator, sizeof locator, GameLocators::kTwoPoundSpinFormat, i);
        loader.SetImage(locator, GetPackagePassword());
        std::snprintf(locator, sizeof locator, GameLocators::kOnePoundSpinFormat, i);
        loader.SetImage(locator, GetPackagePassword());
    }
}

void prepareWinFigures()
{
    for (int i = 0; i < 8; ++i)
        prepare("YouHaveWon#Figures", i, {});
    prepare("LootShoot#£2", 0, {});
}

void prepareButtons()
{
    prepare(kBetUpButtonPlace.name, 0, at(kBetUpButtonPlace.x, kButtonRowY));
    for (const char* name : kReelButtonNames) {
        int index = 0;
        // The first x, the spacing and the exclusive end together decide how many buttons each
        // name gets. The index restarts for each name, so the instances of different names share
        // the same places.
        for (float x = kFirstHoldX; x < kHoldRowEndX; x += kHoldSpacing)
            prepare(name, index++, at(x, kButtonRowY));
    }
    for (const ButtonPlace& button : kSingleButtonPlaces)
        prepare(button.name, 0, at(button.x, kButtonRowY));
    for (const ButtonPlace& badge : kStakeBadgePlaces)
        anchorTopLeft(prepare(badge.name, 0, at(badge.x, kStakeBadgeY)));
}

// The table's first picture stands for the package: when it cannot be read (no package, a
// damaged one, a wrong password) the scene would come up blank, so it is not built at all.
bool isMediaReadable()
{
    return readEngineMedia(kGameMediaTable[0].locator, GetPackagePassword()).found();
}

// An image node stands even when its picture did not load; only the kind word ".image" asks
// for a node without one.
bool isMade(const MediaEntry& entry)
{
    if (entry.object == nullptr)
        return false;
    // The kind is tested first because the cast below is valid only for image nodes. Other kinds
    // count as made as soon as they have an object.
    if (entry.kind != static_cast<int>(MediaKind::Image) || std::strcmp(entry.locator, ".image") == 0)
        return true;
    return static_cast<const CNode2D*>(entry.object)->hasPicture();
}

// The scene needs every object of its table: a member the package lacks or could not load would
// leave the player paying for reels, glass or buttons they cannot see. One line names them all.
bool hasEveryMediaObject()
{
    constexpr std::size_t kNamedAtMost = 12;
    std::string missing;
    std::size_t count = 0;
    const char* previous = nullptr;
    for (const MediaEntry& entry : CMediaLibrary::get().entries()) {
        // Names are compared by pointer, not by text, which works because the library points into
        // the table. A row with three failed instances is therefore counted and named once.
        if (isMade(entry) || entry.name == previous)
            continue;   // the instances of a row share its name
        previous = entry.name;
        // The count goes on past the limit so that the tail can be worked out: 14 missing rows
        // give 12 names and " and 2 more".
        if (++count <= kNamedAtMost)
            missing += std::string(missing.empty() ? "" : ", ") + entry.name + " (" + std::string(entry.locator) + ")";
    }
    if (count == 0)
        return true;
    if (count > kNamedAtMost)
        missing += " and " + std::to_string(count - kNamedAtMost) + " more";
    logError("InitialiseGameScene", "Missing media objects: %s", missing.c_str());
    return false;
}

} // namespace

// Puts the play record, game record and flags back to their starting state by assigning fresh
// default objects, so a field added to one of those structs is reset here without further work.
void setPlayRecordStartValues(GameContext& game)
{
    PlayRecord& record = game.record();
    record.selectedStake = 100;
    record.losingStreak = 0;
    record.featureWon = false;
    record.nudgesGiven = false;
    record.spin = SpinState{};
    record.lineResult = WinInfo{};
    record.offers = OfferRecords{};
    record.trail = TrailState{};
    game.game() = GameRecord{};
    game.flags().bankWinFigure = 0;
    game.flags().spinSounds = false;
    clearMessage();
}

// Resets the records, loads the media, checks that each object was made, and only then lays the
// scene. Either media failure logs, asks the engine to quit and returns false with no node laid.
// The order of the calls after the checks is the drawing order within each layer.
bool InitialiseGameScene(GameContext& game)
{
    setPlayRecordStartValues(game);
    // The readability test comes first and short-circuits, so Load is not attempted on a package
    // that cannot be read. A result of zero or less counts as failure.
    if (!isMediaReadable() || CMediaLibrary::get().Load(kGameMediaTable.data(), false) <= 0) {
        logError("InitialiseGameScene", "Unable to load game media library");
        CEngine::get().setQuit(true);
        return false;
    }
    // A successful Load does not prove that each row was made, so the entries are checked one by
    // one before anything is built on them.
    if (!hasEveryMediaObject()) {
        CEngine::get().setQuit(true);
        return false;
    }
    buildReels();
    prepareBackground();
    prepareGlass();
    prepareTrail();
    preparePoundSigns();
    prepareWinPlanSymbols();
    prepareNudges();
    prepareFeaturePieces();
    // Hooked in after prepareTrail, so the trail's nodes are already laid when the callback first
    // runs.
    CVideoDevice::get().ToggleBeforeFrame(&updateTrailDisplay);
    prepareCoins();
    createFeatureLight();
    prepareRepeatOffer();
    layFeatureTitles();
    loadCoinSpinTextures();
    prepareWinFigures();
    prepareButtons();
    // Kept after the panel and symbol steps, because prepare hides the nodes it lays and would
    // undo an earlier showing.
    showWinPlanPanel();
    return true;
}
