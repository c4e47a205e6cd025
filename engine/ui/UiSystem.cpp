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
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace {

bool contains(vec2 min, vec2 max, vec2 p) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A texture-space rect (pixels, top row first) drawn into a screen rect (y down)
// in nine pieces whose corners keep their size.
void nine_slice(Draw2D& draw, vec2 min, vec2 max, const Color& color, const Sprite& sprite, float scale) {
    const Texture2D* tex = sprite.texture.get();
    vec2 tex_size(float(tex->width), float(tex->height));
    // Border order is left, bottom, right, top; in y-down drawing the top comes first.
    float left = sprite.border.x;
    float right = sprite.border.z;
    float top = sprite.border.w;
    float bottom = sprite.border.y;
    vec2 size = max - min;
    float kx = std::min(scale, left + right > 0 ? size.x / (left + right) : scale);
    float ky = std::min(scale, top + bottom > 0 ? size.y / (top + bottom) : scale);
    float xs[4] = {min.x, min.x + left * kx, max.x - right * kx, max.x};
    float ys[4] = {min.y, min.y + top * ky, max.y - bottom * ky, max.y};
    float us[4] = {0, left / tex_size.x, 1 - right / tex_size.x, 1};
    float vs[4] = {0, top / tex_size.y, 1 - bottom / tex_size.y, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j]) {
                draw.quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, color, tex, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
            }
        }
    }
}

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

UiSystem::UiSystem(std::string content_dir) : content_dir_(std::move(content_dir)) {
    button_bindings_ = {
        {Input::kInteract, "InteractButton"}, {Input::kDrop, "DropButton"}, {Input::kPause, "PauseButton"}};
}

UiSystem::~UiSystem() = default;

void UiSystem::add_canvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvases_.push_back(&canvas);
    }
}

void UiSystem::remove_canvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

void UiSystem::bind_button(std::string input_button, std::string object_name) {
    for (auto& b : button_bindings_) {
        if (b.first == input_button) {
            b.second = std::move(object_name);
            return;
        }
    }
    button_bindings_.emplace_back(std::move(input_button), std::move(object_name));
}

std::shared_ptr<Sprite> UiSystem::sprite(const Asset<Sprite>& asset) {
    if (asset.loaded) {
        return asset.loaded;
    }
    if (asset.name.empty()) {
        return nullptr;
    }
    auto it = sprites_.find(asset.name);
    if (it == sprites_.end()) {
        std::shared_ptr<Sprite> s = Sprite::procedural(asset.name);
        if (!s) {
            const std::string& n = asset.name;
            std::string err;
            if (n.find("..") != std::string::npos || n.front() == '/' || n.front() == '\\') {
                err = "a sprite name stays inside content/textures";
            } else {
                size_t slash = n.find_last_of('/');
                bool has_ext = n.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
                std::string path = content_dir_ + "/textures/" + n + (has_ext ? "" : ".png");
                s = Sprite::from_file(path, n, err);
            }
            if (!s) {
                Log::error("sprite " + n + ": " + err);
            }
        }
        it = sprites_.emplace(asset.name, std::move(s)).first;
    }
    asset.loaded = it->second;
    return it->second;
}

void UiSystem::layout(vec2 screen_size) {
    screen_size_ = screen_size;
    nodes_.clear();
    node_index_.clear();
    layout_roots_.clear();
    for (Canvas* c : canvases_) {
        // A canvas inside another one is laid out as part of it.
        GameObject* parent = c->game_object().parent();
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
        float scale = c->scale_for(screen_size);
        Map map{vec2(scale), vec2(0.0f)};
        layout_object(c->game_object(), vec2(0.0f), screen_size / scale, map, true);
    }
    std::sort(node_index_.begin(), node_index_.end());
}

void UiSystem::layout_object(GameObject& o, vec2 pmin, vec2 pmax, const Map& map, bool is_root) {
    vec2 lmin = pmin;
    vec2 lmax = pmax;
    vec2 pivot_pos = (pmin + pmax) * 0.5f;
    vec2 k(1.0f);
    if (!is_root) {
        if (const UiRect* r = o.get_component<UiRect>(); r && r->enabled()) {
            vec2 psize = pmax - pmin;
            vec2 amin = pmin + r->anchor_min * psize;
            vec2 amax = pmin + r->anchor_max * psize;
            vec2 size = (amax - amin) + r->size;
            pivot_pos = amin + (amax - amin) * r->pivot + r->offset;
            lmin = pivot_pos - r->pivot * size;
            lmax = lmin + size;
        }
        vec3 s = o.transform().local_scale();
        k = vec2(s.x, s.y);
    }
    Map child{map.s * k, map.s * pivot_pos * (vec2(1.0f) - k) + map.t};
    vec2 a = child.apply(lmin);
    vec2 b = child.apply(lmax);
    node_index_.emplace_back(&o, nodes_.size());
    nodes_.push_back({&o, glm::min(a, b), glm::max(a, b), glm::abs(child.s), lmax - lmin});
    for (GameObject* c : o.children()) {
        if (c->active_in_hierarchy()) {
            layout_object(*c, lmin, lmax, child, false);
        }
    }
}

