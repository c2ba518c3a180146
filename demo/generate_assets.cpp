// Draws the demo game's pictures and synthesises its sounds and its CD music.
// Everything the demo shows or plays comes from here, so the game carries no
// outside data: pictures are gradients and shapes, sounds are sums of sines.
//
//     demo_assets OUTDIR     writes OUTDIR/*.png, OUTDIR/*.wav, OUTDIR/cd/track02.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/codec/png_rgba.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/sound_entry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 255 and may be fractional; Canvas::Put clamps and rounds them when a
// pixel is stored.
struct Color {
    double r, g, b;
};

// t = 0 gives a and t = 1 gives b, with values outside that range clamped. Mixing {60, 140, 70}
// with black at 0.15 gives {51, 119, 59.5}.
Color Mix(Color a, Color b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A canvas with straight alpha; shapes are drawn with coverage from a 4x4
// supersample so edges are soft, which the mask plane then carries.
class Canvas {
public:
    // Four bytes per pixel in red, green, blue, alpha order, all 0 at first, so whatever is never
    // drawn on stays fully transparent.
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h) * 4, 0) {}

    // Replaces every pixel with an opaque one instead of blending, so it has to come before any
    // shape. Dividing by h_ - 1 makes the last row exactly the bottom colour, and needs a height
    // of at least 2.
    void VerticalGradient(Color top, Color bottom) {
        for (int y = 0; y < h_; ++y) {
            Color c = Mix(top, bottom, double(y) / (h_ - 1));
            for (int x = 0; x < w_; ++x) Put(x, y, c, 1.0);
        }
    }

    // Any shape given as an inside test, blended over what is there.
    template <typename Inside>
    void Shape(int x0, int y0, int x1, int y1, Color c, double alpha, Inside inside) {
        // Clipping to the canvas lets callers place shapes partly outside it. The box is half-open
        // and pixels beyond it are never tested, so it must enclose the whole shape.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0);
        x1 = std::min(x1, w_), y1 = std::min(y1, h_);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction.
                // With 8 of the 16 inside and an alpha of 0.9, the pixel is blended at 0.45.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
                if (hits) Over(x, y, c, alpha * hits / 16.0);
            }
    }

    // The box has a margin because int() cuts off fractions: a radius of 46 around x = 520 gives
    // columns 473 to 567, a little more than the disc touches.
    void Disc(double cx, double cy, double r, Color c, double alpha = 1.0) {
        Shape(
            int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + r + 2), c, alpha,
            [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }
    // Scales the offsets by the radii and tests against a unit circle, so neither radius may be 0.
    void Ellipse(double cx, double cy, double rx, double ry, Color c, double alpha = 1.0) {
        Shape(int(cx - rx - 1), int(cy - ry - 1), int(cx + rx + 2), int(cy + ry + 2), c, alpha,
              [=](double x, double y) {
                  double dx = (x - cx) / rx, dy = (y - cy) / ry;
                  return dx * dx + dy * dy <= 1.0;
              });
    }
    // Right and bottom edges are exclusive, so rectangles that meet share no sample. Fractional
    // edges come out soft: a left edge at 546.4 covers half of pixel 546.
    void Rect(double x0, double y0, double x1, double y1, Color c, double alpha = 1.0) {
        Shape(int(x0), int(y0), int(x1) + 1, int(y1) + 1, c, alpha,
              [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
    }
    void RoundRect(double x0, double y0, double x1, double y1, double r, Color c,
                   double alpha = 1.0) {
        Shape(int(x0), int(y0), int(x1) + 1, int(y1) + 1, c, alpha, [=](double x, double y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            // The nearest point of the rectangle shrunk by r on all sides; a sample is inside when
            // it lies within r of it, which only cuts the corners. Both sides must be at least 2 *
            // r long, or clamp gets its limits in the wrong order.
            double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        });
    }
    // A trapezoid: top edge from tl to tr at y0, bottom edge from bl to br at y1.
    void Trapezoid(double y0, double tl, double tr, double y1, double bl, double br, Color c) {
        Shape(int(std::min(tl, bl)), int(y0), int(std::max(tr, br)) + 1, int(y1) + 1, c, 1.0,
              [=](double x, double y) {
                  if (y < y0 || y >= y1) return false;
                  // Goes from 0 at the top edge to 1 at the bottom and slides both sides along.
                  // The park's path, 290 to 350 at the top and 180 to 460 at the bottom, spans 235
                  // to 405 halfway down.
                  double t = (y - y0) / (y1 - y0);
                  return x >= tl + (bl - tl) * t && x < tr + (br - tr) * t;
              });
    }
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy, Color c) {
        // The sign of this cross product tells on which side of the line from p to q the sample
        // lies.
        auto side = [](double px, double py, double qx, double qy, double x, double y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        Shape(int(std::min({ax, bx, cx})), int(std::min({ay, by, cy})),
              int(std::max({ax, bx, cx})) + 1, int(std::max({ay, by, cy})) + 1, c, 1.0,
              [=](double x, double y) {
                  double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
                         d3 = side(cx, cy, ax, ay, x, y);
                  // Inside means on the same side of all three edges. Accepting either sign lets
                  // callers give the corners in any order, and a zero counts the edge itself as
                  // inside.
                  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
              });
    }

    bool Save(const std::string& path) const {
        RgbaPicture p;
        p.width = w_;
        p.height = h_;
        p.rgba = px_;
        return WritePngRgba(path, p);
    }

private:
    // Overwrites the pixel without blending. The colour is clamped, but the position and the alpha
    // are not, so callers must stay on the canvas and within 0 to 1.
    void Put(int x, int y, Color c, double a) {
        uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
        p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0, 255.0)));
        p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0, 255.0)));
        p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0, 255.0)));
        p[3] = uint8_t(std::lround(a * 255));
    }
    // Straight-alpha "over".
    void Over(int x, int y, Color c, double a) {
        uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
        // The combined alpha. Half-opaque 200 over opaque 100 gives alpha 1 and colour 150, while
        // over an empty pixel the new colour and alpha are stored as they are.
        double da = p[3] / 255.0, oa = a + da * (1 - a);
        // Both layers fully transparent would make the division below 0 / 0.
        if (oa <= 0) return;
        // Colours are stored without alpha multiplied in, so each is weighted by its own alpha and
        // the sum divided by the combined one.
        auto ch = [&](double s, uint8_t d) { return (s * a + d * da * (1 - a)) / oa; };
        Put(x, y, {ch(c.r, p[0]), ch(c.g, p[1]), ch(c.b, p[2])}, oa);
    }

    int w_, h_;
    std::vector<uint8_t> px_;
};

