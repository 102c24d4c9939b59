// ShaderProgram: compiling and linking shader files for desktop GL or GLES, and setting uniforms.
#include "platform/render/gl/ShaderProgram.h"

#include "platform/render/gl/GlApi.h"

#include <fstream>
#include <sstream>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/ShaderGlobals.h"

namespace gl {

namespace {

// Turns shader files into a linked GL program and feeds its uniforms. Build reads and joins the
// sources, compiles both stages and links them, and replaces the program it holds only once all
// that has worked, so a failed rebuild keeps the old one. Set and SetGlobals find locations
// through a cache that belongs to the current program and is emptied when it is replaced. They
// write to whichever program GL has in use, so Use must come first; a successful Build also leaves
// its program in use.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Shaders and programs have separate query functions, and program picks between them. The length
// GL reports counts the closing zero, which the trimming below removes along with trailing line
// ends and spaces. An object with no log gives an empty string.
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        if (program)
            glGetProgramInfoLog(object, length, nullptr, log.data());
        else
            glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n' || log.back() == ' '))
        log.pop_back();
    // One line: the compiler may say several things.
    for (char& c : log)
        if (c == '\n') c = ' ';
    return log;
}

// Returns 0 on failure, with the shader already deleted and error filled in, so the caller has
// nothing to clean up. Otherwise the caller owns the shader.
GLuint Compile(GLenum stage, const std::string& source, const std::string& file,
               std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    // The null lengths tell GL that the text ends at its zero byte. GL copies the source during
    // this call, so the string need not outlive it.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = file + ": " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const std::string& dir, const std::string& vertexFile,
                          const std::string& fragmentFile, const std::vector<std::string>& snippets,
                          bool gles, std::string& error) {
    // The version line has to come before any other code in a shader, which is why the prefix
    // leads. GLES also has no default float precision in fragment shaders, so it is given here.
    std::string prefix = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                              : "#version 330 core\n";
    std::string vertexPrefix = prefix;
    for (const std::string& s : snippets) {
        std::string text;
        if (!ReadFile(dir + "/" + s, text)) {
            error = dir + "/" + s + ": cannot read the shader file";
            return false;
        }
        // Snippets join the vertex source only; the fragment source gets just the prefix. The
        // added line end keeps a snippet without one from running into the next text.
        vertexPrefix += text + "\n";
    }
    std::string vs, fs;
    const std::string vsPath = dir + "/" + vertexFile, fsPath = dir + "/" + fragmentFile;
    if (!ReadFile(vsPath, vs)) {
        error = vsPath + ": cannot read the shader file";
        return false;
    }
    if (!ReadFile(fsPath, fs)) {
        error = fsPath + ": cannot read the shader file";
        return false;
    }
    GLuint v = Compile(GL_VERTEX_SHADER, vertexPrefix + vs, vsPath, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, prefix + fs, fsPath, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and lives until its program goes, so both can
    // be let go here whether or not the link worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = vsPath + " + " + fragmentFile + ": link failed: " + InfoLog(p, true);
        glDeleteProgram(p);
        return false;
    }
    if (program_) glDeleteProgram(program_);
    program_ = p;
    // Another program may give the same name another location, so cached numbers must not outlive
    // the old one.
    locations_.clear();
    // GL starts matrices at zero; a global matrix never set reads as the identity.
    glUseProgram(p);
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    const glm::mat4 identity(1.0f);
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        // glUniform calls act on the program in use, hence the glUseProgram above. A matrix left
        // at zero would collapse every point it transforms.
        if (type == GL_FLOAT_MAT4)
            glUniformMatrix4fv(glGetUniformLocation(p, name), 1, GL_FALSE,
                               glm::value_ptr(identity));
    }
    return true;
}

void ShaderProgram::Use() const {
    glUseProgram(program_);
}

// The map compares with std::less<>, so a string_view is looked up without building a string; one
// is built only on the first miss. A location of -1 is cached too, so an absent name costs one GL
// query, not one per frame.
int ShaderProgram::Location(std::string_view name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const int loc = glGetUniformLocation(program_, std::string(name).c_str());
    locations_.emplace(std::string(name), loc);
    return loc;
}

void ShaderProgram::Set(std::string_view name, float v) {
    glUniform1f(Location(name), v);
}
void ShaderProgram::Set(std::string_view name, int v) {
    glUniform1i(Location(name), v);
}
void ShaderProgram::Set(std::string_view name, const glm::vec2& v) {
    glUniform2fv(Location(name), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(std::string_view name, const glm::vec3& v) {
    glUniform3fv(Location(name), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(std::string_view name, const glm::vec4& v) {
    glUniform4fv(Location(name), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(std::string_view name, const glm::mat4& v) {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(v));
}

void ShaderProgram::SetGlobals(const render::ShaderGlobals& globals) {
    // Names never set keep the defaults the globals promise: 0 and the identity.
    for (const auto& [name, v] : globals.floats())
        if (const int loc = Location(name); loc >= 0) glUniform1f(loc, v);
    for (const auto& [name, v] : globals.vectors())
        if (const int loc = Location(name); loc >= 0) glUniform4fv(loc, 1, glm::value_ptr(v));
    for (const auto& [name, v] : globals.matrices())
        if (const int loc = Location(name); loc >= 0)
            glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(v));
}

}  // namespace gl
