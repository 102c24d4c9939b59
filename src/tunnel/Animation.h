// Animation: the five elementary threat motions, applied with the frame time.
//
// The swings (left-right on currentValueX, up-down on currentValueY): v += dt * randomMoveSpeed;
// at or past maxValue the direction reverses and v = maxValue, else at or past minValue likewise
// with minValue; then the local position becomes (currentValueX, currentValueY, currentValueZ).
#pragma once

class Threat;

struct Animation {
    static void AnimationSpin(Threat& threat);      // roll +randomSpinSpeed * dt about own z
    static void AnimationSpinBack(Threat& threat);  // roll -randomSpinSpeed * dt
    static void AnimationComing(Threat& threat);    // 7 * dt along own -z, towards the player
    static void AnimationLeftRight(Threat& threat);
    static void AnimationUpDown(Threat& threat);
};
