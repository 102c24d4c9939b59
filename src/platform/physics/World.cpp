// World: Bullet's collision world kept in step with the scene, and trigger pairs turned into
// events.
//
// Only the collision half of Bullet is used: a dbvt broadphase, the default dispatcher and no
// dynamics. Bodies are kinematic, so nothing is integrated; a step is "read the scene, find the
// overlaps, diff them".
//
// Cost per step is kept proportional to what changed. Each collider remembers the local placement
// of its object and every parent as last read; when none of it (nor the collider's fields) has
// changed, the collider costs one comparison and Bullet never sees it. Colliders that did change
// are woken for this step; the rest stay asleep, so Bullet neither refreshes their bounds nor
// re-tests pairs in which both sides are asleep (the contacts it keeps for those pairs are still
// right, since neither side has changed).
#include "platform/physics/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/log/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TransformLink.h"

namespace physics {

namespace {

// Below this a volume is treated as this small rather than as nothing, which Bullet cannot test.
constexpr float minExtent = 1e-4f;

// Bullet's capsules are built once for one axis and size; the world resizes them in place when an
// object's scale changes, which the stock class only offers through non-uniform local scaling.
ATTRIBUTE_ALIGNED16(class) CapsuleShape final : public btCapsuleShape {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    CapsuleShape() : btCapsuleShape(0.5f, 1.0f) {}
    void Resize(int axis, float radius, float halfHeight) {
        m_upAxis = axis;
        m_implicitShapeDimensions.setValue(radius, radius, radius);
        m_implicitShapeDimensions[axis] = halfHeight;
        m_collisionMargin = radius;
    }
};

// One link of the chain from a collider's object up to the root, as last read.
using Link = scene::TransformLink;
using scene::SameBits;

// The world placement down a chain, composed from the root one link at a time.
struct Placement {
    glm::mat3 basis{1.0f};
    glm::vec3 origin{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    void Compose(const Link& l) {
        origin += basis * l.position;
        glm::mat3 local = glm::mat3_cast(l.rotation);
        local[0] *= l.scale.x;
        local[1] *= l.scale.y;
        local[2] *= l.scale.z;
        basis = basis * local;
        rotation = rotation * l.rotation;
        scale *= l.scale;
    }
};

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool SameShape(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.axis == b.axis && a.problem == b.problem &&
           SameBits(a.halfExtents, b.halfExtents) && SameBits(a.radius, b.radius) &&
           SameBits(a.halfHeight, b.halfHeight);
}

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

glm::vec3 Glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// A registered collider and its Bullet counterpart.
//
// Laid out for the step's pass over every collider, which is bound by memory latency: all it
// reads of an unchanged collider with a chain of two lies in the first three cache lines.
struct alignas(64) Entry {
    Collider* collider = nullptr;
    const scene::SceneObject* sceneObject = nullptr;
    const uint32_t* fields = nullptr;  // the collider's shape fields (see Collider::ShapeFields)
    glm::vec3 center{0.0f};
    uint32_t fieldValues[4] = {};  // ... and their bits as last read
    uint32_t fieldWords = 0;
    uint32_t bodyGeneration = 0;
    uint32_t chainLength = 0;
    uint8_t layer = 0;
    bool trigger = false;
    bool fresh = true;     // not read yet
    bool inWorld = false;  // in Bullet's world (left out while its fields make no volume)
    bool awake = false;    // changed since the last overlap computation
    bool reported = false;
    // The chain from the object up to the root, as last read; most are two or three deep, so
    // those links sit inline and only deeper ones spill to the heap.
    static constexpr uint32_t inlineLinks = 3;
    static constexpr uint32_t spareLinks = 8;  // what a spare entry holds room for beyond those
    Link links[inlineLinks];
    std::vector<Link> deeperLinks;

