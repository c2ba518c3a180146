#pragma once
// Debug adapter messages as they arrive: headers ("Content-Length: N"), a
// blank line, then N bytes of JSON. Bytes are fed as they come; every whole
// message comes out as its JSON or as a fault to answer with an error
// response. A fault never stops the reader: it goes on with the next message.
#include <cstddef>
#include <string>
#include <string_view>

#include "app/debugger/dap_json.h"

class DapReader {
public:
    // No message body is larger; a longer one is skipped as it arrives.
    static constexpr size_t kLargestBody = 1 << 20;
    // Headers longer than this without their blank line are no headers.
    static constexpr size_t kLongestHeaders = 4096;

    struct Item {
        enum class Kind { None, Message, Fault } kind = Kind::None;
        Json message;       // Message: an object
        std::string fault;  // Fault: what was wrong
    };

    void Feed(std::string_view bytes);
    // The next message or fault; Kind::None until more bytes are needed.
    Item Next();
    // Bytes waiting that are not yet a whole message.
    size_t Pending() const { return buffer_.size() - start_; }

private:
    void Consume(size_t n);
    std::string buffer_;
    size_t start_ = 0;     // where the unread bytes begin
    size_t skipping_ = 0;  // bytes of a refused body still to drop
};
