#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for tests of the game's downloads.
// Each connection gets one answer from the handler of its path and is closed.
class LoopbackServer {
public:
    // One client connection, as a handler writes its answer.
    class Reply {
    public:
        // False once the client has gone (or the server is stopping).
        bool send(std::string_view bytes);
        // Status line and headers; a body of known length gets Content-Length.
        bool head(int status, std::string_view headers = {}, long long content_length = -1);
        // A whole answer.
        bool answer(int status, std::string_view body, std::string_view headers = {});
        bool stopping() const;

    private:
        friend class LoopbackServer;
        Reply(int fd, const LoopbackServer& server) : fd_(fd), server_(server) {}
        int fd_;
        const LoopbackServer& server_;
    };
    using Handler = std::function<void(Reply&)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool listening() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url(std::string_view path) const;

    void route(const std::string& path, Handler handler);
    // A fixed answer for a path.
    void serve(const std::string& path, int status, std::string body, std::string headers = {});
    // How many requests have reached the path.
    int hits(const std::string& path) const;

private:
    void accept_loop();
    void handle(int fd);

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
