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
// panel's jsonURL.
class NewsSource : public System {
public:
    explicit NewsSource(std::string address) : url(std::move(address)) {}
    std::string url;
};

// The main menu's news panel: fetches a small JSON document with a title, a
// link and a picture address, then the picture, and fills the panel in. Both
// downloads run off the main loop; the sequences below wait for them frame by
// frame. Any failure is one error log line, and the panel keeps what the
// scene shows.
class JSONDataLoader : public Component {
public:
    static constexpr size_t kMaxDocumentBytes = 64u * 1024u;
    static constexpr size_t kMaxPictureBytes = 8u * 1024u * 1024u;

    Ref<Text> titleText;
    Ref<Button> linkButton;
    Ref<Image> imageField;
    // The game's own news address; the reserved domain fails cleanly until a
    // real server exists.
    std::string jsonURL = "https://news.errand-game.example/GameData.json";

    Sequence LoadJSONData();
    // Fills the panel from the document; a body that is not a news record
    // leaves it as it is.
    void ProcessJSONData(const std::string& jsonData);
    // Not callable by name: a sequence with an argument would be dropped unrun.
    Sequence LoadImage(std::string imageURL);
    // Opens http and https links only (open_url refuses the rest).
    void OpenLink(const std::string& linkURL);

protected:
    void on_start() override;
    void on_deactivate() override;

private:
    void release_picture();
    // The picture this panel downloaded, so its GPU copy can go with the scene.
    std::shared_ptr<Sprite> picture_;
};
BOOST_DESCRIBE_STRUCT(JSONDataLoader, (Component), (titleText, linkButton, imageField, jsonURL, LoadJSONData))
