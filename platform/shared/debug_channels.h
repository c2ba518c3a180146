#pragma once
#include <memory>
#include <string>

#include "platform/debug_channel.h"

// Standard input and output (the process's file descriptors 0 and 1).
std::unique_ptr<DebugChannel> OpenStdioDebugChannel();
// Listens on 127.0.0.1:port and waits for one client; null (and `error` set)
// when the port cannot be had.
std::unique_ptr<DebugChannel> AcceptLoopbackDebugChannel(int port, std::string& error);
