// SceneTest: lifecycle order, activation, finds, Instantiate remapping and deferred destroy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Engine.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Physics steps are 0.02 s, longer than a frame, and unused time carries over. Frame 1 holds
// 0.0167 s and takes no step; frame 2 reaches 0.0333 s, takes one and keeps 0.0133 s; frame 3
// reaches 0.03 s and takes another.
constexpr double kFrame = 1.0 / 60.0;

// Writes "<label>.<hook>" into a shared journal for every lifecycle hook.
class Recorder : public scene::Behaviour {
  public:
    Recorder(std::vector<std::string>* journal, std::string label, bool withFixed = false)
        : journal_(journal), label_(std::move(label)), withFixed_(withFixed) {}
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    // Noted on request, so that tests about other hooks need not work out which frames contain a
    // physics step.
    void FixedUpdate() override {
        if (withFixed_) Note("fixed");
    }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationQuit() override { Note("quit"); }

  private:
    void Note(const char* hook) { journal_->push_back(label_ + "." + hook); }
    std::vector<std::string>* journal_;
    std::string label_;
    bool withFixed_;
};

// Hooks write to the journal as they run, and tests compare it after calls and frames. Where a
// test clears it midway, the next expectation lists just the hooks that ran since then.
class SceneTest : public ::testing::Test {
  protected:
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    platform::Engine engine{1};
    scene::Scene& scene = engine.scene;

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
};

TEST_F(SceneTest, LifecycleRunsInOrderAcrossFrames) {
    auto& o = scene.Create("a");
    o.AddBehaviour<Recorder>(&journal, "a", true);
    EXPECT_THAT(journal, ElementsAre("a.awake", "a.enable"));

    journal.clear();
    // 1/60 s frames: the first physics step (0.02 s) falls in the second frame.
    Frames(2);
    EXPECT_THAT(journal, ElementsAre("a.start", "a.update", "a.fixed", "a.update"));

    journal.clear();
    o.SetActive(false);
    Frames(1);
    // The object is already inactive, so its disable hook has run and the destroy does not repeat
    // it. What remains is the destroy hook, which waits for the end of the next frame.
    scene.Destroy(o);
    EXPECT_THAT(journal, ElementsAre("a.disable"));
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("a.disable", "a.destroy"));
}

TEST_F(SceneTest, InactiveObjectWakesWhenFirstActivated) {
    auto& parent = scene.Create("parent");
    parent.SetActive(false);
    auto& child = scene.Create("child", &parent);
    // The child's own switch is on, but its parent is off, so adding the behaviour does not wake
    // it. Waking depends on the whole line of parents.
    child.AddBehaviour<Recorder>(&journal, "child");
    Frames(1);
    EXPECT_THAT(journal, IsEmpty());

    parent.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("child.awake", "child.enable"));
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("child.awake", "child.enable", "child.start", "child.update"));

    // A second activation enables again but never wakes or starts twice.
    journal.clear();
    // Both switches run their hooks inside the call, so the journal gets a disable and an enable
    // although no frame passed while the object was off.
    parent.SetActive(false);
    parent.SetActive(true);
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("child.disable", "child.enable", "child.update"));
}

TEST_F(SceneTest, DisabledBehaviourWakesButDoesNotStartUntilEnabled) {
    auto& o = scene.Create("o");
    auto& r = o.AddBehaviour<Recorder>(&journal, "r");
    // Disabling comes before the first frame, so the start that was due is held back. Awake and
    // enable had already run inside AddBehaviour.
    r.SetEnabled(false);
    Frames(2);
    EXPECT_THAT(journal, ElementsAre("r.awake", "r.enable", "r.disable"));

    journal.clear();
    // The enable hook runs at once, while the pending start waits for the next frame, where it
    // comes just before the first update.
    r.SetEnabled(true);
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("r.enable", "r.start", "r.update"));
}

