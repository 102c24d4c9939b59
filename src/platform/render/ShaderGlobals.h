// ShaderGlobals: named values every shader can read (_HORIZON, _BEND_X, _Camera2World, ...).
//
// The engine owns one. Behaviours set values during their frame steps (main thread); the
// renderer reads them all while drawing in phase 8 and hands them to every shader that declares
// a uniform of that name. A name that was never set reads 0 (floats), the zero vector (vectors)
// or the identity (matrices). Floats, vectors and matrices are separate name spaces.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace render {

class ShaderGlobals {
  public:
    template <class T>
    using Table = std::map<std::string, T, std::less<>>;

    void SetGlobalFloat(std::string_view name, float value);
    float GetGlobalFloat(std::string_view name) const;
    void SetGlobalVector(std::string_view name, const glm::vec4& value);
    glm::vec4 GetGlobalVector(std::string_view name) const;
    void SetGlobalMatrix(std::string_view name, const glm::mat4& value);
    glm::mat4 GetGlobalMatrix(std::string_view name) const;

    // Everything set so far, for the renderer to upload.
    const Table<float>& floats() const { return floats_; }
    const Table<glm::vec4>& vectors() const { return vectors_; }
    const Table<glm::mat4>& matrices() const { return matrices_; }

  private:
    Table<float> floats_;
    Table<glm::vec4> vectors_;
    Table<glm::mat4> matrices_;
};

}  // namespace render
