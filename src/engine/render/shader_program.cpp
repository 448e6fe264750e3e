/*
 * Turns a pair of GLSL texts into a linked program and reports failures as text. Build puts the
 * defines into each source, compiles both stages and links them, and stores the program only once
 * all of that has succeeded. A failed Build therefore leaves the object empty, even if it held a
 * program before. The calls need a current GL context, the destructor's included when a program is
 * held.
 */
#include "engine/render/shader_program.hpp"

#include <vector>

namespace engine {

namespace gl {
// glGetError hands back one recorded error at a time and clears it, so the loop runs until none is
// left. An empty result means there was no error; two may give "GL_INVALID_ENUM,
// GL_INVALID_VALUE".
std::string TakeErrors() {
    std::string out;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (!out.empty()) out += ", ";
        switch (e) {
            case GL_INVALID_ENUM:
                out += "GL_INVALID_ENUM";
                break;
            case GL_INVALID_VALUE:
                out += "GL_INVALID_VALUE";
                break;
            case GL_INVALID_OPERATION:
                out += "GL_INVALID_OPERATION";
                break;
            case GL_INVALID_FRAMEBUFFER_OPERATION:
                out += "GL_INVALID_FRAMEBUFFER_OPERATION";
                break;
            case GL_OUT_OF_MEMORY:
                out += "GL_OUT_OF_MEMORY";
                break;
            default:
                out += "GL error " + std::to_string(e);
                break;
        }
    }
    return out;
}
}  // namespace gl

namespace {
/// `source` with `defines` after its first line (GLSL wants #version before anything else).
std::string WithDefines(const char* source, const std::string& defines) {
    std::string text = source;
    if (defines.empty()) return text;
    const size_t lineEnd = text.find('\n');
    // The defines need their own closing newline, or the second source line would join the last of
    // them. A source without a newline gets them at its end.
    text.insert(lineEnd == std::string::npos ? text.size() : lineEnd + 1, defines);
    return text;
}

GLuint Compile(GLenum type, const std::string& text, std::string& log) {
    GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The length reported by GL counts the closing zero. At least one zeroed char is kept, so
        // an empty log still reads as an empty string.
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        log = text.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    Release();
}

void ShaderProgram::Release() {
    if (program_) glDeleteProgram(program_);
    // Back to 0, so that releasing twice deletes nothing and valid() turns false.
    program_ = 0;
}

bool ShaderProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                          std::string& error, const std::string& defines) {
    Release();
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, WithDefines(vertexSource, defines), log);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, WithDefines(fragmentSource, defines), log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader still attached is only marked for deletion and goes with its program, so the link
    // failure path below has just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, length, nullptr, text.data());
        error = std::string(name) + " link: " + text.data();
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    return true;
}

GLint ShaderProgram::Uniform(const char* uniformName) const {
    return program_ ? glGetUniformLocation(program_, uniformName) : -1;
}

}  // namespace engine
