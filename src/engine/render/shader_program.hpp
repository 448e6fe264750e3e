#pragma once
// A linked GLSL ES 3.00 program. Uniform locations are looked up once, when the program is built,
// so that drawing never touches strings.

#include <string>

#include "engine/render/gl.hpp"

namespace engine {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; on failure returns false and sets `error` to the compiler's log,
    /// prefixed with `name`. `defines` (lines of "#define ...") goes in both sources right after
    /// their first line, the #version line.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
               const std::string& defines = {});
    void Release();
    bool valid() const { return program_ != 0; }
    GLuint id() const { return program_; }
    void Use() const { glUseProgram(program_); }
    /// -1 when the program has no such active uniform (setting -1 is a no-op in GL).
    GLint Uniform(const char* uniformName) const;

  private:
    GLuint program_ = 0;
};

}  // namespace engine
