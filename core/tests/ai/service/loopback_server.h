// A scripted HTTP server on 127.0.0.1 for the service client's tests. It
// records every request byte for byte and answers each connection with the
// next scripted reply, written raw, so tests can send exactly the bytes a
// fault needs: a stream cut inside an event, a body that never ends.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace agendo::test {

struct Reply {
    std::string bytes;
    bool stall = false;  // keep the connection open after the bytes until the server stops
};

// A complete response that closes the connection.
inline Reply http_reply(int status, std::string_view body, std::string_view content_type = "application/json")
{
    return {"HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Type: " + std::string(content_type) +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body)};
}

// A 200 event stream in one chunk of chunked encoding; `cut` leaves out the
// final empty chunk and closes, which the client sees as a broken transfer.
inline Reply event_stream(std::string_view events, bool cut = false, bool stall = false)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", events.size());
    std::string bytes =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    if (!events.empty()) bytes += std::string(size) + std::string(events) + "\r\n";
    if (!cut && !stall) bytes += "0\r\n\r\n";
    return {bytes, stall};
}

class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<Reply> replies) : replies_(replies.begin(), replies.end())
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("can't listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        if (::pipe2(quit_, O_CLOEXEC) != 0) throw std::runtime_error("can't make a pipe");
        thread_ = std::thread([this] { serve(); });
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer()
    {
        [[maybe_unused]] const auto written = ::write(quit_[1], "q", 1);
        thread_.join();
        for (const int fd : {listener_, quit_[0], quit_[1]}) ::close(fd);
    }

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/v1"; }

    // Every request received so far, each byte for byte.
    std::vector<std::string> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Waits until `count` requests have arrived.
    void wait_for_requests(std::size_t count) const
    {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return requests_.size() >= count; });
    }

private:
    // Until the quit pipe is written: accepts a connection, reads one
    // request, writes the next reply, closes unless the reply stalls.
    void serve()
    {
        std::vector<int> stalled;
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {quit_[0], POLLIN, 0}};
            ::poll(fds, 2, -1);
            if (fds[1].revents != 0) break;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            const std::string request = read_request(connection);
            Reply reply{"HTTP/1.1 599 Unscripted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
                if (!replies_.empty()) {
                    reply = std::move(replies_.front());
                    replies_.pop_front();
                }
            }
            arrived_.notify_all();
            for (std::size_t sent = 0; sent < reply.bytes.size();) {
                const ssize_t n = ::send(connection, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += std::size_t(n);
            }
            if (reply.stall) stalled.push_back(connection);
            else ::close(connection);
        }
        for (const int fd : stalled) ::close(fd);
    }

    // The head up to the blank line and as many body bytes as Content-Length says.
    static std::string read_request(int connection)
    {
        std::string bytes;
        char buffer[4096];
        std::size_t wanted = std::string::npos;
        while (bytes.size() < wanted) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            bytes.append(buffer, std::size_t(n));
            const std::size_t head_end = bytes.find("\r\n\r\n");
            if (head_end == std::string::npos || wanted != std::string::npos) continue;
            std::size_t body = 0;
            const std::size_t field = bytes.find("Content-Length: ");
            if (field != std::string::npos && field < head_end) body = std::stoul(bytes.substr(field + 16));
            wanted = head_end + 4 + body;
        }
        return bytes;
    }

    int listener_ = -1;
    int quit_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::deque<Reply> replies_;
    std::vector<std::string> requests_;
};

}  // namespace agendo::test
