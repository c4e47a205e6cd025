/*
 * Reads content text, parses it as JSON and converts numbers with range checks, reporting faults
 * through return values and message strings. load chains read_text and parse; callers that already
 * hold the text start at parse. The library's exceptions are caught in parse and reworded there,
 * with line_col turning its byte offset into a position. to_float, to_int and kind_of work on
 * values already parsed.
 */
#include "engine/scene/JsonFile.h"

#include <climits>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/FileBytes.h"

namespace json_file {

std::optional<std::string> read_text(const std::string& path, std::string& err, size_t max_bytes) {
    std::string text;
    if (!read_file_text(path, max_bytes, text, err)) {
        return std::nullopt;
    }
    return text;
}

std::string line_col(const std::string& text, size_t byte) {
    size_t line = 1;
    size_t col = 1;
    // Columns count bytes, so a two-byte UTF-8 character advances by two. In "a\nbc" offset 3
    // gives "2:2"; an offset past the end stops at the end.
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

bool parse(const std::string& text, const std::string& file, nlohmann::json& out, std::string& err) {
    try {
        // The arguments after the text mean no callback, throw on errors, and skip comments.
        out = nlohmann::json::parse(text, nullptr, true, true);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The library's text carries its own position prefix; keep only the reason.
        std::string what = e.what();
        // The search starts at "parse error" so that an earlier colon cannot match; if either text
        // is absent the whole message is kept.
        size_t colon = what.find(": ", what.find("parse error"));
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        // The library counts bytes from 1 and uses 0 for no position, so the test keeps the
        // subtraction from wrapping.
        err = file + ":" + line_col(text, e.byte ? e.byte - 1 : 0) + ": syntax error: " + reason;
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e999") is reported without a position.
        std::string what = e.what();
        size_t bracket = what.find("] ");
        err = file + ": syntax error: " + (bracket == std::string::npos ? what : what.substr(bracket + 2));
        return false;
    }
}

bool load(const std::string& path, nlohmann::json& out, std::string& err) {
    auto text = read_text(path, err);
    return text && parse(*text, path, out, err);
}

bool to_float(const nlohmann::json& j, float& out) {
    if (!j.is_number()) {
        return false;
    }
    double d = j.get<double>();
    // Compared as a double before narrowing: 1e39 is finite here but does not fit a float.
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) {
        return false;
    }
    out = float(d);
    return true;
}

bool to_int(const nlohmann::json& j, long long& out) {
    if (j.is_number_integer()) {
        // Tested before the signed read, where 18446744073709551615 would become -1 and pass the
        // final range check.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > (unsigned long long)INT_MAX) {
            return false;
        }
        out = j.get<long long>();
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        // A fraction differs from its floor (2.5 against 2), and the size test must precede the
        // cast, which is undefined for values out of range.
        if (d != std::floor(d) || std::abs(d) > INT_MAX) {
            return false;
        }
        out = (long long)d;
    } else {
        return false;
    }
    return out >= INT_MIN && out <= INT_MAX;
}

std::string kind_of(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::string:
            // dump adds the quotes and escapes, so a line break inside the string cannot split the
            // message.
            return "the string " + j.dump();
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "the number " + j.dump();
        default:
            return "a value";
    }
}

}  // namespace json_file
