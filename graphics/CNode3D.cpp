// Model nodes: meshes through the engine's loaders, textured rectangles, cubes and spheres;
// opacity, materials and the named lights.
#include "graphics/CNode3D.h"

#include "graphics/CArchiveFileSystem.h"
#include "graphics/CVideoDevice.h"
#include "graphics/NodeAnimationList.h"
#include "media/ArchiveMode.h"
#include "media/TexturePack.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

using namespace irr;

namespace {

video::SColor toColour(std::uint32_t argb) { return video::SColor(argb); }

// Compares as far as the prefix reaches, so a text shorter than its prefix fails and an empty
// prefix matches whatever the text is.
bool startsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// A texture's name as the engine keeps it (made absolute) or as the game or model file gave it;
// a text may name it either way.
bool textureNamedBy(const video::ITexture* texture, const char* text)
{
    // The test runs from the texture towards the text: the text must begin with the texture's name
    // and may go on after it. textureNameBegins asks the reverse, so the two are not
    // interchangeable.
    const char* engineName = texture->getName().getPath().c_str();
    return startsWithNoCase(text, engineName) || startsWithNoCase(text, nameAsTheGameGaveIt(engineName).c_str());
}

// Whether a texture's name, either way, begins with the prefix.
bool textureNameBegins(const video::ITexture* texture, const char* prefix)
{
    const char* engineName = texture->getName().getPath().c_str();
    return startsWithNoCase(engineName, prefix) || startsWithNoCase(nameAsTheGameGaveIt(engineName).c_str(), prefix);
}

// The marker is found in all lower or all upper case; a mixed form such as ".Tid>>" counts as a
// plain file name.
bool isPackLocator(const char* locator) { return std::strstr(locator, ".tid>>") || std::strstr(locator, ".TID>>"); }

// The engine's driver copies each material it draws with and then asks for every layer's
// texture matrix, making one where the material has none and dropping it at the next copy: a
// few allocations per material per frame. Materials that carry their matrices cost none.
void giveTextureMatrices(scene::ISceneNode* node)
{
    for (u32 i = 0; i < node->getMaterialCount(); ++i) {
        video::SMaterial& material = node->getMaterial(i);
        for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
            material.getTextureMatrix(layer);   // made as the identity when missing
    }
}

/// What the 3D scene shows changes: a held first stage is drawn first, as it was gathered.
void beforeSceneChange() { CVideoDevice::get().drawHeldStage(); }

} // namespace

CNode3D::CNode3D() = default;

// Animations go first, while the engine node still exists; Release then gives up the node and its
// physics body.
CNode3D::~CNode3D()
{
    RemoveAnimation(nullptr);
    Release();
}

// With a kind text the name reads like "CNode3D::Cube( wall.png )"; without one it is the locator
// alone. A null locator becomes empty text, and a name too long for the field is cut and still
// terminated.
void CNode3D::setName(const char* kindText, const char* locator)
{
    if (kindText)
        std::snprintf(m_name, sizeof m_name, "%s( %s )", kindText, locator ? locator : "");
    else
        std::snprintf(m_name, sizeof m_name, "%s", locator ? locator : "");
}

// The old node is released before the new mesh is looked up, so a failed load leaves this object
// without an engine node instead of with its former model.
bool CNode3D::LoadMesh(const char* locator, scene::ISceneNode* parent, const char* password, bool tangents)
{
    beforeSceneChange();
    (void)password;   // the archive mode takes the package password when the locator is resolved
    CReadFile_SetRARArchiveFilenameAndPassword(nullptr, nullptr);
    Release();
    CVideoDevice& device = CVideoDevice::get();
    scene::ISceneManager* scene = device.getSceneManager();
    const std::string path = engineFileName(locator);
    if (scene == nullptr || path.empty())
        return false;
    // The scene manager keeps loaded meshes in its cache under their path, so loading the same
    // model again shares the mesh. The pointer is borrowed and must not be dropped here.
    scene::IAnimatedMesh* mesh = scene->getMesh(path.c_str());
    if (mesh == nullptr)
        return false;
    if (tangents) {
        // Only frame 0 is converted, so a model loaded with tangents is a static mesh without
        // animation. The converted mesh starts with a reference of our own; the scene node takes
        // another, which is why ours is dropped right after the node is made.
        scene::IMesh* converted = device.getMeshManipulator()->createMeshWithTangents(mesh->getMesh(0));
        m_node = scene->addMeshSceneNode(converted, parent);
        converted->drop();
        m_tangents = true;
    } else {
        m_node = scene->addAnimatedMeshSceneNode(mesh, parent);
    }
    if (m_node == nullptr)
        return false;
    giveTextureMatrices(m_node);
    m_node->setPosition(core::vector3df(0, 0, 0));
    m_node->setRotation(core::vector3df(0, 0, 0));
    m_node->setScale(core::vector3df(1, 1, 1));
    // SetTexture goes by this kind: for a mesh it must not cast the node to a billboard, and it
    // names the object by the bare locator.
    m_primitiveKind = kPrimitiveMesh;
    setName(nullptr, locator);
    // Being in the device's list is what tells Release that the engine node still exists, so a
    // node goes in once it has been made successfully.
    device.nodes3D().moveToEnd(this);
    return true;
}

