#pragma once
#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

// Engine-internal: one request as HttpClient's worker runs it. The answer's
// handling (its status line, its body within the limit, a redirect checked
// and followed, a picture decoded) is kept apart from the transfer, so
// answers can be replayed from memory (the fuzz harness does).
// One request across its redirects.
struct HttpTransfer {
    std::shared_ptr<HttpRequest> request;
    std::string url;
    std::string scheme;
    size_t max_bytes = 0;
    bool image = false;
    int redirects = 0;
    HttpClient::Timeouts timeouts;
    std::chrono::steady_clock::time_point deadline;
    CURL* easy = nullptr;
    std::string status_line;
    // Set when we cut the transfer ourselves, so the log says why.
    std::string cut_reason;
    char curl_error[CURL_ERROR_SIZE] = {};

    // Adds the next (or first) attempt to the multi handle. False with the
    // reason in the request when it cannot start.
    static bool begin(CURLM* multi, HttpTransfer& t);
    static void end_attempt(CURLM* multi, HttpTransfer& t);
    // Forgets the last attempt's answer before the next one arrives.
    static void reset_answer(HttpTransfer& t) {
        t.request->body_.clear();
        t.status_line.clear();
        t.cut_reason.clear();
        t.curl_error[0] = '\0';
    }
    // Looks at a finished attempt. True when the transfer is over (the request
    // filled in); false when it goes on to a redirect target.
    static bool finish_attempt(CURLM* multi, HttpTransfer& t, CURLcode code);
    // The same without the transfer: how the attempt ended, the status of its
    // answer and the redirect target it named. False when it goes on to next
    // (then in t.url), which begin() starts.
    static bool conclude(HttpTransfer& t, CURLcode code, long status, const std::string& next);
    static void complete(HttpTransfer& t) { t.request->done_.store(true, std::memory_order_release); }
    static void cancel(HttpTransfer& t) {
        t.request->error_ = "cancelled";
        complete(t);
    }

    static size_t on_body(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<HttpTransfer*>(self);
        size_t n = size * count;
        std::string& body = t->request->body_;
        if (body.size() + n > t->max_bytes) {
            t->cut_reason = "the answer is larger than the limit of " + std::to_string(t->max_bytes) + " bytes";
            return 0;
        }
        body.append(data, n);
        return n;
    }
    static size_t on_header(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<HttpTransfer*>(self);
        size_t n = size * count;
        std::string line(data, n);
        if (line.starts_with("HTTP/")) {
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
                line.pop_back();
            }
            t->status_line = line.substr(0, 120);
        }
        return n;
    }
};
