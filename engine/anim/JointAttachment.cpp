/*
 * Registers the component; its data is declared in the header.
 */
#include "engine/anim/JointAttachment.h"

ERRAND_REGISTER_COMPONENT(JointAttachment)
