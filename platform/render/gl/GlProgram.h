#pragma once

// One linked shader program. Shaders are written in GLSL ES 3.00, which both the phones' ES 3
// contexts and the desktop core contexts compile, so one set of sources serves every build.

#include "platform/render/gl/GlApi.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace gs {

class GlProgram {
public:
    // Compiles and links; null (and the compiler's log in the error log) when that fails.
    // `defines` ("#define NAME\n" lines) go in after each source's #version line, so one
    // source builds the variants a draw picks between.
    static std::unique_ptr<GlProgram> build(std::string_view name, const char* vertexSource,
                                            const char* fragmentSource,
                                            std::string_view defines = {});
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const { glUseProgram(id); }
    // -1 for a uniform the program does not have (or that the compiler dropped).
    GLint uniform(const std::string& name);

private:
    explicit GlProgram(GLuint program) : id(program) {}

    GLuint id;
    std::unordered_map<std::string, GLint> locations;
};

}  // namespace gs
