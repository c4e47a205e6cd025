// Web answers are outside input: any run of answers (status lines, headers,
// redirects, bodies) ends the request with a body within its limit, a
// decoded picture, or a reason, and every redirect it follows is one the
// client may fetch. The answers are fed from memory through the same code
// the worker runs; nothing touches the network.
//
// Input: a flags byte (bit 0 a picture, bit 1 plain http on loopback, bits 2-3
// the size limit), then answers separated by NUL bytes, each a header block
// ("HTTP/1.1 302 Found\r\nLocation: ...\r\n\r\n") and its body.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "engine/net/HttpTransfer.h"
#include "engine/render/TextureLoader.h"

namespace {

// The redirect target as curl gives it: the Location header resolved against the address.
std::string resolve(const std::string& base, std::string_view location) {
    std::string out;
    CURLU* u = curl_url();
    if (u && curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, std::string(location).c_str(), 0) == CURLUE_OK) {
        char* full = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) {
            out = full;
        }
        curl_free(full);
    }
    curl_url_cleanup(u);
    return out;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    HttpTransfer t;
    t.request = std::make_shared<HttpRequest>();
    t.image = flags & 1;
    t.scheme = flags & 2 ? "http" : "https";
    t.url = flags & 2 ? "http://127.0.0.1:8080/GameData.json" : "https://news.example/GameData.json";
    t.max_bytes = size_t(64) << (4 * ((flags >> 2) & 3));
    bool over = false;
    while (!over && !rest.empty()) {
        size_t cut = rest.find('\0');
        std::string_view answer = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        size_t head_end = answer.find("\r\n\r\n");
        std::string_view head = answer.substr(0, head_end);
        std::string_view body = head_end == std::string_view::npos ? std::string_view() : answer.substr(head_end + 4);

        HttpTransfer::reset_answer(t);
        long status = 0;
        std::string location;
        for (size_t at = 0; at <= head.size();) {
            size_t eol = head.find("\r\n", at);
            std::string line(head.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at + 2));
            HttpTransfer::on_header(line.data(), 1, line.size(), &t);
            if (line.starts_with("HTTP/")) {
                size_t space = line.find(' ');
                status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
            } else if (starts_with_nocase(line, "location:")) {
                std::string value = line.substr(9);
                while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) {
                    value.pop_back();
                }
                size_t first = value.find_first_not_of(" \t");
                location = first == std::string::npos ? std::string() : value.substr(first);
            }
            if (eol == std::string_view::npos) {
                break;
            }
            at = eol + 2;
        }
        CURLcode code = CURLE_OK;
        for (size_t at = 0; at < body.size() && code == CURLE_OK; at += 997) {
            std::string chunk(body.substr(at, 997));
            if (HttpTransfer::on_body(chunk.data(), 1, chunk.size(), &t) != chunk.size()) {
                code = CURLE_WRITE_ERROR;
            }
        }
        std::string next = status >= 300 && status < 400 && !location.empty() ? resolve(t.url, location) : "";
        over = HttpTransfer::conclude(t, code, status, next);
        if (!over && (t.redirects > HttpClient::kMaxRedirects || !HttpClient::refuse_reason(t.url).empty())) {
            __builtin_trap();  // a redirect followed that the client may not fetch
        }
    }
    HttpRequest& r = *t.request;
    if (over) {
        if (r.error().empty()) {
            if (r.status() < 200 || r.status() >= 300 || r.body().size() > t.max_bytes || (t.image && !r.image())) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
