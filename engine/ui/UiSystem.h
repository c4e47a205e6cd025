#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/System.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"

class Button;
class Canvas;
class GameObject;
class Input;
class MenuPanel;
class UiWidget;

// Lays out every active canvas, routes touches to the widgets they began on,
// turns the bound actions into clicks on the buttons the bindings name, and draws
// the UI when the renderer asks. Layout and input need no window: headless
// runs click, drag and steer exactly as a windowed one does.
class UiSystem : public System, public Draw2DClient {
public:
    // The UI's own actions: a shown panel moves its focus and presses the
    // focused button with these, whichever keys and pad buttons the bindings
    // give them. A press of Submit or Cancel holds back every other action
    // on the same press (Space would jump, E would use) until it is let go.
    static constexpr const char* kSubmit = "Submit";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kFocusUp = "FocusUp";
    static constexpr const char* kFocusDown = "FocusDown";
    static constexpr const char* kFocusLeft = "FocusLeft";
    static constexpr const char* kFocusRight = "FocusRight";
    static constexpr const char* kFocusNext = "FocusNext";
    static constexpr const char* kFocusPrevious = "FocusPrevious";

    explicit UiSystem(std::string content_dir);
    ~UiSystem() override;

    // The element of an object as laid out for the current screen, in screen
    // pixels with the origin bottom-left. False when the object is not shown
    // (inactive, or not under an active canvas).
    bool screen_rect(const GameObject& object, vec2& min, vec2& max);
    bool is_shown(const GameObject& object);
    // The screen size layout uses between frames (Input's, when there is one).
    vec2 screen_size() const { return screen_size_; }
    // The widget that a touch beginning at this point would reach, if any.
    UiWidget* widget_at(vec2 position);

    // The shown panel that needs the pointer and has the menu focus (the
    // topmost), and its focused button or slider; null when there is none.
    // Left and right move a focused slider instead of the focus.
    MenuPanel* focus_panel() const { return focus_panel_.get(); }
    UiWidget* focused() const { return focus_.get(); }
    Button* focused_button() const;

    // Resolves a sprite field: its run-time sprite, a built-in one, or a picture
    // under content/textures. A name that cannot be read logs one error and
    // draws as a plain colour.
    std::shared_ptr<Sprite> sprite(const Asset<Sprite>& asset);

    void frame_begin(World& world) override;
    void draw_2d(Draw2D& draw, vec2 screen_size) override;

    // Engine use, from Canvas.
    void add_canvas(Canvas& canvas);
    void remove_canvas(Canvas& canvas);

private:
    struct Node {
        GameObject* object = nullptr;
        vec2 min{0.0f};  // screen pixels, origin bottom-left
        vec2 max{0.0f};
        vec2 scale{1.0f};       // reference pixels to screen pixels here
        vec2 local_size{0.0f};  // the rect's size in reference pixels
        size_t end = 0;         // one past the last node of its subtree
        bool hidden = false;    // laid out but not drawn and not touchable (ShownFor)
    };
    struct Map {
        vec2 s{1.0f};
        vec2 t{0.0f};
        vec2 apply(vec2 p) const { return p * s + t; }
    };

    void layout(vec2 screen_size);
    void layout_object(GameObject& object, vec2 parent_min, vec2 parent_max, const Map& map, bool is_root, bool hidden);
    const Node* node_of(const GameObject& object) const;
    // Each returns whether a widget was handed anything (handlers may have run).
    bool route_touches(World& world);
    // The actions the bindings give a button to click ("clicks"), and those that
    // let the captured mouse go when nothing was clicked ("frees_mouse").
    // With a panel shown, only its own buttons answer.
    bool click_named_buttons(World& world, const Node* panel = nullptr);
    static bool frees_mouse(const Input& input);
    // The menu focus: which panel has it, hover, moves, Submit and Cancel.
    const Node* top_panel() const;
    void update_focus(const Node* panel);
    void set_focus(UiWidget* widget);
    bool menu_actions(Input& input, const Node& panel);
    void move_focus(const Node& panel, vec2 direction, int step);
    bool submit();
    void draw_focus(Draw2D& draw, const Node& node, vec2 screen_size);
    void draw_node(Draw2D& draw, const Node& node, vec2 screen_size);
    // A text's lines while it is drawn, kept from frame to frame.
    std::vector<TextLine> text_lines_;

    std::string content_dir_;
    std::vector<Canvas*> canvases_;
    std::vector<Node> nodes_;
    // (object, index into nodes_), sorted by object after each layout; vectors
    // reused from frame to frame, so a layout allocates nothing.
    std::vector<std::pair<const GameObject*, size_t>> node_index_;
    std::vector<std::pair<int, Canvas*>> layout_roots_;
    vec2 screen_size_{1920.0f, 1080.0f};
    std::map<int, Ref<UiWidget>> owners_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
    Ref<MenuPanel> focus_panel_;
    Ref<UiWidget> focus_;
    Ref<Button> hovered_;
    // Whether the touch controls (ShownFor Touch) or the desktop hints show.
    int device_ = 0;
};
