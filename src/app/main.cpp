// main: placeholder until the host lands.
#include "platform/Engine.h"

int main() {
    platform::Engine engine(1);
    for (int i = 0; i < 60; ++i)
        engine.Frame(1.0 / 60.0);
    return 0;
}
