// StateMachine: parameters, checking the graph, and choosing one transition a frame.
#include "platform/anim/StateMachine.h"

#include "platform/Engine.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace anim {

namespace {

// Turns named parameters into animation state changes and keeps a ClipPlayer in step with them.
// The first Update runs Check, which resolves state names into from_ and to_, two index lists
// parallel to the graph's transitions, so later frames compare numbers only. Setters go through
// the Param that can add an entry, getters through the const one that can't. Holds tests a
// transition without changing anything; Take then clears its triggers, moves current_ and starts
// the cross-fade.
const char* KindName(int kind) {
    // Indexed by the private Kind enum, so the order must stay Bool, Float, Trigger.
    static const char* names[] = {"bool", "float", "trigger"};
    return names[kind];
}

}  // namespace

StateMachine::StateMachine(std::shared_ptr<const Graph> graph) : graph_(std::move(graph)) {}

// Copying checked_ together with the resolved indices lets the copy carry on from current_: its
// first Update neither checks the graph again nor restarts the entry clip.
StateMachine::StateMachine(const StateMachine& other)
    : Behaviour(other),
      graph_(other.graph_),
      parameters_(other.parameters_),
      from_(other.from_),
      to_(other.to_),
      current_(other.current_),
      checked_(other.checked_),
      refused_(other.refused_) {}

StateMachine::Parameter* StateMachine::Param(const std::string& name, Kind kind) {
    // try_emplace leaves an existing entry alone, so the first kind wins. ResetTrigger comes
    // through here too and so also fixes a new name as a trigger.
    auto [it, added] = parameters_.try_emplace(name, Parameter{kind});
    if (it->second.kind == kind) return &it->second;
    logging::Warning("StateMachine on '" + object().name + "': parameter '" + name + "' is a " +
                     KindName(static_cast<int>(it->second.kind)) + ", not a " +
                     KindName(static_cast<int>(kind)) + "; left as it was");
    return nullptr;
}

