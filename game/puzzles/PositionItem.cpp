/*
 * Writes MoveToPosition in both start-up hooks, so a move made between them is overwritten.
 */
#include "game/puzzles/PositionItem.h"

#include "engine/core/Reflection.h"

void PositionItem::on_created() {
    transform().set_local_position(MoveToPosition);
}

void PositionItem::on_start() {
    transform().set_local_position(MoveToPosition);
}

ERRAND_REGISTER_COMPONENT(PositionItem)
