#include "app/ScriptDriver.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr double kAboutTolerance = 0.01;
constexpr float kDefaultWaitTimeout = 30.0f;
// Absorbs the rounding of summed frame times: wait 1 at 1/60 is 60 frames.
constexpr float kTimeSlack = 1e-4f;

bool parse_number(std::string_view text, double& out) {
    if (text.empty()) {
        return false;
    }
    std::string copy(text);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// The longest wait one command may ask for, in game time: more is a mistake in
// the script, and a run that long would look like a hang.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;
// The same for frames, counted at 60 a second.
constexpr double kMaxWaitFrames = kMaxWaitSeconds * 60;

// A wait amount (seconds, or whole frames when whole): empty, or why it is refused.
std::string check_wait_amount(std::string_view text, bool whole, double& out) {
    if (!parse_number(text, out) || out < 0 || (whole && out != std::floor(out))) {
        return whole ? "a whole number, 0 or more" : "a number of seconds, 0 or more";
    }
    if (out > (whole ? kMaxWaitFrames : kMaxWaitSeconds)) {
        return whole ? "at most 5184000 frames (a day at 60 a second)" : "at most 86400 seconds (a day)";
    }
    return {};
}

std::string quote_text(const std::string& s) {
    return "\"" + s + "\"";
}

std::string shown(const Value& v) {
    if (std::holds_alternative<std::string>(v.data)) {
        return quote_text(v.to_string());
    }
    return v.to_string();
}

bool is_pseudo_field(std::string_view f) {
    return f == "active" || f == "name" || f == "tag" || f == "position" || f == "euler";
}

Value pseudo_field(const GameObject& o, std::string_view f) {
    if (f == "active") {
        return o.active_in_hierarchy();
    }
    if (f == "name") {
        return o.name();
    }
    if (f == "tag") {
        return o.tag();
    }
    if (f == "position") {
        return o.transform().position();
    }
    return o.transform().euler_angles();
}

// Visits every object of the awake scenes, in load then scene order.
template <class F>
void each_object(const World& world, F&& f) {
    for (const auto& s : world.scenes()) {
        if (s->awake()) {
            s->visit(f);
        }
    }
}

std::string check_field_syntax(std::string_view field) {
    size_t hash = field.find('#');
    std::string_view rest = hash == std::string_view::npos ? field : field.substr(hash + 1);
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) {
        return "'" + std::string(field) + "' is not a field ([TARGET#]Class.field)";
    }
    if (hash == std::string_view::npos && rest.substr(0, dot) == "Object") {
        return "'" + std::string(field) + "': the Object pseudo-class needs a target (TARGET#Object.field)";
    }
    if (hash == 0) {
        return "'" + std::string(field) + "': empty target before '#'";
    }
    return {};
}

std::string check_arg_count(const ScriptCommand& c, size_t min, size_t max, const char* usage) {
    if (c.args.size() < min || c.args.size() > max) {
        return std::string("usage: ") + usage;
    }
    return {};
}

}  // namespace