// A small fixed generator so the star fields are the same on every machine.
struct Lcg {
    uint32_t s;
    double Next() {
        // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in such a generator, and divides the other
        // 24 by 2^24, giving a value from 0 up to but not including 1.
        return (s >> 8) / 16777216.0;
    }
};

void Stars(Canvas& c, int count, int maxY, uint32_t seed) {
    Lcg r{seed};
    for (int i = 0; i < count; ++i) {
        // The draws are taken in a fixed order, x, y, radius and then alpha below, so adding or
        // moving one changes the whole field for a given seed.
        double x = r.Next() * 640, y = r.Next() * maxY, s = 0.6 + r.Next() * 1.2;
        c.Disc(x, y, s, {255, 250, 220}, 0.5 + r.Next() * 0.5);
    }
}

// x is the middle of the trunk and ground its foot. The crown reaches 1.55 * size above the
// ground, so a size of 150 standing at 340 has its top at 107.5.
void Tree(Canvas& c, double x, double ground, double size, Color leaves) {
    c.Rect(x - size * 0.08, ground - size * 0.9, x + size * 0.08, ground, {110, 75, 45});
    c.Disc(x, ground - size * 1.1, size * 0.45, leaves);
    c.Disc(x - size * 0.3, ground - size * 0.85, size * 0.32, Mix(leaves, {0, 0, 0}, 0.15));
    c.Disc(x + size * 0.3, ground - size * 0.85, size * 0.32, Mix(leaves, {255, 255, 255}, 0.1));
}

void Title(Canvas& c) {
    c.VerticalGradient({12, 16, 48}, {88, 40, 110});
    Stars(c, 140, 300, 7);
    c.Disc(520, 90, 46, {255, 244, 200});
    c.Disc(540, 78, 40, {52, 30, 86});  // the crescent's shadow
    // Hills and a winding path towards the horizon.
    c.Ellipse(160, 520, 420, 150, {30, 22, 58});
    // The hills are centred below the bottom edge at 480, so only their upper curves show. Both
    // peak at y = 370, below the lowest star centre at 300.
    c.Ellipse(560, 540, 380, 170, {22, 16, 44});
    c.Trapezoid(380, 300, 318, 480, 220, 420, {150, 120, 180});
}

