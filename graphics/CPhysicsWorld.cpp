// The rigid-body world: ODE world, simple space and contact group; contacts from geometry data.
#include "graphics/CPhysicsWorld.h"

#include "graphics/CNode3D.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

namespace {

// Runs the rigid-body simulation and ties its bodies to scene nodes. create() builds an ODE world,
// a space and a contact group; Step() collides the space, lets contactBuilder or a custom near
// callback turn touching pairs into joints, advances the world and drops the joints again.
// bindBox() and addPlane() add geometries, the setters push a node's changes into them, and
// copyToNode() brings the body's result back. create() has to succeed before anything can be
// bound. The step-pending flag tells a waiting frame that the step is over.
constexpr float kDegrees = 57.29577951f;

/// Builds the contact joints of one touching pair from both geometries' surface data.
void contactBuilder(void* data, dGeomID g1, dGeomID g2)
{
    auto* world = static_cast<CPhysicsWorld*>(data);
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    // Bodies already held together by another joint, such as a hinge, get no contacts, which would
    // work against that joint.
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))
        return;
    const int count = world->contactsAsked();
    auto* d1 = static_cast<GeometryData*>(dGeomGetData(g1));
    auto* d2 = static_cast<GeometryData*>(dGeomGetData(g2));
    // A geometry without user data counts as one with zero friction, bounce and slip.
    const GeometryData none;
    const GeometryData& s1 = d1 ? *d1 : none;
    const GeometryData& s2 = d2 ? *d2 : none;
    // Zeroed because only some surface fields are set below; bounce_vel stays 0, so even slow
    // impacts bounce.
    dContact contacts[CPhysicsWorld::kMaxContactsPerPair] = {};
    for (int i = 0; i < count; ++i) {
        dSurfaceParameters& s = contacts[i].surface;
        // ODE reads the optional surface fields only when their mode bit is set, so a new field
        // below needs its flag here.
        s.mode = dContactApprox1 | dContactSlip1 | dContactSlip2 | dContactBounce | dContactSoftERP;
        s.mu = static_cast<dReal>(s1.friction + s2.friction);
        s.bounce = static_cast<dReal>(s2.bounce);
        s.slip1 = static_cast<dReal>(s1.slip);
        s.slip2 = static_cast<dReal>(s2.slip);
        s.soft_erp = 0.7f;
    }
    // The stride is the whole dContact, so ODE fills the geom part of each element and leaves the
    // surfaces alone.
    const int found = dCollide(g1, g2, count, &contacts[0].geom, sizeof(dContact));
    for (int i = 0; i < found; ++i) {
        dJointID joint = dJointCreateContact(world->world(), world->contactGroup(), &contacts[i]);
        dJointAttach(joint, b1, b2);
    }
    // Each side is told with its own data first; the other pointer is null when that geometry has
    // no data.
    if (d1 && d1->contact)
        d1->contact(d1, d2);
    if (d2 && d2->contact)
        d2->contact(d2, d1);
}

} // namespace

void quaternionToEuler(const float q[4], float degrees[3])
{
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    // A quaternion of (0.7071, 0, 0, 0.7071) gives atan2(1, 0), which is 90 degrees about z.
    degrees[2] = std::atan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z) * kDegrees;
    degrees[0] = std::atan2(2.0f * (y * z + x * w), z * z - y * y - x * x + w * w) * kDegrees;
    // Rounding can push the sine just past 1, where asin would return NaN, hence the clamp.
    degrees[1] = std::asin(std::clamp(-2.0f * (x * z - y * w), -1.0f, 1.0f)) * kDegrees;
}

void eulerToQuaternion(const float degrees[3], float q[4])
{
    // Degrees to half the angle in radians, as quaternions need: 60 degrees about z alone gives q
    // = (0.866, 0, 0, 0.5).
    auto half = [](float d) { return (d == 90.0f ? 89.0f : d) / kDegrees / 2.0f; };
    const float c = half(degrees[0]), b = half(degrees[1]), a = half(degrees[2]);
    q[0] = std::cos(b) * std::cos(a) * std::cos(c) - std::sin(c) * std::sin(b) * std::sin(a);
    q[1] = std::sin(c) * std::cos(b) * std::cos(a) + std::cos(c) * std::sin(b) * std::sin(a);
    q[2] = std::cos(c) * std::sin(b) * std::cos(a) + std::sin(c) * std::cos(b) * std::sin(a);
    q[3] = std::cos(c) * std::cos(b) * std::sin(a) - std::sin(c) * std::sin(b) * std::cos(a);
}

CPhysicsWorld::~CPhysicsWorld() { destroy(); }

bool CPhysicsWorld::create()
{
    // A second create() replaces the old world; bindings made in that one then have to go through
    // freeOrphan(), not unbind().
    destroy();
    dInitODE();
    m_world = dWorldCreate();
    m_space = dSimpleSpaceCreate(nullptr);
    m_contacts = dJointGroupCreate(0);
    if (!m_world || !m_space || !m_contacts) {
        destroy();
        return false;
    }
    dWorldSetGravity(m_world, m_gravity[0], m_gravity[1], m_gravity[2]);
    dWorldSetCFM(m_world, 0);
    return true;
}

void CPhysicsWorld::destroy()
{
    if (m_world == nullptr)
        return;
    if (m_contacts)
        dJointGroupDestroy(m_contacts);
    // Destroying the space also destroys the geometries in it, and the world takes its bodies
    // along, so surviving bindings hold dead pointers from here on.
    if (m_space)
        dSpaceDestroy(m_space);
    dWorldDestroy(m_world);
    dCloseODE();
    m_contacts = nullptr;
    m_space = nullptr;
    m_world = nullptr;
}

