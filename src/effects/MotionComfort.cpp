// MotionComfort: the class-wide switch.
#include "effects/MotionComfort.h"

bool MotionComfort::reduce = false;
