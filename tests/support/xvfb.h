#pragma once
#include <string>

// A virtual X server for the tests of one suite: started on a free display
// number, ended with the object. Display() is empty when Xvfb is missing or
// did not start (the tests then skip).
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    const std::string& Display() const { return display_; }

private:
    int pid_ = 0;
    std::string display_;
};
