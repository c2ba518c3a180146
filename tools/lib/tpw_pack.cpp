/*
 * Compresses bytes into TPW data by trying several distance units and keeping the smallest result.
 * For one unit, Packer walks the input once: Best picks the run or copy that saves the most bytes,
 * positions not worth a code are counted as pending literals, and FlushLiterals must write those
 * before Emit adds the next code, or the output would be out of order. The stored form is the
 * starting point in PackTpw, so its result is never larger than the input plus four bytes.
 */
#include "tools/lib/tpw_pack.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr size_t kLongestLiteral = 63;
constexpr size_t kShortestCopy = 3;
constexpr size_t kLongestCopy = 66;
constexpr size_t kLongestCount = 65535;  // u16 count of the long run forms
constexpr size_t kLongestShift = 63;

void PutU16(std::vector<uint8_t>& out, size_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

std::vector<uint8_t> Header(uint8_t method) {
    return {'T', 'P', 'W', method};
}

// One choice of code at a position: how many input bytes it covers and what it costs.
struct Choice {
    enum Kind { kNone, kRun, kCopy } kind = kNone;
    size_t cover = 0;
    size_t cost = 0;
    size_t period = 0;  // runs: 1, 2 or 3 bytes repeated
    bool longForm = false;
    uint8_t r = 0;  // copies: the distance index and shift byte
    // An empty Choice gains 0, so a code has to save at least one byte to be used.
    ptrdiff_t Gain() const { return ptrdiff_t(cover) - ptrdiff_t(cost); }
};

class Packer {
public:
    Packer(std::span<const uint8_t> data, uint16_t unit) : data_(data) {
        // Unit 64 gives 64, 128, 192 and 256; less a shift of 0-63 these cover 1-64, 65-128,
        // 129-192 and 193-256.
        for (int j = 0; j < 4; ++j) dist_[size_t(j)] = uint16_t(unit * (j + 1));
    }

    // Writes the method byte's header, the unpacked size as u32, the unit as u16 and then the
    // codes. The output is moved out at the end, so a Packer serves for one run.
    std::vector<uint8_t> Run() {
        out_ = Header(1);
        const uint32_t size = uint32_t(data_.size());
        for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(size >> (8 * i)));
        PutU16(out_, dist_[0]);
        size_t pos = 0;
        Choice best = Best(pos);
        while (pos < data_.size()) {
            // One step of lookahead: a code that starts a byte later and saves
            // more than the literal byte it costs wins.
            Choice next = pos + 1 < data_.size() ? Best(pos + 1) : Choice{};
            // With a gain of 5 here, a gain of 6 one byte later is not enough, as the literal eats
            // the difference; 7 is. The choice already computed for the next position is carried
            // over.
            if (best.Gain() < 1 || next.Gain() > best.Gain() + 1) {
                ++literals_;
                ++pos;
                best = next;
                continue;
            }
            FlushLiterals(pos);
            Emit(best, pos);
            pos += best.cover;
            if (pos < data_.size()) best = Best(pos);
        }
        FlushLiterals(pos);
        // Zero ends the codes. It cannot be mistaken for a literal block, whose count starts at 1.
        out_.push_back(0);
        return std::move(out_);
    }

private:
    Choice Best(size_t pos) const {
        Choice best = BestRun(pos);
        // A copy gains at most 66 - 2 = 64, so a run that already saves as much makes the slow
        // search pointless. On a tie the run stays.
        if (best.Gain() < ptrdiff_t(kLongestCopy - 2)) {
            Choice copy = BestCopy(pos);
            if (copy.Gain() > best.Gain()) best = copy;
        }
        return best;
    }

    // Bytes from pos that repeat the `period` bytes before them, plus the period itself.
    size_t PeriodLength(size_t pos, size_t period, size_t most) const {
        size_t end = std::min(data_.size(), pos + most);
        // The first period must lie wholly inside the data, since a run code writes it out in
        // full.
        if (pos + period > end) return 0;
        size_t i = pos + period;
        while (i < end && data_[i] == data_[i - period]) ++i;
        return i - pos;
    }

    Choice BestRun(size_t pos) const {
        Choice best;
        // The period, the short form's count range and the two forms' sizes.
        struct Form {
            size_t period, least, most, shortCost, longCost;
        };
        // A short form costs one code byte plus the period; a long form adds the two bytes of the
        // count.
        static constexpr std::array<Form, 3> kForms{
            {{1, 3, 49, 2, 4}, {2, 2, 48, 3, 5}, {3, 2, 32, 4, 6}}};
        for (const Form& f : kForms) {
            // The division drops a partial repeat: ABABA matches 5 bytes at period 2, which makes
            // 2 pairs and covers 4.
            size_t count = PeriodLength(pos, f.period, f.period * kLongestCount) / f.period;
            if (count < f.least) continue;
            Choice c;
            c.kind = Choice::kRun;
            c.period = f.period;
            c.cover = count * f.period;
            c.longForm = count > f.most;
            c.cost = c.longForm ? f.longCost : f.shortCost;
            if (c.Gain() > best.Gain()) best = c;
        }
        return best;
    }

    Choice BestCopy(size_t pos) const {
        Choice best;
        const size_t left = data_.size() - pos;
        if (left < kShortestCopy) return best;
        const size_t most = std::min(left, kLongestCopy);
        const uint8_t* here = data_.data() + pos;
        size_t bestLen = 0;
        for (size_t j = 0; j < 4; ++j) {
            const size_t d = dist_[j];
            // Stopping below d keeps the distance at 1 or more, so a copy never refers to its own
            // position.
            for (size_t s = 0; s <= kLongestShift && s < d; ++s) {
                const size_t back = d - s;
                if (back > pos) continue;
                const uint8_t* from = here - back;
                if (from[0] != here[0] || from[1] != here[1] || from[2] != here[2]) continue;
                // Byte by byte, as the decoder reads: a short distance repeats.
                size_t len = 3;
                while (len < most && from[len] == here[len]) ++len;
                // Every copy costs two bytes, so length alone decides; the first of equal length
                // is kept, and a full-length match ends both loops.
                if (len > bestLen) {
                    bestLen = len;
                    // Index in the top two bits, shift in the low six: j = 1 and s = 5 give 0x45,
                    // which at unit 64 means a distance of 123.
                    best.r = uint8_t(j << 6 | s);
                    if (len == most) break;
                }
            }
            if (bestLen == most) break;
        }
        if (bestLen >= kShortestCopy) {
            best.kind = Choice::kCopy;
            best.cover = bestLen;
            best.cost = 2;
        }
        return best;
    }

    // The pending literals are the bytes just before pos. 100 of them go out as blocks of 63 and
    // 37, and the counter ends at zero.
    void FlushLiterals(size_t pos) {
        size_t start = pos - literals_;
        while (literals_ > 0) {
            size_t n = std::min(literals_, kLongestLiteral);
            out_.push_back(uint8_t(n));
            out_.insert(out_.end(), data_.begin() + ptrdiff_t(start),
                        data_.begin() + ptrdiff_t(start + n));
            start += n;
            literals_ -= n;
        }
    }

    // The code ranges do not overlap: short runs of bytes take 0x40-0x6E, pairs 0x70-0x9E and
    // triples 0xA0-0xBE, with the long codes in the gaps after them, and copies 0xC0-0xFF.
    // Changing a base or a limit in kForms shifts these borders.
    void Emit(const Choice& c, size_t pos) {
        const uint8_t* p = data_.data() + pos;
        if (c.kind == Choice::kCopy) {
            out_.push_back(uint8_t(0xC0 | (c.cover - 3)));
            out_.push_back(c.r);
            return;
        }
        const size_t count = c.cover / c.period;
        // Short form base codes: k - 61 bytes, k - 110 pairs, k - 158 triples.
        static constexpr std::array<size_t, 4> kShortBase{0, 61, 110, 158};
        static constexpr std::array<uint8_t, 4> kLongCode{0, 0x6F, 0x9F, 0xBF};
        if (c.longForm) {
            out_.push_back(kLongCode[c.period]);
            PutU16(out_, count);
        } else {
            out_.push_back(uint8_t(kShortBase[c.period] + count));
        }
        out_.insert(out_.end(), p, p + c.period);
    }

    std::span<const uint8_t> data_;
    std::array<uint16_t, 4> dist_{};
    std::vector<uint8_t> out_;
    size_t literals_ = 0;
};

}  // namespace

