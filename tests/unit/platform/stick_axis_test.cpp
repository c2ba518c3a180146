// The left stick as the d-pad: a direction goes down past half the travel and
// up below a quarter, and a stick flicked from one side to the other lets go
// of the first direction before it presses the second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gamepad.h"

namespace {

struct Step {
    double value;
    const char* changes;  // "-" left, "+" right, "^" up again; in order
};

TEST(StickAxis, PressesPastHalfAndLetsGoBelowAQuarter) {
    const std::vector<Step> steps = {
        {0.0, ""},      {0.49, ""},  {0.51, "+"}, {0.3, ""},     {0.9, ""},
        {0.24, "+^"},   {-0.4, ""},  {-0.6, "-"}, {-0.26, ""},   {0.8, "-^+"},
        {-0.99, "+^-"}, {0.0, "-^"}, {-1.0, "-"}, {-0.25, "-^"}, {0.5, ""},
    };
    StickAxis axis(PadButton::DpadLeft, PadButton::DpadRight);
    for (const Step& s : steps) {
        std::string got;
        axis.Move(s.value, [&](PadButton b, bool down) {
            got += b == PadButton::DpadRight ? "+" : "-";
            if (!down) got += "^";
        });
        EXPECT_EQ(got, s.changes) << "at " << s.value;
    }
}

}  // namespace
