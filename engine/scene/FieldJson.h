#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Reflection.h"

// Finds the object (and component, for "path#Class") a reference names; on
// failure returns nullopt and says why in err.
using ReferenceResolver = std::function<std::optional<ObjectHandle>(std::string_view reference, std::string& err)>;

// The one conversion from content JSON to a field Value, by the field's kind:
// bool, int, float, string, vec2/3/4 as arrays, colour as "#rrggbb[aa]" or
// [r,g,b(,a)], layer mask as a name, a list of names or a number, enum as its
// name, references as "Path/To/Object" or "Path#Class" (null for none), assets
// by name (not resolved here), bindings as {"target": "Path#Class", "method":
// "Name"}, and lists as arrays of their element kind. The field's own
// from_value then does the final checks (enum names, component classes,
// binding methods).
std::optional<Value> value_from_json(const nlohmann::json& j, const FieldInfo& field, const ReferenceResolver& resolve,
                                     std::string& err);

// The same for one element kind (list elements, script values).
std::optional<Value> value_from_json(const nlohmann::json& j, FieldKind kind, const FieldInfo& field,
                                     const ReferenceResolver& resolve, std::string& err);