ScriptDriver::ScriptDriver() {
    add_command("wait", {[](const ScriptCommand& c) {
                             double s = 0;
                             std::string why =
                                 c.args.size() == 1 ? check_wait_amount(c.args[0].text, false, s) : "a number";
                             return why.empty() ? why : "usage: wait SECONDS (" + why + ")";
                         },
                         [](ScriptDriver&, const ScriptCommand& c) -> ScriptWait {
                             double s = 0;
                             check_wait_amount(c.args[0].text, false, s);
                             float left = float(s);
                             return [left](float dt) mutable {
                                 if (left <= kTimeSlack) {
                                     return true;
                                 }
                                 left -= dt;
                                 return false;
                             };
                         }});
    add_command("frames", {[](const ScriptCommand& c) {
                               double n = 0;
                               std::string why =
                                   c.args.size() == 1 ? check_wait_amount(c.args[0].text, true, n) : "a whole number";
                               return why.empty() ? why : "usage: frames N (" + why + ")";
                           },
                           [](ScriptDriver&, const ScriptCommand& c) -> ScriptWait {
                               double n = 0;
                               check_wait_amount(c.args[0].text, true, n);
                               auto left = (long long)n;
                               return [left](float) mutable { return left-- <= 0; };
                           }});
    add_command("set", {[](const ScriptCommand& c) {
                            std::string err = check_arg_count(c, 2, 2, "set FIELD VALUE");
                            return err.empty() ? check_field_syntax(c.args[0].text) : err;
                        },
                        [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                            std::string err = d.write_field(c.args[0].text, c.args[1]);
                            if (!err.empty()) {
                                d.abort(c, "set " + c.args[0].text + ": " + err);
                            }
                            return {};
                        }});
    add_command("expect", {[](const ScriptCommand& c) {
                               size_t used = 0;
                               std::string err;
                               if (!parse_condition(c.args, 0, used, err)) {
                                   return err;
                               }
                               return used == c.args.size()
                                          ? std::string()
                                          : "unexpected '" + c.args[used].text + "' after the condition";
                           },
                           [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                               size_t used = 0;
                               std::string err;
                               auto cond = parse_condition(c.args, 0, used, err);
                               std::string found;
                               if (!d.evaluate(*cond, found)) {
                                   d.fail(c, "expect " + cond->source + ": " + found);
                               }
                               return {};
                           }});
    add_command("waituntil",
                {[](const ScriptCommand& c) {
                     size_t used = 0;
                     std::string err;
                     if (!parse_condition(c.args, 0, used, err)) {
                         return err;
                     }
                     double t = 0;
                     if (used + 1 == c.args.size()) {
                         std::string why = check_wait_amount(c.args[used].text, false, t);
                         if (!why.empty() || t <= 0) {
                             return "the timeout '" + c.args[used].text + "' must be " +
                                    (why.empty() ? "above 0" : why);
                         }
                     }
                     if (used + 1 < c.args.size()) {
                         return std::string("usage: waituntil CONDITION [TIMEOUT]");
                     }
                     return std::string();
                 },
                 [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                     size_t used = 0;
                     std::string err;
                     auto cond = parse_condition(c.args, 0, used, err);
                     double t = kDefaultWaitTimeout;
                     if (used < c.args.size()) {
                         check_wait_amount(c.args[used].text, false, t);
                     }
                     auto timeout = float(t);
                     float left = timeout;
                     ScriptDriver* driver = &d;
                     return [driver, c, cond = *cond, left, timeout](float dt) mutable {
                         std::string found;
                         if (driver->evaluate(cond, found)) {
                             return true;
                         }
                         if (left <= kTimeSlack) {
                             char secs[32];
                             std::snprintf(secs, sizeof secs, "%g", double(timeout));
                             driver->fail(c, "waituntil " + cond.source + ": timed out after " + secs + " s: " + found);
                             return true;
                         }
                         left -= dt;
                         return false;
                     };
                 }});
    add_command("clearprefs", {[](const ScriptCommand& c) { return check_arg_count(c, 0, 0, "clearprefs"); },
                               [](ScriptDriver& d, const ScriptCommand&) -> ScriptWait {
                                   // A script that plays a first launch starts from an empty store.
                                   if (auto* prefs = d.world().system<Preferences>()) {
                                       prefs->delete_all();
                                   }
                                   return {};
                               }});
    add_command("load", {[](const ScriptCommand& c) { return check_arg_count(c, 1, 1, "load NAME"); },
                         [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                             auto* scenes = d.world().system<SceneManager>();
                             if (!scenes || !scenes->load(c.args[0].text)) {
                                 std::string why = scenes && !scenes->last_errors().empty()
                                                       ? scenes->last_errors().front()
                                                       : "no scene manager";
                                 d.abort(c, "load " + c.args[0].text + ": " + why);
                             }
                             return {};
                         }});
}

void ScriptDriver::add_command(std::string name, ScriptCommandSpec handlers) {
    commands_[std::move(name)] = std::move(handlers);
}

