/*
 * Compiles a vertex and a fragment source, links them into one program and hands back the driver's
 * log as the reason when a step fails. The program belongs to the object and goes with it, so the
 * context must still be current at destruction.
 */
#include "platform/render/gl/ShaderProgram.h"

#include <vector>

namespace wy::render::gl {
namespace {

// Returns 0 on failure, with the log copied out and the shader already deleted, so the caller has
// nothing to release.
GLuint Compile(GLenum kind, const char* source, std::string& log) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so the text is a valid empty string even when the driver
        // reports a length of 0.
        std::vector<char> text(size_t(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        log = text.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

bool ShaderProgram::Build(const std::string& name, const char* vs, const char* fs, std::string& error) {
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    if (!v) {
        error = "shader " + name + " (vertex): " + log;
        return false;
    }
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        error = "shader " + name + " (fragment): " + log;
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // GL only marks an attached shader for deletion and frees it with the program, so this is
    // right whether or not the link worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(size_t(std::max(length, 1)));
        glGetProgramInfoLog(id_, length, nullptr, text.data());
        error = "shader " + name + " (link): " + text.data();
        // id_ still holds the unlinked program here; the destructor deletes it.
        return false;
    }
    return true;
}

}  // namespace wy::render::gl