    // Read when something changed.
    uint64_t serial = 0;  // registration order; a collider that comes back gets a new one
    int slot = -1;
    Body* body = nullptr;
    uint64_t bodySerial = 0;  // 0: no body
    WorldShape worldShape;
    glm::vec3 scale{1.0f};  // the object's lossy scale
    glm::mat3 basis{1.0f};  // the object's local-to-world matrix, as basis and origin
    glm::vec3 origin{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 worldCenter{0.0f};
    Placement parents;  // what the links above the object make, as last composed
    bool parentsPlaced = false;
    btCollisionObject object;
    std::unique_ptr<btConvexInternalShape> shape;

    bool SameFields() const {
        uint32_t differ = 0;
        for (uint32_t i = 0; i < fieldWords; ++i)
            differ |= fields[i] ^ fieldValues[i];
        return differ == 0;
    }
    // Returns whether they changed.
    bool ReadFields() {
        if (SameFields()) return false;
        std::copy(fields, fields + fieldWords, fieldValues);
        return true;
    }
    const Link& LinkAt(uint32_t i) const {
        return i < inlineLinks ? links[i] : deeperLinks[i - inlineLinks];
    }
    void AppendLink(const Link& link) {
        if (chainLength < inlineLinks)
            links[chainLength] = link;
        else
            deeperLinks.push_back(link);
        ++chainLength;
    }
};

Entry* EntryOf(const btCollisionObject* o) {
    return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
}

Entry* EntryOf(const btBroadphaseProxy* p) {
    return EntryOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

}  // namespace

struct World::Impl {
    struct Pair {
        uint64_t serialA, serialB;  // serialA < serialB
        int slotA, slotB;
        bool operator<(const Pair& o) const {
            return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
        }
        bool operator==(const Pair& o) const {
            return serialA == o.serialA && serialB == o.serialB;
        }
    };
    struct Awake {
        int slot;
        uint64_t serial;
    };

    // The broadphase asks this before it keeps a pair, so pairs that can never report cost
    // nothing in the narrowphase.
    struct Filter final : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            const Entry* ea = EntryOf(a);
            const Entry* eb = EntryOf(b);
            return ea && eb && impl->CanPair(*ea, *eb);
        }
    };

    // Bullet's pools start with room for 4,096 contacts and as many pair tests, some 5 MB
    // written through when the world is made (a few milliseconds of every start); a run has
    // fewer than ten pairs at once. Beyond its pool Bullet takes memory from the heap.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration configuration{PoolSizes()};
    // Bullet's own sphere-box test, which its default configuration leaves to the general convex
    // one: exact for our boxes (they have no margin) and several times cheaper.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBoxFunc, boxSphereFunc;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    Filter filter;

    uint32_t layerMasks[layerCount];
    bool refreshAll = false;  // the layer matrix changed

    std::vector<std::unique_ptr<Entry>> entries;  // by slot
    std::vector<std::unique_ptr<Entry>> parked;   // by slot: the entries of disabled colliders
    std::vector<int> freeSlots;
    // Entries and shapes of colliders that left, kept for the next ones to join: threats come
    // and go every few frames, and a steady frame should not touch the heap.
    std::vector<std::unique_ptr<Entry>> spareEntries;
    std::vector<std::unique_ptr<btConvexInternalShape>> spareShapes;

    template <class S>
    S* SpareShape() {
        for (auto it = spareShapes.begin(); it != spareShapes.end(); ++it)
            if (auto* shape = dynamic_cast<S*>(it->get())) {
                it->release();
                spareShapes.erase(it);
                return shape;
            }
        return nullptr;
    }
    uint64_t nextSerial = 1;
    int colliderCount = 0;

    std::vector<Body*> bodies;  // registration order
    uint64_t nextBodySerial = 1;
    uint32_t bodyGeneration = 1;  // moves on whenever a body joins or leaves

    std::vector<Awake> awake;
    std::vector<Pair> previous, current, exits, enters;
    bool stepping = false;

