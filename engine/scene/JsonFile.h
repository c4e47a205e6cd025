#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// Reading content files: the whole file as text, and JSON with comments whose
// syntax errors name the file, line and column.
namespace json_file {

// A content text file is at most this large (the largest scene is a few
// hundred kilobytes).
inline constexpr size_t kMaxTextBytes = 16u << 20;

// The file's bytes, or nullopt with err saying why (not a regular file, larger
// than max_bytes, unreadable).
std::optional<std::string> read_text(const std::string& path, std::string& err, size_t max_bytes = kMaxTextBytes);

// "LINE:COLUMN" of a byte offset, both counted from 1.
std::string line_col(const std::string& text, size_t byte);

// Parses JSON with // and /* */ comments. On a syntax error returns false and
// sets err to "FILE:LINE:COLUMN: syntax error: ...".
bool parse(const std::string& text, const std::string& file, nlohmann::json& out, std::string& err);

// A number that fits a float (finite, in range), or false.
bool to_float(const nlohmann::json& j, float& out);
// A whole number that fits an int (2.0 counts), or false.
bool to_int(const nlohmann::json& j, long long& out);

// read_text then parse.
bool load(const std::string& path, nlohmann::json& out, std::string& err);

// The kind of a JSON value for messages ("a string", "an array", ...).
std::string kind_of(const nlohmann::json& j);

}  // namespace json_file
