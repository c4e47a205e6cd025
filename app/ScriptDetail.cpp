/*
 * Reads numbers and checks the shape of field paths for the script's commands and conditions, and
 * renders values for their messages.
 */
#include "app/ScriptDetail.h"

#include <cmath>
#include <cstdlib>

namespace script_detail {

bool parse_number(std::string_view text, double& out) {
    if (text.empty()) {
        return false;
    }
    std::string copy(text);
    char* end = nullptr;
    // strtod needs a terminated string, hence the copy. It stops at the first character it cannot
    // use, so 5s leaves end on the s and is refused; out is written even then.
    out = std::strtod(copy.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

std::string quote_text(const std::string& s) {
    return "\"" + s + "\"";
}

std::string shown(const Value& v) {
    if (std::holds_alternative<std::string>(v.data)) {
        return quote_text(v.to_string());
    }
    return v.to_string();
}

std::string check_field_syntax(std::string_view field) {
    size_t hash = field.find('#');
    std::string_view rest = hash == std::string_view::npos ? field : field.substr(hash + 1);
    // The dot is looked for after the first #, so a target may contain dots: A.b#C.d splits into
    // target A.b, class C and field d.
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) {
        return "'" + std::string(field) + "' is not a field ([TARGET#]Class.field)";
    }
    if (hash == std::string_view::npos && rest.substr(0, dot) == "Object") {
        return "'" + std::string(field) + "': the Object pseudo-class needs a target (TARGET#Object.field)";
    }
    if (hash == 0) {
        return "'" + std::string(field) + "': empty target before '#'";
    }
    return {};
}

}  // namespace script_detail