    // Room for `most` colliders in every list, and an entry ready for each (their links'
    // storage too, for chains deeper than the inline ones).
    void Grow(size_t most) {
        entries.reserve(most);
        parked.reserve(most);
        freeSlots.reserve(most);
        spareEntries.reserve(most);
        spareShapes.reserve(most);
        awake.reserve(most);
        for (auto* pairs : {&previous, &current, &exits, &enters})
            pairs->reserve(most);
        while (entries.size() + spareEntries.size() < most) {
            spareEntries.push_back(std::make_unique<Entry>());
            spareEntries.back()->deeperLinks.reserve(Entry::spareLinks);
        }
    }

    Impl() {
        std::fill(std::begin(layerMasks), std::end(layerMasks), allLayers);
        filter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Colliders asleep this step keep their bounds; see the top of this file.
        world.setForceUpdateAllAabbs(false);
        // The leaf of a moving collider is stretched ahead along its motion by its own half
        // size, so the tree is rebuilt around it every few steps rather than every step. Wider
        // leaves only let more candidate pairs through to the exact test.
        broadphase.setVelocityPrediction(1.0f);
        sphereBoxFunc.m_swapped = false;
        boxSphereFunc.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                               &sphereBoxFunc);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                               &boxSphereFunc);
    }

    ~Impl() {
        for (auto& e : entries) {
            if (!e) continue;
            if (e->inWorld) world.removeCollisionObject(&e->object);
            e->collider->world_ = nullptr;
            e->collider->slot_ = -1;
        }
        for (auto& e : parked)
            if (e) {
                e->collider->parkedIn_ = nullptr;
                e->collider->parkedSlot_ = -1;
            }
        for (Body* b : bodies)
            b->world_ = nullptr;
    }

    // Both sides differ in body, which also means at least one has one; one is a trigger; their
    // layers collide.
    bool CanPair(const Entry& a, const Entry& b) const {
        return a.bodySerial != b.bodySerial && (a.trigger || b.trigger) &&
               ((layerMasks[a.layer] >> b.layer) & 1u);
    }

    Entry* Live(int slot, uint64_t serial) const {
        Entry* e = entries[slot].get();
        return e && e->serial == serial ? e : nullptr;
    }

    void Wake(Entry& e) {
        if (e.awake) return;
        e.awake = true;
        e.object.forceActivationState(ACTIVE_TAG);
        awake.push_back({e.slot, e.serial});
    }

    void SleepAll() {
        for (const Awake& a : awake)
            if (Entry* e = Live(a.slot, a.serial)) {
                e->awake = false;
                e->object.forceActivationState(ISLAND_SLEEPING);
            }
        awake.clear();
    }

    void ApplyMoves() {
        for (Body* b : bodies) {
            scene::Transform& t = b->transform();
            if (b->hasPendingRotation_) t.SetRotation(b->pendingRotation_);
            if (b->hasPendingPosition_) t.SetPosition(b->pendingPosition_);
            b->hasPendingRotation_ = b->hasPendingPosition_ = false;
        }
    }

    // Compares the chain from the object to the root with what was read last time. Returns
    // whether any local value changed; relinked says whether the objects themselves did, and
    // parentsMoved whether anything above the object itself did.
    static bool ReadChain(Entry& e, bool& relinked, bool& parentsMoved) {
        uint32_t i = 0;
        bool same = true;
        for (const scene::SceneObject* o = e.sceneObject; o; o = o->parent(), ++i) {
            const scene::Transform& t = o->transform();
            if (i >= e.chainLength || e.LinkAt(i).object != o) {
                same = false;
                relinked = true;
                break;
            }
            if (!e.LinkAt(i).SameLocal(t)) {
                same = false;
                if (i > 0) parentsMoved = true;
            }
        }
        if (same && i == e.chainLength) return false;
        if (i != e.chainLength) relinked = true;
        if (relinked) parentsMoved = true;
        e.chainLength = 0;
        e.deeperLinks.clear();
        for (const scene::SceneObject* o = e.sceneObject; o; o = o->parent())
            e.AppendLink(Link::Of(o->transform()));
        return true;
    }