// The upper limit is the size of contactBuilder's array: 0 asks for 1 contact, 500 for 128.
int CPhysicsWorld::contactsAsked() const { return std::clamp(m_contactsPerPair, 1, kMaxContactsPerPair); }

void CPhysicsWorld::Step()
{
    if (m_enabled && m_world && m_space && m_contacts) {
        dWorldSetQuickStepNumIterations(m_world, static_cast<int>(m_iterations));
        // With the default step size one call advances the simulation by 3 * 0.15 = 0.45 time
        // units.
        for (int round = 0; round < 3; ++round) {
            if (m_nearCallback)
                dSpaceCollide(m_space, this, m_nearCallback);
            else
                dSpaceCollide(m_space, this, contactBuilder);
            dWorldQuickStep(m_world, m_stepSize);
            // Contact joints hold for one round only; left in place they would pile up and keep
            // parted bodies stuck.
            dJointGroupEmpty(m_contacts);
        }
    }
    // Cleared even when physics is off or no world exists, otherwise a frame in waitForStep()
    // could block forever.
    m_stepPending.store(false, std::memory_order_release);
    m_stepPending.notify_all();   // a frame may be waiting for this step
}

// Step() wakes this wait when it clears the flag, so the frame waits without spinning while the
// device thread is up to one of its sleeps away.
void CPhysicsWorld::waitForStep()
{
    while (m_enabled && m_stepPending.load(std::memory_order_acquire))
        m_stepPending.wait(true, std::memory_order_acquire);
}

PhysicsBinding* CPhysicsWorld::bindBox(CNode3D* node, float sizeX, float sizeY, float sizeZ, float mass)
{
    if (!exists() || node == nullptr)
        return nullptr;
    auto* binding = new PhysicsBinding;
    binding->shape = kShapeBox;
    // The unscaled size is kept so that setScale() starts from it each time and scales do not
    // multiply up.
    binding->extent[0] = sizeX;
    binding->extent[1] = sizeY;
    binding->extent[2] = sizeZ;
    binding->geometry = dCreateBox(m_space, sizeX * node->m_scaleX, sizeY * node->m_scaleY, sizeZ * node->m_scaleZ);
    // ODE keeps this address, so the binding must stay where it is until its geometry is gone.
    dGeomSetData(binding->geometry, &binding->data);
    if (mass > 0.0f) {
        binding->body = dBodyCreate(m_world);
        dMass m;
        dMassSetBoxTotal(&m, mass, sizeX, sizeY, sizeZ);
        dBodySetMass(binding->body, &m);
        dGeomSetBody(binding->geometry, binding->body);
    }
    const Vec3 p = node->GetPosition();
    // Runs after the body is attached, because ODE then moves the body together with its geometry.
    setPosition(binding, p.x, p.y, p.z);
    node->m_physics = binding;
    return binding;
}

PhysicsBinding* CPhysicsWorld::addPlane(float a, float b, float c, float d)
{
    if (!exists())
        return nullptr;
    // A plane keeps shape 0 and no body, so setScale() and copyToNode() pass over it.
    auto* binding = new PhysicsBinding;
    binding->geometry = dCreatePlane(m_space, a, b, c, d);
    dGeomSetData(binding->geometry, &binding->data);
    return binding;
}

void CPhysicsWorld::unbind(PhysicsBinding* binding)
{
    if (binding == nullptr)
        return;
    // Without a world the ODE objects have already gone with it and only the binding is freed. A
    // node still pointing at the binding is not updated here.
    if (exists()) {
        if (binding->geometry)
            dGeomDestroy(binding->geometry);
        if (binding->body)
            dBodyDestroy(binding->body);
    }
    delete binding;
}

void CPhysicsWorld::setPosition(PhysicsBinding* binding, float x, float y, float z)
{
    if (binding == nullptr || !exists() || binding->geometry == nullptr)
        return;
    dGeomSetPosition(binding->geometry, x, y, z);
}

void CPhysicsWorld::setRotation(PhysicsBinding* binding, float x, float y, float z)
{
    // Planes have no orientation of their own in ODE, which accepts a rotation only for placeable
    // geometries.
    if (binding == nullptr || !exists() || binding->geometry == nullptr || dGeomGetClass(binding->geometry) == dPlaneClass)
        return;
    const float degrees[3] = {x, y, z};
    float q[4];
    eulerToQuaternion(degrees, q);
    const dQuaternion dq = {q[0], q[1], q[2], q[3]};
    dGeomSetQuaternion(binding->geometry, dq);
}

void CPhysicsWorld::setScale(PhysicsBinding* binding, float sx, float sy, float sz)
{
    if (binding == nullptr || !exists() || binding->geometry == nullptr)
        return;
    // A sphere follows sx alone: diameter 2 with sx 3 gives radius 3. Other shapes keep their
    // size.
    if (binding->shape == kShapeBox)
        dGeomBoxSetLengths(binding->geometry, binding->extent[0] * sx, binding->extent[1] * sy, binding->extent[2] * sz);
    else if (binding->shape == kShapeSphere)
        dGeomSphereSetRadius(binding->geometry, binding->extent[0] / 2.0f * sx);
}

void CPhysicsWorld::copyToNode(PhysicsBinding* binding, CNode3D* node)
{
    // Static geometries have no body and therefore nothing to report back.
    if (binding == nullptr || binding->body == nullptr || node == nullptr || !exists())
        return;
    const dReal* p = dBodyGetPosition(binding->body);
    const dReal* r = dBodyGetQuaternion(binding->body);
    const float q[4] = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]), static_cast<float>(r[3])};
    float degrees[3];
    quaternionToEuler(q, degrees);
    // Written to the engine node only, so the geometry is not moved back onto itself.
    node->setFromPhysics({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])},
                         {degrees[0], degrees[1], degrees[2]});
}
