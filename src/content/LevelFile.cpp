// LevelFile: reads assets/levels.toml with toml++ and checks every rule, naming line and column.
#include "content/LevelFile.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "content/TomlReader.h"
#include "platform/Excerpt.h"
#include "platform/file/TextFile.h"

namespace content {

namespace {

// Bounds that no real file comes near, so that a mistaken file cannot ask for all the memory.
constexpr size_t kMaxFileBytes = 4u << 20;
constexpr size_t kMaxLevels = 1000;
constexpr size_t kMaxSlots = 64;
constexpr size_t kMaxGroup = 8;
// The bound applies to the absolute value of each number Floats reads, so it limits size, at and
// range alike; exactly 100 still passes.
constexpr double kLargestCoordinate = 100.0;

// The shared reader, with the checks this file needs.
class Reader : public TomlReader {
  public:
    using TomlReader::TomlReader;

    // Reads a required whole number, with lo and hi both allowed. A missing key is reported at the
    // table, as there is no value to point at; a bad value is reported at its own place. out
    // changes only on success.
    bool Int(const toml::table& t, std::string_view key, const std::string& what, int lo, int hi,
             int& out) {
        const toml::node* n = t.get(key);
        if (!n) return Fail(t, what + " has no " + std::string(key));
        // A TOML float is refused even when it is whole: 8.0 fails here and is not converted.
        if (!n->is_integer())
            return Fail(*n, std::string(key) + " must be a whole number, found " + TypeName(*n));
        const int64_t v = n->as_integer()->get();
        // Compared in 64 bits before the narrowing below, so 4294967304 is refused instead of
        // wrapping round to 8.
        if (v < lo || v > hi)
            return Fail(*n, std::string(key) + " must be between " + std::to_string(lo) + " and " +
                                std::to_string(hi) + ", found " + std::to_string(v));
        out = static_cast<int>(v);
        return true;
    }

    bool Colour(const toml::table& t, std::string_view key, const std::string& what,
                glm::vec4& out) {
        const toml::node* n = t.get(key);
        if (!n) return Fail(t, what + " has no " + std::string(key));
        // The result is empty for a node that is not a string, so wall = 5 ends in the same
        // message as a misspelt colour.
        const auto s = n->value<std::string>();
        if (!s || !ParseColour(*s, out))
            return Fail(*n,
                        std::string(key) + " must be a colour like \"#2b6cb0\", found " + Show(*n));
        return true;
    }

    // Reads exactly count numbers into out, which must have room for them. Elements are stored as
    // they pass, so a failure can leave out partly filled; the callers read into local arrays and
    // drop them in that case.
    bool Floats(const toml::node& n, std::string_view key, size_t count, float* out) {
        const toml::array* a = n.as_array();
        if (!a || a->size() != count)
            return Fail(n, std::string(key) + " must be a list of " + std::to_string(count) +
                               " numbers, found " + Show(n));
        for (size_t i = 0; i < count; ++i) {
            const toml::node& e = *a->get(i);
            // Integers count as numbers here, so range = [-1, 1] needs no decimal points.
            if (!e.is_number())
                return Fail(e, std::string(key) + " must hold numbers, found " + Show(e));
            // nan and inf are TOML numbers too; nothing in a tunnel is that far or that large.
            const double v = e.value<double>().value_or(0.0);
            // The finite test is needed beside the bound: comparisons with nan are false, so the
            // bound alone would let nan through.
            if (!std::isfinite(v) || std::fabs(v) > kLargestCoordinate)
                return Fail(e, std::string(key) + " must hold numbers between -" +
                                   std::to_string(static_cast<int>(kLargestCoordinate)) + " and " +
                                   std::to_string(static_cast<int>(kLargestCoordinate)) +
                                   ", found " + Show(e));
            out[i] = static_cast<float>(v);
        }
        return true;
    }

