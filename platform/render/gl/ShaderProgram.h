#pragma once
#include <string>

#include "platform/render/gl/Gl.h"

namespace wy::render::gl {

// A linked GLSL 300 es program; vertex inputs take their locations from the source.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

}  // namespace wy::render::gl
