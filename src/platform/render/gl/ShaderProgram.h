// ShaderProgram: one linked GL program built from shader files, with its uniforms looked up once.
//
// GlRenderer builds its programs in Init, on the thread that owns the GL context. The files in
// the shader folder carry no #version line: Build puts the one for desktop GL 3.3 core or for
// GLES 3.0 (with default precisions) in front, then any shared snippets, then the file, so one
// source serves both. Build returns false with one line naming the file and the compiler's or
// linker's message. Uniform locations are cached by name; an unknown name is -1, which GL
// ignores when set, so a shader may leave out what it does not read.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace render {
class ShaderGlobals;
}

namespace gl {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // vertexFile and fragmentFile are names inside dir; snippets (also in dir) go before both.
    bool Build(const std::string& dir, const std::string& vertexFile,
               const std::string& fragmentFile, const std::vector<std::string>& snippets, bool gles,
               std::string& error);

    void Use() const;
    unsigned id() const { return program_; }
    int Location(std::string_view name);

    void Set(std::string_view name, float v);
    void Set(std::string_view name, int v);
    void Set(std::string_view name, const glm::vec2& v);
    void Set(std::string_view name, const glm::vec3& v);
    void Set(std::string_view name, const glm::vec4& v);
    void Set(std::string_view name, const glm::mat4& v);
    // Every global this program declares a uniform for; the program must be in use.
    void SetGlobals(const render::ShaderGlobals& globals);

  private:
    unsigned program_ = 0;
    std::map<std::string, int, std::less<>> locations_;
};

}  // namespace gl
