// Page: what the browser build asks of the page it runs in (pre.js and index.html beside it).
//
// The page mounts the browser's lasting storage (IndexedDB) at StorageFolder and fills it from
// there before main() starts; the program keeps its data folder inside it. SaveStorage copies
// the folder back; the page also does so by itself when it is hidden or closed. The copy is the
// browser's to finish: the call starts it and returns, and a copy asked for while one is under
// way follows it, so the last one always holds the latest files.
// Watch lets the page's scripts (the browser test among them) see the running game, through two
// functions they call: octaroll_stats() answers the run's figures as one JSON object (what
// stats gives, "{}" before Watch), and octaroll_box(name) where the named element is drawn now,
// {"left":..,"top":..,"right":..,"bottom":..} in canvas pixels from the top left, or null when
// it is not (no such object, inactive, on no drawn canvas). octaroll_sound(name) tells what the
// named object's sound player plays and what it gave the mixer lately:
// {"clip":"Menu","streamed":true,"playing":true,"peak":0.31}, peak being the largest magnitude of
// its last outputHistory samples (SoundPlayer.h), or null when there is no such player. Unwatch
// ends that, before the engine goes.
// Main thread only. Built only for the browser.
#pragma once

#include <functional>
#include <string>

namespace platform {
class Engine;
}

namespace web {

inline constexpr const char* StorageFolder = "/persist";

void SaveStorage();

void Watch(platform::Engine& engine, std::function<std::string()> stats);
void Unwatch();

}  // namespace web
