#pragma once
#include <memory>
#include <string>

#include "platform/debug_channel.h"

// Standard input and output (the process's file descriptors 0 and 1).
std::unique_ptr<DebugChannel> OpenStdioDebugChannel();
// Listens on 127.0.0.1:port for clients, one at a time, for the whole run
// (NextClient waits for each); null (and `error` set) when the port cannot
// be had. Anyone on the machine can connect: the session asks for a token.
std::unique_ptr<DebugChannel> ListenLoopbackDebugChannel(int port, std::string& error);
// Listens on a Unix socket at `path` (its folder must be private: see
// private_folder.h), mode 0600, and takes only clients of this user (the
// kernel's peer credentials); the socket file goes when the channel does.
std::unique_ptr<DebugChannel> ListenUnixDebugChannel(const std::string& path, std::string& error);
// A token a loopback client must show: 32 hex digits from the kernel's
// random numbers; empty when none can be had.
std::string NewDebuggerToken();