    // The same composition as Transform's world values, done once down the whole chain. What
    // the parents make of it is kept: most colliders that move do so by their own object's local
    // values (a threat that spins or swings on a still segment), and then only that last link is
    // composed again, onto the same values as before.
    static void Place(Entry& e, bool parentsMoved) {
        Placement p;
        if (parentsMoved || !e.parentsPlaced) {
            for (uint32_t i = e.chainLength; i-- > 1;)
                p.Compose(e.LinkAt(i));
            e.parents = p;
            e.parentsPlaced = true;
        } else {
            p = e.parents;
        }
        if (e.chainLength > 0) p.Compose(e.LinkAt(0));
        e.basis = p.basis;
        e.origin = p.origin;
        e.rotation = glm::normalize(p.rotation);
        e.scale = p.scale;
    }

    // The entry's shape as the class the world makes for that type, or nullptr. A collider whose
    // scale moves every step is reshaped every step: Bullet's type tag is a field, where a
    // dynamic_cast walks the class tree.
    template <class S>
    static S* ShapeAs(btConvexInternalShape* shape, int type) {
        return shape && shape->getShapeType() == type ? static_cast<S*>(shape) : nullptr;
    }

    // Brings the Bullet shape to the world shape; returns whether the shape object was replaced.
    bool Shape(Entry& e, const WorldShape& s) {
        btConvexInternalShape* old = e.shape.get();
        switch (s.kind) {
            case WorldShape::Kind::Box: {
                auto* box = ShapeAs<btBoxShape>(old, BOX_SHAPE_PROXYTYPE);
                if (!box && (box = SpareShape<btBoxShape>())) e.shape.reset(box);
                if (!box) e.shape.reset(box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
                // No margin: Bullet rounds a box's edges and corners by its margin, and a trigger
                // must be exact to its corners. Boxes meet boxes and spheres through dedicated
                // tests that need none, and capsules bring their own (their radius).
                box->setMargin(0.0f);
                box->setImplicitShapeDimensions(Bt(glm::max(s.halfExtents, glm::vec3(minExtent))));
                break;
            }
            case WorldShape::Kind::Sphere: {
                auto* sphere = ShapeAs<btSphereShape>(old, SPHERE_SHAPE_PROXYTYPE);
                if (!sphere && (sphere = SpareShape<btSphereShape>())) e.shape.reset(sphere);
                if (!sphere) e.shape.reset(sphere = new btSphereShape(0.5f));
                sphere->setUnscaledRadius(std::max(s.radius, minExtent));
                break;
            }
            case WorldShape::Kind::Capsule: {
                auto* capsule = ShapeAs<CapsuleShape>(old, CAPSULE_SHAPE_PROXYTYPE);
                if (!capsule && (capsule = SpareShape<CapsuleShape>())) e.shape.reset(capsule);
                if (!capsule) e.shape.reset(capsule = new CapsuleShape());
                capsule->Resize(s.axis, std::max(s.radius, minExtent), s.halfHeight);
                break;
            }
        }
        if (e.shape.get() == old) return false;
        e.object.setCollisionShape(e.shape.get());
        return true;
    }

    void Leave(Entry& e) {
        if (!e.inWorld) return;
        world.removeCollisionObject(&e.object);
        e.inWorld = false;
    }

    // Whether nothing the world reads of this collider changed since it was last read: the
    // common case, so it is kept small and writes nothing.
    bool Unchanged(const Entry& e) const {
        if (e.fresh || refreshAll || e.bodyGeneration != bodyGeneration) return false;
        const Collider& c = *e.collider;
        const scene::SceneObject& o = *e.sceneObject;
        if (o.layer() != e.layer || c.isTrigger != e.trigger || !SameBits(c.center, e.center) ||
            !e.SameFields())
            return false;
        uint32_t i = 0;
        for (const scene::SceneObject* a = &o; a; a = a->parent(), ++i)
            if (i >= e.chainLength || e.LinkAt(i).object != a ||
                !e.LinkAt(i).SameLocal(a->transform()))
                return false;
        return i == e.chainLength;
    }

    __attribute__((noinline)) void Sync(Entry& e) {
        const Collider& c = *e.collider;
        const scene::SceneObject& o = *e.sceneObject;
        const bool fresh = e.fresh;
        if (fresh) e.fresh = false;

        bool relinked = fresh;
        bool parentsMoved = fresh;
        const bool moved = ReadChain(e, relinked, parentsMoved) || fresh;
        bool refilter = fresh || refreshAll;
        if (relinked || e.bodyGeneration != bodyGeneration) {
            e.bodyGeneration = bodyGeneration;
            Body* b = c.attachedBody();
            const uint64_t serial = b ? b->serial_ : 0;
            if (serial != e.bodySerial) refilter = true;
            e.body = b;
            e.bodySerial = serial;
        }
        if (o.layer() != e.layer || c.isTrigger != e.trigger) {
            e.layer = static_cast<uint8_t>(o.layer());
            e.trigger = c.isTrigger;
            refilter = true;
        }
        if (moved) Place(e, parentsMoved);
        const bool placed = moved || !SameBits(c.center, e.center);
        bool reshaped = fresh;
        if (e.ReadFields() || moved) {
            const WorldShape s = c.ShapeFor(e.scale);
            if (!SameShape(s, e.worldShape)) {
                reshaped = true;
                e.worldShape = s;
            }
        }
        const WorldShape& s = e.worldShape;
        if (!placed && !reshaped && !refilter) return;

        if (placed) {
            e.center = c.center;
            e.worldCenter = e.origin + e.basis * c.center;
        }
        const char* problem = s.problem;
        if (!problem && !(Finite(e.worldCenter) && Finite(e.rotation) && Finite(s.halfExtents) &&
                          std::isfinite(s.radius) && std::isfinite(s.halfHeight)))
            problem = "its position, rotation, scale or size is not a finite number";
        if (problem) {
            if (!e.reported)
                logging::Error("physics: collider on '" + o.name + "': " + problem +
                               "; it takes no part in physics until that changes");
            e.reported = true;
            Leave(e);
            return;
        }
        e.reported = false;

        if (placed || !e.inWorld) {
            const glm::quat& q = e.rotation;
            e.object.setWorldTransform(
                btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(e.worldCenter)));
        }
        if (reshaped && Shape(e, s)) refilter = true;
        if (!e.inWorld) {
            world.addCollisionObject(&e.object);
            e.inWorld = true;
        } else if (refilter) {
            // The broadphase only asks the filter when a pair first appears, so pairs it turned
            // away (or kept) under the old layer, trigger flag or body are asked again.
            world.refreshBroadphaseProxy(&e.object);
        }
        Wake(e);
    }