TEST_F(SceneTest, UpdatesFollowCreationOrderAndNewcomersWaitForTheirStart) {
    class Spawner : public scene::Behaviour {
      public:
        explicit Spawner(std::vector<std::string>* j) : j_(j) {}
        void Update() override {
            j_->push_back("spawner.update");
            // Spawning once keeps the second frame's journal to a single newcomer. The new object
            // is created in the middle of the update pass, which is the case under test.
            if (!spawned_) {
                spawned_ = true;
                object().scene().Create("late").AddBehaviour<Recorder>(j_, "late");
            }
        }

      private:
        std::vector<std::string>* j_;
        bool spawned_ = false;
    };
    scene.Create("first").AddBehaviour<Recorder>(&journal, "first");
    scene.Create("spawner").AddBehaviour<Spawner>(&journal);
    scene.Create("last").AddBehaviour<Recorder>(&journal, "last");
    journal.clear();

    // Starts run before updates in a frame. The newcomer is added when this frame's starts are
    // over, so it wakes inside the spawner's update but gets no update yet. In the next frame it
    // starts first and updates last, as it was created last.
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("first.start", "last.start", "first.update", "spawner.update",
                                     "late.awake", "late.enable", "last.update"));
    journal.clear();
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("late.start", "first.update", "spawner.update", "last.update",
                                     "late.update"));
}

// --- dispatch: only the behaviours whose type has the step, in creation order ----------------

// Step kinds for the dispatch tests: each notes its steps in the journal.
class Noting : public scene::Behaviour {
  public:
    Noting(std::vector<std::string>* j, std::string label) : j_(j), label_(std::move(label)) {}

  protected:
    void Note(const char* hook) { j_->push_back(label_ + "." + hook); }

  private:
    // Borrowed, not owned. A copy made by Instantiate carries the same pointer and label, so
    // original and copy write identical lines into one journal.
    std::vector<std::string>* j_;
    std::string label_;
};
class FrameOnly : public Noting {
  public:
    using Noting::Noting;
    void Update() override { Note("update"); }
};
// Has its frame step from the base it derives from, and a physics step of its own.
class Inherited : public FrameOnly {
  public:
    using FrameOnly::FrameOnly;
    void FixedUpdate() override { Note("fixed"); }
};
class PhysicsOnly : public Noting {
  public:
    using Noting::Noting;
    void FixedUpdate() override { Note("fixed"); }
};
class NoSteps : public scene::Behaviour {
  public:
    void Start() override { started = true; }
    // A flag rather than a journal line, because the type must have no frame or physics step and
    // still prove that its start ran.
    bool started = false;
};

// The kinds are found from the type alone, with no instance made. Results are flags, so a type
// with both steps gives the two joined by a bitwise or.
TEST(StepsOfTest, AStepCountsWhereverTheTypeOrABaseDeclaresIt) {
    EXPECT_EQ(scene::StepsOf<NoSteps>(), scene::kNoSteps);
    EXPECT_EQ(scene::StepsOf<FrameOnly>(), scene::kFrameStep);
    EXPECT_EQ(scene::StepsOf<PhysicsOnly>(), scene::kPhysicsStep);
    EXPECT_EQ(scene::StepsOf<Inherited>(), scene::kFrameStep | scene::kPhysicsStep);
    // The override is what counts, not what it does: a Recorder built without fixed notes still
    // belongs to the physics phase.
    EXPECT_EQ(scene::StepsOf<Recorder>(), scene::kFrameStep | scene::kPhysicsStep);
}

