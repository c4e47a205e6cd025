#pragma once
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/core/World.h"

// Small helpers the script driver's files share: its commands, conditions and
// field paths.
namespace script_detail {

// A whole finite number, nothing after it.
bool parse_number(std::string_view text, double& out);
std::string quote_text(const std::string& s);
// A value as a message shows it: strings quoted.
std::string shown(const Value& v);
// Empty, or why `field` is not [TARGET#]Class.field.
std::string check_field_syntax(std::string_view field);

// Visits every object of the awake scenes, in load then scene order.
template <class F>
void each_object(const World& world, F&& f) {
    for (const auto& s : world.scenes()) {
        if (s->awake()) {
            s->visit(f);
        }
    }
}

}  // namespace script_detail
