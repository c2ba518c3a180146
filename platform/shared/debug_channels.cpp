/*
 * Carries a debugger's bytes over standard input and output, or over a listening loopback or Unix
 * socket. Both kinds of channel move data through ReadFd and WriteFd and differ in what a lost
 * peer means: the standard channel stays closed for good, while a listening one drops its client
 * and can take the next. On a listening channel NextClient must succeed before Read or Write can
 * do anything. The functions that open sockets return null and fill `error` on failure; in the
 * Emscripten build they do nothing else.
 */
#include "platform/shared/debug_channels.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/random.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

using ReadResult = DebugChannel::ReadResult;

// What arrived on `fd` within `timeoutMs`; Closed when the other side went.
ReadResult ReadFd(int fd, std::string& out, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, timeoutMs);
    // A signal that interrupts the wait is no hangup: it reads as Nothing, possibly before
    // timeoutMs is over.
    if (n < 0) return errno == EINTR ? ReadResult::Nothing : ReadResult::Closed;
    if (n == 0) return ReadResult::Nothing;
    char buffer[4096];
    // One read for each call: anything beyond 4096 bytes waits for the next one. A hangup also
    // wakes poll, and then read returns 0, which becomes Closed below.
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN ? ReadResult::Nothing : ReadResult::Closed;
    if (got == 0) return ReadResult::Closed;
    out.append(buffer, size_t(got));
    return ReadResult::Data;
}

bool WriteFd(int fd, std::string_view bytes) {
    // write may take only part of the bytes: if 4 of 10 go out, the loop goes on with the other 6.
    // False can therefore come after some bytes were already sent.
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(size_t(put));
    }
    return true;
}

// Standard input and output.
class StdioChannel final : public DebugChannel {
public:
    StdioChannel() {
        // A client that goes away must end a write with an error, not the process.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ReadResult Read(std::string& out, int timeoutMs) override {
        if (closed_) return ReadResult::Closed;
        ReadResult r = ReadFd(STDIN_FILENO, out, timeoutMs);
        if (r == ReadResult::Closed) closed_ = true;
        return r;
    }
    bool Write(std::string_view bytes) override {
        // closed_ serves both directions: the end of input stops output too, and a failed write
        // makes the next Read return Closed.
        if (!closed_ && !WriteFd(STDOUT_FILENO, bytes)) closed_ = true;
        return !closed_;
    }

private:
    bool closed_ = false;
};

#ifndef __EMSCRIPTEN__
// A listening socket and at most one client on it. Another client that
// connects meanwhile waits in the listening queue until this one has gone.
class ListeningChannel final : public DebugChannel {
public:
    // Takes ownership of `listener`, and of the socket file when socketPath is not empty. An empty
    // path marks the TCP listener, which has no file to remove and no user check.
    ListeningChannel(int listener, std::string socketPath)
        : listener_(listener), socketPath_(std::move(socketPath)) {
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~ListeningChannel() override {
        DropClient();
        ::close(listener_);
        if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
    }

    bool TakesClients() const override { return true; }

    bool NextClient(int timeoutMs) override {
        // A client already present is kept and reported at once, without waiting or accepting
        // another.
        if (client_ >= 0) return true;
        pollfd p{listener_, POLLIN, 0};
        // A timeout and a failed poll look the same to the caller, which can simply call again.
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return false;
        // The check runs before client_ is set, so nothing is read from or written to a refused
        // client.
        if (!Admitted(fd)) {
            ::close(fd);
            return false;
        }
        client_ = fd;
        return true;
    }

    void DropClient() override {
        if (client_ >= 0) ::close(client_);
        // The -1 makes a second call harmless, as when the destructor runs after Read has already
        // dropped the client.
        client_ = -1;
    }

    ReadResult Read(std::string& out, int timeoutMs) override {
        if (client_ < 0) return ReadResult::Closed;
        ReadResult r = ReadFd(client_, out, timeoutMs);
        if (r == ReadResult::Closed) DropClient();
        return r;
    }

    bool Write(std::string_view bytes) override {
        if (client_ < 0) return false;
        if (!WriteFd(client_, bytes)) {
            DropClient();
            return false;
        }
        return true;
    }

private:
    // A Unix socket takes this user's processes only, whatever its mode says.
    bool Admitted(int fd) {
        if (socketPath_.empty()) return true;
        ucred peer{};
        socklen_t size = sizeof peer;
        // When the kernel cannot name the peer, the client is refused rather than let in.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
        if (peer.uid == ::getuid()) return true;
        std::fprintf(stderr, "vomarin: a debugger client of user %u was refused on %s\n",
                     unsigned(peer.uid), socketPath_.c_str());
        return false;
    }

    int listener_;
    int client_ = -1;
    std::string socketPath_;  // a Unix socket's file, removed at the end
};
#endif

}  // namespace

std::unique_ptr<DebugChannel> OpenStdioDebugChannel() {
    return std::make_unique<StdioChannel>();
}

#ifdef __EMSCRIPTEN__
// The browser's page has no sockets of its own: its debugger is standard I/O only.
std::unique_ptr<DebugChannel> ListenLoopbackDebugChannel(int, std::string& error) {
    error = "the web player has no debugger port";
    return nullptr;
}

std::unique_ptr<DebugChannel> ListenUnixDebugChannel(const std::string&, std::string& error) {
    error = "the web player has no debugger socket";
    return nullptr;
}

std::string NewDebuggerToken() {
    return "";
}
#else
std::unique_ptr<DebugChannel> ListenLoopbackDebugChannel(int port, std::string& error) {
    // Checked before the cast to uint16_t below, which would turn 65536 into 0, and port 0 lets
    // the system choose one.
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
        ::listen(listener, 4) != 0) {
        // The message is put together before close, which may overwrite errno.
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(listener);
        return nullptr;
    }
    return std::make_unique<ListeningChannel>(listener, "");
}

std::unique_ptr<DebugChannel> ListenUnixDebugChannel(const std::string& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= keeps one byte of the zeroed sun_path free as the terminator: an array of 108 bytes
    // takes a path of at most 107.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "--dap-socket " + path + ": the path is empty or too long for a socket";
        return nullptr;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    // A socket left by a run that was killed is taken over; anything else
    // at that name is left alone.
    struct stat st {};
    // lstat does not follow links, so a symbolic link at this name counts as something else and is
    // refused, even if it points to a socket.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
            error = "--dap-socket " + path + ": something other than a socket of ours is there";
            return nullptr;
        }
        ::unlink(path.c_str());
    }
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return nullptr;
    }
    // The socket file is made for this user alone (connecting needs write access).
    mode_t old = ::umask(077);
    // bind creates the file, so the umask has to be in force here. The result is kept for later so
    // that the old umask, which belongs to the whole process, is restored on failure too.
    int bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(listener, 4) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        ::close(listener);
        return nullptr;
    }
    return std::make_unique<ListeningChannel>(listener, path);
}

std::string NewDebuggerToken() {
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may return fewer bytes than asked for, so each round fills on from `got`. On an
    // error the token is empty, never partly filled.
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return "";
        got += size_t(n);
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: the byte 0x3f becomes "3f", so 16 bytes make 32 digits.
        token += kDigits[b >> 4];
        token += kDigits[b & 15];
    }
    return token;
}
#endif
