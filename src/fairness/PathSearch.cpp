// PathSearch: a widest-path search over lanes, press timing and roll, one physics step at a time.
#include "fairness/PathSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/Transform.h"
#include "player/PlayerController.h"

namespace fairness {

namespace {

constexpr int kLanes = 8;
constexpr float kLane = 45.0f;
constexpr int kBinsPerDegree = 4;
constexpr int kBins = 360 * kBinsPerDegree;

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
}

int BinOf(float degrees) {
    return static_cast<int>(std::lround(Wrap360(degrees) * kBinsPerDegree)) % kBins;
}

// One physics step of the roll, exactly as the player controller takes it.
float Roll(float degrees, int lane, float rotationSpeed) {
    const glm::quat now = scene::Euler({0.0f, 0.0f, degrees});
    const glm::quat next =
        PlayerController::RollTowards(now, {0.0f, 0.0f, kLane * lane}, rotationSpeed);
    return Wrap360(glm::degrees(2.0f * std::atan2(next.z, next.w)));
}

}  // namespace

Path BestPath(const Recording& run, const Steering& steering) {
    Path path;
    const int cooldown =
        std::max(1, static_cast<int>(std::lround(steering.pressInterval / run.stepSeconds)));
    const auto key = [&](int lane, int wait, int bin) {
        return (lane * cooldown + wait) * kBins + bin;
    };

    // Where one step of the roll takes each quarter degree, towards each lane.
    std::vector<int> rolled(static_cast<size_t>(kLanes * kBins));
    for (int lane = 0; lane < kLanes; ++lane)
        for (int bin = 0; bin < kBins; ++bin)
            rolled[lane * kBins + bin] =
                BinOf(Roll(static_cast<float>(bin) / kBinsPerDegree, lane, run.rotationSpeed));

    // value[k]: the narrowest gap so far on the best way into state k; < 0: not reached.
    std::vector<float> now(static_cast<size_t>(kLanes * cooldown * kBins), -1.0f);
    std::vector<float> next(now.size(), -1.0f);
    std::vector<int> live, born;
    const int startBin = BinOf(steering.startRoll);
    const int startLane = static_cast<int>(std::lround(Wrap360(steering.startRoll) / kLane)) % 8;
    live.push_back(key(startLane, 0, startBin));
    now[live.back()] = steering.cap;

    // The gap at one roll at one step, worked out once per quarter degree (two steps kept: this
    // one and the one before).
    std::vector<float> gapAt(2 * kBins);
    std::vector<int> gapStamp(2 * kBins, -1);
    const auto gap = [&](int step, int bin) {
        const int slot = (step & 1) * kBins + bin;
        if (gapStamp[slot] == step) return gapAt[slot];
        const float roll = static_cast<float>(bin) / kBinsPerDegree;
        const float z = run.playerZ[step];
        float g = steering.cap;
        for (uint32_t i = run.firstObstacle[step]; i < run.firstObstacle[step + 1] && g > 0.0f; ++i)
            g = std::min(g, Clearance(run.detector, roll, z, run.obstacles[i], steering.cap));
        gapStamp[slot] = step;
        return gapAt[slot] = g;
    };

    // With keepPresses: per step, each state reached and the state and turn it came from.
    struct Back {
        int key, from, turn;
    };
    std::vector<std::vector<Back>> history;
    std::vector<int> from(now.size()), turnOf(now.size());

    float best = steering.cap;
    for (int step = 0; step < run.steps(); ++step) {
        born.clear();
        for (int k : live) {
            const float was = now[k];
            now[k] = -1.0f;
            const int bin = k % kBins;
            const int lane = k / kBins / cooldown;
            const int wait = k / kBins % cooldown;
            for (int turn = -1; turn <= 1; ++turn) {
                if (turn != 0 && wait > 0) continue;
                const int wanted = (lane + turn + kLanes) % kLanes;
                const int nextWait = turn != 0 ? cooldown - 1 : std::max(0, wait - 1);
                const int nextBin = rolled[wanted * kBins + bin];
                float value = std::min(was, gap(step, nextBin));
                // A step late or a step early with every press, the way must still be open.
                if (steering.timingSlack && value > 0.0f) {
                    value = std::min(value, gap(step, bin));
                    if (step > 0) value = std::min(value, gap(step - 1, nextBin));
                }
                if (value <= 0.0f) continue;  // struck
                const int n = key(wanted, nextWait, nextBin);
                if (next[n] < 0.0f) born.push_back(n);
                if (value > next[n]) {
                    next[n] = value;
                    from[n] = k;
                    turnOf[n] = turn;
                }
            }
        }
        std::swap(now, next);
        std::swap(live, born);
        if (steering.keepPresses) {
            history.emplace_back();
            for (int k : live)
                history.back().push_back({k, from[k], turnOf[k]});
        }

        if (live.empty()) {
            path.blockedStep = path.tightestStep = step;
            path.margin = 0.0f;
            return path;
        }
        float widest = -1.0f;
        for (int k : live)
            widest = std::max(widest, now[k]);
        if (widest < best) {
            best = widest;
            path.tightestStep = step;
        }
    }
    path.margin = best;

    if (steering.keepPresses && !live.empty()) {
        int k = *std::max_element(live.begin(), live.end(),
                                  [&](int a, int b) { return now[a] < now[b]; });
        for (int step = static_cast<int>(history.size()) - 1; step >= 0; --step) {
            const auto& reached = history[step];
            const auto at = std::find_if(reached.begin(), reached.end(),
                                         [&](const Back& b) { return b.key == k; });
            if (at == reached.end()) break;  // cannot happen: every state came from somewhere
            if (at->turn != 0) path.presses.push_back({step, at->turn});
            k = at->from;
        }
        std::reverse(path.presses.begin(), path.presses.end());
    }
    return path;
}

}  // namespace fairness
