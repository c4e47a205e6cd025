#include "engine/platform/OpenUrl.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

bool is_openable_url(const std::string& url) {
    std::string lower(url.size(), '\0');
    std::transform(url.begin(), url.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    size_t host_start = 0;
    if (lower.starts_with("https://")) {
        host_start = 8;
    } else if (lower.starts_with("http://")) {
        host_start = 7;
    } else {
        return false;
    }
    if (host_start >= url.size()) {
        return false;
    }
    // Control characters and spaces have no place in a link a browser is handed.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool open_url(const std::string& url) {
    if (!is_openable_url(url)) {
        // The log is one line per message: a link's control characters are shown as '?'.
        std::string shown = url.substr(0, 200);
        std::replace_if(
            shown.begin(), shown.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
        Log::warning("link refused (only http and https links open): " + shown);
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Headless runs and tests never start a browser.
        Log::debug("link not opened without a window: " + url);
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::warning("cannot open link " + url + ": " + SDL_GetError());
        return false;
    }
    Log::info("opened link: " + url);
    return true;
}