    void SyncAll() {
        // Reading the scene is bound by memory latency more than by arithmetic: fetch a few
        // colliders ahead, the entry first and then what it points at.
        constexpr size_t entryAhead = 16, sceneAhead = 8;
        const size_t n = entries.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + entryAhead < n)
                if (const Entry* ahead = entries[i + entryAhead].get()) {
                    const char* p = reinterpret_cast<const char*>(ahead);
                    __builtin_prefetch(p);
                    __builtin_prefetch(p + 64);
                    __builtin_prefetch(p + 128);
                    __builtin_prefetch(p + 192);
                }
            if (i + sceneAhead < n)
                if (const Entry* ahead = entries[i + sceneAhead].get()) {
                    const char* c = reinterpret_cast<const char*>(ahead->collider);
                    __builtin_prefetch(c);
                    __builtin_prefetch(c + 64);
                    const char* t = reinterpret_cast<const char*>(
                        &ahead->sceneObject->transform().localPosition);
                    __builtin_prefetch(t);       // the local values,
                    __builtin_prefetch(t + 40);  // the parent link after them,
                    __builtin_prefetch(t + 96);  // and the layer, as objects are laid out now
                }
            if (Entry* e = entries[i].get(); e && !Unchanged(*e)) Sync(*e);
        }
        refreshAll = false;
    }

    // A query runs outside the step, so it brings the broadphase bounds of what changed up to
    // date itself (the step leaves that to Bullet's own pass).
    void SyncForQuery() {
        SyncAll();
        for (const Awake& a : awake)
            if (Entry* e = Live(a.slot, a.serial); e && e->inWorld)
                world.updateSingleAabb(&e->object);
    }

    void Collect() {
        current.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            bool penetrating = false;
            for (int j = 0; j < m->getNumContacts() && !penetrating; ++j)
                penetrating = m->getContactPoint(j).getDistance() < 0.0f;
            if (!penetrating) continue;
            const Entry* a = EntryOf(m->getBody0());
            const Entry* b = EntryOf(m->getBody1());
            if (!a || !b || !CanPair(*a, *b)) continue;
            if (a->serial > b->serial) std::swap(a, b);
            current.push_back({a->serial, b->serial, a->slot, b->slot});
        }
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end()), current.end());
    }

    void Diff() {
        exits.clear();
        enters.clear();
        std::set_difference(previous.begin(), previous.end(), current.begin(), current.end(),
                            std::back_inserter(exits));
        std::set_difference(current.begin(), current.end(), previous.begin(), previous.end(),
                            std::back_inserter(enters));
        previous.swap(current);
    }

    // One side of a pair: the collider's object, then its body's object if that is another one.
    void DeliverSide(const Pair& p, Entry& self, Entry& other, bool enter) {
        // Copied out first: a handler may unregister either collider, which frees its entry.
        Collider& me = *self.collider;
        Collider& them = *other.collider;
        Body* body = self.body;
        const uint64_t bodySerial = self.bodySerial;
        auto send = [&](scene::Behaviour& b) {
            if (!Live(p.slotA, p.serialA) || !Live(p.slotB, p.serialB)) return;
            if (enter)
                b.OnTriggerEnter(them);
            else
                b.OnTriggerExit(them);
        };
        me.object().ForEachLiveBehaviour(send);
        if (body && body->world_ && body->serial_ == bodySerial && &body->object() != &me.object())
            body->object().ForEachLiveBehaviour(send);
    }

    void Deliver(const std::vector<Pair>& pairs, bool enter) {
        // By index, and each pair checked before use: handlers can end any registration.
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair p = pairs[i];
            Entry* a = Live(p.slotA, p.serialA);
            Entry* b = Live(p.slotB, p.serialB);
            if (!a || !b) continue;
            DeliverSide(p, *a, *b, enter);
            a = Live(p.slotA, p.serialA);
            b = Live(p.slotB, p.serialB);
            if (a && b) DeliverSide(p, *b, *a, enter);
        }
    }
};