TEST_F(SceneTest, StepPhasesVisitOnlyTheirKindsInCreationOrderAsBehavioursComeAndGo) {
    // Adds, destroys and switches off behaviours from its own frame step, once.
    class Meddler : public scene::Behaviour {
      public:
        Meddler(std::vector<std::string>* j, scene::SceneObject* victim) : j_(j), victim_(victim) {}
        void Update() override {
            j_->push_back("meddler.update");
            // The victim is removed at the end of the frame in which this first runs, and the
            // stored pointer is stale after that. Returning early keeps later updates from using
            // it.
            if (done_) return;
            done_ = true;
            scene::Scene& s = object().scene();
            s.Create("late").AddBehaviour<Inherited>(j_, "late");
            s.Create("quiet").AddBehaviour<NoSteps>();
            s.Destroy(*victim_);  // later in the order: it still steps in this frame
        }

      private:
        std::vector<std::string>* j_;
        scene::SceneObject* victim_;
        bool done_ = false;
    };
    // These fill the scene with behaviours that have neither step. They appear in the total count
    // but must not show in the step counts or the journal.
    for (int i = 0; i < 50; ++i)
        scene.Create("idle").AddBehaviour<NoSteps>();
    scene.Create("a").AddBehaviour<FrameOnly>(&journal, "a");
    scene.Create("p").AddBehaviour<PhysicsOnly>(&journal, "p");
    auto& meddler = scene.Create("meddler");
    auto& victim = scene.Create("victim");
    auto& off = scene.Create("off");
    meddler.AddBehaviour<Meddler>(&journal, &victim);
    victim.AddBehaviour<Inherited>(&journal, "victim");
    off.AddBehaviour<FrameOnly>(&journal, "off");
    scene.Create("z").AddBehaviour<Inherited>(&journal, "z");
    // Five have a frame step: a, meddler, victim, off and z. Three have a physics step: p, victim
    // and z. The victim and z are in both counts.
    EXPECT_EQ(scene.frameStepCount(), 5);
    EXPECT_EQ(scene.physicsStepCount(), 3);

    // Frame 1 has no physics step (1/60 s < 0.02 s); the meddler acts in it.
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("a.update", "meddler.update", "victim.update", "off.update",
                                     "z.update"));
    EXPECT_EQ(scene.frameStepCount(), 5);  // the victim went, the late one came
    // The victim took one physics step away and the late one brought one, so 3 - 1 + 1 stays 3.
    EXPECT_EQ(scene.physicsStepCount(), 3);
    // The seven are a, p, meddler, off, z, late and quiet. Six existed before the frame; the
    // victim left and two were added.
    EXPECT_EQ(scene.behaviourCount(), 50 + 7);

    // Frame 2: one physics step, then the frame steps. The late one starts after the physics
    // phase, so it has its first frame step here and its first physics step in frame 3.
    journal.clear();
    off.SetActive(false);
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("p.fixed", "z.fixed", "a.update", "meddler.update", "z.update",
                                     "late.update"));

    // Switched on again, a behaviour steps where its creation puts it, not at the end.
    journal.clear();
    off.SetActive(true);
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("p.fixed", "z.fixed", "late.fixed", "a.update",
                                     "meddler.update", "off.update", "z.update", "late.update"));
}

TEST_F(SceneTest, ACopyStepsLikeItsOriginalAndAStepLessOneStillStarts) {
    auto& original = scene.Create("original");
    original.AddBehaviour<NoSteps>();
    scene.Create("child", &original).AddBehaviour<Inherited>(&journal, "child");
    auto& copy = scene.Instantiate(original);
    // The two are the child and its copy. The step-less behaviours on the parents do not count.
    EXPECT_EQ(scene.frameStepCount(), 2);
    EXPECT_EQ(scene.physicsStepCount(), 2);
    // Frame 1 gives two updates and no physics. Frame 2 gives two physics steps and then two
    // updates, so each pair in the journal is the original and its copy.
    Frames(2);
    EXPECT_THAT(journal, ElementsAre("child.update", "child.update", "child.fixed", "child.fixed",
                                     "child.update", "child.update"));
    EXPECT_TRUE(copy.GetBehaviour<NoSteps>()->started);

    scene.Destroy(copy);
    Frames(1);
    EXPECT_EQ(scene.frameStepCount(), 1);
    EXPECT_EQ(scene.physicsStepCount(), 1);
}

TEST_F(SceneTest, QuitReachesEveryLiveBehaviourOnce) {
    scene.Create("a").AddBehaviour<Recorder>(&journal, "a");
    journal.clear();
    // The journal was cleared of the waking hooks, so one quit line after two calls shows that the
    // second call reaches nobody.
    engine.Quit();
    engine.Quit();
    EXPECT_THAT(journal, ElementsAre("a.quit"));
}

// --- finds ----------------------------------------------------------------------------------

class Marker : public scene::Behaviour {};
// Never attached to an object, so a search for it must come back with null even though other
// behaviours exist.
class OtherMarker : public scene::Behaviour {};

