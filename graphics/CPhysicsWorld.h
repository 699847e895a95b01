// The rigid-body world beside the 3D scene (ODE, single precision), stepped once per frame.
#pragma once

#include <atomic>
#include <cstdint>

struct dxWorld;
struct dxSpace;
struct dxJointGroup;
struct dxGeom;
struct dxBody;

class CNode3D;

/// Surface data of a geometry taking part in contacts (its user data).
struct GeometryData {
    double friction = 0.0;
    double bounce = 0.0;
    double slip = 0.0;
    void (*contact)(GeometryData* self, GeometryData* other) = nullptr;
};

/// Shapes of a node's geometry.
enum PhysicsShape : std::int32_t { kShapeBox = 1, kShapeSphere = 2, kShapeCapsule = 3, kShapeTriangleMesh = 4 };

/// A node's body and geometry.
struct PhysicsBinding {
    dxBody* body = nullptr;
    dxGeom* geometry = nullptr;
    std::int32_t shape = 0;
    GeometryData data;
    float extent[3] = {1, 1, 1};   // unscaled box extents (or sphere diameter in [0])
};

/// Euler angles in degrees (node rotation) from a body quaternion (w, x, y, z) and back.
void quaternionToEuler(const float q[4], float degrees[3]);
/// Angles of exactly 90 degrees are taken as 89.
void eulerToQuaternion(const float degrees[3], float q[4]);

class CPhysicsWorld {
public:
    static constexpr int kMaxContactsPerPair = 128;

    ~CPhysicsWorld();

    /// Initialises the library and makes world, simple space and contact group.
    bool create();
    void destroy();
    bool exists() const { return m_world != nullptr; }

    /// Three rounds of collide and quick-step; clears the step-pending flag.
    void Step();
    /// Blocks until the pending step is done (by the device thread) or physics is off.
    void waitForStep();

    /// Binds a box body of the given mass (0: a static geometry) to the node at its position.
    PhysicsBinding* bindBox(CNode3D* node, float sizeX, float sizeY, float sizeZ, float mass);
    /// Binds a static plane a x + b y + c z = d.
    PhysicsBinding* addPlane(float a, float b, float c, float d);
    /// Destroys the binding's body and geometry in this world and frees the binding.
    void unbind(PhysicsBinding* binding);
    /// Frees a binding whose world has been destroyed, touching no world.
    static void freeOrphan(PhysicsBinding* binding) { delete binding; }
    /// Moves, turns or resizes a bound geometry with its node.
    void setPosition(PhysicsBinding* binding, float x, float y, float z);
    void setRotation(PhysicsBinding* binding, float x, float y, float z);
    void setScale(PhysicsBinding* binding, float sx, float sy, float sz);
    /// Copies the body's position and orientation to the node.
    void copyToNode(PhysicsBinding* binding, CNode3D* node);

    // Settings (defaults as constructed); the main thread writes them before the world runs.
    bool m_enabled = false;
    float m_gravity[3] = {0.0f, -0.175f, 0.0f};
    float m_iterations = 12.0f;
    float m_stepSize = 0.15f;
    std::int32_t m_contactsPerPair = 24;
    void (*m_nearCallback)(void* data, dxGeom* g1, dxGeom* g2) = nullptr;   // null: the contact builder

    // The frame hand-shake: the frame sets pending, the step clears it.
    std::atomic<bool> m_stepPending{false};

    /// The contacts per pair actually asked (at most 128).
    int contactsAsked() const;
    dxJointGroup* contactGroup() const { return m_contacts; }
    dxWorld* world() const { return m_world; }

private:
    dxWorld* m_world = nullptr;
    dxSpace* m_space = nullptr;
    dxJointGroup* m_contacts = nullptr;
};