World::World() : impl_(std::make_unique<Impl>()) {}

World::~World() = default;

void World::Step(float /*fixedDeltaTime*/) {
    Impl& w = *impl_;
    if (w.stepping) {
        logging::Error("physics: Step called from inside a trigger event; ignored");
        return;
    }
    w.stepping = true;
    w.ApplyMoves();
    w.SyncAll();
    // Fresh contacts for every pair with a changed side; pairs asleep on both sides keep theirs.
    for (int i = 0; i < w.dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        if (m->getBody0()->isActive() || m->getBody1()->isActive()) m->clearManifold();
    }
    w.world.performDiscreteCollisionDetection();
    w.Collect();
    w.SleepAll();
    w.Diff();
    // Nothing a handler can reach refills these (a nested Step is refused above).
    w.Deliver(w.exits, false);
    w.Deliver(w.enters, true);
    w.stepping = false;
}

void World::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= layerCount || layerB < 0 || layerB >= layerCount) {
        logging::Error("physics: SetLayerCollision(" + std::to_string(layerA) + ", " +
                       std::to_string(layerB) + "): layers are 0 to 31; ignored");
        return;
    }
    Impl& w = *impl_;
    const uint32_t before = w.layerMasks[layerA];
    if (collide) {
        w.layerMasks[layerA] |= 1u << layerB;
        w.layerMasks[layerB] |= 1u << layerA;
    } else {
        w.layerMasks[layerA] &= ~(1u << layerB);
        w.layerMasks[layerB] &= ~(1u << layerA);
    }
    if (w.layerMasks[layerA] != before) w.refreshAll = true;
}