TEST_F(SceneTest, FindSeesOnlyActiveObjectsInCreationOrder) {
    auto& a = scene.Create("twin");
    a.tag = "T";
    a.AddBehaviour<Marker>();
    auto& hiddenParent = scene.Create("hidden");
    hiddenParent.SetActive(false);
    // This twin's own switch is on and just its parent is off, so leaving it out of the finds
    // shows that they check the parents too.
    auto& b = scene.Create("twin", &hiddenParent);
    b.tag = "T";
    auto& bm = b.AddBehaviour<Marker>();
    auto& c = scene.Create("twin");
    c.tag = "T";
    auto& cm = c.AddBehaviour<Marker>();

    EXPECT_EQ(scene.Find("twin"), &a);
    EXPECT_EQ(scene.Find("hidden"), nullptr);
    EXPECT_EQ(scene.Find("nobody"), nullptr);
    EXPECT_EQ(scene.FindWithTag("T"), &a);
    EXPECT_THAT(scene.FindObjectsWithTag("T"), ElementsAre(&a, &c));
    EXPECT_EQ(scene.FindObjectOfType<OtherMarker>(), nullptr);
    EXPECT_THAT(scene.FindObjectsOfType<Marker>(), ElementsAre(a.GetBehaviour<Marker>(), &cm));
    // Passing true brings in behaviours on inactive objects, and the hidden one takes its place
    // between the others by creation order.
    EXPECT_THAT(scene.FindObjectsOfType<Marker>(true),
                ElementsAre(a.GetBehaviour<Marker>(), &bm, &cm));

    // Destroy hides at once, before the end of the frame removes it.
    scene.Destroy(a);
    EXPECT_EQ(scene.Find("twin"), &c);
    // Asking for inactive objects too does not bring back one whose destroy has been requested.
    EXPECT_THAT(scene.FindObjectsOfType<Marker>(true), ElementsAre(&bm, &cm));
}

TEST_F(SceneTest, TypeSearchesInChildrenAndParents) {
    auto& root = scene.Create("root");
    auto& mid = scene.Create("mid", &root);
    auto& leaf = scene.Create("leaf", &mid);
    auto& m1 = mid.AddBehaviour<Marker>();
    auto& m2 = leaf.AddBehaviour<Marker>();
    EXPECT_EQ(root.GetBehaviourInChildren<Marker>(), &m1);
    EXPECT_THAT(root.GetBehavioursInChildren<Marker>(), ElementsAre(&m1, &m2));
    // The upward search begins at the object itself, so the leaf finds its own marker before the
    // one on its parent.
    EXPECT_EQ(leaf.GetBehaviourInParent<Marker>(), &m2);
    // Switching off the middle object hides the leaf below it as well, so the root's plain search
    // finds neither marker.
    mid.SetActive(false);
    EXPECT_EQ(root.GetBehaviourInChildren<Marker>(), nullptr);
    EXPECT_THAT(root.GetBehavioursInChildren<Marker>(true), ElementsAre(&m1, &m2));
}

// --- Instantiate -------------------------------------------------------------------------------

class Holder : public scene::Behaviour {
  public:
    scene::SceneObject* target = nullptr;
    scene::Transform* targetTransform = nullptr;
    Marker* marker = nullptr;
    std::vector<scene::SceneObject*> parts;
    int value = 0;
    // Hands over the pointer fields so that Instantiate can redirect them in the copy. A pointer
    // into the copied tree moves to its counterpart, and one to an outside object stays. The
    // number is not listed because plain data needs no redirecting.
    void ReferencesOf(scene::References& refs) override {
        refs(target);
        refs(targetTransform);
        refs(marker);
        refs(parts);
    }
};

TEST_F(SceneTest, InstantiateRemapsReferencesIntoTheCopy) {
    auto& outside = scene.Create("outside");
    auto& original = scene.Create("segment");
    original.transform().localPosition = {1, 2, 3};
    auto& wall = scene.Create("wall", &original);
    auto& threat = scene.Create("threat", &original);
    threat.SetActive(false);
    auto& mark = threat.AddBehaviour<Marker>();
    auto& h = original.AddBehaviour<Holder>();
    h.target = &wall;
    h.targetTransform = &threat.transform();
    h.marker = &mark;
    // Mixes two objects inside the copied tree with one outside it, so a single list covers both
    // the redirected and the kept case, with its order preserved.
    h.parts = {&wall, &threat, &outside};
    h.value = 42;

    auto& copy = scene.Instantiate(original);
    auto* ch = copy.GetBehaviour<Holder>();
    ASSERT_NE(ch, nullptr);
    ASSERT_NE(ch, &h);
    // The copied root gets the suffix, while its children keep their names, as the check on the
    // wall shows.
    EXPECT_EQ(copy.name, "segment(Clone)");
    EXPECT_EQ(copy.transform().localPosition, glm::vec3(1, 2, 3));
    EXPECT_EQ(ch->value, 42);
    ASSERT_EQ(copy.children().size(), 2u);
    scene::SceneObject* cWall = copy.children()[0];
    scene::SceneObject* cThreat = copy.children()[1];
    EXPECT_EQ(cWall->name, "wall");
    // The copy keeps each object's own switch, so a child that was off in the original is off in
    // the copy.
    EXPECT_FALSE(cThreat->activeSelf());
    EXPECT_EQ(ch->target, cWall);
    EXPECT_EQ(ch->targetTransform, &cThreat->transform());
    EXPECT_EQ(ch->marker, cThreat->GetBehaviour<Marker>());
    EXPECT_THAT(ch->parts, ElementsAre(cWall, cThreat, &outside));
    // The original is untouched.
    EXPECT_EQ(h.target, &wall);
}

