// TomlReader: what the readers of our .toml files share: the first mistake, placed at its line
// and column ("file:line:column: message"), and the check that a table holds only known keys.
//
// Included only by the .cpp files that parse with toml++ (level and config files).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "platform/Excerpt.h"

namespace content {

// Collects the first mistake; every check returns false once one is found.
class TomlReader {
  public:
    explicit TomlReader(std::string fileName) : file_(std::move(fileName)) {}

    // The whole text as a table; false (with the parser's mistake, placed) when it is not TOML.
    bool Parse(std::string_view text, toml::table& root) {
        try {
            root = toml::parse(text, file_);
            return true;
        } catch (const toml::parse_error& e) {
            // The parser quotes what it saw, which may be a line break or any other byte.
            return Fail(e.source(), platform::Excerpt(e.description(), 0, 300));
        }
    }

    bool Fail(const toml::source_region& where, const std::string& message) {
        if (error_.empty())
            error_ = file_ + ":" + std::to_string(where.begin.line) + ":" +
                     std::to_string(where.begin.column) + ": " + message;
        return false;
    }
    bool Fail(const toml::node& node, const std::string& message) {
        return Fail(node.source(), message);
    }
    // A table's own region is not always its header's (toml++ gives a [[level]] table the place
    // where it was closed), so a table is placed at its first key.
    bool Fail(const toml::table& t, const std::string& message) {
        toml::source_region where = t.source();
        bool first = true;
        for (const auto& [key, node] : t) {
            const auto& b = node.source().begin;
            if (first || b.line < where.begin.line ||
                (b.line == where.begin.line && b.column < where.begin.column))
                where = key.source();
            first = false;
        }
        return Fail(where, message);
    }
    const std::string& error() const { return error_; }

    // Keys the table may hold; anything else is a typo worth stopping for.
    bool OnlyKeys(const toml::table& t, std::initializer_list<std::string_view> allowed,
                  const std::string& what) {
        for (const auto& [key, node] : t) {
            bool known = false;
            for (auto a : allowed)
                known |= key.str() == a;
            if (!known) {
                std::string list;
                for (auto a : allowed)
                    list += (list.empty() ? "" : ", ") + std::string(a);
                return Fail(node, "unknown key " + platform::Excerpt(key.str()) + " in " + what +
                                      " (expected " + list + ")");
            }
        }
        return true;
    }

    // How a message names the kind of value it found.
    static std::string TypeName(const toml::node& n) {
        switch (n.type()) {
            case toml::node_type::string:
                return "text";
            case toml::node_type::integer:
                return "a whole number";
            case toml::node_type::floating_point:
                return "a number with a fraction";
            case toml::node_type::boolean:
                return "true/false";
            case toml::node_type::array:
                return "a list";
            case toml::node_type::table:
                return "a table";
            default:
                return "a date or time";
        }
    }

  private:
    std::string file_;
    std::string error_;
};

}  // namespace content
