#pragma once
#include <string>
#include <string_view>

#include "engine/core/System.h"

// Where the game's data lives. Every module resolves its files through here:
// world.system<Content>()->path("sounds/door.ogg").
class Content : public System {
public:
    explicit Content(std::string directory);

    const std::string& directory() const { return directory_; }
    // The full path of a file given relative to the content folder.
    std::string path(std::string_view relative) const;

    // Reads layers.json into the layer table. A missing file keeps the
    // defaults; a broken one returns false with err naming file and fault.
    bool load_layers(std::string& err) const;
    // The same from the file's text; file only names it in messages.
    static bool parse_layers(const std::string& text, const std::string& file, std::string& err);

    // Where the game looks when --content names no folder: beside the
    // executable (content, ../content, ../../content), then the install's data
    // folder (ERRAND_DATA_FROM_BINARY, relative to the executable's folder, so
    // an install moved to another prefix still finds its data), then the
    // source tree's. The first that holds scenes/catalogue.json wins.
    static std::string default_directory();
    // The same search from the given folders; binary_dir may be empty (no
    // executable path known).
    static std::string find_directory(const std::string& binary_dir, const std::string& data_from_binary,
                                      const std::string& source_dir);

private:
    std::string directory_;
};

// Whether a name that content gives for another file (a clip, sprite, sound,
// prefab) stays inside its folder: not empty, relative, no "..", no backslash
// and no NUL. Every reader checks with this before it builds a path.
bool is_content_name(std::string_view name);
