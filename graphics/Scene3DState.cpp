// Capturing the 3D scene's nodes before it is drawn, and the damage between two captures.
#include "graphics/Scene3DState.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace irr;

namespace {

/// FNV-1a over raw bytes: the key of a node's look.
class KeyHash {
public:
    template <typename T>
    void add(const T& value) { addBytes(&value, sizeof value); }
    void addBytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            m_value = (m_value ^ bytes[i]) * 1099511628211ull;
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 14695981039346656037ull;
};

void addMatrix(KeyHash& hash, const core::matrix4& m)
{
    hash.addBytes(m.pointer(), 16 * sizeof(f32));
}

/// Every field of a material that changes what it draws.
void addMaterial(KeyHash& hash, const video::SMaterial& m)
{
    hash.add(m.MaterialType);
    hash.add(m.MaterialTypeParam);
    hash.add(m.MaterialTypeParam2);
    hash.add(m.AmbientColor.color);
    hash.add(m.DiffuseColor.color);
    hash.add(m.EmissiveColor.color);
    hash.add(m.SpecularColor.color);
    hash.add(m.Shininess);
    hash.add(m.Thickness);
    const bool flags[] = {m.Wireframe, m.PointCloud, m.GouraudShading, m.Lighting, m.ZWriteEnable,
                          m.BackfaceCulling, m.FrontfaceCulling, m.FogEnable, m.NormalizeNormals, m.UseMipMaps};
    hash.add(flags);
    hash.add(m.ZBuffer);
    hash.add(m.AntiAliasing);
    hash.add(m.ColorMask);
    hash.add(m.ColorMaterial);
    hash.add(m.BlendOperation);
    hash.add(m.PolygonOffsetFactor);
    hash.add(m.PolygonOffsetDirection);
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        const video::SMaterialLayer& layer = m.TextureLayer[i];
        hash.add(layer.Texture);
        if (layer.Texture == nullptr)
            continue;
        addMatrix(hash, layer.getTextureMatrix());
        const int filters[] = {layer.TextureWrapU, layer.TextureWrapV, layer.BilinearFilter, layer.TrilinearFilter,
                               layer.AnisotropicFilter, layer.LODBias};
        hash.add(filters);
    }
}

/// The look of one node: kind, place, materials and what its kind draws besides.
std::uint64_t nodeKey(scene::ISceneNode* node, std::uint32_t frame)
{
    KeyHash hash;
    hash.add(node->getType());
    addMatrix(hash, node->getAbsoluteTransformation());
    const u32 materials = node->getMaterialCount();
    hash.add(materials);
    for (u32 i = 0; i < materials; ++i)
        addMaterial(hash, node->getMaterial(i));
    switch (node->getType()) {
    case scene::ESNT_MESH:
        hash.add(static_cast<scene::IMeshSceneNode*>(node)->getMesh());
        break;
    case scene::ESNT_ANIMATED_MESH: {
        auto* animated = static_cast<scene::IAnimatedMeshSceneNode*>(node);
        hash.add(animated->getMesh());
        // Frames advance inside the scene's draw, after this capture: such a node changes
        // every frame.
        if (animated->getMesh() && animated->getMesh()->getFrameCount() > 1 && animated->getAnimationSpeed() != 0.0f)
            hash.add(frame);
        break;
    }
    case scene::ESNT_BILLBOARD: {
        auto* board = static_cast<scene::IBillboardSceneNode*>(node);
        hash.add(board->getSize());
        video::SColor top, bottom;
        board->getColor(top, bottom);
        hash.add(top.color);
        hash.add(bottom.color);
        break;
    }
    default:
        break;
    }
    return hash.value();
}

/// The screen rectangle holding points in world space, as a view-projection matrix puts them.
class ScreenBounds {
public:
    ScreenBounds(const float (&viewProjection)[16], const IntRect& screen) : m_matrix(viewProjection), m_screen(screen) {}

