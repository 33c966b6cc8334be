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

GLuint compile(std::string_view name, GLenum stage, std::string_view source,
               std::string_view defines) {
    // The #version line must come first.
    const size_t newline = source.find('\n');
    const size_t versionEnd = newline == std::string_view::npos ? source.size() : newline + 1;
    const std::string_view parts[] = {source.substr(0, versionEnd), defines,
                                      source.substr(versionEnd)};
    const char* texts[3];
    GLint lengths[3];
    for (int i = 0; i < 3; ++i) {
        texts[i] = parts[i].empty() ? "" : parts[i].data();
        lengths[i] = static_cast<GLint>(parts[i].size());
    }
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 3, texts, lengths);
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

// Mesa builds the GLSL compiler's library of built-in functions on the first compile and keeps
// it, about 6 MB, until it is told to let go. A scene builds only a handful of programs, so
// building that library again for each (a few milliseconds) costs less than holding it all
// game; freed between builds, its memory also serves what the level loads next instead of
// adding to the peak.
void releaseCompiler() {
    if (glCanReleaseShaderCompiler())
        glReleaseShaderCompiler();
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::build(std::string_view name, const char* vertexSource,
                                            const char* fragmentSource, std::string_view defines) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource, defines);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource, defines);
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        releaseCompiler();
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The linked program needs its stages no longer. A stage deleted while still attached is
    // only marked, and the driver keeps it for as long as the program lives.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    releaseCompiler();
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
