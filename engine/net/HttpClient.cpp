/*
 * Runs HTTP GETs on one worker thread over a libcurl multi handle and hands each result back
 * through a shared HttpRequest. start() checks the address, queues an HttpTransfer under the mutex
 * and wakes the worker, which run() keeps looping: take the queue, begin the transfers, drive
 * libcurl, then conclude whatever finished. A redirect goes back through begin() as a fresh
 * attempt on the same HttpTransfer, so its deadline and redirect count carry over. The request's
 * fields belong to the worker until done_ is stored with release order; readers must see done()
 * true first.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <span>

#include "engine/net/HttpTransfer.h"
#include "engine/render/TextureLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// This computer: the name "localhost" (which libcurl answers itself, without
// a lookup), or an address literal in 127.0.0.0/8 or ::1. Anything else is a
// name the resolver may send out ("127.0.0." with its dot is one).
bool is_loopback_host(const std::string& host) {
    if (host == "localhost") {
        return true;
    }
    in_addr v4 = {};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    // libcurl's URL parser keeps the brackets of an IPv6 host, which inet_pton does not accept:
    // "[::1]" becomes "::1".
    std::string bare =
        host.size() > 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
    in6_addr v6 = {};
    return ::inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Scheme and host come back in lower case, so callers can compare them directly. With no flags
// given, libcurl does not guess a scheme: "example.com/a" yields nullopt.
std::optional<UrlParts> parse_url(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) {
        return std::nullopt;
    }
    std::optional<UrlParts> parts;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
            // A file: address has no host.
            curl_url_get(u, CURLUPART_HOST, &host, 0);
            parts = UrlParts{lower(scheme), host ? lower(host) : std::string()};
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return parts;
}

// Addresses in log lines: bounded, and without control characters.
std::string shown(const std::string& url) {
    std::string s = url.substr(0, 200);
    std::replace_if(
        s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
    return s;
}

}  // namespace

// The mutex guards queued and stop. The worker drives multi without it; while the worker runs,
// other threads may only call curl_multi_wakeup on multi, which libcurl allows from any thread.
struct HttpClient::Shared {
    std::mutex mutex;
    std::vector<std::unique_ptr<HttpTransfer>> queued;
    bool stop = false;
    CURLM* multi = nullptr;
};

HttpClient::HttpClient() : shared_(std::make_unique<Shared>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    shared_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    // The worker starts with the first accepted request, so there may be none to join. The join
    // must come before the multi handle is freed, because run() uses it until it returns.
    if (worker_.joinable()) {
        curl_multi_wakeup(shared_->multi);
        worker_.join();
    }
    curl_multi_cleanup(shared_->multi);
}

std::string HttpClient::refuse_reason(const std::string& url) {
    auto parts = parse_url(url);
    if (!parts) {
        return "not a web address: " + shown(url);
    }
    if (parts->scheme == "https") {
        return {};
    }
    if (parts->scheme == "http" && is_loopback_host(parts->host)) {
        return {};
    }
    if (parts->scheme == "http") {
        return "plain http is only fetched from this computer; use https: " + shown(url);
    }
    return "only https addresses are fetched: " + shown(url);
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, size_t max_bytes) {
    return start(url, max_bytes, false);
}

std::shared_ptr<HttpRequest> HttpClient::get_image(const std::string& url, size_t max_bytes) {
    return start(url, max_bytes, true);
}

// A refused address gives a request that is already done with its error set, so callers poll both
// outcomes the same way. The worker is started on first use, and worker_ is tested outside the
// mutex, so calls must not overlap.
std::shared_ptr<HttpRequest> HttpClient::start(const std::string& url, size_t max_bytes, bool image) {
    auto request = std::make_shared<HttpRequest>();
    std::string refused = refuse_reason(url);
    if (!refused.empty()) {
        request->error_ = refused;
        request->done_.store(true, std::memory_order_release);
        return request;
    }
    auto t = std::make_unique<HttpTransfer>();
    t->request = request;
    t->url = url;
    // Safe to dereference: refuse_reason() returns empty only for an address that parsed.
    t->scheme = parse_url(url)->scheme;
    t->max_bytes = max_bytes;
    t->image = image;
    t->timeouts = timeouts;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->queued.push_back(std::move(t));
    }
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { run(); });
    }
    // Ends the worker's poll early; otherwise a new request could wait up to 200 ms. A wakeup sent
    // before the poll begins still counts for the next one.
    curl_multi_wakeup(shared_->multi);
    return request;
}

bool HttpTransfer::begin(CURLM* multi, HttpTransfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) {
        t.request->error_ = "cannot start a download";
        return false;
    }
    // The total time-out spans all attempts: with 20000 ms allowed and 15000 spent before a
    // redirect, the next attempt gets 5000.
    long left_ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now()).count());
    if (left_ms <= 0) {
        t.request->error_ = "timed out after " + std::to_string(t.timeouts.total_ms) + " ms";
        return false;
    }
    reset_answer(t);
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one at a time, so each target is checked.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(t.timeouts.connect_ms));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, left_ms);
    // Stops an answer whose announced length is too large; on_body counts the bytes that really
    // arrive, for answers that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.max_bytes));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "errand");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransfer::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.curl_error);
    // Lets run() get from a finished easy handle back to its transfer. The callbacks and the error
    // buffer point into t as well, so t must stay at one address while the handle lives.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_multi_add_handle(multi, e);
    return true;
}

void HttpTransfer::end_attempt(CURLM* multi, HttpTransfer& t) {
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
}

bool HttpTransfer::finish_attempt(CURLM* multi, HttpTransfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    // The redirect string belongs to the easy handle, so it is copied before end_attempt() frees
    // that handle.
    std::string next = location ? location : "";
    end_attempt(multi, t);
    if (conclude(t, code, status, next)) {
        return true;
    }
    // conclude() has put the redirect target in t.url. If the next attempt cannot start, begin()
    // has set the error and the transfer is over.
    return !begin(multi, t);
}

bool HttpTransfer::conclude(HttpTransfer& t, CURLcode code, long status, const std::string& next) {
    HttpRequest& r = *t.request;
    r.status_ = status;
    if (code != CURLE_OK) {
        // When on_body cuts the transfer, libcurl reports only a write error, so our own reason
        // goes first.
        if (!t.cut_reason.empty()) {
            r.error_ = t.cut_reason;
        } else if (code == CURLE_FILESIZE_EXCEEDED) {
            r.error_ = "the answer is larger than the limit of " + std::to_string(t.max_bytes) + " bytes";
        } else {
            r.error_ = t.curl_error[0] ? std::string(t.curl_error) : std::string(curl_easy_strerror(code));
        }
        return true;
    }
    if (status >= 300 && status < 400) {
        if (next.empty()) {
            r.error_ =
                (t.status_line.empty() ? "HTTP " + std::to_string(status) : t.status_line) + " without a place to go";
            return true;
        }
        // Counted before the test: with a limit of 3, the third redirect is followed and the
        // fourth ends the transfer.
        if (++t.redirects > HttpClient::kMaxRedirects) {
            r.error_ = "more than " + std::to_string(HttpClient::kMaxRedirects) + " redirects";
            return true;
        }
        auto parts = parse_url(next);
        if (!parts || parts->scheme != t.scheme) {
            r.error_ = "redirect to another scheme refused: " + shown(next);
            return true;
        }
        // An equal scheme is not enough: http on loopback may still point to http on another host.
        if (std::string why = HttpClient::refuse_reason(next); !why.empty()) {
            r.error_ = "redirect refused: " + why;
            return true;
        }
        t.url = next;
        return false;
    }
    if (status < 200 || status >= 300) {
        r.error_ = t.status_line.empty() ? "HTTP " + std::to_string(status) : t.status_line;
        return true;
    }
    if (t.image) {
        std::string why;
        auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.body_.data()), r.body_.size());
        r.image_ = decode_image(bytes, &why);
        if (!r.image_) {
            r.error_ = why;
        }
        // The encoded bytes are not needed once decoded.
        std::string().swap(r.body_);
    }
    return true;
}

void HttpClient::run() {
    std::vector<std::unique_ptr<HttpTransfer>> running;
    for (;;) {
        std::vector<std::unique_ptr<HttpTransfer>> fresh;
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->stop) {
                break;
            }
            // Only the swap happens under the lock, so start() is not held up while transfers are
            // set up.
            fresh.swap(shared_->queued);
        }
        for (auto& t : fresh) {
            // The clock starts when the worker takes the request, not when it was queued.
            t->deadline = Clock::now() + std::chrono::milliseconds(t->timeouts.total_ms);
            if (HttpTransfer::begin(shared_->multi, *t)) {
                running.push_back(std::move(t));
            } else {
                HttpTransfer::complete(*t);
            }
        }
        int still = 0;
        curl_multi_perform(shared_->multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(shared_->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            HttpTransfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            // Read now, because msg is no longer valid once finish_attempt() removes the handle.
            CURLcode code = msg->data.result;
            if (t && HttpTransfer::finish_attempt(shared_->multi, *t, code)) {
                HttpTransfer::complete(*t);
                // Erasing destroys the transfer, so it comes after complete(); the caller's
                // shared_ptr keeps the request alive.
                std::erase_if(running, [t](const auto& p) { return p.get() == t; });
            }
        }
        curl_multi_poll(shared_->multi, nullptr, 0, 200, nullptr);
    }
    // Shutting down: whatever is still running ends as cancelled.
    for (auto& t : running) {
        HttpTransfer::end_attempt(shared_->multi, *t);
        HttpTransfer::cancel(*t);
    }
    // Requests queued after the last swap have no easy handle to end, but must still be marked
    // done for whoever polls them.
    std::lock_guard lock(shared_->mutex);
    for (auto& t : shared_->queued) {
        HttpTransfer::cancel(*t);
    }
}
