// StateMachine: picks a model's clip from named parameters, by states and transitions as data.
//
// Content builds a Graph (states, transitions, the entry state) and adds the machine to the model's
// root object next to its ClipPlayer; game code sets parameters whenever it likes (SetBool,
// SetFloat, SetTrigger). A parameter never set reads false / 0 / not set. A name belongs to the
// first kind it is set as; setting it as another kind is refused with a warning.
//
// Every frame step (phase 4) the machine's Update, in this order:
//   1. enters the entry state the first time (its clip is played at once);
//   2. takes the first transition whose conditions all hold: any-state transitions first, then
//      those from the current state, each list in the order given. Conditions: a bool equals a
//      value, a float is greater or less than a threshold, a trigger is set; an exit time also
//      requires the current clip to have played that fraction of its length (1 = one whole pass,
//      counted since the state was entered). The triggers of the transition taken are cleared
//      (others stay set until used or reset). Its target clip is cross-faded in from its start
//      over the transition's fade. An any-state transition into the state already current is
//      skipped unless it allows toSelf. At most one transition per frame.
//   3. advances the ClipPlayer (ClipPlayer::Step) by the frame's game time, so the pose and the
//      state choice happen in one place whatever order the two behaviours were added in.
// The machine drives the player (ClipPlayer::SetDriven) from its first Update on: a disabled
// machine (or one on an inactive object) changes no state and the pose stays where it is. Once
// the machine is destroyed the player plays on by itself again.
//
// States name a clip of the ClipPlayer, or bring their own clip, which the machine adds to the
// player when it first runs. The graph is checked then: unknown states, a missing player or clip
// each log one error naming the machine's object, and the machine does nothing.
// Copies made by Instantiate share the graph and copy the parameters and the current state; they
// use the ClipPlayer of their own object.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/Clip.h"
#include "platform/scene/Behaviour.h"

namespace anim {

class ClipPlayer;

class StateMachine : public scene::Behaviour {
  public:
    struct Condition {
        enum class Kind { BoolEquals, FloatGreater, FloatLess, Trigger };
        Kind kind;
        std::string parameter;
        bool value = true;       // BoolEquals
        float threshold = 0.0f;  // FloatGreater, FloatLess (strict)
    };
    struct State {
        std::string name;
        std::string clip;  // a clip of the ClipPlayer; may be empty when own is given
        ClipRef own;       // optional: a clip of this state, added to the player under its name
    };
    struct Transition {
        std::string from;  // anyState, or a state's name
        std::string to;
        std::vector<Condition> conditions;
        std::optional<float> exitTime;  // a fraction of the source clip's length
        float fade = 0.25f;             // seconds
        bool toSelf = false;            // any-state only: may restart the current state
    };
    struct Graph {
        std::vector<State> states;
        std::vector<Transition> transitions;
        std::string entry;  // empty: the first state
    };
    static inline const std::string anyState = "*";

    explicit StateMachine(std::shared_ptr<const Graph> graph);
    StateMachine(const StateMachine& other);

    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool GetTrigger(const std::string& name) const;

    // The current state's name ("" before the first Update, or when the graph was refused).
    const std::string& currentState() const;

    void Update() override;
    void OnDestroy() override;

  private:
    enum class Kind { Bool, Float, Trigger };
    struct Parameter {
        Kind kind;
        bool flag = false;  // bool value, or trigger set
        float number = 0.0f;
    };

    Parameter* Param(const std::string& name, Kind kind);
    const Parameter* Param(const std::string& name, Kind kind) const;
    bool Check(ClipPlayer* player);
    bool Holds(const Transition& t, const ClipPlayer& player) const;
    void Take(const Transition& t, int to, ClipPlayer& player);
    int StateIndex(const std::string& name) const;
    const std::string& ClipOf(int state) const;

    std::shared_ptr<const Graph> graph_;
    std::map<std::string, Parameter> parameters_;
    std::vector<int> from_, to_;  // per transition: state indices, -1 for any state
    int current_ = -1;
    bool checked_ = false;
    bool refused_ = false;
};

}  // namespace anim
