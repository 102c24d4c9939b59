// Scene: object ownership, the behaviour phases, Instantiate with remapping and deferred destroy.
#include "platform/scene/Scene.h"

#include <algorithm>
#include <unordered_map>

namespace scene {

Scene::Scene(platform::Engine* engine) : engine_(engine) {}

Scene::~Scene() {
    // Tear down as a destroy of every root, so behaviours disable and unregister in order.
    for (const auto& o : objects_)
        if (!o->parent_ && !o->destroyed_) DestroyObjectNow(*o);
    behaviours_.clear();
    updaters_.clear();
    fixedUpdaters_.clear();
    objects_.clear();
}

SceneObject& Scene::Create(std::string name, SceneObject* parent) {
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    SceneObject& o = *objects_.back();
    o.serial_ = nextSerial_++;
    ++version_;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    o.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return o;
}

namespace {

// Points references into the original hierarchy at their counterparts in the copy.
class Remap final : public References {
  public:
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Behaviour*, Behaviour*> behaviours;

    void Visit(SceneObject*& o) override {
        if (auto it = objects.find(o); o && it != objects.end()) o = it->second;
    }
    void Visit(Behaviour*& b) override {
        if (!b) return;
        if (auto it = behaviours.find(b); it != behaviours.end()) {
            b = it->second;
        } else if (objects.count(&b->object())) {
            b = nullptr;  // inside the copied hierarchy but not copyable: never the original's
        }
    }
};

}  // namespace

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
    Remap remap;
    std::vector<Behaviour*> copies;

    // Build the copy inactive, so nothing wakes before every reference is remapped.
    auto copyTree = [&](auto& self, const SceneObject& src,
                        SceneObject* dstParent) -> SceneObject& {
        objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, src.name)));
        SceneObject& dst = *objects_.back();
        dst.serial_ = nextSerial_++;
        ++version_;
        dst.tag = src.tag;
        dst.layer_ = src.layer_;
        dst.activeSelf_ = src.activeSelf_;
        dst.activeInHierarchy_ = false;
        dst.transform_.localPosition = src.transform_.localPosition;
        dst.transform_.localRotation = src.transform_.localRotation;
        dst.transform_.localScale = src.transform_.localScale;
        if (dstParent) {
            dst.parent_ = dstParent;
            dstParent->children_.push_back(&dst);
        }
        remap.objects[&src] = &dst;
        for (const auto& b : src.behaviours_) {
            if (b->destroyed_ || !b->clone_) continue;
            std::unique_ptr<Behaviour> c = b->clone_(*b);
            c->clone_ = b->clone_;
            c->steps_ = b->steps_;
            c->object_ = &dst;
            remap.behaviours[b.get()] = c.get();
            copies.push_back(c.get());
            dst.behaviours_.push_back(std::move(c));
            Register(*copies.back());
        }
        for (const SceneObject* child : src.children_)
            if (!child->destroyRequested_) self(self, *child, &dst);
        return dst;
    };
    SceneObject& root = copyTree(copyTree, original, parent);
    root.name += "(Clone)";

    for (Behaviour* c : copies)
        c->ReferencesOf(remap);

    root.RefreshActive(parent ? parent->activeInHierarchy_ : true);
    return root;
}

void Scene::Destroy(SceneObject& object) {
    if (object.destroyRequested_) return;
    MarkDestroy(object);
    destroyQueue_.push_back(&object);
}

void Scene::Destroy(Behaviour& behaviour) {
    if (behaviour.destroyRequested_) return;
    behaviour.destroyRequested_ = true;
    behaviourDestroyQueue_.push_back(&behaviour);
}

void Scene::MarkDestroy(SceneObject& o) {
    o.destroyRequested_ = true;
    for (SceneObject* c : o.children_)
        MarkDestroy(*c);
}

SceneObject* Scene::Find(const std::string& name) const {
    for (const auto& o : objects_)
        if (Findable(*o, false) && o->name == name) return o.get();
    return nullptr;
}

