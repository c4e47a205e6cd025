/*
 * Follows key bindings from JSON text to named buttons. The parsing calls fill an InputBindings
 * and return their complaints as a list, which the first tests compare with what was kept. The
 * last test hands parsed bindings to an Input owned by a World and sends it key events. Its checks
 * come after a world step, which carries the events into the button states.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "support/SdlEvents.h"

namespace {

TEST(InputBindingsTest, EachFaultNamesTheFileAndEntryAndTheGoodEntriesStay) {
    const struct {
        const char* text;
        const char* error;  // the start of the one error, after "b.json"
    } kCases[] = {
        {R"({"actions": [{"name": "Use", "keys": ["F"]}]})",
         ": actions[0] \"Use\": unknown key 'F' (W, A, S, D, Up, Down, Left, Right, E, Q, Escape, Space, Return, Tab, "
         "F3, J, each also as Shift+KEY)"},
        {R"({"actions": [{"name": "Use", "pad": ["select"]}]})", ": actions[0] \"Use\": unknown pad button 'select'"},
        {R"({"actions": [{"name": "Use", "kyes": ["E"]}]})", ": actions[0] \"Use\": unknown member 'kyes'"},
        {R"({"actions": [{"keys": ["E"]}]})", ": actions[0]: an action needs a \"name\""},
        {R"({"actions": [{"name": "Use", "keys": "E"}]})",
         ": actions[0] \"Use\": 'keys' must be a list of names, not the string"},
        {R"({"actions": [{"name": "Use", "mouse": 1}]})", ": actions[0] \"Use\": 'mouse' must be true or false"},
        {R"({"actions": [{"name": "Use", "clicks": ""}]})", ": actions[0] \"Use\": 'clicks' must be an object's name"},
        {R"({"actions": [{"name": "Use"}, {"name": "Use", "keys": ["Q"]}]})",
         ": actions[1] \"Use\": bound twice (give each action one entry)"},
        {R"({"actions": {}})", ": 'actions' must be a list, not an object"},
        {R"({"walk": {"forward": ["W"]}})", ": walk.forward: unknown direction (up, down, left, right)"},
        {R"({"walk": {"up": ["Shift+W"]}})", ": walk.up: unknown key 'Shift+W'"},
        {R"({"keys": []})", ": unknown member 'keys' (actions, walk)"},
        {R"([1])", ": expected {\"actions\": [...], \"walk\": {...}}, not an array"},
        {R"({"actions": [}})", ":1:14: syntax error"},
    };
    for (const auto& c : kCases) {
        std::string text = c.text;
        InputBindings b;
        std::vector<std::string> errors = parse_input_bindings(text, "b.json", b);
        ASSERT_EQ(errors.size(), 1u) << text;
        // Finding the text at position 0 makes this a prefix test, so an error may go on after the
        // expected words, for example with a list of accepted names.
        EXPECT_EQ(errors[0].rfind(std::string("b.json") + c.error, 0), 0u) << errors[0];
    }
    // A good entry beside a bad one is kept; names are read in any case.
    InputBindings b;
    // F1 is not among the known keys, so Use is dropped whole, while Jump after it is still read.
    std::vector<std::string> errors = parse_input_bindings(
        R"({"actions": [{"name": "Use", "keys": ["F1"]}, {"name": "Jump", "keys": ["space"], "pad": ["NORTH"]}]})",
        "b.json", b);
    EXPECT_EQ(errors.size(), 1u);
    ASSERT_EQ(b.actions.size(), 1u);
    EXPECT_EQ(b.actions[0].name, "Jump");
    EXPECT_EQ(b.actions[0].keys, std::vector<Key>{Key::Space});
    EXPECT_EQ(b.actions[0].pad, std::vector<PadButton>{PadButton::North});
}

TEST(InputBindingsTest, MissingFileBindsNothingAndAnUnreadableOneSaysSo) {
    InputBindings b;
    // A missing bindings file is no fault: the list of errors stays empty.
    EXPECT_TRUE(read_input_bindings(::testing::TempDir() + "no-such-bindings.json", b).empty());
    EXPECT_TRUE(b.actions.empty());
    // A directory exists but cannot be read as a file, so it has to give an error where a missing
    // file gives none.
    std::vector<std::string> errors = read_input_bindings(::testing::TempDir(), b);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(::testing::TempDir()), std::string::npos) << errors[0];
}

// Shift+Tab holds only its own action; letting go of the key releases both,
// whichever of shift and the key came up first.
TEST(InputBindingsTest, ShiftedKeyHoldsItsOwnActionAndAReleaseLetsGoOfBoth) {
    World world;
    Input& input = world.add_system(std::make_unique<Input>(1920, 1080));
    InputBindings b;
    // E shares Next with Tab but has no shifted entry; shift+tab is spelt in lower case to show
    // that the modifier is read in any case too.
    ASSERT_TRUE(parse_input_bindings(R"({"actions": [{"name": "Next", "keys": ["Tab", "E"]},
                                                     {"name": "Back", "keys": ["shift+tab"]}]})",
                                     "b.json", b)
                    .empty());
    // The bindings are moved out of b, so b is not to be relied on after this.
    input.set_bindings(std::move(b));
    const struct {
        Key key;
        bool shift;
        bool next;
        bool back;
    } kCases[] = {
        {Key::Tab, false, true, false},
        {Key::Tab, true, false, true},
        {Key::E, true, true, false},  // no shifted binding: shift changes nothing
    };
    for (const auto& c : kCases) {
        input.key_event(c.key, true, c.shift);
        world.step(1.0f / 60);
        EXPECT_EQ(input.get_button("Next"), c.next) << to_string(c.key) << c.shift;
        EXPECT_EQ(input.get_button("Back"), c.back) << to_string(c.key) << c.shift;
        // The release carries the opposite shift state, as when shift comes up before Tab. If a
        // release let go only of the binding matching its own shift, Back would stay held after
        // the second row.
        input.key_event(c.key, false, !c.shift);
        world.step(1.0f / 60);
        EXPECT_FALSE(input.get_button("Next") || input.get_button("Back")) << to_string(c.key) << c.shift;
    }
    // Through SDL: the scancode, and shift from the event's modifiers.
    SDL_Event tab = sdl_events::key(SDL_KEYDOWN, SDL_SCANCODE_TAB);
    // The modifier travels inside the Tab event, so no separate event for the shift key is needed.
    tab.key.keysym.mod = KMOD_LSHIFT;
    input.handle_event(tab);
    world.step(1.0f / 60);
    EXPECT_TRUE(input.get_button_down("Back"));
}

}  // namespace