TEST_F(SceneTest, InstantiateWakesTheCopyAfterRemapping) {
    // Awake of the copy already sees remapped references.
    class Checker : public scene::Behaviour {
      public:
        scene::SceneObject* child = nullptr;
        bool sawOwnChild = false;
        void ReferencesOf(scene::References& refs) override { refs(child); }
        // Were this to run before remapping, the child would still be the original's, whose parent
        // is the original object, and the comparison would fail.
        void Awake() override { sawOwnChild = child && child->parent() == &object(); }
    };
    auto& original = scene.Create("o");
    auto& kid = scene.Create("kid", &original);
    // The original wakes inside AddBehaviour, while its child is still null, so its own flag stays
    // false. A true flag in the copy can therefore come only from the copy's own waking.
    original.AddBehaviour<Checker>().child = &kid;
    auto& copy = scene.Instantiate(original);
    EXPECT_TRUE(copy.GetBehaviour<Checker>()->sawOwnChild);
}

// --- The build scope -------------------------------------------------------------------------

// Its creation step copies a field that whoever adds it sets afterwards (as content does).
class Greeter : public scene::Behaviour {
  public:
    explicit Greeter(std::vector<std::string>* journal) : journal_(journal) {}
    std::string greeting = "unset";
    // Writes the field as it stands at this moment, so the journal tells whether waking came
    // before or after the caller's assignment.
    void Awake() override { journal_->push_back(object().name + ".awake:" + greeting); }
    void OnEnable() override { journal_->push_back(object().name + ".enable"); }

  private:
    std::vector<std::string>* journal_;
};

TEST_F(SceneTest, ABuiltSceneWakesOnlyWhenTheBuildEndsWithEveryFieldSetInCreationOrder) {
    {
        // While the scope lives, added behaviours are held back from waking. Leaving the block
        // ends the build and releases them, so the checks on what woke must stand after the
        // closing brace.
        scene::BuildScope building(scene);
        EXPECT_TRUE(scene.building());
        auto& a = scene.Create("a");
        a.AddBehaviour<Greeter>(&journal).greeting = "hello";
        // Switched off and on during the build, as content does to wire an object: no early wake.
        auto& b = scene.Create("b");
        b.SetActive(false);
        auto& greeter = b.AddBehaviour<Greeter>(&journal);
        b.SetActive(true);
        greeter.greeting = "later";
        // Created before, wired after: it still wakes after "a", by creation order.
        scene.Create("c").AddBehaviour<Greeter>(&journal).SetEnabled(false);
        EXPECT_THAT(journal, IsEmpty());
    }
    EXPECT_FALSE(scene.building());
    // "c" was disabled: it wakes, but is not enabled.
    EXPECT_THAT(journal, ElementsAre("a.awake:hello", "a.enable", "b.awake:later", "b.enable",
                                     "c.awake:unset"));
    // Outside a build a behaviour wakes inside AddBehaviour, before the caller's next line.
    journal.clear();
    scene.Create("d").AddBehaviour<Greeter>(&journal).greeting = "too late";
    EXPECT_THAT(journal, ElementsAre("d.awake:unset", "d.enable"));
}

TEST_F(SceneTest, WhatTheBuildSwitchesOffWakesWhenFirstSwitchedOn) {
    auto& title = scene.Create("title");
    {
        scene::BuildScope building(scene);
        auto& text = scene.Create("text", &title);
        text.AddBehaviour<Greeter>(&journal).greeting = "pink";
        // The title existed before the build and goes off before it ends, so the text below it is
        // inactive when the others would wake. It stays unwoken until the title is switched on.
        title.SetActive(false);
    }
    Frames(2);
    EXPECT_THAT(journal, IsEmpty());
    title.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("text.awake:pink", "text.enable"));
}