    void add(const core::vector3df& c)
    {
        const float* m = m_matrix;
        const float x = c.X * m[0] + c.Y * m[4] + c.Z * m[8] + m[12];
        const float y = c.X * m[1] + c.Y * m[5] + c.Z * m[9] + m[13];
        const float w = c.X * m[3] + c.Y * m[7] + c.Z * m[11] + m[15];
        if (w <= 1e-4f) {
            m_behind = true;
            return;
        }
        const float sx = (x / w + 1.0f) * 0.5f * static_cast<float>(m_screen.width());
        const float sy = (1.0f - y / w) * 0.5f * static_cast<float>(m_screen.height());
        m_left = std::min(m_left, sx);
        m_right = std::max(m_right, sx);
        m_top = std::min(m_top, sy);
        m_bottom = std::max(m_bottom, sy);
    }
    /// The whole screen when a point is behind the camera.
    IntRect rect() const
    {
        if (m_behind)
            return m_screen;
        if (m_left > m_right)
            return {};
        constexpr float kMargin = 2.0f;   // rasterising and filtering at the edges
        const float limit = 1e6f;
        return {static_cast<std::int32_t>(std::floor(std::max(m_left - kMargin, -limit))),
                static_cast<std::int32_t>(std::floor(std::max(m_top - kMargin, -limit))),
                static_cast<std::int32_t>(std::ceil(std::min(m_right + kMargin, limit))),
                static_cast<std::int32_t>(std::ceil(std::min(m_bottom + kMargin, limit)))};
    }

private:
    const float* m_matrix;
    IntRect m_screen;
    float m_left = 1e30f, m_top = 1e30f, m_right = -1e30f, m_bottom = -1e30f;
    bool m_behind = false;
};

IntRect projectBox(const core::aabbox3df& box, const float (&viewProjection)[16], const IntRect& screen)
{
    core::vector3df corners[8];
    box.getEdges(corners);
    ScreenBounds bounds(viewProjection, screen);
    for (const core::vector3df& c : corners)
        bounds.add(c);
    return bounds.rect();
}

/// Meshes of at most this many vertices are outlined by their vertices: a turned box's corners
/// reach far past what a turning cylinder draws.
constexpr u32 kMostOutlinedVertices = 20000;

/// The mesh a node draws whatever the frame: a plain mesh (a cube and a sphere are ones), or an
/// animated one of one frame.
scene::IMesh* stillMesh(scene::ISceneNode* node)
{
    const scene::ESCENE_NODE_TYPE type = node->getType();
    if (type == scene::ESNT_MESH || type == scene::ESNT_CUBE || type == scene::ESNT_SPHERE)
        return static_cast<scene::IMeshSceneNode*>(node)->getMesh();
    if (node->getType() != scene::ESNT_ANIMATED_MESH)
        return nullptr;
    // As a mesh, an animated one is its first frame (read without animating it).
    scene::IAnimatedMesh* animated = static_cast<scene::IAnimatedMeshSceneNode*>(node)->getMesh();
    return animated && animated->getFrameCount() <= 1 ? animated : nullptr;
}

/// The screen rectangle of a still mesh's triangles: that of its vertices, every one in front
/// of the camera; false when the node has no still mesh or it is too large to outline so.
bool projectMesh(scene::ISceneNode* node, const float (&viewProjection)[16], const IntRect& screen, IntRect& rect)
{
    const scene::IMesh* mesh = stillMesh(node);
    if (mesh == nullptr)
        return false;
    u32 vertices = 0;
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
        vertices += mesh->getMeshBuffer(i)->getVertexCount();
    if (vertices > kMostOutlinedVertices)
        return false;
    const core::matrix4& world = node->getAbsoluteTransformation();
    ScreenBounds bounds(viewProjection, screen);
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
        for (u32 v = 0; v < buffer->getVertexCount(); ++v) {
            core::vector3df p = buffer->getPosition(v);
            world.transformVect(p);
            bounds.add(p);
        }
    }
    rect = bounds.rect();
    return true;
}

/// Where a node may draw, in world space. A billboard turns to face the camera, so it gets the
/// box around the sphere that holds it whichever way it faces.
core::aabbox3df worldBox(scene::ISceneNode* node)
{
    if (node->getType() != scene::ESNT_BILLBOARD)
        return node->getTransformedBoundingBox();
    const core::dimension2df& size = static_cast<scene::IBillboardSceneNode*>(node)->getSize();
    const core::vector3df scale = node->getAbsoluteTransformation().getScale();
    const float radius = 0.5f * std::sqrt(size.Width * size.Width + size.Height * size.Height) *
                         std::max({std::fabs(scale.X), std::fabs(scale.Y), std::fabs(scale.Z)});
    const core::vector3df centre = node->getAbsolutePosition();
    return {centre - core::vector3df(radius), centre + core::vector3df(radius)};
}

} // namespace

