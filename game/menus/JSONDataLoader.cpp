#include "game/menus/JSONDataLoader.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/OpenUrl.h"
#include "engine/render/Renderer.h"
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

}  // namespace

void JSONDataLoader::on_start() {
    start_sequence(LoadJSONData());
}

void JSONDataLoader::on_deactivate() {
    release_picture();
}

void JSONDataLoader::release_picture() {
    if (picture_ && picture_->texture) {
        if (auto* renderer = world().system<Renderer>()) {
            renderer->release_texture(*picture_->texture);
        }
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
    auto arrived = [&request] { return request->done(); };
    co_await until(arrived);
    if (!request->ok()) {
        Log::error("Error loading JSON data: " + request->error());
        co_return;
    }
    ProcessJSONData(request->body());
}

void JSONDataLoader::ProcessJSONData(const std::string& jsonData) {
    std::string why;
    std::optional<MyData> record = read_record(jsonData, why);
    if (!record) {
        Log::error("Error loading JSON data: " + why);
        return;
    }
    if (titleText) {
        titleText->text = record->title;
    }
    if (linkButton) {
        // The handler keeps the record's link: every later click opens the same one.
        std::string link = record->link;
        linkButton->add_listener([this, link] { OpenLink(link); });
    }
    start_sequence(LoadImage(record->imageURL));
}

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
        co_return;
    }
    // The whole picture, uploaded by the renderer when it is first drawn (on the main loop).
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "news picture";
    sprite->texture = std::make_shared<Texture2D>(std::move(*request->image()));
    if (imageField) {
        release_picture();
        picture_ = sprite;
        imageField->set_sprite(sprite);
        // The scene tints the empty frame; the picture shows in its own colours.
        imageField->color = {1, 1, 1, 1};
    }
}

void JSONDataLoader::OpenLink(const std::string& linkURL) {
    open_url(linkURL);
}
