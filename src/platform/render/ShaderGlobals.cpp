// ShaderGlobals: three tables of named values.
#include "platform/render/ShaderGlobals.h"

namespace render {

namespace {

// The table's std::less<> lets find() compare a string_view with the stored keys directly, so a
// std::string is built only the first time a name is set, not on each later update.
template <class T>
void Set(ShaderGlobals::Table<T>& table, std::string_view name, const T& value) {
    if (auto it = table.find(name); it != table.end())
        it->second = value;
    else
        table.emplace(std::string(name), value);
}

// Returns by value, so the temporary defaults the getters pass as absent need not outlive the
// call. Looking up an unknown name does not add it to the table.
template <class T>
T Get(const ShaderGlobals::Table<T>& table, std::string_view name, const T& absent) {
    auto it = table.find(name);
    return it != table.end() ? it->second : absent;
}

}  // namespace

void ShaderGlobals::SetGlobalFloat(std::string_view name, float value) {
    Set(floats_, name, value);
}
float ShaderGlobals::GetGlobalFloat(std::string_view name) const {
    return Get(floats_, name, 0.0f);
}
void ShaderGlobals::SetGlobalVector(std::string_view name, const glm::vec4& value) {
    Set(vectors_, name, value);
}
glm::vec4 ShaderGlobals::GetGlobalVector(std::string_view name) const {
    return Get(vectors_, name, glm::vec4(0.0f));
}
void ShaderGlobals::SetGlobalMatrix(std::string_view name, const glm::mat4& value) {
    Set(matrices_, name, value);
}
glm::mat4 ShaderGlobals::GetGlobalMatrix(std::string_view name) const {
    return Get(matrices_, name, glm::mat4(1.0f));
}

}  // namespace render