// Makes a rectangle, cube or sphere and textures it through SetTexture, whose result is not
// checked: a picture that can't be loaded still gives a node, just an untextured one. The position
// is used for rectangles; cubes and spheres start at the origin.
bool CNode3D::CreatePrimitive(int kind, scene::ISceneNode* parent, const char* picture, float size, Vec3 position)
{
    CVideoDevice& device = CVideoDevice::get();
    scene::ISceneManager* scene = device.getSceneManager();
    if (scene == nullptr || !device.isEngineKind())
        return false;
    // A size of zero or less becomes 8. Rectangles ignore it, since SetTexture derives their size
    // from the texture pack entry.
    const float extent = size > 0.0f ? size : 8.0f;
    switch (kind) {
    case kPrimitiveRectangle: {
        // The 1 x 1 size is provisional: a texture pack entry replaces it in SetTexture, while a
        // plain picture keeps it.
        scene::IBillboardSceneNode* board = scene->addBillboardSceneNode(
            parent, core::dimension2df(1, 1), core::vector3df(0, 0, 0), -1, video::SColor(255, 255, 255, 255), video::SColor(255, 255, 255, 255));
        if (board == nullptr)
            return false;
        m_node = board;
        // The kind has to be set before SetTexture, which uses it to choose between a sheet entry
        // and a whole picture and to build the name.
        m_primitiveKind = kPrimitiveRectangle;
        SetTexture(picture);
        board->setPosition(core::vector3df(position.x, position.y, position.z));
        board->setRotation(core::vector3df(0, 0, 0));
        board->setVisible(true);
        // Blending follows the picture's alpha, and with lighting off the scene's lights don't
        // change its colours.
        board->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
        board->setMaterialFlag(video::EMF_LIGHTING, false);
        break;
    }
    case kPrimitiveCube:
        m_node = scene->addCubeSceneNode(extent, parent);
        if (m_node == nullptr)
            return false;
        m_primitiveKind = kPrimitiveCube;
        SetTexture(picture);
        break;
    case kPrimitiveSphere:
        // For a sphere the extent is the radius, for a cube the edge length: the default 8 gives a
        // cube 8 units across but a sphere 16 across. The 16 here is the sphere's polygon count
        // per direction.
        m_node = scene->addSphereSceneNode(extent, 16, parent);
        if (m_node == nullptr)
            return false;
        m_primitiveKind = kPrimitiveSphere;
        SetTexture(picture);
        break;
    // Any other kind makes no node and skips the listing below, yet counts as success.
    default:
        return true;
    }
    if (kind != kPrimitiveRectangle) {
        m_node->setPosition(core::vector3df(0, 0, 0));
        m_node->setRotation(core::vector3df(0, 0, 0));
        m_node->setScale(core::vector3df(1, 1, 1));
    }
    giveTextureMatrices(m_node);
    device.nodes3D().moveToEnd(this);
    return true;
}

// Requires a node that is a billboard, as the cast is unchecked, and a sheet size above zero, as
// both sides are divisors.
void CNode3D::applyRectangleUV(const IntRect& source, int sheetWidth, int sheetHeight, bool turned)
{
    auto* board = static_cast<scene::IBillboardSceneNode*>(m_node);
    // The billboard's own texture coordinates are fixed; the material's texture matrix selects
    // the entry's rectangle of the sheet instead (turned when the entry is stored turned). The
    // rectangle is taken half a texel in on every side, so filtering at its edge never reaches
    // the neighbouring entry of the sheet (or, wrapping, the far side of the sheet).
    const float insetX = std::min(0.5f, source.width() / 2.0f), insetY = std::min(0.5f, source.height() / 2.0f);
    // On a sheet 256 wide, an entry from 64 to 128 gives u0 = 64.5 / 256, about 0.252, and u1 =
    // 127.5 / 256, about 0.498. An entry one texel wide has both edges at that texel's centre.
    const float u0 = (source.left + insetX) / sheetWidth, u1 = (source.right - insetX) / sheetWidth;
    const float v0 = (source.top + insetY) / sheetHeight, v1 = (source.bottom - insetY) / sheetHeight;
    core::matrix4 m;
    if (turned) {
        // Rotate the unit square by 270 degrees before scaling it into the entry.
        m.buildTextureTransform(core::PI * 1.5f, core::vector2df(0.5f, 0.5f), core::vector2df(u0, v0), core::vector2df(u1 - u0, v1 - v0));
    } else {
        // Scale and offset together map the billboard's coordinate 0 to u0 and 1 to u1, and
        // likewise for v.
        m.setTextureScale(u1 - u0, v1 - v0);
        m.setTextureTranslate(u0, v0);
    }
    board->getMaterial(0).setTextureMatrix(0, m);
}

