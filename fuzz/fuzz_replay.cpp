// fuzz_replay: the replay's reader on any bytes: a replay or one message naming the line, never
// a crash; a replay of the current version that it accepts it writes back as one it accepts again,
// the same. (An older version is read for its run but written as the current one, which needs
// what the older one never held.)
#include "FuzzInput.h"
#include "app/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto replay = app::Replay::Parse(fuzz::Text(data, size), "run.replay");
    if (!replay) {
        fuzz::CheckMessage(replay.error());
        return 0;
    }
    if (replay->version != app::Replay::kVersion) return 0;
    const std::string text = replay->Text();
    const auto again = app::Replay::Parse(text, "again.replay");
    fuzz::Require(static_cast<bool>(again), "a replay's own text is refused");
    fuzz::Require(again->Text() == text, "a replay's text changes when read back");
    return 0;
}
