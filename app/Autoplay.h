#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

class GameObject;
class ScriptDriver;
class World;

// One scene of a bot's run, for its summary line.
struct AutoplayScene {
    std::string name;
    double seconds = 0;
    long long frames = 0;
    int catches = 0;
    int items = 0;
};

struct AutoplayResult {
    bool finished = false;
    // Why the bot gave up: where it was stuck and what it waited for.
    std::string reason;
    std::vector<AutoplayScene> scenes;
    // What the bot learnt in the main basement: the arrangement's number (0
    // when not all of it was seen) and the spot it found in each room.
    int arrangement = 0;
    std::string spots;
    double game_seconds() const;
    int catches() const;
};

// A player that plays the whole game through the script driver's hands: it
// walks with the stick, looks by dragging, aims and taps, and reads only what
// a player sees on screen (the look-at text, the HUD, the scene). It knows the
// levels as a returning player does, and learns the main basement's
// arrangement by looking at its spots.
class Autoplay {
public:
    // With `creature` false the bot turns safe mode on in the pause menu; the
    // run counts as finished when the scene `goal` is showing. It starts from a
    // new game in the main menu, or loads `start` ("BlankScene2", "Basement" or
    // "BASETEST") and plays on from there, keeping the preferences as they are.
    Autoplay(ScriptDriver& hands, bool creature, std::string goal = "End", std::string start = "Main Menu");
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    void attach(World& world);
    // Before each frame; false once the bot has reached the end or given up.
    bool before_frame(float dt);
    const AutoplayResult& result() const { return result_; }

    // The longest run, in game seconds, before the bot gives up.
    static constexpr double kMaxSeconds = 1800;

    struct Room;

private:
    using Step = std::variant<std::string, std::function<void()>>;

    void queue(std::string lines) { steps_.emplace_back(std::move(lines)); }
    void queue(std::function<void()> f) { steps_.emplace_back(std::move(f)); }
    // Ahead of what is queued: a decision's outcome plays before the rest.
    void next(std::vector<Step> steps);
    void give_up(const std::string& reason);
    // A walk's failure that left it short of its goal by less than kWallShort,
    // stopped by something that is neither the creature nor a door.
    static bool short_of_a_wall(const std::string& failure);
    static constexpr float kWallShort = 1.0f;
    // Counts the coming frame for the scene on show; false past the time limit.
    bool count_frame(float dt);
    std::string read_text(const std::string& field) const;
    bool shown(const std::string& object) const;

    void plan_store();
    void plan_intro();
    void plan_basement_start();
    // Picks the next thing to do in the main basement from what is known.
    void plan_basement();
    void talk_until_done();
    std::vector<Step> explore(const Room& room);
    std::vector<Step> fetch(const std::string& item);
    std::vector<Step> open_door(const Room& room);
    // Walks to the stand and works the target once, then `done`; a target that
    // offers nothing to do any more (the work was done before a catch broke
    // the plan off) counts as done too.
    std::vector<Step> work(const std::string& stand, const std::string& target, std::function<void()> done,
                           const std::string& after = "frames 2");
    // The walk to the stand facing `what` (a spot, a door, a holder) in the
    // main basement, through the doorways on the way.
    std::string at(const std::string& what);
    void record_spot(const std::string& spot);
    std::string place_of(const std::string& item) const;
    bool missing(const std::string& item) const { return place_of(item).empty() && !dropped_.count(item); }
    void learn_arrangement();
    // Whether the door (or locker) stands shut, read from its angle: only for
    // one in view or one the player has walked into.
    bool door_shut(const std::string& door, const std::string& kind = "DoorManager") const;
    // What is in view now: the doors' states and the moved items' places, as
    // last seen.
    void note_what_is_seen();
    // Shut, open, or not seen yet.
    std::optional<bool> seen_shut(const std::string& door) const;
    // A moved item: to where it was last seen, a look round there, then the
    // places round it a player can reach it from, each tried in turn.
    std::vector<Step> fetch_moved(const std::string& item);
    void search_from(const std::string& item, int which);
    std::optional<vec3> standpoint(const std::string& item, int which) const;
    void look_for(const std::string& item, int stand, int looks);
    void reach_for(const std::string& item, int tries);
    void took(const std::string& item);
    // Whether the item sits in the holder; when it does, it counts as placed.
    bool placed_in(const std::string& item, const std::string& holder);
    vec3 item_centre(const GameObject& item) const;

