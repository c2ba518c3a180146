// The debugger's byte streams on Windows: standard input and output (a pipe
// or a console, read in bytes), and clients one after another on a loopback
// port (Winsock). A Unix socket is the other systems' private door; here the
// port with its token is the way in.
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

// After windows.h, which they need.
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <cstring>

#include "platform/shared/debug_channels.h"

namespace {

using ReadResult = DebugChannel::ReadResult;

// Standard input: a pipe is looked at with PeekNamedPipe (it cannot be waited
// on with a time limit), a console or file waited on as a handle.
class StdioChannel final : public DebugChannel {
public:
    StdioChannel() {
        _setmode(0, _O_BINARY);
        _setmode(1, _O_BINARY);
    }
    ReadResult Read(std::string& out, int timeoutMs) override {
        if (closed_) return ReadResult::Closed;
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        ULONGLONG until = GetTickCount64() + ULONGLONG(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            DWORD ready = 0;
            if (GetFileType(in) == FILE_TYPE_PIPE) {
                if (!PeekNamedPipe(in, nullptr, 0, nullptr, &ready, nullptr)) {
                    closed_ = true;
                    return ReadResult::Closed;
                }
            } else {
                ready = WaitForSingleObject(in, 0) == WAIT_OBJECT_0 ? 1 : 0;
            }
            if (ready > 0) break;
            if (GetTickCount64() >= until) return ReadResult::Nothing;
            Sleep(1);
        }
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr) || got == 0) {
            closed_ = true;
            return ReadResult::Closed;
        }
        out.append(buffer, got);
        return ReadResult::Data;
    }
    bool Write(std::string_view bytes) override {
        HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
        while (!closed_ && !bytes.empty()) {
            DWORD put = 0;
            if (!WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr) || put == 0)
                closed_ = true;
            bytes.remove_prefix(put);
        }
        return !closed_;
    }

private:
    bool closed_ = false;
};

bool Readable(SOCKET s, int timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &wait) > 0;
}

// A listening socket and at most one client on it; another client waits in
// the listening queue until this one has gone.
class ListeningChannel final : public DebugChannel {
public:
    explicit ListeningChannel(SOCKET listener) : listener_(listener) {}
    ~ListeningChannel() override {
        DropClient();
        closesocket(listener_);
    }
    bool TakesClients() const override { return true; }
    bool NextClient(int timeoutMs) override {
        if (client_ != INVALID_SOCKET) return true;
        if (!Readable(listener_, timeoutMs)) return false;
        client_ = accept(listener_, nullptr, nullptr);
        return client_ != INVALID_SOCKET;
    }
    void DropClient() override {
        if (client_ != INVALID_SOCKET) closesocket(client_);
        client_ = INVALID_SOCKET;
    }
    ReadResult Read(std::string& out, int timeoutMs) override {
        if (client_ == INVALID_SOCKET) return ReadResult::Closed;
        if (!Readable(client_, timeoutMs)) return ReadResult::Nothing;
        char buffer[4096];
        int got = recv(client_, buffer, sizeof buffer, 0);
        if (got <= 0) {
            DropClient();
            return ReadResult::Closed;
        }
        out.append(buffer, size_t(got));
        return ReadResult::Data;
    }
    bool Write(std::string_view bytes) override {
        while (client_ != INVALID_SOCKET && !bytes.empty()) {
            int put = send(client_, bytes.data(), int(std::min<size_t>(bytes.size(), 1 << 20)), 0);
            if (put <= 0) {
                DropClient();
                return false;
            }
            bytes.remove_prefix(size_t(put));
        }
        return client_ != INVALID_SOCKET;
    }

private:
    SOCKET listener_;
    SOCKET client_ = INVALID_SOCKET;
};

}  // namespace

std::unique_ptr<DebugChannel> OpenStdioDebugChannel() {
    return std::make_unique<StdioChannel>();
}

std::unique_ptr<DebugChannel> ListenLoopbackDebugChannel(int port, std::string& error) {
    if (port <= 0 || port > 65535) {
        error = "--dap-port wants a port from 1 to 65535";
        return nullptr;
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        error = "cannot start Windows sockets";
        return nullptr;
    }
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        error = "cannot make a socket: error " + std::to_string(WSAGetLastError());
        return nullptr;
    }
    // Exclusive: no other program may bind the same port beside us.
    BOOL yes = TRUE;
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": error " +
                std::to_string(WSAGetLastError());
        closesocket(listener);
        return nullptr;
    }
    return std::make_unique<ListeningChannel>(listener);
}

std::unique_ptr<DebugChannel> ListenUnixDebugChannel(const std::string& path, std::string& error) {
    error = "--dap-socket " + path + ": Windows has no private debugger socket; use --dap-port";
    return nullptr;
}

std::string NewDebuggerToken() {
    unsigned char bytes[16];
    if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        return "";
    static const char kDigits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += kDigits[b >> 4];
        token += kDigits[b & 15];
    }
    return token;
}
