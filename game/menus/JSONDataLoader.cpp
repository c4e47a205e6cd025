/*
 * Shows one news item, with its title, picture and link, from the nearest source first and the web
 * last. At start the bundled item goes up, then the copy kept from an earlier run, and then the
 * download begins; each document that can be read replaces the item before it, so a failed
 * document fetch leaves the last good one on show. The download runs as two sequences, the
 * document and then the picture it names. Both are kept in a folder beside the preferences file
 * for the next start.
 */
#include "game/menus/JSONDataLoader.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/FileBytes.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Content.h"
#include "engine/ui/Sprite.h"

ERRAND_REGISTER_COMPONENT(JSONDataLoader)

namespace {

// The news record: three strings. A missing member reads as empty and is passed
// on as it is; a member of another type makes the document unusable.
struct MyData {
    std::string title;
    std::string link;
    std::string imageURL;
};

std::optional<MyData> read_record(const std::string& text, std::string& why) {
    // The last argument turns exceptions off: text that fails to parse comes back as a discarded
    // value, tested next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        why = "the document is not JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        why = "the document is not a JSON object";
        return std::nullopt;
    }
    MyData record;
    // One loop puts all three members under the same rules: {"title": "A"} gives a title and two
    // empty strings, while {"title": 5} refuses the whole record.
    for (auto [name, out] : {std::pair{"title", &record.title}, std::pair{"link", &record.link},
                             std::pair{"imageURL", &record.imageURL}}) {
        auto it = doc.find(name);
        if (it == doc.end()) {
            continue;
        }
        if (!it->is_string()) {
            why = std::string("the member \"") + name + "\" is not a string";
            return std::nullopt;
        }
        *out = it->get<std::string>();
    }
    return record;
}

constexpr const char* kKeptDocument = "GameData.json";
constexpr const char* kKeptPicture = "picture.png";

}  // namespace

void JSONDataLoader::on_start() {
    if (imageField) {
        // Taken before any picture replaces them, so that show_picture can put them back when an
        // item has none.
        scene_sprite_ = imageField->sprite;
        scene_color_ = imageField->color;
    }
    if (auto* content = world().system<Content>()) {
        const std::string bundled = content->path(kBundledDocument);
        if (std::filesystem::exists(bundled)) {
            // With the picture path empty, show_saved looks beside the document for the file its
            // imageURL names.
            show_saved(bundled, {}, "bundled news picture");
        }
    }
    std::string url = jsonURL;
    // A NewsSource overrides the component's own address even when its own is empty, which leaves
    // the bundled item alone on show: no kept copy, no download.
    if (auto* source = world().system<NewsSource>()) {
        url = source->url;
    }
    if (url.empty()) {
        return;
    }
    const std::string kept = cache_folder();
    if (!kept.empty() && std::filesystem::exists(kept + "/" + kKeptDocument)) {
        show_saved(kept + "/" + kKeptDocument, kept + "/" + kKeptPicture, "kept news picture");
    }
    start_sequence(LoadJSONData());
}

void JSONDataLoader::on_deactivate() {
    release_picture();
}

std::string JSONDataLoader::cache_folder() const {
    auto* prefs = world().system<Preferences>();
    if (!prefs || prefs->file().empty()) {
        // An empty name tells the callers that nothing can be kept or read back.
        return {};
    }
    std::filesystem::path folder = std::filesystem::path(prefs->file()).parent_path();
    // A preferences file saves/prefs.dat gives saves/news; a bare file name has no parent and
    // gives news in the working directory.
    return (folder.empty() ? std::filesystem::path("news") : folder / "news").string();
}

void JSONDataLoader::release_picture() {
    if (picture_ && picture_->texture) {
        if (auto* renderer = world().system<Renderer>()) {
            renderer->release_texture(*picture_->texture);
        }
    }
}

// False means the document itself was unusable and the panel is as it was. Once the title and link
// are up the answer is true, even if the picture is missing or fails to load.
bool JSONDataLoader::show_saved(const std::string& document, const std::string& picture,
                                const std::string& sprite_name) {
    std::string text;
    std::string why;
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(document, kMaxDocumentBytes, bytes, why)) {
        Log::error("Error loading saved news: " + why);
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    std::string imageURL;
    if (!show_record(text, imageURL, why)) {
        Log::error("Error loading saved news: " + document + ": " + why);
        return false;
    }
    // The game's own item names its picture beside it; a kept one has its own file.
    std::string file = picture;
    if (file.empty() && !imageURL.empty()) {
        if (!is_content_name(imageURL)) {
            Log::error("Error loading saved news: " + document + ": the picture must lie beside the document");
            return true;
        }
        file = (std::filesystem::path(document).parent_path() / imageURL).string();
    }
    if (file.empty() || !std::filesystem::exists(file)) {
        // The new title is already up, so the previous item's picture must not stay beside it.
        show_picture(nullptr);
        return true;
    }
    auto sprite = Sprite::from_file(file, sprite_name, why);
    if (!sprite) {
        Log::error("Error loading saved news: " + why);
    }
    // After a failed load the sprite is null, which brings back the scene's own.
    show_picture(sprite);
    return true;
}