// Looks everything up before changing anything, so on false the node keeps its previous texture,
// size and name.
bool CNode3D::SetTexture(const char* locator)
{
    beforeSceneChange();
    CVideoDevice& device = CVideoDevice::get();
    video::IVideoDriver* driver = device.getDriver();
    if (m_node == nullptr || driver == nullptr)
        return false;
    // Null is a valid request: it clears the first texture layer and succeeds, leaving the name
    // and the rectangle's size as they were.
    if (locator == nullptr) {
        m_texture = nullptr;
        m_node->setMaterialTexture(0, nullptr);
        return true;
    }
    // Only a rectangle can show one entry of a sheet. For other kinds a pack locator goes on to
    // the plain path below and is resolved like any file name.
    if (m_primitiveKind == kPrimitiveRectangle && isPackLocator(locator)) {
        TexturePackEntry entry;
        if (!ReadTexturePackEntry(locator, entry))
            return false;
        const std::string path = engineFileName(entry.sheetLocator);
        video::ITexture* sheet = path.empty() ? nullptr : driver->getTexture(path.c_str());
        if (sheet == nullptr)
            return false;
        m_texture = sheet;
        m_entryWidth = entry.right - entry.left;
        m_entryHeight = entry.bottom - entry.top;
        // Both sides are divided by the screen's width, which keeps the entry's proportions: 200 x
        // 100 pixels on a screen 800 wide become 0.25 x 0.125 units. A width of zero is replaced
        // by 1 to avoid dividing by it.
        const float screenWidth = static_cast<float>(device.getWidth() > 0 ? device.getWidth() : 1);
        m_rectangleWidth = m_entryWidth / screenWidth;
        m_rectangleHeight = m_entryHeight / screenWidth;
        auto* board = static_cast<scene::IBillboardSceneNode*>(m_node);
        board->setSize(core::dimension2df(m_rectangleWidth, m_rectangleHeight));
        board->setMaterialTexture(0, sheet);
        // Entry coordinates count pixels of the picture as stored, while the engine may have
        // resized the texture, so the fractions are taken from the original size.
        const core::dimension2du& size = sheet->getOriginalSize();
        applyRectangleUV({entry.left, entry.top, entry.right, entry.bottom}, static_cast<int>(size.Width), static_cast<int>(size.Height), entry.rotated);
        m_packTexture = true;
        setName("CNode3D::Rectangle", locator);
        return true;
    }
    const std::string path = engineFileName(locator);
    video::ITexture* texture = path.empty() ? nullptr : driver->getTexture(path.c_str());
    if (texture == nullptr)
        return false;
    m_texture = texture;
    m_node->setMaterialTexture(0, texture);
    // Resets the matrix a former pack entry may have left; otherwise the new picture would show
    // just that entry's part of itself.
    if (m_primitiveKind == kPrimitiveRectangle)
        static_cast<scene::IBillboardSceneNode*>(m_node)->getMaterial(0).setTextureMatrix(0, core::matrix4());
    setName(m_primitiveKind == kPrimitiveRectangle ? "CNode3D::Rectangle"
            : m_primitiveKind == kPrimitiveCube    ? "CNode3D::Cube"
            : m_primitiveKind == kPrimitiveSphere  ? "CNode3D::Sphere" : nullptr,
            locator);
    return true;
}

void CNode3D::Show(bool visible)
{
    beforeSceneChange();
    if (m_node)
        m_node->setVisible(visible);
}

bool CNode3D::IsVisible() const { return m_node && m_node->isVisible(); }

// Moves the engine node and the bound physics body together so that they agree. A body is moved
// even when there is no engine node; SetRotation and SetScale work the same way.
void CNode3D::SetPosition(float x, float y, float z)
{
    beforeSceneChange();
    if (m_node)
        m_node->setPosition(core::vector3df(x, y, z));
    if (m_physics)
        CVideoDevice::get().physics().setPosition(m_physics, x, y, z);
}

