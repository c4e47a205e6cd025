/*
 * Runs a small HTTP server on threads of its own. The constructor binds a loopback port and starts
 * the acceptor, which gives each connection a thread that reads the request head, looks up its
 * path and lets the handler answer through a Reply. Routes and hit counts are shared between the
 * test's thread and the connection threads under mutex_. Loops poll in short waits so that stop_,
 * set by the destructor, ends them.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackServer::LoopbackServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_fd_ < 0) {
        return;
    }
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back, so servers in
    // parallel test runs don't compete for one number.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listen_fd_);
        // After a failure port_ stays 0 and no thread starts, so listening() is false.
        listen_fd_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    // The order matters: once the acceptor is joined connections_ can't grow, so the loop below
    // sees every thread. A handler that waits without checking stopping() holds up this join.
    stop_ = true;
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (auto& t : connections_) {
        t.join();
    }
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
    }
}

std::string LoopbackServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackServer::route(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(handler);
}

void LoopbackServer::serve(const std::string& path, int status, std::string body, std::string headers) {
    route(path, [status, body = std::move(body), headers = std::move(headers)](Reply& r) {
        r.answer(status, body, headers);
    });
}

int LoopbackServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void LoopbackServer::accept_loop() {
    while (!stop_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // Waits at most 20 ms, so a stop is noticed even when no client connects.
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd >= 0) {
            connections_.emplace_back([this, fd] { handle(fd); });
        }
    }
}

void LoopbackServer::handle(int fd) {
    // Read the request head; only its path matters here.
    std::string head;
    char buf[2048];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 && !stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        head.append(buf, size_t(n));
    }
    size_t sp1 = head.find(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the two characters "/a". A query
    // string stays part of the path, and a malformed request line gives an empty path.
    size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
    std::string path = sp2 == std::string::npos ? std::string() : head.substr(sp1 + 1, sp2 - sp1 - 1);
    Handler handler;
    {
        // The handler is copied out so that it runs without the lock: a slow one doesn't block
        // other connections, and it may itself call route() or hits(). Paths without a route are
        // counted too.
        std::lock_guard lock(mutex_);
        ++hits_[path];
        auto it = routes_.find(path);
        if (it != routes_.end()) {
            handler = it->second;
        }
    }
    Reply reply(fd, *this);
    if (handler) {
        handler(reply);
    } else {
        reply.answer(404, "not here");
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

bool LoopbackServer::Reply::stopping() const {
    return server_.stop_;
}

bool LoopbackServer::Reply::send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (stopping()) {
            return false;
        }
        // A send may take only part of the bytes, so the rest goes round again. MSG_NOSIGNAL turns
        // a departed client into an error return instead of a SIGPIPE that would end the test
        // process.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool LoopbackServer::Reply::head(int status, std::string_view headers, long long content_length) {
    const char* reason = status == 200   ? "OK"
                         : status == 302 ? "Found"
                         : status == 404 ? "Not Found"
                         : status >= 500 ? "Server Error"
                                         : "Status";
    std::string h = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    // Inserted as is, so each header the caller passes must end in \r\n.
    h += headers;
    if (content_length >= 0) {
        h += "Content-Length: " + std::to_string(content_length) + "\r\n";
    }
    h += "Connection: close\r\n\r\n";
    return send(h);
}

bool LoopbackServer::Reply::answer(int status, std::string_view body, std::string_view headers) {
    return head(status, headers, (long long)body.size()) && send(body);
}
