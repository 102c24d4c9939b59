// Page: the calls into the page's script, and the ones the page makes into the program.
#include "platform/web/Page.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/Engine.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Canvas.h"

namespace web {

namespace {
struct Watched {
    platform::Engine* engine = nullptr;
    std::function<std::string()> stats;
};
// The local static is built on first use, so the exported functions can run before Watch and find
// a null engine and an empty stats function.
Watched& Current() {
    static Watched watched;
    return watched;
}
}  // namespace

void SaveStorage() {
    EM_ASM({
        if (Module.octarollSave) Module.octarollSave();
    });
}

void Watch(platform::Engine& engine, std::function<std::string()> stats) {
    Current() = {&engine, std::move(stats)};
}

void Unwatch() {
    // With the engine pointer null again, octaroll_box and octaroll_sound answer null without
    // reaching into the scene.
    Current() = {};
}

}  // namespace web

// The texts stay valid until the next call of the same function.
extern "C" EMSCRIPTEN_KEEPALIVE const char* octaroll_stats() {
    static std::string text;
    const web::Watched& w = web::Current();
    text = w.stats ? w.stats() : "{}";
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* octaroll_box(const char* name) {
    static std::string text;
    // Each early return below leaves this answer in place. It also clears the previous call's
    // text, which the static string would otherwise still hold.
    text = "null";
    const platform::Engine* engine = web::Current().engine;
    const scene::SceneObject* object = engine && name ? engine->scene.Find(name) : nullptr;
    if (!object || !object->activeInHierarchy() || object->destroyRequested()) return text.c_str();
    const ui::Canvas* canvas = ui::Canvas::Of(*object);
    if (!canvas || !canvas->drawn()) return text.c_str();
    const glm::vec2 screen = ui::Canvas::ScreenSize(engine->scene);
    const ui::Box box = canvas->ScreenRect(*object, screen);
    char json[160];
    // Boxes count y upwards and the page counts it downwards, so the top comes from max.y: on a
    // screen 720 high, a box from y 100 to 200 gives top 520 and bottom 620.
    std::snprintf(json, sizeof json, "{\"left\":%.1f,\"top\":%.1f,\"right\":%.1f,\"bottom\":%.1f}",
                  box.min.x, screen.y - box.max.y, box.max.x, screen.y - box.min.y);
    text = json;
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* octaroll_sound(const char* name) {
    static std::string text;
    text = "null";
    const platform::Engine* engine = web::Current().engine;
    const scene::SceneObject* object = engine && name ? engine->scene.Find(name) : nullptr;
    const auto* player = object ? object->GetBehaviour<sound::SoundPlayer>() : nullptr;
    if (!player) return text.c_str();
    static std::array<float, sound::SoundPlayer::outputHistory> history;
    player->GetOutputData(history);
    float peak = 0.0f;
    for (const float s : history)
        peak = std::max(peak, std::abs(s));
    // Quotes, backslashes and control characters are dropped, not escaped, so the name cannot
    // break the JSON string. The cast keeps bytes of 0x80 and above, which a signed char would
    // turn negative and lose. Without a clip the name is empty.
    std::string clip;
    for (const char c : player->clip ? player->clip->name() : std::string())
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) clip += c;
    char figures[96];
    std::snprintf(figures, sizeof figures, "\"streamed\":%s,\"playing\":%s,\"peak\":%.4f}",
                  player->clip && player->clip->streamed() ? "true" : "false",
                  player->isPlaying() ? "true" : "false", static_cast<double>(peak));
    // The name is joined as a string, so its length is not bound by the figures buffer, which
    // already ends with the closing brace.
    text = "{\"clip\":\"" + clip + "\"," + figures;
    return text.c_str();
}
