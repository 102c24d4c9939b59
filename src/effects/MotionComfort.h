// MotionComfort: the player's "reduce motion" switch, read by the effects that move the view.
//
// The settings set reduce; the effects multiply what they show by their factor below, after
// every random draw of their own, so the play (and a seeded run) is the same either way:
//   Bend()   the world bend the shaders receive (BendScript), off
//   Shake()  the camera shake after a hit (CameraShake), off
//   Sway()   the ambient sway of the decorations (MoveBackAndForth, PositionOscilator), a quarter
//   Pulse()  the deformers' pulse with the music (MeshDeformer), a quarter
// Class-wide like the game's other shared state; ResetClassState turns it off.
#pragma once

class MotionComfort {
  public:
    static bool reduce;

    static float Bend() { return reduce ? 0.0f : 1.0f; }
    static float Shake() { return reduce ? 0.0f : 1.0f; }
    static float Sway() { return reduce ? 0.25f : 1.0f; }
    static float Pulse() { return reduce ? 0.25f : 1.0f; }

    static void ResetClassState() { reduce = false; }
};