bool World::GetLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= layerCount || layerB < 0 || layerB >= layerCount) return false;
    return (impl_->layerMasks[layerA] >> layerB) & 1u;
}

std::vector<Collider*> World::OverlapSphere(const glm::vec3& center, float radius,
                                            uint32_t layerMask) {
    std::vector<Collider*> out;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) {
        logging::Error("physics: OverlapSphere needs a finite centre and a radius of 0 or more");
        return out;
    }
    Impl& w = *impl_;
    w.SyncForQuery();

    btSphereShape shape(std::max(radius, minExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));

    struct Found final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        uint32_t mask;
        std::vector<const Entry*> entries;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Entry* e = EntryOf(proxy);
            return e && ((mask >> e->layer) & 1u);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (cp.getDistance() < 0.0f) {
                const btCollisionObject* o = a->getCollisionObject();
                if (o == probe) o = b->getCollisionObject();
                entries.push_back(EntryOf(o));
            }
            return 0;
        }
    } found;
    found.probe = &probe;
    found.mask = layerMask;
    w.world.contactTest(&probe, found);

    auto bySerial = [](const Entry* a, const Entry* b) { return a->serial < b->serial; };
    std::sort(found.entries.begin(), found.entries.end(), bySerial);
    found.entries.erase(std::unique(found.entries.begin(), found.entries.end()),
                        found.entries.end());
    for (const Entry* e : found.entries)
        out.push_back(e->collider);
    return out;
}

bool World::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                    RaycastHit* hit, uint32_t layerMask) {
    if (!Finite(origin) || !Finite(direction) || !std::isfinite(maxDistance) ||
        glm::dot(direction, direction) == 0.0f) {
        logging::Error(
            "physics: Raycast needs a finite origin, direction and distance, and a "
            "direction that is not zero");
        return false;
    }
    if (maxDistance <= 0.0f) return false;
    Impl& w = *impl_;
    w.SyncForQuery();

    const glm::vec3 to = origin + glm::normalize(direction) * maxDistance;
    struct Nearest final : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        uint32_t mask = allLayers;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Entry* e = EntryOf(proxy);
            return e && ((mask >> e->layer) & 1u);
        }
    } nearest(Bt(origin), Bt(to));
    nearest.mask = layerMask;
    w.world.rayTest(Bt(origin), Bt(to), nearest);
    if (!nearest.hasHit()) return false;
    if (hit) {
        hit->collider = EntryOf(nearest.m_collisionObject)->collider;
        hit->point = Glm(nearest.m_hitPointWorld);
        hit->normal = Glm(nearest.m_hitNormalWorld);
        hit->distance = nearest.m_closestHitFraction * maxDistance;
    }
    return true;
}

int World::colliderCount() const {
    return impl_->colliderCount;
}

int World::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}

