#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/System.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

struct Sprite;

// The news address from the command line (--news-url), for tests and for
// people who host their own: when the world has one, it replaces every news
// panel's jsonURL (also an empty one).
class NewsSource : public System {
public:
    explicit NewsSource(std::string address) : url(std::move(address)) {}
    std::string url;
};

// The main menu's news panel. It shows the game's own news item
// (content/news/GameData.json and its picture) at once; where a news address is
// set (jsonURL, or --news-url) it shows the last good remote item kept in the
// player's data folder, then fetches the document, and a good one replaces
// what is shown and is kept for the next start, offline too. The downloads run
// off the main loop; the sequences below wait for them frame by frame. Any
// failure is one error log line, and the panel keeps what it shows.
class JSONDataLoader : public Component {
public:
    static constexpr size_t kMaxDocumentBytes = 64u * 1024u;
    static constexpr size_t kMaxPictureBytes = 8u * 1024u * 1024u;
    // The game's own item, in the content folder; its imageURL names a picture
    // beside it.
    static constexpr const char* kBundledDocument = "news/GameData.json";

    Ref<Text> titleText;
    Ref<Button> linkButton;
    Ref<Image> imageField;
    // The news server's document, a setting of the content: empty while the
    // game has no news server, so only its own item shows.
    std::string jsonURL;

    Sequence LoadJSONData();
    // Fills the panel from the document; a body that is not a news record
    // leaves it as it is and returns false.
    bool ProcessJSONData(const std::string& jsonData);
    // Not callable by name: a sequence with an argument would be dropped unrun.
    Sequence LoadImage(std::string imageURL);
    // Opens http and https links only (open_url refuses the rest).
    void OpenLink(const std::string& linkURL);

    // Where the last good remote item is kept: "news" beside the preferences
    // file. Empty when the preferences live in memory only (tests, tools).
    std::string cache_folder() const;

protected:
    void on_start() override;
    void on_deactivate() override;

private:
    // Fills title and link from a record, without its picture.
    bool show_record(const std::string& jsonData, std::string& imageURL, std::string& why);
    // A saved item: the document file and the picture file (empty: none).
    bool show_saved(const std::string& document, const std::string& picture, const std::string& sprite_name);
    void show_picture(std::shared_ptr<Sprite> sprite);
    void release_picture();
    void keep(const std::string& file, const std::string& bytes);

    // The picture this panel shows, so its GPU copy can go with the scene.
    std::shared_ptr<Sprite> picture_;
    // What the scene shows in the picture's place, for an item whose picture fails.
    Asset<Sprite> scene_sprite_;
    Color scene_color_;
    // The link of the item shown; one click handler opens it.
    std::string link_;
    bool listening_ = false;
    // The remote document arrived good: its picture is kept too.
    bool keep_picture_ = false;
};
BOOST_DESCRIBE_STRUCT(JSONDataLoader, (Component), (titleText, linkButton, imageField, jsonURL, LoadJSONData))
