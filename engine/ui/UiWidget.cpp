/*
 * Gives touch handlers empty defaults, so widgets override only those they use.
 */
#include "engine/ui/UiWidget.h"

void UiWidget::pointer_down(int, vec2, vec2, vec2) {}
void UiWidget::pointer_move(int, vec2, vec2, vec2) {}
void UiWidget::pointer_up(int, bool, bool) {}
