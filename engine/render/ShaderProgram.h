#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// A linked GL program with its uniform locations cached by name. Needs a
// current GL context for its whole life.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure keeps nothing and says why in error.
    bool build(const std::string& vertex_source, const std::string& fragment_source, std::string* error);
    bool valid() const { return program_ != 0; }
    uint32_t id() const { return program_; }
    void use() const;
    // -1 when the program has no such uniform (unused ones are optimised away).
    int location(std::string_view name);

private:
    uint32_t program_ = 0;
    std::map<std::string, int, std::less<>> locations_;
};

// A shader source is at most this large.
inline constexpr size_t kMaxShaderBytes = 1u << 20;

// The whole file into out; false, with the reason in error, when it is not a
// regular file of at most kMaxShaderBytes or cannot be read.
bool read_text_file(const std::string& path, std::string& out, std::string* error = nullptr);

// Builds program from two files of content_dir/shaders, with defines put in
// right after the fragment shader's #version line. A failure is logged.
bool load_shader_files(ShaderProgram& program, const std::string& content_dir, const std::string& vertex_file,
                       const std::string& fragment_file, const std::string& defines = {});