void CNode3D::SetRotation(float x, float y, float z)
{
    beforeSceneChange();
    if (m_node)
        m_node->setRotation(core::vector3df(x, y, z));
    if (m_physics)
        CVideoDevice::get().physics().setRotation(m_physics, x, y, z);
}

void CNode3D::SetScale(float x, float y, float z)
{
    beforeSceneChange();
    m_scaleX = x;
    m_scaleY = y;
    m_scaleZ = z;
    // A billboard is sized through setSize, from the unscaled size SetTexture stored. Repeated
    // calls therefore don't build up: a base width of 0.25 scaled by 2 is 0.5, however often it is
    // set.
    if (m_node && m_primitiveKind == kPrimitiveRectangle && m_rectangleWidth != 0.0f && CVideoDevice::get().isEngineKind())
        static_cast<scene::IBillboardSceneNode*>(m_node)->setSize(core::dimension2df(m_rectangleWidth * x, m_rectangleHeight * y));
    if (m_node)
        m_node->setScale(core::vector3df(x, y, z));
    if (m_physics)
        CVideoDevice::get().physics().setScale(m_physics, x, y, z);
}

// Reads the engine node's position relative to its parent; without a node the result is a default
// Vec3. Nothing changes, so no held stage has to be drawn.
Vec3 CNode3D::GetPosition() const
{
    if (m_node == nullptr)
        return {};
    const core::vector3df p = m_node->getPosition();
    return {p.X, p.Y, p.Z};
}

Vec3 CNode3D::GetRotation() const
{
    if (m_node == nullptr)
        return {};
    const core::vector3df r = m_node->getRotation();
    return {r.X, r.Y, r.Z};
}

// Writes to the engine node alone. Going through SetPosition and SetRotation would send the values
// back into the physics body they came from.
void CNode3D::setFromPhysics(const Vec3& position, const Vec3& rotation)
{
    beforeSceneChange();
    if (m_node == nullptr)
        return;
    m_node->setPosition(core::vector3df(position.x, position.y, position.z));
    m_node->setRotation(core::vector3df(rotation.x, rotation.y, rotation.z));
}

// The clamped value is stored in any case, but it reaches the screen only for a rectangle that got
// its size from a pack entry.
void CNode3D::SetOpacity(float value)
{
    beforeSceneChange();
    m_opacity = std::clamp(value, 0.0f, 1.0f);
    if (m_node == nullptr || m_rectangleWidth == 0.0f || !CVideoDevice::get().isEngineKind())
        return;
    auto* board = static_cast<scene::IBillboardSceneNode*>(m_node);
    video::SColor top, bottom;
    board->getColor(top, bottom);
    // The fraction is cut off, so 0.5 gives 127. Both edge colours are read first and keep their
    // red, green and blue.
    const u32 alpha = static_cast<u32>(m_opacity * 255.0f);
    top.setAlpha(alpha);
    bottom.setAlpha(alpha);
    board->setColor(top, bottom);
}

// Searches the first texture layer from firstIndex on, a negative index counting as 0. Passing the
// last result plus 1 finds the next match; -1 means there is none.
int CNode3D::FindMaterial(const char* text, int firstIndex) const
{
    if (m_node == nullptr || text == nullptr)
        return -1;
    const u32 count = m_node->getMaterialCount();
    for (u32 i = static_cast<u32>(std::max(firstIndex, 0)); i < count; ++i) {
        const video::ITexture* texture = m_node->getMaterial(i).getTexture(0);
        if (texture && textureNamedBy(texture, text))
            return static_cast<int>(i);
    }
    return -1;
}

// Changes the materials that pass the texture filter and returns whether there was at least one.
// Lighting is written to each of them, while a colour left null keeps the material's own.
bool CNode3D::SetMaterialLook(const MaterialLook& look)
{
    beforeSceneChange();
    if (m_node == nullptr)
        return false;
    bool changed = false;
    for (u32 i = 0; i < m_node->getMaterialCount(); ++i) {
        video::SMaterial& material = m_node->getMaterial(i);
        if (look.texturePrefix) {
            // Every layer that has a texture must match, so one differently named second layer
            // excludes the material. A material with no textures at all passes.
            bool allMatch = true;
            for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
                if (const video::ITexture* t = material.getTexture(layer))
                    allMatch = allMatch && textureNameBegins(t, look.texturePrefix);
            if (!allMatch)
                continue;
        }
        material.Lighting = look.lighting;
        if (look.specular) material.SpecularColor = toColour(*look.specular);
        if (look.emissive) material.EmissiveColor = toColour(*look.emissive);
        if (look.diffuse) material.DiffuseColor = toColour(*look.diffuse);
        if (look.ambient) material.AmbientColor = toColour(*look.ambient);
        changed = true;
    }
    return changed;
}