void JSONDataLoader::show_picture(std::shared_ptr<Sprite> sprite) {
    if (!imageField) {
        return;
    }
    // Has to come before the assignment, since release_picture finds the old texture through
    // picture_.
    release_picture();
    picture_ = sprite;
    if (sprite) {
        imageField->set_sprite(sprite);
        // The scene tints the empty frame; the picture shows in its own colours.
        imageField->color = {1, 1, 1, 1};
    } else {
        imageField->sprite = scene_sprite_;
        imageField->color = scene_color_;
    }
}

Sequence JSONDataLoader::LoadJSONData() {
    auto* http = world().system<HttpClient>();
    if (!http) {
        Log::error("Error loading JSON data: no web access in this run");
        co_return;
    }
    std::string url = jsonURL;
    if (auto* source = world().system<NewsSource>()) {
        url = source->url;
    }
    std::shared_ptr<HttpRequest> request = http->get(url, kMaxDocumentBytes);
    // The lambda refers to a local of the coroutine, which lives on while the sequence is
    // suspended.
    auto arrived = [&request] { return request->done(); };
    co_await until(arrived);
    if (!request->ok()) {
        Log::error("Error loading JSON data: " + request->error());
        co_return;
    }
    // Only a document that could be shown is kept, so a bad download does not replace the last
    // good copy.
    if (ProcessJSONData(request->body())) {
        // The kept picture is the old item's until the new one's arrives.
        keep(kKeptPicture, {});
        keep(kKeptDocument, request->body());
    }
}

// Sets the title and link but only hands back the picture's address, because saved and downloaded
// items load their pictures differently. A document that can't be used fills why and changes
// nothing on the panel.
bool JSONDataLoader::show_record(const std::string& jsonData, std::string& imageURL, std::string& why) {
    std::optional<MyData> record = read_record(jsonData, why);
    if (!record) {
        return false;
    }
    if (titleText) {
        titleText->text = record->title;
    }
    link_ = record->link;
    // A second listener would open the link twice for one click, so listening_ lets only the first
    // item with a link add one; later items just change link_.
    if (linkButton && !listening_ && !link_.empty()) {
        // One handler for the panel's life: a click opens the link of the item shown.
        listening_ = true;
        linkButton->add_listener([this] { OpenLink(link_); });
    }
    imageURL = record->imageURL;
    return true;
}

bool JSONDataLoader::ProcessJSONData(const std::string& jsonData) {
    std::string why;
    std::string imageURL;
    if (!show_record(jsonData, imageURL, why)) {
        Log::error("Error loading JSON data: " + why);
        return false;
    }
    keep_picture_ = true;
    start_sequence(LoadImage(imageURL));
    return true;
}

// The address is taken by value: the sequence goes on after ProcessJSONData has returned, when a
// reference to its local string would dangle.
Sequence JSONDataLoader::LoadImage(std::string imageURL) {
    auto* http = world().system<HttpClient>();
    if (!http) {
        Log::error("Error loading image: no web access in this run");
        co_return;
    }
    std::shared_ptr<HttpRequest> request = http->get_image(imageURL, kMaxPictureBytes);
    auto arrived = [&request] { return request->done(); };
    co_await until(arrived);
    if (!request->ok()) {
        Log::error("Error loading image: " + request->error());
        // The item shown before had another picture.
        show_picture(nullptr);
        co_return;
    }
    // The whole picture, uploaded by the renderer when it is first drawn (on the main loop).
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "news picture";
    sprite->texture = std::make_shared<Texture2D>(std::move(*request->image()));
    show_picture(sprite);
    if (keep_picture_) {
        std::string folder = cache_folder();
        std::string err;
        // Written under a .part name and renamed when complete, so a run that ends midway leaves
        // no half picture under the name read at the next start. The folder is not made here but
        // by keep, when it stores the document.
        if (!folder.empty() && !write_png(folder + "/" + kKeptPicture + ".part", *sprite->texture, &err)) {
            Log::warning("news picture not kept: " + err);
        } else if (!folder.empty()) {
            std::error_code ec;
            std::filesystem::rename(folder + "/" + kKeptPicture + ".part", folder + "/" + kKeptPicture, ec);
        }
    }
}

// Writes a kept file whole or not at all; empty bytes remove it.
void JSONDataLoader::keep(const std::string& file, const std::string& bytes) {
    const std::string folder = cache_folder();
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::path(folder) / file;
    if (bytes.empty()) {
        std::filesystem::remove(path, ec);
        return;
    }
    // An error here is not tested: the stream below then fails to open, and the flush test reports
    // it.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path part = path.string() + ".part";
    {
        // The inner block closes the stream before the rename, since some platforms refuse to
        // rename an open file.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushed before the test, so that a write error still waiting in the buffer, such as a
        // full disk, shows up while the old file is untouched.
        if (!out.flush()) {
            Log::warning("news not kept: cannot write " + part.string());
            return;
        }
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        Log::warning("news not kept: " + path.string() + ": " + ec.message());
    }
}

void JSONDataLoader::OpenLink(const std::string& linkURL) {
    open_url(linkURL);
}
