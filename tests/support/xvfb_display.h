#pragma once
#include <string>

// A virtual X server of a test's own: Xvfb on a free display number, ended
// with the object. Name() is empty when Xvfb is not installed or did not start.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    int pid_ = 0;
};