void Park(Canvas& c) {
    c.VerticalGradient({120, 180, 240}, {220, 235, 250});
    c.Disc(90, 80, 36, {255, 250, 210});
    c.Ellipse(420, 90, 80, 26, {255, 255, 255}, 0.9);
    c.Ellipse(470, 80, 60, 24, {255, 255, 255}, 0.9);
    // Covers the lower part of the gradient and sets the horizon at 320, where the path also
    // starts.
    c.Rect(0, 320, 640, 480, {120, 190, 100});
    c.Trapezoid(320, 290, 350, 480, 180, 460, {214, 196, 150});
    Tree(c, 90, 340, 150, {60, 140, 70});
    Tree(c, 560, 350, 170, {50, 130, 60});
    // A bench.
    c.Rect(380, 330, 500, 340, {140, 90, 50});
    c.Rect(380, 310, 500, 318, {140, 90, 50});
    c.Rect(388, 340, 394, 362, {70, 60, 60});
    c.Rect(486, 340, 492, 362, {70, 60, 60});
}

void Street(Canvas& c) {
    c.VerticalGradient({250, 150, 90}, {120, 60, 110});
    c.Disc(320, 300, 70, {255, 210, 120});
    for (int i = 0; i < 9; ++i) {
        // The remainder scatters the heights without a generator: the first houses are 170, 223,
        // 276 and 219 tall. A step of 74 with a width of 64 leaves gaps of 10 through which the
        // sun shows.
        double x = i * 74.0 - 10, h = 170 + (i * 53 % 110);
        c.Rect(x, 360 - h, x + 64, 360, {60 + i * 4.0, 40, 70});
        // The 18-pixel column step is a multiple of 3, so a row of windows is lit or dark as a
        // whole, and the 28-pixel row step makes every third row dark. The first house has rows at
        // 206, 234 and 262 with remainders 2, 0 and 1, so its second row is dark.
        for (double wy = 360 - h + 16; wy < 340; wy += 28)
            for (double wx = x + 10; wx < x + 56; wx += 18)
                c.Rect(wx, wy, wx + 9, wy + 13,
                       (int(wx + wy) % 3) ? Color{255, 220, 130} : Color{90, 70, 100});
    }
    c.Rect(0, 360, 640, 480, {70, 60, 80});
    for (int i = 0; i < 8; ++i) c.Rect(i * 90.0 + 10, 415, i * 90.0 + 60, 422, {230, 220, 160});
}

void Lake(Canvas& c) {
    c.VerticalGradient({10, 20, 50}, {40, 60, 110});
    Stars(c, 90, 230, 11);
    c.Disc(430, 110, 40, {250, 248, 225});
    c.Rect(0, 260, 640, 480, {20, 40, 80});
    // Each strip is narrower and fainter than the one above: the half-width falls from 42 to 16
    // and the alpha from 0.7 to 0.18. A nineteenth strip would have a negative alpha.
    for (int i = 0; i < 14; ++i)  // the moon's broken reflection
        c.Ellipse(430, 280 + i * 14.0, 42 - i * 2.0, 3, {230, 230, 200}, 0.7 - i * 0.04);
    c.Ellipse(80, 268, 200, 22, {15, 25, 40});
    c.Ellipse(600, 270, 160, 18, {15, 25, 40});
}

void Ending(Canvas& c) {
    c.VerticalGradient({255, 200, 140}, {255, 240, 210});
    for (int i = 0; i < 12; ++i) {
        // Twelve rays share the upper half circle, 15 degrees apart and starting at 7.5. Each is
        // 0.12 radians wide, and the sine is subtracted because y grows downwards.
        double a = kPi * (i + 0.5) / 12;
        c.Triangle(320, 330, 320 + std::cos(a - 0.06) * 700, 330 - std::sin(a - 0.06) * 700,
                   320 + std::cos(a + 0.06) * 700, 330 - std::sin(a + 0.06) * 700, {255, 250, 230});
    }
    // Drawn after the rays to hide the point where they meet; the ground that follows then covers
    // the lower half of the sun.
    c.Disc(320, 330, 60, {255, 170, 80});
    c.Rect(0, 330, 640, 480, {90, 150, 120});
    c.Ellipse(320, 480, 500, 90, {70, 130, 100});
}

