// Replay: the replay file, its source, and the state hash that shows two runs were the same.
#include "app/Replay.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/Options.h"
#include "app/Result.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace app {

std::string Replay::Text() const {
    std::ostringstream out;
    out << "octaroll replay 1\nseed " << seed << "\n";
    for (const auto& [name, value] : options)
        out << "option " << name << " " << value << "\n";
    for (const auto& [frame, event] : events)
        out << "frame " << frame << " " << event << "\n";
    return out.str();
}

platform::Result<Replay> Replay::Parse(const std::string& text, const std::string& fileName) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& what) {
        return platform::Result<Replay>::Fail(fileName + ":" + std::to_string(number) + ": " +
                                              what);
    };
    Replay r;
    ++number;
    if (!std::getline(in, line) || line != "octaroll replay 1")
        return fail("expected \"octaroll replay 1\", the first line of a replay");
    bool seeded = false;
    input::Input probe;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "seed" && (words >> r.seed)) {
            seeded = true;
        } else if (word == "option") {
            std::string name, value;
            if (!(words >> name >> value)) return fail("expected \"option NAME VALUE\"");
            r.options.emplace_back(name, value);
        } else if (word == "frame") {
            int64_t frame = -1;
            if (!(words >> frame) || frame < 0) return fail("expected \"frame F EVENT\"");
            std::string event;
            std::getline(words >> std::ws, event);
            if (!probe.Apply(event)) return fail("not an input event: \"" + event + "\"");
            r.events.emplace_back(frame, event);
        } else {
            return fail("expected \"seed\", \"option\" or \"frame\", found \"" + word + "\"");
        }
    }
    if (!seeded) return fail("the replay has no seed line");
    return r;
}

platform::Result<Replay> Replay::Load(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return platform::Result<Replay>::Fail(path.string() + ": cannot read the replay");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string());
}

void ReplaySource::Pump(input::Input& input, double) {
    const int64_t frame = engine_.clock.frameCount();
    while (next_ < replay_.events.size() && replay_.events[next_].first <= frame) {
        if (replay_.events[next_].first == frame) input.Apply(replay_.events[next_].second);
        ++next_;
    }
}

namespace {
// "q,,p": the three bound keys, empty for a default; anything else is no keys at all.
std::optional<std::vector<std::string>> SplitKeys(const std::string& text) {
    std::vector<std::string> keys(1);
    for (char c : text) {
        if (c == ',')
            keys.emplace_back();
        else
            keys.back() += c;
    }
    if (keys.size() != 3) return std::nullopt;
    return keys;
}
}  // namespace

std::string JoinKeys(const std::vector<std::string>& keys) {
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i)
        text += (i ? "," : "") + keys[i];
    return text;
}

bool TakeReplayOptions(Options& options, std::string& error) {
    if (!options.replay) return true;
    Result<Replay> replay = Replay::Load(*options.replay);
    if (!replay) {
        error = replay.error();
        return false;
    }
    options.seed = replay->seed;
    for (const auto& [name, value] : replay->options) {
        if (name == "ads") options.ads = value;
        if (name == "review") options.review = value;
        if (name == "steering") {
            options.freeSteering = value == "free";
            options.steeringGiven = true;
        }
        if (name == "keys") options.keys = SplitKeys(value);
        if (name == "mobile") options.mobile = value == "1";
    }
    return true;
}

namespace {
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
};
}  // namespace

uint64_t StateHash(const platform::Engine& engine) {
    Fnv f;
    const scene::Scene& scene = engine.scene;
    if (const auto* p = scene.FindObjectOfType<PlayerController>(true)) {
        f.Add(p->transform().localPosition);
        f.Add(p->transform().localRotation);
        f.Add(p->wantedRotation);
        f.Add(p->speed);
        f.Add(p->acceptInput);
    }
    if (const auto* flow = scene.FindObjectOfType<EventManager>(true)) f.Add(flow->gameNumber);
    f.Add(ScoreManager::score);
    f.Add(ScoreManager::levelScore);
    f.Add(TunnelManager::currentLevel);
    f.Add(EventManager::TunnelFlexStop);
    for (const TunnelSegment* s : scene.FindObjectsOfType<TunnelSegment>()) {
        f.Add(s->transform().localPosition);
        f.Add(s->activeThreats.size());
    }
    for (const Threat* t : scene.FindObjectsOfType<Threat>(true)) {
        f.Add(t->transform().localPosition);
        f.Add(t->transform().localRotation);
        f.Add(t->object().activeSelf());
    }
    return f.h;
}

}  // namespace app