    // The value as the message shows it; long ones are cut (see Excerpt).
    static std::string Show(const toml::node& n) {
        // A string is passed on as its bare text; streaming the node would add TOML quoting.
        if (auto s = n.value<std::string>()) return platform::Excerpt(*s);
        std::ostringstream o;
        if (n.is_array())
            o << *n.as_array();
        else if (n.is_table())
            return "a table";
        else
            n.visit([&o](const auto& v) { o << v; });
        return platform::Excerpt(o.str(), 0);
    }
};

// Fills out from one threat table. Only type is required; an absent key leaves the default in out,
// except that size has a default per shape. On false, r holds the message and out may be half
// filled.
bool ReadThreat(Reader& r, const toml::node& node, const std::string& where, ThreatSpec& out) {
    const toml::table* t = node.as_table();
    if (!t) return r.Fail(node, where + " must be a table like { type = \"Spin\" }");
    // Checked before the values because absent optional keys fall back to defaults: without this,
    // a misspelt one would go unnoticed.
    if (!r.OnlyKeys(*t, {"type", "shape", "size", "at", "range"}, where)) return false;

    const toml::node* type = t->get("type");
    if (!type) return r.Fail(*t, where + " has no type");
    const auto typeName = type->value<std::string>();
    // A value that is not a string and a string that names no pattern both become nullopt, so one
    // message serves both.
    const auto parsed = typeName ? ThreatTypeNamed(*typeName) : std::nullopt;
    if (!parsed)
        return r.Fail(*type,
                      "type must be one of Coming, Spin, SpinBack, UpDown, LeftRight, "
                      "ComingLeftRight, ComingSpin, UpDownLeftRight, SpinLeftRight, SpinUpDown, "
                      "OpenCloseLeft, OpenCloseRight; found " +
                          Reader::Show(*type));
    out.type = *parsed;

    if (const toml::node* shape = t->get("shape")) {
        const auto name = shape->value<std::string>();
        const auto s = name ? ThreatShapeNamed(*name) : std::nullopt;
        if (!s)
            return r.Fail(*shape,
                          "shape must be \"Box\" or \"Sphere\", found " + Reader::Show(*shape));
        out.shape = *s;
    }
    // The default depends on the shape, so this must come after shape is read and before size is:
    // placed later, it would overwrite the designer's own size.
    out.size = out.shape == ThreatShape::Sphere ? glm::vec3(0.8f) : glm::vec3(1.2f, 0.5f, 0.5f);
    if (const toml::node* size = t->get("size")) {
        float v[3];
        if (!r.Floats(*size, "size", 3, v)) return false;
        // Floats lets zero and negatives through because at and range need them; a size does not.
        if (v[0] <= 0 || v[1] <= 0 || v[2] <= 0)
            return r.Fail(*size, "size must be above 0 in x, y and z");
        out.size = {v[0], v[1], v[2]};
    }
    if (const toml::node* at = t->get("at")) {
        float v[2];
        if (!r.Floats(*at, "at", 2, v)) return false;
        out.at = {v[0], v[1]};
    }
    if (const toml::node* range = t->get("range")) {
        float v[2];
        if (!r.Floats(*range, "range", 2, v)) return false;
        // Equal ends are refused too: [1, 1] fails, [-1, 1] passes.
        if (v[0] >= v[1]) return r.Fail(*range, "range must be [min, max] with min below max");
        out.minValue = v[0];
        out.maxValue = v[1];
    }
    return true;
}

// Accepts a slot in two forms, a table with a group key or a bare threat table. Both fill
// out.threats; out.group tells them apart, so a group of one is still a group.
bool ReadSlot(Reader& r, const toml::node& node, const std::string& where, SlotSpec& out) {
    const toml::table* t = node.as_table();
    // t is null when the slot is not a table; that case falls through to ReadThreat, which reports
    // it.
    if (t && t->contains("group")) {
        if (!r.OnlyKeys(*t, {"group"}, where)) return false;
        const toml::node& g = *t->get("group");
        const toml::array* a = g.as_array();
        if (!a || a->empty()) return r.Fail(g, "group must be a list of one or more threats");
        if (a->size() > kMaxGroup)
            return r.Fail(g, "group must have at most " + std::to_string(kMaxGroup) +
                                 " threats; found " + std::to_string(a->size()));
        out.group = true;
        out.threats.resize(a->size());
        // Groups cannot nest, since each member goes straight to ReadThreat, which does not list
        // group among its keys. Messages count threats from 1, but slots from 0 to match the wall
        // piece index.
        for (size_t i = 0; i < a->size(); ++i)
            if (!ReadThreat(r, *a->get(i), where + ", threat " + std::to_string(i + 1),
                            out.threats[i]))
                return false;
        return true;
    }
    out.group = false;
    out.threats.resize(1);
    return ReadThreat(r, node, where, out.threats[0]);
}

// Reads one level, stopping at the first mistake. index counts from 0 while messages count from 1.
// Unlike a threat's optional keys, all five keys here must be present.
bool ReadLevel(Reader& r, const toml::node& node, int index, int pieces, LevelSpec& out) {
    const std::string what = "level " + std::to_string(index + 1);
    const toml::table* t = node.as_table();
    if (!t) return r.Fail(node, what + " must be a table");
    if (!r.OnlyKeys(*t, {"wall", "crazyWall", "maxThreats", "threatChance", "threats"}, what))
        return false;
    if (!r.Colour(*t, "wall", what, out.wall)) return false;
    if (!r.Colour(*t, "crazyWall", what, out.crazyWall)) return false;
    if (!r.Int(*t, "maxThreats", what, 0, pieces, out.maxThreats)) return false;
    if (!r.Int(*t, "threatChance", what, 0, 100, out.threatChance)) return false;

    const toml::node* threats = t->get("threats");
    if (!threats) return r.Fail(*t, what + " has no threats");
    const toml::array* a = threats->as_array();
    if (!a) return r.Fail(*threats, "threats must be a list, found " + Reader::TypeName(*threats));
    // Slot i belongs to wall piece i, so a shorter list would leave a piece without a slot. Extra
    // slots are accepted: with 8 pieces, 8 to 64 entries pass.
    if (static_cast<int>(a->size()) < pieces)
        return r.Fail(*threats, "threats must have at least " + std::to_string(pieces) +
                                    " slots, one per wall piece; found " +
                                    std::to_string(a->size()));
    if (a->size() > kMaxSlots)
        return r.Fail(*threats, "threats must have at most " + std::to_string(kMaxSlots) +
                                    " slots; found " + std::to_string(a->size()));
    out.slots.resize(a->size());
    for (size_t i = 0; i < a->size(); ++i)
        if (!ReadSlot(r, *a->get(i), what + ", slot " + std::to_string(i), out.slots[i]))
            return false;
    return true;
}

}  // namespace

// Takes hex digits in either case. out is written only once the whole text has passed.
bool ParseColour(std::string_view text, glm::vec4& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // The fourth component stays 1 when the text has six digits, which makes the colour opaque.
    float c[4] = {1, 1, 1, 1};
    // i is the index just before each digit pair: 0, 2, 4, and also 6 when the length is 9. With
    // length 7 the loop ends at i = 6, so text[i + k] stays inside the text.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int v = 0;
        for (size_t k = 1; k <= 2; ++k) {
            const char ch = text[i + k];
            int d;
            if (ch >= '0' && ch <= '9')
                d = ch - '0';
            else if (ch >= 'a' && ch <= 'f')
                d = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F')
                d = ch - 'A' + 10;
            else
                return false;
            // For the pair "2b", v goes 0, 2, then 2 * 16 + 11 = 43, stored as 43 / 255, about
            // 0.169.
            v = v * 16 + d;
        }
        c[i / 2] = static_cast<float>(v) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Checks syntax, then top-level keys, then [segment], then the levels, which need the piece count.
// The first mistake ends the parse, and no partial LevelFile is returned.
platform::Result<LevelFile> ParseLevels(std::string_view text, const std::string& fileName) {
    Reader r(fileName);
    LevelFile file;
    const auto fail = [&r] { return platform::Result<LevelFile>::Fail(r.error()); };
    toml::table root;
    if (!r.Parse(text, root)) return fail();
    if (!r.OnlyKeys(root, {"segment", "level"}, "the file")) return fail();

    const toml::node* segment = root.get("segment");
    if (!segment || !segment->is_table()) {
        r.Fail(toml::source_region{{1, 1}, {1, 1}, {}}, "the file has no [segment] table");
        return fail();
    }
    if (!r.OnlyKeys(*segment->as_table(), {"pieces"}, "[segment]")) return fail();
    // Equal bounds make 8 the only accepted value, matching the eight entries of kWallPositions
    // and kSlotRoll.
    if (!r.Int(*segment->as_table(), "pieces", "[segment]", 8, 8, file.pieces)) return fail();

    const toml::node* levels = root.get("level");
    const toml::array* a = levels ? levels->as_array() : nullptr;
    // A single [level] table is not an array, so it is refused here just like a missing or empty
    // list.
    if (!a || a->empty()) {
        r.Fail(levels ? levels->source() : toml::source_region{{1, 1}, {1, 1}, {}},
               "the file has no [[level]] tables");
        return fail();
    }
    if (a->size() > kMaxLevels) {
        // Points at the first table over the limit, index 1000; it exists because the size is
        // above kMaxLevels.
        r.Fail(*a->get(kMaxLevels), "the file has " + std::to_string(a->size()) +
                                        " [[level]] tables; at most " + std::to_string(kMaxLevels));
        return fail();
    }
    file.levels.resize(a->size());
    for (size_t i = 0; i < a->size(); ++i)
        if (!ReadLevel(r, *a->get(i), static_cast<int>(i), file.pieces, file.levels[i]))
            return fail();
    return file;
}

// A failed read returns ReadTextFile's message as it is; otherwise the path becomes the file name
// in parse messages.
platform::Result<LevelFile> LoadLevels(const std::filesystem::path& path) {
    const auto text = platform::ReadTextFile(path, "level file", kMaxFileBytes);
    if (!text) return platform::Result<LevelFile>::Fail(text.error());
    return ParseLevels(*text, path.string());
}

}  // namespace content