// Gives up the physics body, then the engine node. The pointers are cleared, so calling it again,
// as LoadMesh and the destructor may, frees nothing twice.
void CNode3D::Release()
{
    beforeSceneChange();
    CVideoDevice& device = CVideoDevice::get();
    // A node the device no longer lists outlived a closed device, whose engine freed its node
    // and whose physics world went with it.
    const bool attached = device.nodes3D().remove(this);
    if (m_physics) {
        // Unbinding needs the world the body lives in; when that world has gone with its device,
        // the body's record is freed by itself.
        if (attached)
            device.physics().unbind(m_physics);
        else
            CPhysicsWorld::freeOrphan(m_physics);
        m_physics = nullptr;
    }
    // Removing the node takes it out of the scene, which held it, so the pointer is dead
    // afterwards. For a node no longer listed it is dead already and must not be touched.
    if (m_node && attached && device.getSceneManager())
        m_node->remove();
    m_node = nullptr;
    m_texture = nullptr;
}

// The caller can change the node through this pointer unnoticed, so the held stage is drawn before
// it is handed out. The pointer stays usable only until the next Release.
scene::ISceneNode* CNode3D::getEngineNode() const
{
    beforeSceneChange();
    return m_node;
}

video::ITexture* CNode3D::getTexture() const
{
    beforeSceneChange();
    return m_texture;
}

void CNode3D::AddAnimation(CNodeAnimation* animation)
{
    addNodeAnimation(m_animations, animation);
}

void CNode3D::RemoveAnimation(CNodeAnimation* animation)
{
    removeNodeAnimation(m_animations, animation);
}

namespace {

// Keeps what is needed to find a light again. The node pointer is borrowed from the scene, so a
// record must not be used once the scene is gone.
struct LightRecord {
    std::string group;
    std::string name;
    scene::ILightSceneNode* node = nullptr;
    video::SLight data;
};

std::vector<LightRecord>& lights()
{
    static std::vector<LightRecord> list;
    return list;
}

// The requested text must begin with the light's own, ignoring case: "lamp12" matches a light
// called "lamp1", but "lamp" does not. Null matches any light, and so does a light whose own text
// is empty.
bool lightMatches(const LightRecord& light, const char* group, const char* name)
{
    return (group == nullptr || startsWithNoCase(group, light.group.c_str()))
        && (name == nullptr || startsWithNoCase(name, light.name.c_str()));
}

} // namespace

scene::ISceneNode* CreateLight(const char* group, const char* name, Vec3 position, int kind, std::uint32_t colour, float radius, int options)
{
    (void)options;
    scene::ISceneManager* scene = CVideoDevice::get().getSceneManager();
    if (scene == nullptr)
        return nullptr;
    // Null is turned into empty text here, because lightMatches would take null as matching
    // everything and refuse a second light. A request that matches an existing light returns null
    // and creates nothing.
    for (const LightRecord& light : lights())
        if (lightMatches(light, group ? group : "", name ? name : ""))
            return nullptr;
    LightRecord record;
    record.group = group ? group : "";
    record.name = name ? name : "";
    record.node = scene->addLightSceneNode(nullptr, core::vector3df(position.x, position.y, position.z), toColour(colour), radius);
    if (record.node == nullptr)
        return nullptr;
    // Starts from the node's own data so that the colour and radius just given survive; only the
    // type is replaced, with a point light for any kind not listed.
    record.data = record.node->getLightData();
    record.data.Type = kind == kLightSpot ? video::ELT_SPOT : kind == kLightDirectional ? video::ELT_DIRECTIONAL : video::ELT_POINT;
    record.node->setLightData(record.data);
    record.node->setVisible(true);
    lights().push_back(record);
    return record.node;
}

// Null for group or name leaves that part open, so two nulls show every recorded light. The result
// tells whether a light matched, even if it was visible before.
bool ShowLights(const char* group, const char* name)
{
    beforeSceneChange();
    bool any = false;
    for (LightRecord& light : lights())
        if (lightMatches(light, group, name)) {
            light.node->setVisible(true);
            any = true;
        }
    return any;
}

// Empties the records only; the light nodes belong to the scene. Afterwards ShowLights finds
// nothing and the names can be used again.
void DestroyLights() { lights().clear(); }
