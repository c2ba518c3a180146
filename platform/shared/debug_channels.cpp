/*
 * Carries the debugger's byte stream over a pair of file descriptors: either the process's
 * standard input and output, or one TCP connection accepted on the loopback address. Both openers
 * return the same channel class, told only whether it owns its descriptors and must close them.
 * End of input or a hard error in either direction marks the channel closed for good; after that
 * reads report Closed and writes return false.
 */
#include "platform/shared/debug_channels.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// A pair of file descriptors: the client's bytes come in on one and go out on the other.
class FdChannel final : public DebugChannel {
public:
    // The signal setting is process-wide and stays in force after the channel is gone.
    FdChannel(int in, int out, bool owned) : in_(in), out_(out), owned_(owned) {
        // A client that goes away must end a write with an error, not the process.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~FdChannel() override {
        if (owned_) {
            ::close(in_);
            // A socket serves as both ends, so it must be closed once; a second close could hit a
            // descriptor opened in between.
            if (out_ != in_) ::close(out_);
        }
    }

    ReadResult Read(std::string& out, int timeoutMs) override {
        if (closed_) return ReadResult::Closed;
        pollfd p{in_, POLLIN, 0};
        int n = ::poll(&p, 1, timeoutMs);
        // An interrupted wait counts as no data, so Nothing can come back before the timeout has
        // run out.
        if (n < 0) return errno == EINTR ? ReadResult::Nothing : Close();
        if (n == 0) return ReadResult::Nothing;
        char buffer[4096];
        ssize_t got = ::read(in_, buffer, sizeof buffer);
        if (got < 0) return errno == EINTR || errno == EAGAIN ? ReadResult::Nothing : Close();
        // poll also wakes on a hang-up, which shows here as a read of zero bytes.
        if (got == 0) return Close();
        out.append(buffer, size_t(got));
        return ReadResult::Data;
    }

    bool Write(std::string_view bytes) override {
        while (!bytes.empty() && !closed_) {
            ssize_t put = ::write(out_, bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                Close();
                return false;
            }
            // write may take only a part: if 4 of 10 bytes went out, the loop goes on with the
            // last 6.
            bytes.remove_prefix(size_t(put));
        }
        return !closed_;
    }

private:
    ReadResult Close() {
        closed_ = true;
        return ReadResult::Closed;
    }
    int in_, out_;
    bool owned_;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<DebugChannel> OpenStdioDebugChannel() {
    return std::make_unique<FdChannel>(STDIN_FILENO, STDOUT_FILENO, false);
}

std::unique_ptr<DebugChannel> AcceptLoopbackDebugChannel(int port, std::string& error) {
    // Checked before the cast to 16 bits below, which would turn 65537 into port 1.
    if (port <= 0 || port > 65535) {
        error = "--dap-port wants a port from 1 to 65535";
        return nullptr;
    }
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return nullptr;
    }
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(listener);
        return nullptr;
    }
    int client;
    do {
        // Blocks with no time limit until a client connects.
        client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    } while (client < 0 && errno == EINTR);
    ::close(listener);  // one client only
    if (client < 0) {
        error = std::string("no debugger client connected: ") + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<FdChannel>(client, client, true);
}
