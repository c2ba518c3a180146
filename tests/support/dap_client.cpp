/*
 * Starts the engine as a child process and speaks its framed JSON protocol, over two pipes or over
 * a socket it connects to. Both ways end in the same pair of descriptors, so sending and reading
 * don't care which one is in use. Next cuts single messages out of buffer_, and Response and
 * WaitEvent loop over it and file what they pass in seen_. These are blocking reads on the calling
 * thread, so messages move only while a caller waits.
 */
#include "tests/support/dap_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "tests/support/e2e.h"

DapClient::DapClient(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    // Writing to an engine that has gone then makes write fail, which ends SendRaw, instead of
    // killing the test process.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> argv{BuildPath("vomarin"), "--headless", "--dap"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        // execv wants a null-terminated array of mutable pointers; these point into the child's
        // own copy of argv, which must outlive the call.
        std::vector<char*> c;
        for (std::string& a : argv) c.push_back(a.data());
        c.push_back(nullptr);
        ::execv(c[0], c.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed by now: while this process held out[1], reading would never see
    // the end of the output.
    toEngine_ = in[1];
    fromEngine_ = out[0];
}

namespace {

// The other fields keep their defaults, so this door shows the default token and connects at once.
DapDoor PortDoor(int port) {
    DapDoor door;
    door.port = port;
    return door;
}

}  // namespace

DapClient::DapClient(int port, const std::vector<std::string>& args)
    : DapClient(PortDoor(port), args) {}

DapClient::DapClient(const DapDoor& door, const std::vector<std::string>& args) {
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> argv{BuildPath("vomarin"), "--headless"};
    if (door.port) {
        argv.insert(argv.end(), {"--dap-port", std::to_string(door.port)});
    } else {
        argv.insert(argv.end(), {"--dap-socket", door.socket});
    }
    argv.insert(argv.end(), args.begin(), args.end());
    token_ = door.token;
    pid_ = ::fork();
    if (pid_ == 0) {
        // A token set in the test's own environment must not reach an engine that was given none.
        if (door.token.empty())
            ::unsetenv("VOMARIN_DAP_TOKEN");
        else
            ::setenv("VOMARIN_DAP_TOKEN", door.token.c_str(), 1);
        if (!door.stderrFile.empty()) {
            // O_CLOEXEC closes this descriptor at exec, while the copy dup2 makes as descriptor 2
            // stays open.
            int fd =
                ::open(door.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) ::dup2(fd, 2);
        }
        std::vector<char*> c;
        for (std::string& a : argv) c.push_back(a.data());
        c.push_back(nullptr);
        ::execv(c[0], c.data());
        ::_exit(127);
    }
    // After a failed connection both descriptors stay -1, so sends do nothing and reads give a
    // null Json.
    if (door.connect) Connect(door);
}

bool DapClient::Connect(const DapDoor& door) {
    // The engine listens once it has started: try for a few seconds.
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Each attempt takes a new socket, since one whose connect failed can't be relied on for
        // another try. The pauses add up to 200 * 20 ms = 4 seconds.
        int s = -1;
        bool connected = false;
        if (door.port) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(door.port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            s = ::socket(AF_INET, SOCK_STREAM, 0);
            connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        } else {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, door.socket.c_str(), sizeof address.sun_path - 1);
            s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        }
        if (connected) {
            toEngine_ = s;
            // A second descriptor for the same socket lets the two fields be closed separately, as
            // with the pipes.
            fromEngine_ = ::dup(s);
            return true;
        }
        ::close(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool DapClient::Join(const DapDoor& door) {
    // What is left from the old connection must go, or half a message would be glued to the new
    // stream. seq_ and token_ carry on.
    Leave();
    buffer_.clear();
    seen_.clear();
    taken_ = 0;
    return Connect(door);
}

void DapClient::Leave() {
    if (toEngine_ >= 0) ::close(toEngine_);
    if (fromEngine_ >= 0) ::close(fromEngine_);
    toEngine_ = fromEngine_ = -1;
}

void DapClient::Signal(int signal) {
    // kill with a pid of -1 would signal every process it may reach, hence the check.
    if (pid_ > 0) ::kill(pid_, signal);
}

int DapClient::FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Port 0 in the zeroed address makes the kernel choose a free port, which getsockname reads
    // back. The result is 0 when either call fails.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

DapClient::~DapClient() {
    if (toEngine_ >= 0) ::close(toEngine_);
    if (fromEngine_ >= 0) ::close(fromEngine_);
    if (pid_ > 0) {
        int status;
        // WNOHANG gives 0 while the engine still runs; it is then killed and reaped so that no
        // process outlives the test. After a successful Wait pid_ is -1 and this is skipped.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
}

void DapClient::SendRaw(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size() && toEngine_ >= 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped.
        ssize_t n = ::write(toEngine_, bytes.data() + at, bytes.size() - at);
        if (n <= 0) return;
        at += size_t(n);
    }
}

int DapClient::Send(const std::string& command, Json arguments) {
    Json r = Json::Object();
    r.Set("seq", ++seq_);
    r.Set("type", "request");
    r.Set("command", command);
    // A port's client shows its token where the engine asks for it.
    if ((command == "launch" || command == "attach") && !token_.empty() &&
        !arguments["token"].IsString())
        arguments.Set("token", token_);
    r.Set("arguments", std::move(arguments));
    std::string body = r.Dump();
    // The length counts the bytes of the body, not its characters, and leaves out the header.
    SendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return seq_;
}

Json DapClient::Next(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t end = buffer_.find("\r\n\r\n");
        if (end != std::string::npos) {
            // stoul skips the space and stops at the line end. With "Content-Length: 17", end is
            // 18, the body starts at 22 and the message is whole once buffer_ holds 39 bytes.
            size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1));
            if (buffer_.size() >= end + 4 + length) {
                std::string body = buffer_.substr(end + 4, length);
                buffer_.erase(0, end + 4 + length);
                std::string error;
                std::optional<Json> j = ParseJson(body, error);
                return j ? *j : Json();
            }
        }
        // The deadline covers the whole call, so a message that trickles in doesn't extend it. A
        // message already in buffer_ is returned even when no time is left.
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now())
                           .count());
        if (left <= 0 || fromEngine_ < 0) return Json();
        pollfd p{fromEngine_, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) return Json();
        char buf[65536];
        ssize_t n = ::read(fromEngine_, buf, sizeof buf);
        if (n <= 0) return Json();
        buffer_.append(buf, size_t(n));
    }
}

