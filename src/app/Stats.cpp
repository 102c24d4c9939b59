// Stats: ordered key/values and their JSON line.
#include "app/Stats.h"

#include "app/JsonWriter.h"

namespace app {

// A linear scan keeps each key at most once. The new value may be of another kind: SetInt and then
// SetString on one key leaves a string in the same slot.
void Stats::Set(std::string_view key, Value value) {
    for (auto& [k, v] : entries_)
        if (k == key) {
            v = std::move(value);
            return;
        }
    entries_.emplace_back(std::string(key), std::move(value));
}

// The pointer aims into entries_, so a later Set can change what it shows or, by adding a key that
// makes the vector grow, leave it dangling.
const Stats::Value* Stats::Get(std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

std::string Stats::ToJson() const {
    JsonWriter json;
    json.BeginObject();
    for (const auto& [key, value] : entries_) {
        json.Key(key);
        std::visit(
            [&json](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The exact type picks the writer call at compile time; a kind added to Value
                // without its own branch would fall through to String.
                if constexpr (std::is_same_v<T, bool>)
                    json.Bool(v);
                else if constexpr (std::is_same_v<T, int64_t>)
                    json.Int(v);
                else if constexpr (std::is_same_v<T, uint64_t>)
                    json.Uint(v);
                else if constexpr (std::is_same_v<T, double>)
                    json.Number(v);
                else
                    json.String(v);
            },
            value);
    }
    json.EndObject();
    return json.str();
}

}  // namespace app