TEST_F(SceneTest, CreationStepsAtTheEndOfABuildSeeTheSceneTheyMake) {
    // A creation step that adds a behaviour and switches another object off.
    class Maker : public scene::Behaviour {
      public:
        std::vector<std::string>* journal = nullptr;
        // Both pointers are set after AddBehaviour returns, which works because the build holds
        // back Awake. Added outside a build, this type would wake with null pointers and use them.
        scene::SceneObject* hide = nullptr;
        void Awake() override {
            journal->push_back("maker.awake");
            // The build no longer holds anything back when this runs, so the new behaviour wakes
            // inside AddBehaviour. It writes the default text, as the assignment comes afterwards.
            object().scene().Create("made").AddBehaviour<Greeter>(journal).greeting = "x";
            // The hidden object was created after the maker, so its turn to wake has not come yet.
            // Switching it off here takes it out of the waking still under way.
            hide->SetActive(false);
        }
    };
    {
        scene::BuildScope building(scene);
        auto& maker = scene.Create("maker").AddBehaviour<Maker>();
        maker.journal = &journal;
        auto& hidden = scene.Create("hidden");
        hidden.AddBehaviour<Greeter>(&journal);
        maker.hide = &hidden;
        // A copy made during the build waits too, and a destroyed object never wakes.
        auto& original = scene.Create("original");
        original.AddBehaviour<Greeter>(&journal).greeting = "copied";
        scene.Instantiate(original);
        // The copy was made first and already holds the greeting, so it wakes although its
        // original is destroyed before the build ends.
        scene.Destroy(original);
    }
    // What the maker adds wakes at once (the build is over); what it hides never wakes.
    EXPECT_THAT(journal, ElementsAre("maker.awake", "made.awake:unset", "made.enable",
                                     "original(Clone).awake:copied", "original(Clone).enable"));
    journal.clear();
    Frames(1);
    EXPECT_THAT(journal, IsEmpty()) << "the destroyed original leaves without an OnDestroy";
}

TEST_F(SceneTest, OnlyTheOutermostBuildScopeWakesAndAnAbandonedOneWakesNothing) {
    // Opens the outer level by hand, so the inner scope closes without being the last. Waking
    // waits for the matching EndBuild.
    scene.BeginBuild();
    {
        scene::BuildScope inner(scene);
        scene.Create("a").AddBehaviour<Greeter>(&journal);
    }
    EXPECT_THAT(journal, IsEmpty());
    scene.EndBuild();
    EXPECT_THAT(journal, ElementsAre("a.awake:unset", "a.enable"));

    journal.clear();
    try {
        scene::BuildScope building(scene);
        scene.Create("b").AddBehaviour<Greeter>(&journal);
        // The scope is left by an exception rather than by its normal end. The build must still be
        // closed, but the half-made object is not woken, neither now nor when the next one is
        // added.
        throw std::runtime_error("a level file that cannot be read");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(scene.building());
    EXPECT_THAT(journal, IsEmpty());
    // The scene goes on normally afterwards.
    scene.Create("c").AddBehaviour<Greeter>(&journal);
    EXPECT_THAT(journal, ElementsAre("c.awake:unset", "c.enable"));
}

// --- Destroy -------------------------------------------------------------------------------

TEST_F(SceneTest, DestroyIsDeferredAndTakesChildrenAlong) {
    auto& parent = scene.Create("p");
    auto& child = scene.Create("c", &parent);
    parent.AddBehaviour<Recorder>(&journal, "p");
    child.AddBehaviour<Recorder>(&journal, "c");
    // Gets the waking and starting hooks out of the way, so the cleared journal holds just what
    // the destroy frame does.
    Frames(1);
    journal.clear();

    scene.Destroy(parent);
    EXPECT_THAT(journal, IsEmpty());
    // The request marks the children at once, even though no hook runs until the end of the frame.
    EXPECT_TRUE(child.destroyRequested());
    Frames(1);
    // Still updated in the frame of the request; gone at its end, children first.
    EXPECT_THAT(journal, ElementsAre("p.update", "c.update", "c.disable", "c.destroy", "p.disable",
                                     "p.destroy"));
    EXPECT_EQ(scene.objects().size(), 0u);
}

TEST_F(SceneTest, DestroyStopsRoutinesOfTheObject) {
    class Looper : public scene::Behaviour {
      public:
        int* ticks = nullptr;
        // Has no end of its own, so it stops only when its object's destruction stops it.
        routine::Routine Loop() {
            for (;;) {
                ++*ticks;
                co_await routine::NextFrame{};
            }
        }
        // The first tick falls in the start of frame 1 and the routine is not resumed again in
        // that frame, so three frames give three ticks.
        void Start() override { StartRoutine(Loop()); }
    };
    int ticks = 0;
    auto& o = scene.Create("o");
    // Setting the pointer after adding is early enough here, because the routine first uses it in
    // Start, which waits for the next frame.
    o.AddBehaviour<Looper>().ticks = &ticks;
    Frames(3);
    EXPECT_EQ(ticks, 3);
    scene.Destroy(o);
    Frames(3);
    EXPECT_EQ(ticks, 4);  // the destroy frame still resumes it once, before phase 7
    EXPECT_EQ(engine.routines.runningCount(), 0);
}

TEST_F(SceneTest, DestroyFromOnDestroyCascadesInTheSameFrame) {
    class Chain : public scene::Behaviour {
      public:
        scene::SceneObject* next = nullptr;
        void OnDestroy() override {
            // Called while the end-of-frame removal is already running. The new request must be
            // taken up in that same pass, so one frame empties the scene.
            if (next) object().scene().Destroy(*next);
        }
    };
    auto& a = scene.Create("a");
    auto& b = scene.Create("b");
    a.AddBehaviour<Chain>().next = &b;
    b.AddBehaviour<Recorder>(&journal, "b");
    journal.clear();
    scene.Destroy(a);
    Frames(1);
    EXPECT_EQ(scene.objects().size(), 0u);
    EXPECT_EQ(journal.back(), "b.destroy");
}

TEST_F(SceneTest, DestroyingABehaviourLeavesTheObject) {
    auto& o = scene.Create("o");
    auto& r = o.AddBehaviour<Recorder>(&journal, "r");
    o.AddBehaviour<Marker>();
    Frames(1);
    journal.clear();
    scene.Destroy(r);
    // The reference to the removed behaviour is stale after this frame, so the later checks ask
    // the object instead.
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("r.update", "r.disable", "r.destroy"));
    EXPECT_EQ(o.GetBehaviour<Recorder>(), nullptr);
    EXPECT_NE(o.GetBehaviour<Marker>(), nullptr);
    EXPECT_EQ(o.behaviours().size(), 1u);
}