const UiSystem::Node* UiSystem::node_of(const GameObject& object) const {
    auto it = std::lower_bound(node_index_.begin(), node_index_.end(), &object,
                               [](const auto& entry, const GameObject* o) { return entry.first < o; });
    return it == node_index_.end() || it->first != &object ? nullptr : &nodes_[it->second];
}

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

bool UiSystem::is_shown(const GameObject& object) {
    vec2 a;
    vec2 b;
    return screen_rect(object, a, b) && b.x > a.x && b.y > a.y;
}

UiWidget* UiSystem::widget_at(vec2 p) {
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (!contains(n.min, n.max, p)) {
            continue;
        }
        for (const auto& c : n.object->components()) {
            if (auto* w = dynamic_cast<UiWidget*>(c.get()); w && w->enabled() && w->takes_touches()) {
                return w;
            }
        }
        if (const Image* img = n.object->get_component<Image>(); img && img->enabled() && img->raycast_target) {
            return nullptr;
        }
    }
    return nullptr;
}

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
                const Node* n = node_of(w->game_object());
                w->pointer_down(t.finger_id, t.position, n->min, n->max);
            }
            continue;
        }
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

bool UiSystem::click_named_buttons(World& world) {
    Input* input = world.system<Input>();
    if (!input) {
        return false;
    }
    bool clicked = false;
    for (const auto& [button, object_name] : button_bindings_) {
        if (!input->get_button_down(button)) {
            continue;
        }
        for (const Node& n : nodes_) {
            if (n.object->name() != object_name) {
                continue;
            }
            if (Button* b = n.object->get_component<Button>(); b && b->enabled()) {
                if (b->interactable) {
                    b->click();
                    clicked = true;
                }
                break;
            }
        }
    }
    return clicked;
}

void UiSystem::frame_begin(World& world) {
    Input* input = world.system<Input>();
    vec2 screen = input ? vec2(float(input->screen_width()), float(input->screen_height())) : screen_size_;
    layout(screen);
    bool acted = route_touches(world);
    acted = click_named_buttons(world) || acted;
    if (acted) {
        // Handlers may have switched screens: steer with what is shown now.
        layout(screen);
    }
    bool any_joystick = false;
    vec2 device_axes = input ? input->joystick_axes() : vec2(0.0f);
    for (const Node& n : nodes_) {
        if (Joystick* j = n.object->get_component<Joystick>(); j && j->enabled()) {
            j->update_axes(device_axes);
            // The knob is centred on the background and travels within its radius.
            if (GameObject* knob = j->knob.get()) {
                if (UiRect* r = knob->get_component<UiRect>()) {
                    r->offset = j->direction() * n.local_size * 0.5f * j->handle_range;
                }
            }
            any_joystick = true;
        }
    }
    if (input) {
        input->set_look_capture_allowed(any_joystick);
    }
}

void UiSystem::draw_2d(Draw2D& draw, vec2 screen_size) {
    layout(screen_size);
    for (const Node& n : nodes_) {
        draw_node(draw, n, screen_size);
    }
}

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
        if (c.a > 0) {
            std::shared_ptr<Sprite> s = sprite(img->sprite);
            draw_sprite(draw, dmin, dmax, c, s.get(), scale, img->preserve_aspect);
        }
    }
    if (const Slider* sl = n.object->get_component<Slider>(); sl && sl->enabled()) {
        static const Asset<Sprite> kTrack{"rounded", nullptr};
        static const Asset<Sprite> kHandle{"circle", nullptr};
        float h = dmax.y - dmin.y;
        float cy = (dmin.y + dmax.y) * 0.5f;
        float track_h = h * 0.35f;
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
        float px = t->font_size * n.scale.y;
        std::vector<TextLine>& lines = text_lines_;
        font->layout(t->text, px, dmax.x - dmin.x, t->wrap, lines);
        float line_h = font->line_height(px);
        float block = line_h * float(lines.size());
        int a = int(t->alignment);
        int row = a / 3;  // 0 upper, 1 middle, 2 lower
        int col = a % 3;  // 0 left, 1 centre, 2 right
        float y0 = row == 0 ? dmin.y : row == 1 ? (dmin.y + dmax.y - block) * 0.5f : dmax.y - block;
        float ascent = font->ascent(px);
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& l = lines[i];
            float x0 = col == 0 ? dmin.x : col == 1 ? (dmin.x + dmax.x - l.width) * 0.5f : dmax.x - l.width;
            std::string_view s(t->text);
            font->draw_line(draw, s.substr(l.begin, l.end - l.begin), {x0, y0 + float(i) * line_h + ascent}, px,
                            t->color);
        }
    }
}