void Scene3DState::capture(scene::ISceneManager* scene, const IntRect& screen, std::uint32_t frame)
{
    m_count = 0;
    m_overflowed = false;
    m_bounds = {};
    m_screen = screen;
    m_frame = frame;
    KeyHash global;
    scene::ICameraSceneNode* camera = scene ? scene->getActiveCamera() : nullptr;
    if (camera == nullptr || scene->getRootSceneNode()->getChildren().size() <= 1) {
        m_globalKey = global.value();
        return;
    }
    // The camera's own matrices are brought up to date only inside the draw.
    camera->updateAbsolutePosition();
    core::matrix4 view;
    view.buildCameraLookAtMatrixLH(camera->getAbsolutePosition(), camera->getTarget(), camera->getUpVector());
    const core::matrix4 viewProjection = camera->getProjectionMatrix() * view;
    addMatrix(global, view);
    addMatrix(global, camera->getProjectionMatrix());
    global.add(scene->getAmbientLight());
    global.add(scene->getShadowColor().color);
    float matrix[16];
    std::memcpy(matrix, viewProjection.pointer(), sizeof matrix);
    m_globalKey = global.value();
    for (scene::ISceneNode* child : scene->getRootSceneNode()->getChildren())
        visit(child, matrix);
    KeyHash withLights;
    withLights.add(m_globalKey);
    for (scene::ISceneNode* light : scene->getRootSceneNode()->getChildren())
        if (light->getType() == scene::ESNT_LIGHT && light->isVisible()) {
            withLights.add(static_cast<scene::ILightSceneNode*>(light)->getLightData());
            addMatrix(withLights, light->getAbsoluteTransformation());
        }
    m_globalKey = withLights.value();
}

// Parents first, as the scene's own animation pass does, so every absolute place is this frame's.
void Scene3DState::visit(scene::ISceneNode* node, const float (&viewProjection)[16])
{
    if (!node->isVisible())
        return;
    node->updateAbsolutePosition();
    const scene::ESCENE_NODE_TYPE type = node->getType();
    if (type != scene::ESNT_CAMERA && type != scene::ESNT_LIGHT && type != scene::ESNT_EMPTY) {
        if (m_count >= kCapacity) {
            m_overflowed = true;
            m_bounds = m_screen;
        } else {
            Entry& entry = m_entries[m_count++];
            entry.node = node;
            entry.key = nodeKey(node, m_frame);
            IntRect bounds;
            if (!projectMesh(node, viewProjection, m_screen, bounds))
                bounds = projectBox(worldBox(node), viewProjection, m_screen);
            entry.bounds = rectIntersection(bounds, m_screen);
            m_bounds = rectUnion(m_bounds, entry.bounds);
        }
    }
    for (scene::ISceneNode* child : node->getChildren())
        visit(child, viewProjection);
}

void addSceneDamage(const Scene3DState& previous, const Scene3DState& current, DamageRegion& damage)
{
    if (previous.m_globalKey != current.m_globalKey || previous.m_overflowed || current.m_overflowed) {
        damage.add(previous.m_bounds);
        damage.add(current.m_bounds);
        return;
    }
    // Nodes are matched by identity, in order; a node found a little further on the other side
    // means the ones before it were shown or hidden.
    constexpr std::size_t kLookAhead = 8;
    const auto find = [&](const Scene3DState& state, std::size_t from, const scene::ISceneNode* node) {
        const std::size_t end = std::min(state.m_count, from + kLookAhead);
        for (std::size_t k = from; k < end; ++k)
            if (state.m_entries[k].node == node)
                return k;
        return state.m_count;
    };
    std::size_t i = 0, j = 0;
    while (i < previous.m_count && j < current.m_count) {
        const Scene3DState::Entry& was = previous.m_entries[i];
        const Scene3DState::Entry& now = current.m_entries[j];
        if (was.node == now.node) {
            if (was.key != now.key || !(was.bounds == now.bounds)) {
                damage.add(was.bounds);
                damage.add(now.bounds);
            }
            ++i;
            ++j;
            continue;
        }
        const std::size_t inCurrent = find(current, j + 1, was.node);
        const std::size_t inPrevious = find(previous, i + 1, now.node);
        if (inCurrent < current.m_count) {
            for (; j < inCurrent; ++j)
                damage.add(current.m_entries[j].bounds);
        } else if (inPrevious < previous.m_count) {
            for (; i < inPrevious; ++i)
                damage.add(previous.m_entries[i].bounds);
        } else {
            damage.add(previous.m_entries[i++].bounds);
            damage.add(current.m_entries[j++].bounds);
        }
    }
    for (; i < previous.m_count; ++i)
        damage.add(previous.m_entries[i].bounds);
    for (; j < current.m_count; ++j)
        damage.add(current.m_entries[j].bounds);
}

bool Scene3DState::operator==(const Scene3DState& other) const
{
    if (isEmpty() && other.isEmpty())   // nothing is drawn, whatever the camera
        return true;
    if (m_count != other.m_count || m_globalKey != other.m_globalKey || m_overflowed != other.m_overflowed)
        return false;
    for (std::size_t i = 0; i < m_count; ++i) {
        const Entry& a = m_entries[i];
        const Entry& b = other.m_entries[i];
        if (a.node != b.node || a.key != b.key || !(a.bounds == b.bounds))
            return false;
    }
    return true;
}