const StateMachine::Parameter* StateMachine::Param(const std::string& name, Kind kind) const {
    auto it = parameters_.find(name);
    // A name of another kind reads like one never set, without a warning.
    return it != parameters_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void StateMachine::SetBool(const std::string& name, bool value) {
    if (Parameter* p = Param(name, Kind::Bool)) p->flag = value;
}
void StateMachine::SetFloat(const std::string& name, float value) {
    if (Parameter* p = Param(name, Kind::Float)) p->number = value;
}
void StateMachine::SetTrigger(const std::string& name) {
    if (Parameter* p = Param(name, Kind::Trigger)) p->flag = true;
}
void StateMachine::ResetTrigger(const std::string& name) {
    if (Parameter* p = Param(name, Kind::Trigger)) p->flag = false;
}
bool StateMachine::GetBool(const std::string& name) const {
    const Parameter* p = Param(name, Kind::Bool);
    return p && p->flag;
}
float StateMachine::GetFloat(const std::string& name) const {
    const Parameter* p = Param(name, Kind::Float);
    return p ? p->number : 0.0f;
}
bool StateMachine::GetTrigger(const std::string& name) const {
    const Parameter* p = Param(name, Kind::Trigger);
    return p && p->flag;
}

const std::string& StateMachine::currentState() const {
    static const std::string none;
    return current_ >= 0 ? graph_->states[current_].name : none;
}

int StateMachine::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < graph_->states.size(); ++i)
        if (graph_->states[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& StateMachine::ClipOf(int state) const {
    const State& s = graph_->states[state];
    // The clip name wins when both are given; own's name is used only when clip is empty.
    return s.clip.empty() && s.own ? s.own->name() : s.clip;
}

bool StateMachine::Check(ClipPlayer* player) {
    const std::string where = "StateMachine on '" + object().name + "': ";
    if (!graph_ || graph_->states.empty()) {
        logging::Error(where + "no states; it does nothing");
        return false;
    }
    if (!player) {
        logging::Error(where + "no ClipPlayer on the object; it does nothing");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < graph_->states.size(); ++i) {
        const State& s = graph_->states[i];
        // Added before the Has test, so a state's own clip counts as present, also for later
        // states that name it.
        if (s.own) player->Add(s.own);
        if (!player->Has(ClipOf(static_cast<int>(i)))) {
            logging::Error(where + "state '" + s.name + "' plays clip '" +
                           ClipOf(static_cast<int>(i)) + "', which the ClipPlayer does not have");
            ok = false;
        }
    }
    from_.clear();
    to_.clear();
    for (const Transition& t : graph_->transitions) {
        const int from = t.from == anyState ? -1 : StateIndex(t.from);
        const int to = StateIndex(t.to);
        // A from of -1 stands for both any state and an unknown name, so the text is compared as
        // well. An unknown name refuses the graph, which leaves -1 meaning any state in Update.
        if ((t.from != anyState && from < 0) || to < 0) {
            logging::Error(where + "transition from '" + t.from + "' to '" + t.to +
                           "' names a state that does not exist");
            ok = false;
        }
        // Pushed for bad transitions too, to keep the indices aligned with graph_->transitions.
        from_.push_back(from);
        to_.push_back(to);
    }
    const std::string& entry = graph_->entry.empty() ? graph_->states[0].name : graph_->entry;
    current_ = StateIndex(entry);
    if (current_ < 0) {
        logging::Error(where + "entry state '" + entry + "' does not exist");
        ok = false;
    }
    if (!ok) {
        current_ = -1;
        logging::Error(where + "graph refused; it does nothing");
    }
    return ok;
}

bool StateMachine::Holds(const Transition& t, const ClipPlayer& player) const {
    // normalizedTime doesn't wrap, so the test stays true once reached: with a 2 s looping clip,
    // an exit time of 1.5 holds from 3 s on. The time is the one left by the previous frame's
    // Step.
    if (t.exitTime && player.normalizedTime() < *t.exitTime) return false;
    for (const Condition& c : t.conditions) {
        switch (c.kind) {
            case Condition::Kind::BoolEquals:
                if (GetBool(c.parameter) != c.value) return false;
                break;
            case Condition::Kind::FloatGreater:
                // Written as a negated comparison so that a NaN parameter fails both the greater
                // and the less test.
                if (!(GetFloat(c.parameter) > c.threshold)) return false;
                break;
            case Condition::Kind::FloatLess:
                if (!(GetFloat(c.parameter) < c.threshold)) return false;
                break;
            case Condition::Kind::Trigger:
                if (!GetTrigger(c.parameter)) return false;
                break;
        }
    }
    return true;
}

void StateMachine::Take(const Transition& t, int to, ClipPlayer& player) {
    // Holds has just found these triggers set, so operator[] meets existing entries and adds none.
    for (const Condition& c : t.conditions)
        if (c.kind == Condition::Kind::Trigger) parameters_[c.parameter].flag = false;
    current_ = to;
    // Restarting even when both states share a clip makes exit times count from the entry into
    // this state.
    player.CrossFadeFromStart(ClipOf(to), t.fade);
}

void StateMachine::Update() {
    // Looked up every frame rather than kept: the player may be destroyed before the machine.
    ClipPlayer* player = object().GetBehaviour<ClipPlayer>();
    if (!checked_) {
        // Set before the check, so a refusal is final and its errors are logged once, not every
        // frame.
        checked_ = true;
        refused_ = !Check(player);
        // Check succeeds only with a player, so the pointer isn't null here.
        if (!refused_) player->Play(ClipOf(current_));
    }
    if (refused_ || !player) return;
    // Repeated each frame, so a ClipPlayer that took the place of an earlier one is driven as
    // well.
    player->SetDriven(true);

    const auto& transitions = graph_->transitions;
    int taken = -1;
    // With state 2 current, an any-state transition to 2 is passed over unless toSelf is set, and
    // the search goes on. A hit sets taken, which also keeps the second loop from running.
    for (size_t i = 0; i < transitions.size() && taken < 0; ++i)
        if (from_[i] < 0 && (to_[i] != current_ || transitions[i].toSelf) &&
            Holds(transitions[i], *player))
            taken = static_cast<int>(i);
    // current_ is at least 0 here, so any-state entries (-1) can't match. toSelf plays no part: a
    // transition from a state to itself restarts it.
    for (size_t i = 0; i < transitions.size() && taken < 0; ++i)
        if (from_[i] == current_ && Holds(transitions[i], *player)) taken = static_cast<int>(i);
    if (taken >= 0) Take(transitions[taken], to_[taken], *player);

    // Comes after Take, so a newly chosen clip already shapes this frame's pose.
    player->Step(engine().clock.deltaTime());
}

void StateMachine::OnDestroy() {
    if (auto* player = object().GetBehaviour<ClipPlayer>()) player->SetDriven(false);
}

}  // namespace anim