// A simple character standing in the picture's lower part; the transparent
// surroundings become the mask plane.
void Character(Canvas& c, Color hair, Color dress, bool longHair) {
    const Color skin{250, 222, 200};
    const double cx = 120;
    // Has to come first, so that the body and face cover the middle of the hair and it appears to
    // hang behind them.
    if (longHair) c.RoundRect(cx - 62, 60, cx + 62, 250, 40, hair);
    c.Trapezoid(190, cx - 40, cx + 40, 400, cx - 95, cx + 95, dress);  // body
    c.Rect(cx - 14, 150, cx + 14, 200, skin);                          // neck
    c.Ellipse(cx, 110, 56, 64, skin);                                  // face
    // Lies over the top of the face and ends at y = 98, just above the eyes, which start at 102.
    c.Ellipse(cx, 62, 62, 36, hair);                                   // fringe
    if (!longHair) {
        c.Ellipse(cx - 50, 95, 14, 34, hair);
        c.Ellipse(cx + 50, 95, 14, 34, hair);
    }
    c.Ellipse(cx - 22, 112, 7, 10, {60, 50, 70});
    c.Ellipse(cx + 22, 112, 7, 10, {60, 50, 70});
    // Both highlights sit 2 pixels right of their eye's centre, as if lit from one side.
    c.Disc(cx - 20, 108, 2.5, {255, 255, 255});
    c.Disc(cx + 24, 108, 2.5, {255, 255, 255});
    c.Ellipse(cx, 145, 12, 4, {220, 120, 120});
    c.Ellipse(cx - 36, 134, 10, 5, {255, 170, 170}, 0.6);
    c.Ellipse(cx + 36, 134, 10, 5, {255, 170, 170}, 0.6);
    c.Trapezoid(196, cx - 12, cx + 12, 230, cx - 2, cx + 2, {255, 255, 255});  // collar
}

// Four buttons, each 200 x 44: plain pictures in the left column, hover
// pictures in the right one. The labels are drawn by the game itself.
void Buttons(Canvas& c) {
    for (int i = 0; i < 4; ++i) {
        double y = i * 44.0;
        // A larger shape with a smaller one 2 pixels inside it leaves a rim. The 3 pixels around
        // each button stay transparent.
        c.RoundRect(3, y + 3, 197, y + 41, 12, {40, 30, 80}, 0.85);
        c.RoundRect(5, y + 5, 195, y + 39, 10, {90, 70, 150}, 0.9);
        c.RoundRect(203, y + 3, 397, y + 41, 12, {255, 220, 120});
        c.RoundRect(205, y + 5, 395, y + 39, 10, {200, 120, 200});
        for (int col = 0; col < 2; ++col) {  // a small icon on the left of each button
            double x = col * 200.0 + 26, cy = y + 22;
            Color ink = col ? Color{255, 255, 255} : Color{230, 220, 255};
            switch (i) {
                case 0:
                    c.Triangle(x - 8, cy - 10, x - 8, cy + 10, x + 10, cy, ink);
                    break;
                case 1:
                    c.Rect(x - 10, cy - 8, x + 10, cy + 9, ink);
                    c.Rect(x - 10, cy - 11, x - 1, cy - 7, ink);
                    break;
                case 2:
                    c.Disc(x, cy, 10, ink);
                    // Filling the middle with the colour of the button's face makes the disc look
                    // like a ring, so it must change together with the faces above.
                    c.Disc(x, cy, 4, col ? Color{200, 120, 200} : Color{90, 70, 150});
                    break;
                default:
                    // The first two triangles share a diagonal and form one thin slanting bar; the
                    // other two mirror it, which makes a cross.
                    c.Triangle(x - 10, cy - 8, x - 7, cy - 11, x + 10, cy + 8, ink);
                    c.Triangle(x - 10, cy - 8, x + 7, cy + 11, x + 10, cy + 8, ink);
                    c.Triangle(x + 10, cy - 8, x + 7, cy - 11, x - 10, cy + 8, ink);
                    c.Triangle(x + 10, cy - 8, x - 7, cy + 11, x - 10, cy + 8, ink);
            }
        }
    }
}

// The message window: a dark translucent panel with a light rim.
void Panel(Canvas& c) {
    c.RoundRect(0, 0, 600, 130, 14, {230, 230, 255}, 0.9);
    // Alpha builds up over the rim's shape beneath: 0.78 + 0.9 * 0.22 makes the inner area about
    // 0.98 opaque.
    c.RoundRect(3, 3, 597, 127, 12, {20, 22, 60}, 0.78);
}

