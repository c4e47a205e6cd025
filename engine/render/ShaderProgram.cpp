/*
 * Turns vertex and fragment source into a linked GL program and hands out its uniform locations.
 * load_shader_files() reads both files, puts in the defines and calls build(), which compiles each
 * stage, fixes the attribute slots and links. Reasons for a failure travel up through an error
 * string, and load_shader_files() logs them. Locations are looked up on first request and kept
 * until the next successful build().
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"

namespace {

// The info log of a shader or a program, fetched with its pair of GL queries.
template <class GetIv, class GetLog>
std::string info_log(GLuint object, GetIv get_iv, GetLog get_log) {
    // The length GL reports counts the closing zero and is 0 when there is no log. Keeping at
    // least one zeroed byte makes the result an empty string then.
    GLint length = 0;
    get_iv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(size_t(std::max(length, 1)));
    get_log(object, GLsizei(log.size()), nullptr, log.data());
    return log.data();
}

GLuint compile(GLenum stage, const std::string& source, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (error) {
            *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     " shader: " + info_log(shader, glGetShaderiv, glGetShaderInfoLog);
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_) {
        glDeleteProgram(program_);
    }
}

bool ShaderProgram::build(const std::string& vertex_source, const std::string& fragment_source, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs) {
        return false;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Slots take effect at link time, so they are bound before glLinkProgram. Vertex layouts rely
    // on the numbers: StaticBatches feeds 0, 1, 2, 3 and 5.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_normal");
    glBindAttribLocation(program, 2, "a_uv");
    glBindAttribLocation(program, 3, "a_color");
    glBindAttribLocation(program, 4, "a_tangent");
    glBindAttribLocation(program, 5, "a_uv1");
    glBindAttribLocation(program, 6, "a_joints");
    glBindAttribLocation(program, 7, "a_weights");
    glBindAttribLocation(program, 8, "a_chart");
    glLinkProgram(program);
    // Still attached, the shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) {
            *error = "link: " + info_log(program, glGetProgramiv, glGetProgramInfoLog);
        }
        glDeleteProgram(program);
        return false;
    }
    // Replaced only after a good link, so a failed rebuild leaves the former program and its
    // locations in use. A new link may number the uniforms differently, hence the cleared cache.
    if (program_) {
        glDeleteProgram(program_);
    }
    program_ = program;
    locations_.clear();
    return true;
}

void ShaderProgram::use() const {
    glUseProgram(program_);
}

int ShaderProgram::location(std::string_view name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) {
        return it->second;
    }
    int loc = glGetUniformLocation(program_, std::string(name).c_str());
    // A -1 is cached too, so an absent uniform costs one GL query per build.
    locations_.emplace(std::string(name), loc);
    return loc;
}

bool read_text_file(const std::string& path, std::string& out, std::string* error) {
    std::string err;
    if (!read_file_text(path, kMaxShaderBytes, out, err)) {
        if (error) {
            *error = std::move(err);
        }
        return false;
    }
    return true;
}

bool load_shader_files(ShaderProgram& program, const std::string& content_dir, const std::string& vertex_file,
                       const std::string& fragment_file, const std::string& defines) {
    std::string vs, fs, error;
    std::string vpath = content_dir + "/shaders/" + vertex_file;
    std::string fpath = content_dir + "/shaders/" + fragment_file;
    if (!read_text_file(vpath, vs, &error) || !read_text_file(fpath, fs, &error)) {
        Log::error("renderer: cannot read shader: " + error);
        return false;
    }
    if (!defines.empty()) {
        // After the #version line, which must stay first.
        for (std::string* source : {&vs, &fs}) {
            // The defines go in verbatim and must bring their own line ends. With "#version 330"
            // as the first line, the newline is at 12 and they start at 13; a source without a
            // newline gets them at its end.
            size_t line_end = source->find('\n');
            source->insert(line_end == std::string::npos ? source->size() : line_end + 1, defines);
        }
    }
    if (!program.build(vs, fs, &error)) {
        Log::error("renderer: shader " + vertex_file + " + " + fragment_file + ": " + error);
        return false;
    }
    return true;
}
