#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// On a child of a skinned model's object: follows one joint of the model as
// the model's Animator poses it, so a point of the body (the face, a hand)
// can be looked at, aimed at or framed like any object.
class JointAttachment : public Component {
public:
    std::string joint;
    // The point followed, where it is on the model in its bind pose (the
    // model's own axes): the object sits there as the joint carries it.
    vec3 at{0};
};
BOOST_DESCRIBE_STRUCT(JointAttachment, (Component), (joint, at))