Json DapClient::Response(int seq) {
    for (;;) {
        Json m = Next();
        if (!m.IsObject()) return Json();
        if (m.Str("type") == "response" && m.Int("request_seq", -1) == seq) return m;
        // Responses to other requests land here too, and Response never searches seen_: wait for
        // responses in the order they arrive.
        seen_.push_back(m);
    }
}

Json DapClient::WaitEvent(const std::string& name) {
    // taken_ only moves forward. With "a" and "b" in seen_, waiting for "b" sets it to 2, and a
    // later wait for "a" needs a new one.
    for (; taken_ < seen_.size(); ++taken_)
        if (seen_[taken_].Str("event") == name) return seen_[taken_++];
    for (;;) {
        Json m = Next();
        if (!m.IsObject()) return Json();
        seen_.push_back(m);
        taken_ = seen_.size();
        if (m.Str("event") == name) return m;
    }
}

Json DapClient::Request(const std::string& command, Json arguments) {
    return Response(Send(command, std::move(arguments)));
}

int DapClient::Wait(int timeoutMs) {
    // fromEngine_ still refers to the same socket, so close alone would not tell the engine that
    // its input has ended. On a pipe shutdown just fails, and close does the work.
    if (toEngine_ >= 0) ::shutdown(toEngine_, SHUT_WR);  // a socket: the engine reads its end
    if (toEngine_ >= 0) ::close(toEngine_);
    toEngine_ = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The process is reaped, so the destructor must neither wait for this pid nor kill it.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Keep the pipe drained so the engine never blocks on a full pipe.
        Next(10);
    }
    return -1;
}