SceneObject* Scene::FindWithTag(const std::string& tag) const {
    for (const auto& o : objects_)
        if (Findable(*o, false) && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (Findable(*o, false) && o->tag == tag) out.push_back(o.get());
    return out;
}

void Scene::Wake(Behaviour& b) {
    if (b.awake_ || b.destroyed_ || building()) return;
    b.awake_ = true;
    b.Awake();
}

void Scene::Enable(Behaviour& b) {
    // One still waiting for its creation step is enabled after it, when the build ends.
    if (b.live_ || b.destroyed_ || !b.awake_) return;
    b.live_ = true;
    b.OnEnable();
    QueueStart(b);
}

void Scene::Disable(Behaviour& b) {
    if (!b.live_ || b.destroyed_) return;
    b.live_ = false;
    b.OnDisable();
}

void Scene::EndBuild() {
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    // Index loop: creation steps may add behaviours (they wake at once, the build being over)
    // and switch objects on or off (which this walk sees as it reaches them).
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour& b = *behaviours_[i];
        if (b.awake_ || b.destroyed_ || b.destroyRequested_) continue;
        // One whose Destroy was asked during the build never lived: nothing to wake.
        if (!b.object_->activeInHierarchy() || b.object_->destroyRequested()) continue;
        Wake(b);
        if (b.enabled_ && b.object_->activeInHierarchy()) Enable(b);
    }
}

void Scene::AbandonBuild() {
    if (buildDepth_ > 0) --buildDepth_;
}

void Scene::QueueStart(Behaviour& b) {
    if (b.started_ || b.startQueued_) return;
    b.startQueued_ = true;
    startQueue_.push_back(&b);
}

template <class Step>
void Scene::StepAll(const std::vector<Behaviour*>& list, Step step) {
    // Behaviours added during this phase have not started, so they wait for the next one; each
    // entry is read afresh (a step may add more, and the list may move).
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (b->live_ && b->started_ && !b->destroyed_) step(*b);
    }
}

void Scene::FixedUpdateAll() {
    StepAll(fixedUpdaters_, [](Behaviour& b) { b.FixedUpdate(); });
}

void Scene::StartPending() {
    // Starts can enable further behaviours; they start in this same phase.
    // The two vectors trade storage, so a settled scene starts behaviours without allocating.
    while (!startQueue_.empty()) {
        std::vector<Behaviour*>& batch = startBatch_;
        batch.swap(startQueue_);
        for (Behaviour* b : batch) {
            b->startQueued_ = false;
            if (b->destroyed_ || b->started_) continue;
            if (!b->live_) continue;  // disabled before its start: starts when enabled again
            b->started_ = true;
            b->Start();
        }
        batch.clear();
    }
}

void Scene::UpdateAll() {
    StepAll(updaters_, [](Behaviour& b) { b.Update(); });
}

void Scene::DestroyBehaviourNow(Behaviour& b) {
    if (b.destroyed_) return;
    Disable(b);
    if (b.awake_) b.OnDestroy();
    b.destroyed_ = true;
    for (auto& fn : onBehaviourDestroyed)
        fn(b);
}

void Scene::DestroyObjectNow(SceneObject& o) {
    if (o.destroyed_) return;
    o.destroyRequested_ = true;
    // Children first, so a parent's OnDestroy still sees a consistent (empty) hierarchy below.
    std::vector<SceneObject*> children = o.children_;
    for (SceneObject* c : children)
        DestroyObjectNow(*c);
    for (size_t i = 0; i < o.behaviours_.size(); ++i)
        DestroyBehaviourNow(*o.behaviours_[i]);
    for (auto& fn : onObjectDestroyed)
        fn(o);
    o.destroyed_ = true;
    o.activeInHierarchy_ = false;
    if (o.parent_) std::erase(o.parent_->children_, &o);
    o.parent_ = nullptr;
}

void Scene::FlushDestroys() {
    if (destroyQueue_.empty() && behaviourDestroyQueue_.empty()) return;
    ++version_;
    // OnDestroy hooks may ask for more destroys; they go in this same phase.
    while (!destroyQueue_.empty() || !behaviourDestroyQueue_.empty()) {
        std::vector<Behaviour*> behaviours;
        behaviours.swap(behaviourDestroyQueue_);
        for (Behaviour* b : behaviours)
            DestroyBehaviourNow(*b);
        std::vector<SceneObject*> objects;
        objects.swap(destroyQueue_);
        for (SceneObject* o : objects)
            DestroyObjectNow(*o);
    }
    std::erase_if(behaviours_, [](Behaviour* b) { return b->destroyed_; });
    std::erase_if(updaters_, [](Behaviour* b) { return b->destroyed_; });
    std::erase_if(fixedUpdaters_, [](Behaviour* b) { return b->destroyed_; });
    std::erase_if(startQueue_, [](Behaviour* b) { return b->destroyed_; });
    // Destroyed behaviours on objects that live on are freed here too.
    for (auto& o : objects_)
        if (!o->destroyed_)
            std::erase_if(o->behaviours_, [](const auto& b) { return b->destroyed_; });
    std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
}

void Scene::Quit() {
    if (quitting_) return;
    quitting_ = true;
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i)
        if (!behaviours_[i]->destroyed_) behaviours_[i]->OnApplicationQuit();
}

}  // namespace scene
