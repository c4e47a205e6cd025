#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/System.h"
#include "engine/render/Draw2D.h"

// One download. The worker fills it in and then marks it done; the main loop
// polls done() (from a timed sequence) and reads the rest only after that.
class HttpRequest {
public:
    bool done() const { return done_.load(std::memory_order_acquire); }
    // Done without an error: a 2xx answer within the limits (and, for a
    // picture, one that decoded).
    bool ok() const { return done() && error_.empty(); }
    // Why it failed, in words fit for the log; empty on success.
    const std::string& error() const { return error_; }
    // The HTTP status of the last answer, 0 when none arrived.
    long status() const { return status_; }
    const std::string& body() const { return body_; }
    // A picture download's decoded pixels; empty for text or on failure.
    std::optional<Texture2D>& image() { return image_; }

private:
    friend class HttpClient;
    friend struct HttpTransfer;
    std::atomic<bool> done_{false};
    std::string error_;
    long status_ = 0;
    std::string body_;
    std::optional<Texture2D> image_;
};

// HTTP GETs off the main loop, on one worker thread that runs libcurl's multi
// interface. Downloads are held to the safe forms: https with certificate
// checks (plain http only to this computer's loopback address), at most
// kMaxRedirects redirects and none to another scheme, a connect and a total
// time-out, and a size limit per request; pictures are decoded on the worker
// within the image size limits.
class HttpClient : public System {
public:
    static constexpr int kMaxRedirects = 3;

    struct Timeouts {
        int connect_ms = 5000;
        int total_ms = 20000;
    };
    // For requests started from now on (tests shorten them).
    Timeouts timeouts;

    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A text download of at most max_bytes.
    std::shared_ptr<HttpRequest> get(const std::string& url, size_t max_bytes);
    // A picture download of at most max_bytes, decoded to RGBA on the worker.
    std::shared_ptr<HttpRequest> get_image(const std::string& url, size_t max_bytes);

    // Why the address may not be fetched (empty when it may): https, or http
    // to a loopback address.
    static std::string refuse_reason(const std::string& url);

private:
    std::shared_ptr<HttpRequest> start(const std::string& url, size_t max_bytes, bool image);
    void run();

    struct Shared;
    std::unique_ptr<Shared> shared_;
    std::thread worker_;
};
