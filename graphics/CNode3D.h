// The model node: an engine scene node showing a mesh, a camera-facing textured rectangle, a cube
// or a sphere, kept in the video device's 3D node list.
#pragma once

#include "graphics/GraphicsTypes.h"
#include "graphics/NodeSlots.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace irr {
namespace scene { class ISceneNode; }
namespace video { class ITexture; }
}

class CNodeAnimation;
struct PhysicsBinding;

/// Primitive kinds of CreatePrimitive.
enum PrimitiveKind : std::int32_t { kPrimitiveMesh = 0, kPrimitiveRectangle = 1, kPrimitiveCube = 2, kPrimitiveSphere = 3 };

/// Colours of SetMaterialLook; an absent one is left as it is.
struct MaterialLook {
    bool lighting = false;
    const char* texturePrefix = nullptr;     // null: every material
    std::optional<std::uint32_t> specular;   // ARGB
    std::optional<std::uint32_t> emissive;
    std::optional<std::uint32_t> diffuse;
    std::optional<std::uint32_t> ambient;
};

class CNode3D {
public:
    /// Called once per frame with (node, 0); false removes it.
    using FrameFunction = bool (*)(CNode3D* node, int reserved);
    static constexpr int kNameBytes = 128;
    static constexpr int kSlotCount = NodeSlots::kCount;

    CNode3D();
    /// Removes all animations, then Release().
    ~CNode3D();
    CNode3D(const CNode3D&) = delete;
    CNode3D& operator=(const CNode3D&) = delete;

    /// Loads the locator's mesh through the engine (".X" and the engine's other formats).
    bool LoadMesh(const char* locator, irr::scene::ISceneNode* parent, const char* password, bool tangents);
    /// Rectangle (picture locator in picture), cube (size) or sphere (size = radius).
    bool CreatePrimitive(int kind, irr::scene::ISceneNode* parent, const char* picture, float size, Vec3 position);
    /// The primitive's or mesh's picture; a texture pack entry on a rectangle; null clears it.
    bool SetTexture(const char* locator);

    void Show(bool visible);
    bool IsVisible() const;
    void SetPosition(float x, float y, float z);
    void SetRotation(float x, float y, float z);
    void SetScale(float x, float y, float z);
    Vec3 GetPosition() const;
    Vec3 GetRotation() const;
    /// Clamped to 0..1; changes the alpha of a textured rectangle only.
    void SetOpacity(float value);
    /// The first material from firstIndex whose texture name is a prefix of text; -1 when none.
    int FindMaterial(const char* text, int firstIndex) const;
    /// Applies the look to every material whose textures all begin with the prefix; true when
    /// any material changed.
    bool SetMaterialLook(const MaterialLook& look);
    /// Detaches from the 3D node list and frees the engine node and the physics binding.
    void Release();

    /// Stores value in slot index; -1 (and nothing changed) when index is outside 0..31.
    int SetSlot(int index, std::intptr_t value) { return m_slots.set(index, value); }
    /// The value in slot index; 0 when index is outside 0..31.
    std::intptr_t GetSlot(int index) const { return m_slots.get(index); }

    void AddAnimation(CNodeAnimation* animation);
    /// Removes and destroys one animation, or all when animation is null.
    void RemoveAnimation(CNodeAnimation* animation = nullptr);
    std::vector<CNodeAnimation*>& animations() { return m_animations; }

    /// The body's pose copied to the engine node (the geometry already has it).
    void setFromPhysics(const Vec3& position, const Vec3& rotation);

    /// The engine's node and picture; reaching them draws a held first stage first (the
    /// caller may change them, CVideoDevice::drawHeldStage).
    irr::scene::ISceneNode* getEngineNode() const;
    irr::video::ITexture* getTexture() const;
    const char* getName() const { return m_name; }

    // Plain fields (defaults as constructed).
    float m_blinkPeriod = 0.0f;               // seconds
    std::int64_t m_nextBlink = 0;             // clock microseconds
    FrameFunction m_frameFunction = nullptr;
    bool m_tangents = false;
    bool m_packTexture = false;
    float m_opacity = 1.0f;
    float m_rectangleWidth = 0.0f, m_rectangleHeight = 0.0f;   // screen widths; 0 while not set
    std::int32_t m_entryWidth = 0, m_entryHeight = 0;
    std::int32_t m_primitiveKind = kPrimitiveMesh;
    float m_scaleX = 1.0f, m_scaleY = 1.0f, m_scaleZ = 1.0f;
    PhysicsBinding* m_physics = nullptr;      // body and geometry when bound
    NodeSlots m_slots;                        // the game's own values (the reels keep five)

private:
    void setName(const char* kindText, const char* locator);
    void applyRectangleUV(const IntRect& source, int sheetWidth, int sheetHeight, bool turned);

    irr::scene::ISceneNode* m_node = nullptr;
    irr::video::ITexture* m_texture = nullptr;   // held by the engine's texture cache
    std::vector<CNodeAnimation*> m_animations;
    char m_name[kNameBytes] = {};
};

/// Engine light kinds of CreateLight.
enum LightKind : std::int32_t { kLightPoint = 0, kLightSpot = 1, kLightDirectional = 2 };

/// Adds a named light of a group; null when a light of that group and name exists.
irr::scene::ISceneNode* CreateLight(const char* group, const char* name, Vec3 position, int kind,
                                    std::uint32_t colour, float radius, int options);
/// Switches on every light whose group and name begin the given texts (null matches all).
bool ShowLights(const char* group, const char* name);
/// Forgets every light (the engine removes the nodes with its scene).
void DestroyLights();