    // Breaks a walk off when the creature is near its way, for a detour.
    void watch();
    // After a catch: back at the start point, the carried item dropped where
    // the catch was, the plan made again from what is known.
    void after_catch();
    // Hits the rock in view up to `left` times more, for as long as there is rock.
    void hit_rock(int left);
    // Touch controls back after the screen switched to the desktop's; true
    // when it touched the screen for that.
    bool keep_touch_controls();
    // Breaks the running line off as failed, then lifts the bot's fingers and
    // lets the stick go.
    void break_off(const std::string& why);

    ScriptDriver& hands_;
    bool creature_;
    std::string goal_;
    std::string start_;
    World* world_ = nullptr;
    std::deque<Step> steps_;
    int failures_seen_ = 0;
    // Walks and taps tried again since the last step began.
    static constexpr int kRetries = 8;
    int retries_ = 0;

    int log_sink_ = -1;
    int pending_catches_ = 0;
    bool caught_ = false;
    // Where the catch under way is: its first line seen, then the controls
    // taken away until they show again.
    enum class CatchPhase { None, Begun, Held };
    CatchPhase catch_ = CatchPhase::None;
    void follow_catch();
    bool creature_close() const;
    // Detours taken since the step began; past a few it carries on regardless.
    int detours_ = 0;
    int watch_frames_ = 0;
    // The stand a detour walks to: that walk is not broken off again.
    std::string refuge_;
    bool done_ = false;
    AutoplayResult result_;

    // The main basement as learnt: the item seen on each spot, the code, and
    // the rooms looked through and doors opened.
    std::map<std::string, std::string> seen_;
    // Every item seen, kept after it is taken: the arrangement for the report.
    std::map<std::string, std::string> found_;
    std::string code_;
    // The stand the planned walks have got to.
    std::string here_;
    std::set<std::string> explored_;
    std::set<std::string> opened_;
    // What the hand holds, and the items a catch made the player drop.
    std::string held_;
    std::set<std::string> dropped_;
    bool vault_open_ = false;
    bool gates_open_ = false;
    bool rock_broken_ = false;
    bool lever_done_ = false;
    bool key_placed_ = false;
    bool shelf_moved_ = false;
    bool lever_placed_ = false;
    bool valve_placed_ = false;
    // Each door's and the locker's state when last in view (true: shut), and
    // where each moved item was last seen (where it fell, when seen falling;
    // where the catch was, otherwise).
    std::map<std::string, bool> door_seen_shut_;
    std::map<std::string, vec3> item_seen_at_;
    // The loose item the walk under way goes toward: a walk that fails for it
    // moves the search on instead of ending the run.
    std::string walking_for_;
    // Moved items looked for round the start as well, once each.
    std::set<std::string> searched_start_;
    vec3 caught_at_{0.0f};
    int look_frames_ = 0;
    // Walks a door standing open has blocked since it was last pressed.
    std::map<std::string, int> open_door_bumps_;
    bool valve_done_ = false;
};

// `errand --autoplay`: plays the seeds from first to last, each from a fresh
// load and fresh preferences, and prints the summaries (and a table for more
// than one seed). 0 when every seed reached the end.
struct AutoplayRun {
    uint64_t first_seed = 0;
    uint64_t last_seed = 0;
    bool creature = false;
    std::string goal = "End";
    bool headless = true;
    std::string prefs_file;
    std::string content_dir;
    int width = 1920;
    int height = 1080;
    // A window that fits the display, as in normal play (no --size given).
    bool place_window = false;
    // The run options, per seed, as without the bot: the frame time, the
    // frame and time limits (-1: none), the 3D image's scale, the F3 overlay.
    float dt = 1.0f / 60.0f;
    bool dt_given = false;
    float dt_max = 0;
    long long frames = -1;
    double seconds = -1;
    float render_scale = 1;
    // The scale above holds whatever the settings say (given, or a screenshot run).
    bool render_scale_pinned = false;
    bool debug_draw = false;
    std::string news_url;
    // A window run's last frame, as a PNG (each seed writes it again).
    std::string screenshot;
};
int run_autoplay(const AutoplayRun& run);
// One seed of such a run, quietly.
AutoplayResult play_seed(const AutoplayRun& run, uint64_t seed);