// ---- sound ----

PcmWave Wave(uint16_t channels, uint32_t rate, const std::vector<double>& left,
             const std::vector<double>& right = {}) {
    PcmWave w;
    w.channels = channels;
    w.sampleRate = rate;
    w.bitsPerSample = 16;
    for (size_t i = 0; i < left.size(); ++i)
        for (int ch = 0; ch < channels; ++ch) {
            // Without a right channel, the left one feeds every channel. When one is given it must
            // be at least as long as left, whose length sets the loop.
            double v = ch == 0 || right.empty() ? left[i] : right[i];
            // Scaling by 32000 instead of 32767 leaves a little headroom. Samples are stored low
            // byte first, so -1.0 becomes -32000 and is written as 00 83.
            int s = int(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
            w.samples.push_back(uint8_t(s & 0xFF));
            w.samples.push_back(uint8_t((s >> 8) & 0xFF));
        }
    return w;
}

// A bell: a few inharmonic partials that die away.
std::vector<double> Chime(uint32_t rate) {
    std::vector<double> s(size_t(rate * 0.9));
    // Each row holds frequency in Hz, gain and decay rate, the higher partials dying faster. The
    // gains add up to 0.98, so the sum stays clear of the clamp in Wave.
    const double partials[][3] = {
        {880, 0.5, 3.0}, {1760 * 1.01, 0.25, 4.5}, {2640 * 0.99, 0.15, 6.0}, {3520, 0.08, 8.0}};
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / rate, v = 0;
        for (auto& p : partials) v += p[1] * std::sin(2 * kPi * p[0] * t) * std::exp(-p[2] * t);
        // A 2.5 ms fade-in, so the sound does not begin with a click.
        s[i] = v * std::min(1.0, t * 400);
    }
    return s;
}

// A voice-like clip: a gliding pitch with vowel formants, in three syllables.
std::vector<double> Voice(uint32_t rate) {
    std::vector<double> s(size_t(rate * 1.2));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / rate;
        // The min keeps the index inside the three rows of formants even if t / 0.4 rounds up to 3
        // near the end.
        int syllable = std::min(2, int(t / 0.4));
        double local = t - syllable * 0.4;
        // The base pitch rises from 220 to 250 to 280 Hz by syllable, with a 4% vibrato and a fall
        // of up to 6% within each one.
        double f0 =
            (220 + syllable * 30) * (1 + 0.04 * std::sin(2 * kPi * 5.5 * t)) * (1 - 0.15 * local);
        // The phase is summed step by step because the pitch keeps changing; computing it from t
        // and the current pitch would make the wave jump.
        phase += 2 * kPi * f0 / rate;
        const double formants[3][2] = {{700, 1200}, {400, 2000}, {600, 900}};
        double v = 0;
        for (int h = 1; h <= 12; ++h) {
            double f = f0 * h, g = 0;
            // A bell curve around each formant makes harmonics near it loud. The 0.05 below keeps
            // the others faintly present, and dividing by h weakens the higher ones.
            for (double fm : formants[syllable]) g += std::exp(-std::pow((f - fm) / 180, 2));
            v += (g + 0.05) / h * std::sin(phase * h);
        }
        // Half a sine over 0.36 s, then silence for the last 0.04 s of the syllable, so the pitch
        // and formants switch while nothing is heard.
        double env = std::sin(kPi * std::clamp(local / 0.36, 0.0, 1.0));
        s[i] = 0.35 * v * env;
    }
    return s;
}

