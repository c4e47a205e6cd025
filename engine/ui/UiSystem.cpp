/*
 * Turns the object trees under the registered canvases into a flat list of screen rects, and uses
 * that list for hit tests, touches, menu focus, named button presses and drawing. layout fills
 * nodes_ depth first, parents before children, so a forward walk paints back to front and a
 * backward walk meets the topmost element first; a node's end index closes its subtree.
 * frame_begin lays out, settles the focus, routes touches, handles keys, and lays out again if a
 * handler may have changed the screen; draw_2d lays out once more and paints. Each layout rebuilds
 * nodes_, so a Node pointer must not be kept across one. Node rects are y up, and the drawing
 * functions flip them.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/MenuPanel.h"
#include "engine/ui/ShownFor.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace {

// Edges count as inside, so a point on a border shared by two rects lies in both, and the order of
// the search decides between them.
bool contains(vec2 min, vec2 max, vec2 p) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A texture-space rect (pixels, top row first) drawn into a screen rect (y down)
// in nine pieces whose corners keep their size.
void nine_slice(Draw2D& draw, vec2 min, vec2 max, const Color& color, const Sprite& sprite, float scale) {
    // The texture must exist; draw_sprite tests for it before calling.
    const Texture2D* tex = sprite.texture.get();
    vec2 tex_size(float(tex->width), float(tex->height));
    // Border order is left, bottom, right, top; in y-down drawing the top comes first.
    float left = sprite.border.x;
    float right = sprite.border.z;
    float top = sprite.border.w;
    float bottom = sprite.border.y;
    vec2 size = max - min;
    // Corners are drawn at scale, unless the two of them would not fit side by side; then they
    // shrink until they just meet. With borders of 32 + 32 in a rect 40 wide at scale 1, kx is 40
    // / 64 = 0.625, so each corner takes 20 pixels and the middle column vanishes. The test for a
    // zero sum avoids dividing by zero.
    float kx = std::min(scale, left + right > 0 ? size.x / (left + right) : scale);
    float ky = std::min(scale, top + bottom > 0 ? size.y / (top + bottom) : scale);
    float xs[4] = {min.x, min.x + left * kx, max.x - right * kx, max.x};
    float ys[4] = {min.y, min.y + top * ky, max.y - bottom * ky, max.y};
    // Texture cuts ignore kx and ky: a shrunken corner still shows its whole border area, only
    // smaller.
    float us[4] = {0, left / tex_size.x, 1 - right / tex_size.x, 1};
    float vs[4] = {0, top / tex_size.y, 1 - bottom / tex_size.y, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Columns and rows without a border, or squeezed to nothing, have no area and are
            // skipped.
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j]) {
                draw.quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, color, tex, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
            }
        }
    }
}

// Picks one of three ways to fill the rect: a flat colour without a texture, nine pieces when the
// sprite has any border, else one stretched quad. preserve_aspect matters only in the last case,
// since the nine-piece branch returns first.
void draw_sprite(Draw2D& draw, vec2 min, vec2 max, const Color& color, const Sprite* sprite, float scale,
                 bool preserve_aspect = false) {
    if (!sprite || !sprite->texture) {
        draw.quad(min, max, color);
        return;
    }
    if (sprite->border != vec4(0.0f)) {
        nine_slice(draw, min, max, color, *sprite, scale);
        return;
    }
    if (preserve_aspect && sprite->texture->height > 0 && max.y > min.y) {
        // Shrinks the rect to the texture's shape about its centre. A 200 x 100 texture has aspect
        // 2: a 300 x 100 rect is wider than that, so 200 x 100 is used with 50 left free on each
        // side; a 100 x 100 rect is narrower and gives 100 x 50.
        float aspect = float(sprite->texture->width) / float(sprite->texture->height);
        vec2 size = max - min;
        vec2 fit = size.x / size.y > aspect ? vec2(size.y * aspect, size.y) : vec2(size.x, size.x / aspect);
        vec2 c = (min + max) * 0.5f;
        min = c - fit * 0.5f;
        max = c + fit * 0.5f;
    }
    draw.quad(min, max, color, sprite->texture.get());
}

}  // namespace

UiSystem::UiSystem(std::string content_dir) : content_dir_(std::move(content_dir)) {}

UiSystem::~UiSystem() = default;

// Keeps a bare pointer, so a canvas has to be removed before it is destroyed. Adding it twice has
// no effect, and the order of adding settles ties in sort_order.
void UiSystem::add_canvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvases_.push_back(&canvas);
    }
}

void UiSystem::remove_canvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

// Looks in the asset itself, then in the cache by name, and only then loads from the content
// folder. An asset with neither a loaded sprite nor a name gives null.
std::shared_ptr<Sprite> UiSystem::sprite(const Asset<Sprite>& asset) {
    if (asset.loaded) {
        return asset.loaded;
    }
    if (asset.name.empty()) {
        return nullptr;
    }
    auto it = sprites_.find(asset.name);
    if (it == sprites_.end()) {
        std::string err;
        std::shared_ptr<Sprite> s = Sprite::from_content(content_dir_, asset.name, err);
        if (!s) {
            Log::error("sprite " + asset.name + ": " + err);
        }
        // A failed load is stored too, as null, so a bad name is logged once and not read again on
        // every draw.
        it = sprites_.emplace(asset.name, std::move(s)).first;
    }
    // Remembered on the asset so that its next request skips the name lookup. After a failure this
    // stays null and the cached null answers instead.
    asset.loaded = it->second;
    return it->second;
}

// Rebuilds nodes_ and node_index_ from scratch, which ends the life of every Node pointer handed
// out before.
void UiSystem::layout(vec2 screen_size) {
    screen_size_ = screen_size;
    nodes_.clear();
    node_index_.clear();
    layout_roots_.clear();
    for (Canvas* c : canvases_) {
        // A canvas inside another one is laid out as part of it.
        GameObject* parent = c->game_object().parent();
        // The search starts at the parent, so a canvas does not find itself. Under an inactive
        // outer canvas the inner one becomes a root of its own.
        Canvas* outer = parent ? parent->get_component_in_parent<Canvas>() : nullptr;
        if (!outer || !outer->is_active()) {
            layout_roots_.emplace_back(int(layout_roots_.size()), c);
        }
    }
    // By sort order, keeping the registration order among equals.
    std::sort(layout_roots_.begin(), layout_roots_.end(), [](const auto& a, const auto& b) {
        return a.second->sort_order != b.second->sort_order ? a.second->sort_order < b.second->sort_order
                                                            : a.first < b.first;
    });
    for (const auto& [order, c] : layout_roots_) {
        // Layout runs in canvas units and the map turns them into pixels. If the scale is 2 on a
        // 3840 x 2160 screen, the root rect is 1920 x 1080 units.
        float scale = c->scale_for(screen_size);
        Map map{vec2(scale), vec2(0.0f)};
        layout_object(c->game_object(), vec2(0.0f), screen_size / scale, map, true, false);
    }
    // Sorted by object address for the binary search in node_of. The entries hold indices, not
    // pointers, because nodes_ can move in memory while it grows.
    std::sort(node_index_.begin(), node_index_.end());
}

// Places one object, then its active children inside its rect. pmin and pmax are the parent's rect
// in canvas units, before any local scale; map carries them to the screen. A root fills the whole
// rect it is given, its own UiRect and local scale ignored. hidden passes down to all descendants,
// and hidden nodes still get a rect and an index.
void UiSystem::layout_object(GameObject& o, vec2 pmin, vec2 pmax, const Map& map, bool is_root, bool hidden) {
    if (const ShownFor* f = o.get_component<ShownFor>(); f && f->enabled() && int(f->device) != device_) {
        hidden = true;
    }
    vec2 lmin = pmin;
    vec2 lmax = pmax;
    // Without a UiRect the local scale works about the centre of the parent's rect.
    vec2 pivot_pos = (pmin + pmax) * 0.5f;
    vec2 k(1.0f);
    if (!is_root) {
        if (const UiRect* r = o.get_component<UiRect>(); r && r->enabled()) {
            vec2 psize = pmax - pmin;
            vec2 amin = pmin + r->anchor_min * psize;
            vec2 amax = pmin + r->anchor_max * psize;
            // In a parent spanning 0 to 1000, anchors 0 and 1 with size -20, pivot 0.5 and no
            // offset give a size of 980 and a pivot at 500, so the rect runs from 10 to 990. With
            // both anchors and the pivot at 1, size 100 and offset -10, the pivot lies at 990 and
            // the rect runs from 890 to 990.
            vec2 size = (amax - amin) + r->size;
            pivot_pos = amin + (amax - amin) * r->pivot + r->offset;
            lmin = pivot_pos - r->pivot * size;
            lmax = lmin + size;
        }
        vec3 s = o.transform().local_scale();
        k = vec2(s.x, s.y);
    }
    // Scaling by k about the pivot sends p to k * p + pivot * (1 - k), and the parent's map is
    // applied to that. With a parent scale of 2, k 0.5 and pivot 100, the child gets scale 1 and
    // shift 100: the pivot stays at 200 on screen, and a point at 120 lands on 220. Children
    // inherit this map, so scales multiply down the tree.
    Map child{map.s * k, map.s * pivot_pos * (vec2(1.0f) - k) + map.t};
    vec2 a = child.apply(lmin);
    vec2 b = child.apply(lmax);
    const size_t index = nodes_.size();
    node_index_.emplace_back(&o, index);
    // A negative scale swaps the corners, so min and max are sorted again and the stored scale is
    // made positive. local_size stays in unscaled canvas units. The end index is a placeholder
    // until the children are in.
    nodes_.push_back({&o, glm::min(a, b), glm::max(a, b), glm::abs(child.s), lmax - lmin, 0, hidden});
    for (GameObject* c : o.children()) {
        if (c->active_in_hierarchy()) {
            layout_object(*c, lmin, lmax, child, false, hidden);
        }
    }
    // Goes through the index because the recursion may have reallocated nodes_. A leaf at index 4
    // gets end 5; a parent's end lies one past its last descendant.
    nodes_[index].end = nodes_.size();
}

// Null for an object that the last layout did not reach, such as an inactive one. The pointer is
// good until the next layout.
const UiSystem::Node* UiSystem::node_of(const GameObject& object) const {
    auto it = std::lower_bound(node_index_.begin(), node_index_.end(), &object,
                               [](const auto& entry, const GameObject* o) { return entry.first < o; });
    return it == node_index_.end() || it->first != &object ? nullptr : &nodes_[it->second];
}

// Lays out again at the last known screen size, so changes made since then count. On false, min
// and max are left as they were.
bool UiSystem::screen_rect(const GameObject& object, vec2& min, vec2& max) {
    layout(screen_size_);
    const Node* n = node_of(object);
    if (!n) {
        return false;
    }
    min = n->min;
    max = n->max;
    return true;
}

// An object squeezed to zero width or height does not count as shown, even though it has a rect.
bool UiSystem::is_shown(const GameObject& object) {
    vec2 a;
    vec2 b;
    return screen_rect(object, a, b) && b.x > a.x && b.y > a.y;
}

// Finds the topmost widget under p that takes touches. Each node is tested against its own rect
// alone, so a child reaching outside its parent can still be hit there.
UiWidget* UiSystem::widget_at(vec2 p) {
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (n.hidden || !contains(n.min, n.max, p)) {
            continue;
        }
        for (const auto& c : n.object->components()) {
            if (auto* w = dynamic_cast<UiWidget*>(c.get()); w && w->enabled() && w->takes_touches()) {
                return w;
            }
        }
        // An image that takes raycasts blocks whatever lies behind it. Widgets on the same object
        // are tried first, so a button's own image does not block the button.
        if (const Image* img = n.object->get_component<Image>(); img && img->enabled() && img->raycast_target) {
            return nullptr;
        }
    }
    return nullptr;
}

// Gives each finger to the widget it first pressed; that widget then receives the finger's moves
// and release wherever the finger goes. True if any touch was dealt with by a widget or submitted
// the focused button.
bool UiSystem::route_touches(World& world) {
    Input* input = world.system<Input>();
    if (!input) {
        return false;
    }
    bool routed = false;
    for (const Touch& t : input->touches()) {
        if (t.source == TouchSource::Look) {
            continue;
        }
        auto owner = owners_.find(t.finger_id);
        if (t.phase == TouchPhase::Began) {
            if (UiWidget* w = widget_at(t.position)) {
                routed = true;
                input->claim_touch(t.finger_id);
                owners_[t.finger_id] = Ref<UiWidget>(w);
                // Cannot be null: widget_at has just found w through its node.
                const Node* n = node_of(w->game_object());
                w->pointer_down(t.finger_id, t.position, n->min, n->max);
            } else if (t.source == TouchSource::Mouse && focus_panel_ && focus_panel_->click_submits) {
                input->claim_touch(t.finger_id);
                // submit comes first so that an earlier routed touch cannot short-circuit it away.
                routed = submit() || routed;
            }
            continue;
        }
        // A finger that went down outside any widget stays without an owner, so sliding it onto a
        // button later does not press the button.
        if (owner == owners_.end()) {
            continue;
        }
        routed = true;
        UiWidget* w = owner->second.get();
        const Node* n = w && w->is_active() ? node_of(w->game_object()) : nullptr;
        if (!n) {
            // The widget went away under the finger: the press is dropped.
            if (w) {
                w->pointer_up(t.finger_id, false, true);
            }
            owners_.erase(owner);
            continue;
        }
        switch (t.phase) {
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                w->pointer_move(t.finger_id, t.position, n->min, n->max);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:
                // The last position is passed on before the release, so a drag ends where the
                // finger left the screen.
                w->pointer_move(t.finger_id, t.position, n->min, n->max);
                w->pointer_up(t.finger_id, contains(n->min, n->max, t.position), t.phase == TouchPhase::Cancelled);
                owners_.erase(owner);
                break;
            case TouchPhase::Began:
                break;
        }
    }
    return routed;
}

bool UiSystem::frees_mouse(const Input& input) {
    const auto& actions = input.bindings().actions;
    return std::any_of(actions.begin(), actions.end(),
                       [&](const InputBindings::Action& a) { return a.frees_mouse && input.get_button_down(a.name); });
}

// For each action pressed this frame that names a button, clicks the first enabled Button, in
// layout order, on an object of that name. Hidden nodes are searched as well, so a button not
// shown for the current device can still answer a key. True if at least one was clicked.
bool UiSystem::click_named_buttons(World& world, const Node* panel) {
    Input* input = world.system<Input>();
    if (!input) {
        return false;
    }
    bool clicked = false;
    for (const InputBindings::Action& action : input->bindings().actions) {
        if (action.clicks.empty() || !input->get_button_down(action.name)) {
            continue;
        }
        // Under a shown panel only the panel's own buttons answer.
        const Node* first = panel ? panel : nodes_.data();
        const Node* last = panel ? nodes_.data() + panel->end : nodes_.data() + nodes_.size();
        for (const Node* it = first; it != last; ++it) {
            const Node& n = *it;
            if (n.object->name() != action.clicks) {
                continue;
            }
            if (Button* b = n.object->get_component<Button>(); b && b->enabled()) {
                if (b->interactable) {
                    b->click();
                    clicked = true;
                }
                // The first enabled match ends the search even if it is not interactable; a
                // greyed-out button does not pass the key on to a namesake.
                break;
            }
        }
    }
    return clicked;
}

const UiSystem::Node* UiSystem::top_panel() const {
    // Later nodes draw on top; a hidden panel cannot be what the player sees.
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (const MenuPanel* p = n.object->get_component<MenuPanel>(); p && p->enabled() && !n.hidden) {
            return &n;
        }
    }
    return nullptr;
}

namespace {

Button* clickable(const GameObject& o) {
    Button* b = o.get_component<Button>();
    return b && b->enabled() && b->interactable ? b : nullptr;
}

// What the menu focus can rest on: a button, or a slider the arrows move.
UiWidget* focusable(const GameObject& o) {
    if (Button* b = clickable(o)) {
        return b;
    }
    Slider* s = o.get_component<Slider>();
    return s && s->enabled() && s->interactable ? s : nullptr;
}

// Only buttons show a highlight. Null and sliders fail the cast and are ignored.
void highlight(UiWidget* w, bool on) {
    if (auto* b = dynamic_cast<Button*>(w)) {
        b->set_highlighted(on);
    }
}

vec2 centre(vec2 min, vec2 max) {
    return (min + max) * 0.5f;
}

}  // namespace

// Null when a slider holds the focus, which is why submit does nothing there.
Button* UiSystem::focused_button() const {
    return dynamic_cast<Button*>(focus_.get());
}

// Only takes the highlight off the old widget. The new one is lit at the end of frame_begin, where
// the current device decides whether the focus shows at all.
void UiSystem::set_focus(UiWidget* widget) {
    if (focus_.get() == widget) {
        return;
    }
    highlight(focus_.get(), false);
    focus_ = widget;
}

void UiSystem::update_focus(const Node* panel) {
    MenuPanel* p = panel ? panel->object->get_component<MenuPanel>() : nullptr;
    // A focus is not carried from one panel to another, and it is dropped when no panel is left.
    if (p != focus_panel_.get()) {
        focus_panel_ = p;
        set_focus(nullptr);
    }
    if (!panel) {
        return;
    }
    // The focus stays while its button is shown in the panel; otherwise the
    // panel's first focus, else its first button.
    size_t first = panel - nodes_.data();
    // Tests the index against the panel's subtree. The strict comparison with first leaves out the
    // panel object itself.
    auto in_panel = [&](const UiWidget* b) {
        const Node* n = b ? node_of(b->game_object()) : nullptr;
        return n && size_t(n - nodes_.data()) > first && size_t(n - nodes_.data()) < panel->end && !n->hidden &&
               focusable(*n->object);
    };
    if (in_panel(focus_.get())) {
        return;
    }
    UiWidget* pick = p->first_focus ? focusable(*p->first_focus) : nullptr;
    for (size_t i = first + 1; !in_panel(pick) && i < panel->end; ++i) {
        pick = nodes_[i].hidden ? nullptr : focusable(*nodes_[i].object);
    }
    // Tested once more because the loop can run out of nodes with an unsuitable pick, for instance
    // a first_focus that lies outside a panel with no children.
    set_focus(in_panel(pick) ? pick : nullptr);
}

// Moves by step through the layout order when step is not zero, else towards direction on the
// screen. The panel must be an element of nodes_, since its index is taken from its address.
void UiSystem::move_focus(const Node& panel, vec2 direction, int step) {
    const size_t first = size_t(&panel - nodes_.data());
    std::vector<size_t> buttons;
    for (size_t i = first + 1; i < panel.end; ++i) {
        if (!nodes_[i].hidden && focusable(*nodes_[i].object)) {
            buttons.push_back(i);
        }
    }
    if (buttons.empty()) {
        return;
    }
    const Node* current = focus_ ? node_of(focus_->game_object()) : nullptr;
    auto at = std::find_if(buttons.begin(), buttons.end(), [&](size_t i) { return &nodes_[i] == current; });
    // With no focus among the candidates, any move lands on the first one.
    if (at == buttons.end()) {
        set_focus(focusable(*nodes_[buttons.front()].object));
        return;
    }
    if (step != 0) {
        // Tab order is layout order, round and round.
        long n = long(buttons.size());
        // The second modulo keeps the result from going negative: from the first of 3 buttons,
        // step -1 gives (-1 + 3) % 3 = 2, the last.
        long k = ((long(at - buttons.begin()) + step) % n + n) % n;
        set_focus(focusable(*nodes_[buttons[size_t(k)]].object));
        return;
    }
    // The nearest button that way, straying sideways counting double.
    const vec2 from = centre(current->min, current->max);
    float best = 0;
    UiWidget* pick = nullptr;
    for (size_t i : buttons) {
        vec2 v = centre(nodes_[i].min, nodes_[i].max) - from;
        float along = glm::dot(v, direction);
        // Drops whatever lies behind or level with the focus, and the focused widget itself, whose
        // distance is 0.
        if (along <= 1.0f) {
            continue;
        }
        // Going up, a button 100 above scores 100, while one 60 above and 30 to the side scores 60
        // + 2 * 30 = 120, so the straight one wins.
        float score = along + 2.0f * std::abs(v.x * direction.y - v.y * direction.x);
        if (!pick || score < best) {
            best = score;
            pick = focusable(*nodes_[i].object);
        }
    }
    // Unlike tab order, directions do not wrap: at the edge of the panel the focus stays.
    if (pick) {
        set_focus(pick);
    }
}

bool UiSystem::submit() {
    Button* b = focused_button();
    if (!b) {
        return false;
    }
    b->flash_pressed();
    b->click();
    return true;
}

// Handles focus moves first, then submit, then cancel, so a move and a submit in the same frame
// press the newly focused button. Returns true only if a button was clicked; moving the focus or a
// slider does not count.
bool UiSystem::menu_actions(Input& input, const Node& panel) {
    struct Move {
        const char* name;
        vec2 direction;
        int step;
    };
    static constexpr Move kMoves[] = {
        {kFocusUp, {0, 1}, 0},    {kFocusDown, {0, -1}, 0}, {kFocusLeft, {-1, 0}, 0},
        {kFocusRight, {1, 0}, 0}, {kFocusNext, {0, 0}, 1},  {kFocusPrevious, {0, 0}, -1},
    };
    auto* slider = dynamic_cast<Slider*>(focus_.get());
    for (const Move& m : kMoves) {
        if (!input.get_button_down(m.name)) {
            continue;
        }
        // Only left and right are taken by a slider; up, down, next and previous still leave it.
        if (slider && m.step == 0 && m.direction.y == 0) {
            // A twentieth of the range a press, or one whole step.
            float range = slider->max_value - slider->min_value;
            // A whole-number slider from 0 to 100 moves by 5; one from 0 to 4 would round 0.2 down
            // to 0 and get stuck, so the step is raised to 1. A plain slider from 0 to 1 moves by
            // 0.05.
            float step = slider->whole_numbers ? std::max(1.0f, std::round(range / 20.0f)) : range / 20.0f;
            slider->set_value(slider->clamped_value() + m.direction.x * step);
            continue;
        }
        move_focus(panel, m.direction, m.step);
    }
    bool acted = false;
    if (input.get_button_down(kSubmit)) {
        acted = submit();
    }
    if (input.get_button_down(kSubmit) || input.get_button_down(kCancel)) {
        // The key was the menu's: the game's actions on it (Space jumps, E
        // uses) wait until it is let go.
        input.swallow_all_but(
            {kSubmit, kCancel, kFocusUp, kFocusDown, kFocusLeft, kFocusRight, kFocusNext, kFocusPrevious});
    }
    MenuPanel* p = panel.object->get_component<MenuPanel>();
    if (input.get_button_down(kCancel) && p->cancel_button) {
        // A cancel button that is disabled or not interactable makes the key do nothing here.
        if (Button* b = clickable(*p->cancel_button)) {
            b->flash_pressed();
            b->click();
            acted = true;
        }
    }
    return acted;
}

void UiSystem::frame_begin(World& world) {
    Input* input = world.system<Input>();
    // Without an Input the last screen size is kept and the device is taken as touch.
    vec2 screen = input ? vec2(float(input->screen_width()), float(input->screen_height())) : screen_size_;
    device_ = input ? int(input->device()) : int(InputDevice::Touch);
    layout(screen);
    // Runs before touches and keys are handled, so this loop does not end a press in the same
    // frame it arrives.
    for (const Node& n : nodes_) {
        if (Button* b = n.object->get_component<Button>()) {
            b->end_frame();
        }
    }
    // Has to come before route_touches, which reads focus_panel_ and the focused button for a
    // click that submits.
    update_focus(top_panel());
    // The mouse over a button highlights it, and in a panel moves the focus there.
    Button* hover = nullptr;
    vec2 pointer;
    if (input && input->pointer(pointer)) {
        UiWidget* w = widget_at(pointer);
        hover = w ? dynamic_cast<Button*>(w) : nullptr;
        hover = hover && hover->interactable ? hover : nullptr;
        // Only a mouse that moved takes the focus; one merely resting on a button would otherwise
        // undo every move made with the keys.
        if (hover && input->pointer_moved() && focus_panel_) {
            const Node* panel = top_panel();
            const Node* n = node_of(hover->game_object());
            if (panel && n > panel && n < nodes_.data() + panel->end) {
                set_focus(hover);
            }
        }
    }
    if (hovered_.get() != hover) {
        // A button losing the mouse stays lit if it still holds the focus.
        if (Button* old = hovered_.get(); old && old != focus_.get()) {
            old->set_highlighted(false);
        }
        hovered_ = hover;
    }
    bool acted = route_touches(world);
    if (const Node* panel = focus_panel_ ? top_panel() : nullptr; panel && input) {
        // A panel takes the keys: the game's buttons under it do not answer,
        // but a bound action still presses a button of its own by name (the
        // key that opened the journal shuts it).
        acted = menu_actions(*input, *panel) || acted;
        acted = click_named_buttons(world, panel) || acted;
    } else {
        // Kept apart from acted because only a button clicked by key stops the mouse from being
        // let go; a routed touch does not.
        bool clicked = click_named_buttons(world);
        acted = clicked || acted;
        if (input && !clicked && frees_mouse(*input)) {
            // Esc with nothing to pause or close lets the mouse go.
            input->release_look();
        }
    }
    if (acted) {
        // Handlers may have switched screens: steer with what is shown now.
        layout(screen);
        update_focus(top_panel());
    }
    // The focus is shown to keys, mouse and pad; a touch screen has no use for it.
    highlight(focus_.get(), device_ == int(InputDevice::Desktop));
    // Comes after the focus line, which off the desktop would switch off a button that is both
    // focused and hovered.
    if (Button* h = hovered_.get()) {
        h->set_highlighted(true);
    }
    bool any_joystick = false;
    vec2 device_axes = input ? input->joystick_axes() : vec2(0.0f);
    for (const Node& n : nodes_) {
        if (Joystick* j = n.object->get_component<Joystick>(); j && j->enabled()) {
            j->update_axes(device_axes);
            // The knob is centred on the background and travels within its radius.
            if (GameObject* knob = j->knob.get()) {
                if (UiRect* r = knob->get_component<UiRect>()) {
                    // Both sides are in canvas units, so no screen scale enters. With a background
                    // 200 wide, handle_range 1 and direction (1, 0), the knob is offset by 100,
                    // the background's edge. The next layout picks it up.
                    r->offset = j->direction() * n.local_size * 0.5f * j->handle_range;
                }
            }
            any_joystick = true;
        }
    }
    if (input) {
        // Look capture needs an enabled joystick in the layout and no open panel.
        input->set_look_capture_allowed(any_joystick && !focus_panel_);
    }
}

// Lays out afresh because handlers or the joystick knobs may have moved things since frame_begin.
// Nodes are painted in order, so children cover parents and canvases with a higher sort_order
// cover lower ones.
void UiSystem::draw_2d(Draw2D& draw, vec2 screen_size) {
    layout(screen_size);
    for (const Node& n : nodes_) {
        if (!n.hidden) {
            draw_node(draw, n, screen_size);
            if (focus_ && n.object == &focus_->game_object() && device_ == int(InputDevice::Desktop)) {
                draw_focus(draw, n, screen_size);
            }
        }
    }
}

void UiSystem::draw_focus(Draw2D& draw, const Node& n, vec2 screen) {
    // A frame just outside the button, thick enough to see on any plate.
    float w = std::max(2.0f, 4.0f * std::min(n.scale.x, n.scale.y));
    vec2 a(n.min.x - w, screen.y - n.max.y - w);
    vec2 b(n.max.x + w, screen.y - n.min.y + w);
    const Color c{0.98f, 0.86f, 0.55f, 0.95f};
    draw.quad(a, {b.x, a.y + w}, c);
    draw.quad({a.x, b.y - w}, b, c);
    // The side bars run between the top and bottom bars instead of over them, as overlapping
    // translucent quads would darken or brighten the corners.
    draw.quad({a.x, a.y + w}, {a.x + w, b.y - w}, c);
    draw.quad({b.x - w, a.y + w}, {b.x, b.y - w}, c);
}

// Paints the object's image, then its slider, then its text, each over the one before. The smaller
// of the two axis scales sizes sprite corners, so uneven scaling does not make them outgrow the
// shorter side.
void UiSystem::draw_node(Draw2D& draw, const Node& n, vec2 screen) {
    if (n.max.x <= n.min.x || n.max.y <= n.min.y) {
        return;
    }
    // Drawing is y down from the top-left corner.
    vec2 dmin(n.min.x, screen.y - n.max.y);
    vec2 dmax(n.max.x, screen.y - n.min.y);
    float scale = std::min(n.scale.x, n.scale.y);
    if (const Image* img = n.object->get_component<Image>(); img && img->enabled()) {
        Color c = img->color;
        if (const Button* b = n.object->get_component<Button>(); b && b->enabled()) {
            c = multiply(c, b->tint());
        }
        // A fully transparent image is skipped before its sprite is asked for, so it does not
        // cause a load.
        if (c.a > 0) {
            std::shared_ptr<Sprite> s = sprite(img->sprite);
            draw_sprite(draw, dmin, dmax, c, s.get(), scale, img->preserve_aspect);
        }
    }
    if (const Slider* sl = n.object->get_component<Slider>(); sl && sl->enabled()) {
        // Static, so the sprite stored on the asset serves every slider after the first lookup.
        static const Asset<Sprite> kTrack{"rounded", nullptr};
        static const Asset<Sprite> kHandle{"circle", nullptr};
        float h = dmax.y - dmin.y;
        float cy = (dmin.y + dmax.y) * 0.5f;
        float track_h = h * 0.35f;
        // The handle's centre runs the full width, so at either end half of the handle hangs
        // outside the rect. In a rect from 100 to 300 with height 40, a value of 0.25 puts x at
        // 150 and the handle from 130 to 170.
        float x = dmin.x + sl->normalized_value() * (dmax.x - dmin.x);
        Color dim{1, 1, 1, sl->interactable ? 1.0f : 0.5f};
        std::shared_ptr<Sprite> track = sprite(kTrack);
        draw_sprite(draw, {dmin.x, cy - track_h * 0.5f}, {dmax.x, cy + track_h * 0.5f},
                    multiply(sl->background_color, dim), track.get(), track_h / 64.0f);
        if (x > dmin.x) {
            draw_sprite(draw, {dmin.x, cy - track_h * 0.5f}, {x, cy + track_h * 0.5f}, multiply(sl->fill_color, dim),
                        track.get(), track_h / 64.0f);
        }
        std::shared_ptr<Sprite> handle = sprite(kHandle);
        draw_sprite(draw, {x - h * 0.5f, cy - h * 0.5f}, {x + h * 0.5f, cy + h * 0.5f}, multiply(sl->handle_color, dim),
                    handle.get(), scale);
    }
    if (const Text* t = n.object->get_component<Text>(); t && t->enabled() && !t->text.empty() && t->color.a > 0) {
        Font* font = Font::default_font();
        if (!font) {
            return;
        }
        // Text size follows the vertical scale alone; uneven scaling does not stretch the letters.
        float px = t->font_size * n.scale.y;
        std::vector<TextLine>& lines = text_lines_;
        font->layout(t->text, px, dmax.x - dmin.x, t->wrap, lines);
        float line_h = font->line_height(px);
        float block = line_h * float(lines.size());
        // The alignment counts row by row, three to a row: 5 gives row 1 and column 2, middle
        // right.
        int a = int(t->alignment);
        int row = a / 3;  // 0 upper, 1 middle, 2 lower
        int col = a % 3;  // 0 left, 1 centre, 2 right
        // Text taller than the rect is not cut: upper text runs out at the bottom, middle text at
        // both ends, lower text at the top.
        float y0 = row == 0 ? dmin.y : row == 1 ? (dmin.y + dmax.y - block) * 0.5f : dmax.y - block;
        float ascent = font->ascent(px);
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& l = lines[i];
            float x0 = col == 0 ? dmin.x : col == 1 ? (dmin.x + dmax.x - l.width) * 0.5f : dmax.x - l.width;
            std::string_view line = std::string_view(t->text).substr(l.begin, l.end - l.begin);
            // The ascent takes the position from the top of the line down to its baseline.
            const vec2 at(x0, y0 + float(i) * line_h + ascent);
            if (t->background.a > 0 && l.width > 0) {
                static const Asset<Sprite> kBox{"rounded", nullptr};
                const float pad = px * 0.5f;
                const float top = y0 + float(i) * line_h;
                Color box = t->background;
                // Box and outline alpha are multiplied by the text's own, so fading the text fades
                // all of it together.
                box.a *= t->color.a;
                std::shared_ptr<Sprite> s = sprite(kBox);
                draw_sprite(draw, {x0 - pad, top}, {x0 + l.width + pad, top + line_h}, box, s.get(), px / 128.0f);
            }
            if (t->outline.a > 0 && t->outline_width > 0) {
                // Eight copies around the line make the rim; the text goes on top.
                const float w = std::max(1.0f, t->outline_width * n.scale.y);
                static constexpr vec2 kAround[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
                Color rim = t->outline;
                rim.a *= t->color.a;
                for (vec2 d : kAround) {
                    font->draw_line(draw, line, at + d * w, px, rim);
                }
            }
            font->draw_line(draw, line, at, px, t->color);
        }
    }
}