std::vector<ScriptToken> ScriptDriver::tokenize(std::string_view line, std::string& err) {
    std::vector<ScriptToken> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        if (i >= line.size() || line[i] == '#') {
            break;
        }
        ScriptToken t;
        bool in_quotes = false;
        while (i < line.size() && (in_quotes || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r'))) {
            char c = line[i];
            if (c == '"') {
                in_quotes = !in_quotes;
                t.quoted = true;
            } else if (c == '\\' && in_quotes && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                t.text += line[++i];
            } else {
                t.text += c;
            }
            ++i;
        }
        if (in_quotes) {
            err = "unterminated quote";
            return {};
        }
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<CompareOp> ScriptDriver::parse_op(std::string_view text) {
    if (text == "==") {
        return CompareOp::Equal;
    }
    if (text == "!=") {
        return CompareOp::NotEqual;
    }
    if (text == "<") {
        return CompareOp::Less;
    }
    if (text == "<=") {
        return CompareOp::LessEqual;
    }
    if (text == ">") {
        return CompareOp::Greater;
    }
    if (text == ">=") {
        return CompareOp::GreaterEqual;
    }
    if (text == "~=") {
        return CompareOp::About;
    }
    return std::nullopt;
}

std::optional<ScriptCondition> ScriptDriver::parse_condition(const std::vector<ScriptToken>& args, size_t first,
                                                             size_t& used, std::string& err) {
    auto arg = [&](size_t i) -> const ScriptToken* { return first + i < args.size() ? &args[first + i] : nullptr; };
    const ScriptToken* head = arg(0);
    if (!head) {
        err = "missing condition (log \"TEXT\", scene NAME, pref KEY OP VALUE, time-scale OP VALUE, FIELD OP VALUE)";
        return std::nullopt;
    }
    ScriptCondition c;
    size_t op_at = 1;
    if (!head->quoted && (head->text == "log" || head->text == "scene")) {
        c.kind = head->text == "log" ? ScriptCondition::Kind::Log : ScriptCondition::Kind::Scene;
        if (!arg(1)) {
            err = "usage: " + head->text + (c.kind == ScriptCondition::Kind::Log ? " \"TEXT\"" : " NAME");
            return std::nullopt;
        }
        c.subject = arg(1)->text;
        c.source = head->text + " " + quote_text(c.subject);
        used = first + 2;
        return c;
    }
    if (!head->quoted && head->text == "pref") {
        c.kind = ScriptCondition::Kind::Pref;
        if (!arg(1)) {
            err = "usage: pref KEY OP VALUE";
            return std::nullopt;
        }
        c.subject = arg(1)->text;
        op_at = 2;
    } else if (!head->quoted && head->text == "time-scale") {
        c.kind = ScriptCondition::Kind::TimeScale;
    } else {
        c.kind = ScriptCondition::Kind::Field;
        c.subject = head->text;
        err = check_field_syntax(c.subject);
        if (!err.empty()) {
            return std::nullopt;
        }
    }
    const ScriptToken* op = arg(op_at);
    const ScriptToken* value = arg(op_at + 1);
    if (!op || !value) {
        err = "usage: " +
              std::string(c.kind == ScriptCondition::Kind::Pref        ? "pref KEY"
                          : c.kind == ScriptCondition::Kind::TimeScale ? "time-scale"
                                                                       : "FIELD") +
              " OP VALUE";
        return std::nullopt;
    }
    auto parsed = op->quoted ? std::nullopt : parse_op(op->text);
    if (!parsed) {
        err = "unknown comparison '" + op->text + "' (==, !=, <, <=, >, >=, ~=)";
        return std::nullopt;
    }
    c.op = *parsed;
    c.value = *value;
    Value expected = parse_expected(*value);
    bool ordered = c.op != CompareOp::Equal && c.op != CompareOp::NotEqual && c.op != CompareOp::About;
    if (ordered && !expected.is_number() && !std::holds_alternative<std::string>(expected.data)) {
        err = "'" + op->text + "' compares numbers or strings, not '" + value->text + "'";
        return std::nullopt;
    }
    std::string subject_text = c.kind == ScriptCondition::Kind::Pref        ? "pref " + c.subject
                               : c.kind == ScriptCondition::Kind::TimeScale ? "time-scale"
                                                                            : c.subject;
    c.source = subject_text + " " + op->text + " " + (value->quoted ? quote_text(value->text) : value->text);
    used = first + op_at + 2;
    return c;
}

Value ScriptDriver::parse_expected(const ScriptToken& token) {
    if (token.quoted) {
        return Value(token.text);
    }
    const std::string& t = token.text;
    if (t == "true" || t == "false") {
        return Value(t == "true");
    }
    if (t == "none") {
        return Value();
    }
    double d = 0;
    if (parse_number(t, d)) {
        return Value(d);
    }
    if (t.find(',') != std::string::npos) {
        std::string err;
        for (FieldKind k : {FieldKind::Vec2, FieldKind::Vec3, FieldKind::Vec4}) {
            if (auto v = parse_value_text(t, k, err)) {
                return *v;
            }
        }
    }
    return Value(t);
}

bool ScriptDriver::compare(const Value& actual, CompareOp op, const Value& expected) {
    auto order = [op](auto a, auto b) {
        switch (op) {
            case CompareOp::Equal:
            case CompareOp::About:
                return a == b;
            case CompareOp::NotEqual:
                return a != b;
            case CompareOp::Less:
                return a < b;
            case CompareOp::LessEqual:
                return a <= b;
            case CompareOp::Greater:
                return a > b;
            case CompareOp::GreaterEqual:
                return a >= b;
        }
        return false;
    };
    if (expected.is_null()) {
        auto* h = std::get_if<ObjectHandle>(&actual.data);
        bool none = actual.is_null() || (h && !h->object && !h->component);
        return op == CompareOp::NotEqual ? !none : none;
    }
    if (auto* s = std::get_if<std::string>(&expected.data)) {
        return order(actual.to_string(), *s);
    }
    if (expected.is_number() || std::holds_alternative<bool>(expected.data)) {
        auto a = actual.number();
        auto e = expected.number();
        if (!a || !e || std::holds_alternative<std::string>(actual.data)) {
            return op == CompareOp::NotEqual;
        }
        if (op == CompareOp::About) {
            return std::abs(*a - *e) <= kAboutTolerance;
        }
        return order(*a, *e);
    }
    double tolerance = op == CompareOp::About ? kAboutTolerance : 0.0;
    bool same = values_equal(actual, expected, tolerance);
    return op == CompareOp::NotEqual ? !same : same;
}

bool ScriptDriver::parse(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    script_.clear();
    next_ = 0;
    return append(text, file, errors);
}

bool ScriptDriver::append(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    size_t before = errors.size();
    file_ = file;
    finished_ = false;
    int line_no = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        ++line_no;
        std::string err;
        auto tokens = tokenize(line, err);
        auto where = [&] { return file + ":" + std::to_string(line_no) + ": "; };
        if (!err.empty()) {
            errors.push_back(where() + err);
        } else if (!tokens.empty()) {
            ScriptCommand c;
            c.file = file;
            c.line = line_no;
            c.name = tokens.front().text;
            c.args.assign(tokens.begin() + 1, tokens.end());
            c.source = std::string(line);
            auto it = commands_.find(c.name);
            if (tokens.front().quoted || it == commands_.end()) {
                errors.push_back(where() + "unknown command '" + c.name + "'");
            } else if (std::string bad = it->second.check ? it->second.check(c) : ""; !bad.empty()) {
                errors.push_back(where() + c.name + ": " + bad);
            } else {
                script_.push_back(std::move(c));
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return errors.size() == before;
}

bool ScriptDriver::load(const std::string& path, std::vector<std::string>& errors) {
    std::string err;
    auto text = json_file::read_text(path, err);
    if (!text) {
        errors.push_back(err);
        return false;
    }
    return parse(*text, path, errors);
}

void ScriptDriver::attach(World& world) {
    world_ = &world;
    log_watch_ = std::make_unique<LogWatch>();
}

bool ScriptDriver::before_frame(float dt) {
    while (!aborted_) {
        if (wait_) {
            if (!wait_(dt)) {
                return true;
            }
            wait_ = nullptr;
            continue;
        }
        if (next_ >= script_.size()) {
            finished_ = true;
            return false;
        }
        const ScriptCommand& c = script_[next_++];
        wait_ = commands_.at(c.name).run(*this, c);
    }
    return false;
}

// How many lines back a resume looks for the line it starts from.
constexpr size_t kResumeReach = 4;

bool ScriptDriver::resume_at_failure(const std::string& first, std::vector<std::string>& errors,
                                     std::string_view back_to) {
    if (failed_line_ >= script_.size()) {
        return true;
    }
    if (!back_to.empty()) {
        for (size_t back = 1; back <= kResumeReach && back <= failed_line_; ++back) {
            if (script_[failed_line_ - back].name == back_to) {
                failed_line_ -= back;
                break;
            }
        }
    }
    std::vector<ScriptCommand> rest(script_.begin() + long(failed_line_), script_.end());
    script_.resize(failed_line_);
    bool ok = append(first, file_, errors);
    script_.insert(script_.end(), rest.begin(), rest.end());
    next_ = failed_line_;
    finished_ = false;
    return ok;
}

void ScriptDriver::report_unfinished(long long frames_run) {
    unfinished_ = true;
    size_t line_index = next_ == 0 ? 0 : next_ - 1;
    std::string where =
        line_index < script_.size() ? script_[line_index].file + ":" + std::to_string(script_[line_index].line) : file_;
    Log::error(where + ": the run ended after " + std::to_string(frames_run) + " frames, before the script did");
}

void ScriptDriver::fail(const ScriptCommand& c, const std::string& message) {
    ++failures_;
    last_failure_ = message;
    failed_line_ = next_ == 0 ? 0 : next_ - 1;
    if (stop_on_failure_) {
        next_ = script_.size();
    }
    Log::error(c.file + ":" + std::to_string(c.line) + ": " + message);
}

void ScriptDriver::abort(const ScriptCommand& c, const std::string& message) {
    aborted_ = true;
    last_failure_ = message;
    Log::error(c.file + ":" + std::to_string(c.line) + ": " + message);
}

GameObject* ScriptDriver::find_target(std::string_view target) const {
    if (!world_) {
        return nullptr;
    }
    auto first_match = [&](auto&& matches) {
        GameObject* first = nullptr;
        GameObject* active = nullptr;
        each_object(*world_, [&](GameObject& o) {
            if (!active && matches(o)) {
                first = first ? first : &o;
                active = o.active_in_hierarchy() ? &o : nullptr;
            }
        });
        return active ? active : first;
    };
    if (target.starts_with("name:")) {
        std::string_view name = target.substr(5);
        return first_match([&](const GameObject& o) { return o.name() == name; });
    }
    if (target.starts_with("tag:")) {
        std::string_view tag = target.substr(4);
        return first_match([&](const GameObject& o) { return o.tag() == tag; });
    }
    return world_->find_path(target);
}

bool ScriptDriver::resolve_holder(std::string_view field, Holder& holder, std::string& last, std::string& err) const {
    size_t hash = field.find('#');
    std::string_view rest = field;
    if (hash != std::string_view::npos) {
        std::string_view target = field.substr(0, hash);
        holder.object = find_target(target);
        if (!holder.object) {
            err = "no object '" + std::string(target) + "'";
            return false;
        }
        rest = field.substr(hash + 1);
    }
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t dot = rest.find('.', start);
        parts.emplace_back(rest.substr(start, dot == std::string_view::npos ? rest.npos : dot - start));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    const std::string& cls = parts.front();
    if (cls != "Object") {
        Component* found = nullptr;
        Component* found_active = nullptr;
        auto consider = [&](GameObject& o) {
            for (const auto& c : o.components()) {
                if (!found_active && c->class_name() == cls) {
                    found = found ? found : c.get();
                    found_active = c->is_active() ? c.get() : nullptr;
                }
            }
        };
        if (holder.object) {
            consider(*holder.object);
            if (!found) {
                err = "'" + holder.object->path() + "' has no " + cls;
                return false;
            }
        } else {
            each_object(*world_, consider);
            if (!found) {
                err = "no " + cls + " in the loaded scenes";
                return false;
            }
        }
        holder.component = found_active ? found_active : found;
        holder.object = &holder.component->game_object();
    }
    // Every segment but the last is followed as a reference.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        const std::string& seg = parts[i];
        const FieldInfo* f =
            holder.component && holder.component->class_info() ? holder.component->class_info()->field(seg) : nullptr;
        if (f) {
            Value v = f->get(*holder.component);
            auto* h = std::get_if<ObjectHandle>(&v.data);
            if (!h) {
                err = seg + " is not a reference (it holds " + shown(v) + ")";
                return false;
            }
            if (!h->object && !h->component) {
                err = seg + " is none";
                return false;
            }
            holder.component = h->component;
            holder.object = h->component ? &h->component->game_object() : h->object;
            continue;
        }
        // A class name below an object reference: "Dialog.Text.text".
        Component* c = holder.object ? holder.object->get_component(seg) : nullptr;
        if (!c) {
            err = "'" + seg + "' is neither a reference field nor a component of '" +
                  (holder.object ? holder.object->path() : std::string("?")) + "'";
            return false;
        }
        holder.component = c;
    }
    last = parts.back();
    return true;
}

std::optional<Value> ScriptDriver::read_field(std::string_view field, std::string& err, FieldKind* kind) const {
    Holder h;
    std::string last;
    if (!world_ || !resolve_holder(field, h, last, err)) {
        return std::nullopt;
    }
    if (h.component) {
        if (const FieldInfo* f = h.component->class_info() ? h.component->class_info()->field(last) : nullptr) {
            if (kind) {
                *kind = f->kind;
            }
            return f->get(*h.component);
        }
    }
    if (is_pseudo_field(last)) {
        return pseudo_field(*h.object, last);
    }
    err = h.component ? "unknown field " + std::string(h.component->class_name()) + "." + last
                      : "unknown Object field '" + last + "' (active, name, tag, position, euler)";
    return std::nullopt;
}

std::string ScriptDriver::write_field(std::string_view field, const ScriptToken& value) const {
    Holder h;
    std::string last;
    std::string err;
    if (!world_ || !resolve_holder(field, h, last, err)) {
        return err;
    }
    const FieldInfo* f = h.component && h.component->class_info() ? h.component->class_info()->field(last) : nullptr;
    if (f) {
        std::optional<Value> v;
        switch (f->kind) {
            case FieldKind::String:
            case FieldKind::Enum:
            case FieldKind::Asset:
                v = Value(value.text);
                break;
            case FieldKind::ObjectRef:
            case FieldKind::TransformRef:
            case FieldKind::ComponentRef: {
                if (value.text == "none" && !value.quoted) {
                    v = Value();
                    break;
                }
                size_t hash = value.text.rfind('#');
                std::string target = value.text.substr(0, hash);
                GameObject* o = find_target(target);
                if (!o) {
                    return "no object '" + target + "'";
                }
                Component* c = nullptr;
                if (hash != std::string::npos) {
                    c = o->get_component(value.text.substr(hash + 1));
                    if (!c) {
                        return "'" + o->path() + "' has no " + value.text.substr(hash + 1);
                    }
                }
                v = Value(ObjectHandle{o, c});
                break;
            }
            default:
                v = parse_value_text(value.text, f->kind, err);
                break;
        }
        if (!v) {
            return err;
        }
        return set_field(*h.component, last, *v);
    }
    if (!is_pseudo_field(last)) {
        return h.component ? "unknown field " + std::string(h.component->class_name()) + "." + last
                           : "unknown Object field '" + last + "'";
    }
    GameObject& o = *h.object;
    if (last == "name" || last == "tag") {
        last == "name" ? o.set_name(value.text) : o.set_tag(value.text);
        return {};
    }
    FieldKind kind = last == "active" ? FieldKind::Bool : FieldKind::Vec3;
    auto v = parse_value_text(value.text, kind, err);
    if (!v) {
        return err;
    }
    if (last == "active") {
        o.set_active(std::get<bool>(v->data));
    } else if (last == "position") {
        o.transform().set_position(std::get<vec3>(v->data));
    } else {
        o.transform().set_euler_angles(std::get<vec3>(v->data));
    }
    return {};
}

namespace {

// A number compared with a float value is read as a float first, as the literal
// would be in the game's code: "== 2.7" finds the field's 2.7. `~=` keeps its
// tolerance on the literal as written.
void at_float_precision(Value& expected, CompareOp op) {
    if (op == CompareOp::About) {
        return;
    }
    if (const auto* d = std::get_if<double>(&expected.data)) {
        expected = Value(float(*d));
    }
}

}  // namespace

bool ScriptDriver::evaluate(const ScriptCondition& c, std::string& found) const {
    Value expected = parse_expected(c.value);
    switch (c.kind) {
        case ScriptCondition::Kind::Log:
            found = "no such line since the script began";
            return log_watch_ && log_watch_->seen(c.subject);
        case ScriptCondition::Kind::Scene: {
            Scene* s = world_->active_scene();
            found = s ? "the active scene is " + quote_text(s->name()) : "no scene is active";
            return s && s->name() == c.subject;
        }
        case ScriptCondition::Kind::Pref: {
            auto* prefs = world_->system<Preferences>();
            Value actual;
            if (prefs) {
                auto it = prefs->entries().find(c.subject);
                if (it != prefs->entries().end()) {
                    std::visit([&](const auto& v) { actual = Value(v); }, it->second);
                    if (std::holds_alternative<float>(it->second)) {
                        at_float_precision(expected, c.op);
                    }
                } else {
                    // A missing key reads 0, or empty when a string is expected.
                    actual = std::holds_alternative<std::string>(expected.data) ? Value(std::string()) : Value(0);
                }
            }
            found = "found " + shown(actual);
            return compare(actual, c.op, expected);
        }
        case ScriptCondition::Kind::TimeScale: {
            Value actual(world_->time().time_scale);
            at_float_precision(expected, c.op);
            found = "found " + shown(actual);
            return compare(actual, c.op, expected);
        }
        case ScriptCondition::Kind::Field: {
            std::string err;
            FieldKind kind = FieldKind::Bool;
            auto actual = read_field(c.subject, err, &kind);
            if (!actual) {
                found = err;
                return false;
            }
            if (kind == FieldKind::Float) {
                at_float_precision(expected, c.op);
            }
            found = "found " + shown(*actual);
            return compare(*actual, c.op, expected);
        }
    }
    return false;
}