// The CD piece: four bars of a gentle progression with a melody on top,
// played twice, in stereo at CD rate.
void Music(uint32_t rate, std::vector<double>& left, std::vector<double>& right) {
    const double beat = 0.5;
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}};  // Am F G Em
    const int melody[32] = {69, 71, 72, 76, 74, 72, 71, 69, 65, 67, 69, 72, 71, 69, 67, 65,
                            67, 69, 71, 74, 72, 71, 69, 67, 64, 67, 71, 72, 71, 69, 68, 69};
    // 32 beats of half a second plus one spare second, 17 s in all.
    const size_t total = size_t(rate * beat * 32 + rate);
    left.assign(total, 0);
    right.assign(total, 0);
    auto note = [&](int midi, double start, double length, double gain, double pan, double decay) {
        // Note 69 is 440 Hz and every 12 steps double the frequency, so 57 is 220 Hz.
        double f = 440 * std::pow(2.0, (midi - 69) / 12.0);
        size_t a = size_t(start * rate), n = size_t(length * rate);
        for (size_t i = 0; i < n && a + i < total; ++i) {
            double t = double(i) / rate;
            // Rises over 1/60 s, decays exponentially and fades to nothing in the last 1/20 s, so
            // a note neither starts nor stops with a click.
            double env =
                std::min(1.0, t * 60) * std::exp(-decay * t) * std::min(1.0, (length - t) * 20);
            double v = gain * env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t));
            // Notes are added together, pan 0 being fully left and 1 fully right. Three chord
            // notes, bass and melody peak at 0.60 * 1.3 = 0.78 at most, below the clamp in Wave.
            left[a + i] += v * (1 - pan);
            right[a + i] += v * pan;
        }
    };
    for (int bar = 0; bar < 8; ++bar) {
        const int* c = chords[bar % 4];
        for (int k = 0; k < 3; ++k) note(c[k], bar * 4 * beat, 4 * beat, 0.10, 0.3 + 0.2 * k, 0.6);
        // The chord's first note an octave lower, in the middle of the stereo field.
        note(c[0] - 12, bar * 4 * beat, 4 * beat, 0.14, 0.5, 0.4);
    }
    // The melody runs once through all eight bars while the chords repeat after four. Notes last
    // 0.95 of a beat, which leaves a short gap between them.
    for (int i = 0; i < 32; ++i) note(melody[i], i * beat, beat * 0.95, 0.16, 0.65, 2.0);
}

bool SavePicture(const std::filesystem::path& dir, const char* name, int w, int h,
                 void (*draw)(Canvas&)) {
    // Every picture starts on a fresh, transparent canvas. draw is a plain function pointer, so
    // only lambdas without captures can be passed.
    Canvas c(w, h);
    draw(c);
    if (c.Save((dir / name).string())) return true;
    std::cerr << "demo_assets: cannot write " << (dir / name).string() << "\n";
    return false;
}

bool SaveWave(const std::filesystem::path& path, const PcmWave& w) {
    if (WriteFileBytes(path.string(), BuildWaveFile(w))) return true;
    std::cerr << "demo_assets: cannot write " << path.string() << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::cerr << "usage: demo_assets OUTDIR\n"
                     "Writes the demo game's pictures (PNG), sounds (WAV) and CD track "
                     "(cd/track02.wav).\n";
        // With one argument this is reached only through --help, which counts as success; a wrong
        // number of arguments returns 2.
        return argc == 2 ? 0 : 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // Makes OUTDIR as well as cd. The error code is not examined, because a missing directory
    // makes the first save fail and report its path.
    std::filesystem::create_directories(dir / "cd", ec);
    // The && chain stops at the first picture that cannot be written, so one message is printed.
    // The sizes must match the coordinates fixed in each drawing function.
    bool ok = SavePicture(dir, "title.png", 640, 480, Title) &&
              SavePicture(dir, "park.png", 640, 480, Park) &&
              SavePicture(dir, "street.png", 640, 480, Street) &&
              SavePicture(dir, "lake.png", 640, 480, Lake) &&
              SavePicture(dir, "ending.png", 640, 480, Ending) &&
              SavePicture(dir, "buttons.png", 400, 176, Buttons) &&
              SavePicture(dir, "panel.png", 600, 130, Panel) &&
              SavePicture(dir, "girl.png", 240, 400,
                          [](Canvas& c) {
                              Character(c, {90, 50, 40}, {230, 110, 140}, true);
                          }) &&
              SavePicture(dir, "boy.png", 240, 400, [](Canvas& c) {
                  Character(c, {40, 40, 60}, {70, 110, 190}, false);
              });
    ok = ok && SaveWave(dir / "chime.wav", Wave(1, 22050, Chime(22050))) &&
         SaveWave(dir / "voice.wav", Wave(1, 22050, Voice(22050)));
    if (ok) {
        std::vector<double> l, r;
        Music(44100, l, r);
        // Music fills both channels to the same length, as Wave needs for stereo.
        ok = SaveWave(dir / "cd" / "track02.wav", Wave(2, 44100, l, r));
    }
    return ok ? 0 : 1;
}