TEST_F(SceneTest, LayersAreClampedToTheValidRange) {
    auto& o = scene.Create("o");
    // Layers run from 0 to 31. Values outside go to the nearer end: -1 becomes 0 and 32 becomes
    // 31, while the two limits pass unchanged.
    for (auto [in, out] : std::vector<std::pair<int, int>>{{0, 0}, {31, 31}, {-1, 0}, {32, 31}}) {
        o.SetLayer(in);
        EXPECT_EQ(o.layer(), out) << in;
    }
}

}  // namespace

class Plain : public scene::Behaviour {};

// What the structure version follows: objects and behaviours joining and leaving, nothing else.
TEST(SceneStructure, TheVersionChangesWithWhatJoinsOrLeavesTheScene) {
    platform::Engine engine;
    scene::Scene& scene = engine.scene;
    scene::SceneObject& a = scene.Create("a");
    // Filled by the first case and used by later ones through capture by reference, so the first
    // case must run before them.
    scene::SceneObject* b = nullptr;
    // The cases run in order on one scene and build on each other: the flush that changes
    // something needs the destroy request before it, and the flush with nothing to do needs the
    // one that emptied the queue.
    const struct {
        const char* what;
        std::function<void()> change;
        bool changes;
    } cases[] = {
        {"an object made", [&] { b = &scene.Create("b", &a); }, true},
        {"a behaviour added", [&] { b->AddBehaviour<Plain>(); }, true},
        {"a copy made", [&] { scene.Instantiate(a); }, true},
        {"an object switched off", [&] { a.SetActive(false); }, false},
        {"a destroy asked, not yet done", [&] { scene.Destroy(*b); }, false},
        {"the destroy done", [&] { scene.FlushDestroys(); }, true},
        {"a flush with nothing to do", [&] { scene.FlushDestroys(); }, false},
        {"a frame", [&] { engine.Frame(kFrame); }, false},
    };
    for (const auto& c : cases) {
        // Read afresh for each case, so a change made by one case does not count for the next.
        const uint64_t before = scene.structureVersion();
        c.change();
        // Compares for difference, not for a step of one, since a single action such as copying a
        // parent with its child can bring in several things.
        EXPECT_EQ(scene.structureVersion() != before, c.changes) << c.what;
    }
}
