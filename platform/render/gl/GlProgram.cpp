/*
 * Compiles a vertex and a fragment shader, links them into a program that owns its GL object, and
 * looks up uniform locations through a cache. Failures are logged with the driver's text and come
 * back as null, with the GL objects made on the way deleted.
 */
#include "platform/render/gl/GlProgram.h"

#include "platform/core/Log.h"

#include <vector>

namespace gs {

namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing zero. At least one zeroed char is kept, so an empty
    // log reads as an empty string.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

// Returns 0 on failure, which GL never uses as a shader name.
GLuint compile(std::string_view name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log::error("renderer: shader '{}' ({}) does not compile: {}", name,
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", infoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::build(std::string_view name, const char* vertexSource,
                                            const char* fragmentSource) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        // Both stages were compiled before this check, so errors in either are logged together.
        // Deleting name 0 does nothing.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        log::error("renderer: shader '{}' does not link: {}", name, infoLog(program, true));
        glDeleteProgram(program);
        return nullptr;
    }
    return std::unique_ptr<GlProgram>(new GlProgram(program));
}

GlProgram::~GlProgram() {
    glDeleteProgram(id);
}

GLint GlProgram::uniform(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end())
        return it->second;
    GLint at = glGetUniformLocation(id, name.c_str());
    // A missing uniform's -1 is stored too, so the driver is asked once per name.
    locations.emplace(name, at);
    return at;
}

}  // namespace gs