void World::Register(Collider& collider) {
    if (collider.world_) return;
    Impl& w = *impl_;
    int slot;
    std::unique_ptr<Entry> e;
    if (collider.parkedIn_ == this) {
        // Back where it was, in its own entry (with its shape and the storage of its links).
        slot = collider.parkedSlot_;
        e = std::move(w.parked[slot]);
        collider.parkedIn_ = nullptr;
        collider.parkedSlot_ = -1;
    } else if (!w.freeSlots.empty()) {
        slot = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        // A collider joining for the first time (a threat first switched on, in the middle of
        // a run): room is made for many more at once, entries made ready and every list they
        // use long enough, so that the next ones touch no heap.
        if (w.entries.size() == w.entries.capacity())
            w.Grow(std::max<size_t>(512, 2 * w.entries.size()));
        slot = static_cast<int>(w.entries.size());
        w.entries.emplace_back();
        w.parked.emplace_back();
    }
    if (!e && !w.spareEntries.empty()) {
        e = std::move(w.spareEntries.back());
        w.spareEntries.pop_back();
    }
    if (e) {
        // A fresh entry in the storage of one that left: its links' storage is kept, and a
        // parked one keeps its shape too.
        std::vector<Link> links = std::move(e->deeperLinks);
        links.clear();
        std::unique_ptr<btConvexInternalShape> shape = std::move(e->shape);
        e->~Entry();
        new (e.get()) Entry();
        e->deeperLinks = std::move(links);
        if (shape) {
            e->shape = std::move(shape);
            e->object.setCollisionShape(e->shape.get());
        }
    } else {
        e = std::make_unique<Entry>();
    }
    e->collider = &collider;
    e->sceneObject = &collider.object();
    const Collider::Fields fields = collider.ShapeFields();
    e->fields = static_cast<const uint32_t*>(fields.data);
    e->fieldWords = static_cast<uint32_t>(std::min<size_t>(fields.size / 4, 4));
    e->serial = w.nextSerial++;
    e->slot = slot;
    e->object.setUserPointer(e.get());
    e->object.forceActivationState(ISLAND_SLEEPING);
    // It joins Bullet's world at the next step (or query), once it has been read: registering
    // happens inside OnEnable, where the scene may be half built.
    w.entries[slot] = std::move(e);
    collider.world_ = this;
    collider.slot_ = slot;
    ++w.colliderCount;
}

void World::Unregister(Collider& collider) {
    if (collider.world_ != this) return;
    Impl& w = *impl_;
    const int slot = collider.slot_;
    Entry& e = *w.entries[slot];
    w.Leave(e);
    const uint64_t serial = e.serial;
    // Its pairs go without exit events.
    std::erase_if(w.previous, [serial](const Impl::Pair& p) {
        return p.serialA == serial || p.serialB == serial;
    });
    // Kept for its collider's return; its serial is no one's any more.
    e.serial = 0;
    w.parked[slot] = std::move(w.entries[slot]);
    collider.world_ = nullptr;
    collider.slot_ = -1;
    collider.parkedIn_ = this;
    collider.parkedSlot_ = slot;
    --w.colliderCount;
}

void World::Forget(Collider& collider) {
    if (collider.parkedIn_ != this) return;
    Impl& w = *impl_;
    const int slot = collider.parkedSlot_;
    std::unique_ptr<Entry>& e = w.parked[slot];
    if (e->shape) {
        e->object.setCollisionShape(nullptr);
        w.spareShapes.push_back(std::move(e->shape));
    }
    w.spareEntries.push_back(std::move(e));
    w.freeSlots.push_back(slot);
    collider.parkedIn_ = nullptr;
    collider.parkedSlot_ = -1;
}

void World::Register(Body& body) {
    if (body.world_) return;
    Impl& w = *impl_;
    body.world_ = this;
    body.serial_ = w.nextBodySerial++;
    body.hasPendingPosition_ = body.hasPendingRotation_ = false;
    w.bodies.push_back(&body);
    ++w.bodyGeneration;
}

void World::Unregister(Body& body) {
    if (body.world_ != this) return;
    Impl& w = *impl_;
    std::erase(w.bodies, &body);
    body.world_ = nullptr;
    body.hasPendingPosition_ = body.hasPendingRotation_ = false;
    ++w.bodyGeneration;
}

}  // namespace physics
