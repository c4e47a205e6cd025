#pragma once
#include "engine/core/Component.h"

// Marks the code lock's object; it has no fields and does nothing.
class CodePuzzle : public Component {};
BOOST_DESCRIBE_STRUCT(CodePuzzle, (Component), ())