std::vector<uint8_t> StoreTpw(std::span<const uint8_t> data) {
    std::vector<uint8_t> out(data.size() + 4);
    const std::vector<uint8_t> header = Header(0);
    std::copy(header.begin(), header.end(), out.begin());
    std::copy(data.begin(), data.end(), out.begin() + 4);
    return out;
}

std::vector<uint8_t> PackTpwWithUnit(std::span<const uint8_t> data, uint16_t unit) {
    // An empty result stands for failure; even empty input otherwise yields a header and an end
    // code.
    if (data.size() > UINT32_MAX || unit == 0) return {};
    return Packer(data, unit).Run();
}

std::vector<uint8_t> PackTpw(std::span<const uint8_t> data, std::span<const uint16_t> extraUnits) {
    std::vector<uint8_t> best = StoreTpw(data);
    if (data.size() > UINT32_MAX) return best;
    // Unit 64 makes the four distance windows meet: every distance of 1-256.
    std::vector<uint16_t> units{1, 2, 3, 4, 64};
    for (uint16_t u : extraUnits)
        if (u != 0 && std::find(units.begin(), units.end(), u) == units.end()) units.push_back(u);
    for (uint16_t u : units) {
        std::vector<uint8_t> packed = PackTpwWithUnit(data, u);
        // Strictly smaller, so on a tie the stored form or the earlier unit stays.
        if (!packed.empty() && packed.size() < best.size()) best = std::move(packed);
    }
    return best;
}

uint16_t BmpRowStride(std::span<const uint8_t> data) {
    // 54 bytes cover the file and info headers, so the fixed offsets below stay in range.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return 0;
    auto u32 = [&](size_t at) {
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    };
    const int32_t width = int32_t(u32(18));
    const uint16_t bits = uint16_t(data[28] | data[29] << 8);
    if (bits != 24 || width <= 0 || width > 0x5555) return 0;
    // Rows are padded to four bytes: a width of 5 takes 15 bytes and gives 16. The width limit
    // above keeps the product small, but 0x5555 pixels still round up to 65536, which no longer
    // fits a unit and returns 0.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    return stride <= 0xFFFF ? uint16_t(stride) : 0;
}
