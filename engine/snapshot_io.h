#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/codec/fast_pack.h"

// The two directions of the snapshot format. Every structure is written and
// read by one Visit function taking either of them, so the two can never
// disagree on the order or the width of a field. Numbers are little-endian.

class SnapshotWriter {
public:
    static constexpr bool kReading = false;

    template <class T>
    void Num(T& v) {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        using U = std::make_unsigned_t<std::conditional_t<std::is_enum_v<T>, int, T>>;
        U u = U(v);
        for (size_t i = 0; i < sizeof(U); ++i) out.push_back(uint8_t(u >> (8 * i)));
    }
    void Flag(bool& v) {
        uint8_t b = v ? 1 : 0;
        Num(b);
    }
    void Raw(void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + n);
    }
    // A length-prefixed byte vector (u32 length).
    void Bytes(std::vector<uint8_t>& v, uint32_t limit) {
        (void)limit;
        uint32_t n = uint32_t(v.size());
        Num(n);
        out.insert(out.end(), v.begin(), v.end());
    }
    void Str(std::string& s, uint32_t limit) {
        (void)limit;
        uint32_t n = uint32_t(s.size());
        Num(n);
        out.insert(out.end(), s.begin(), s.end());
    }
    // A big byte vector (pixels, masks) packed on its own: u32 unpacked
    // length, then the LZ4 block as `bytes`. The reader unpacks it straight
    // into its vector, never through a copy of the whole body. Format 1
    // wrote such vectors as plain `bytes`.
    void Packed(std::vector<uint8_t>& v, uint32_t limit) {
        if (version < 2) return Bytes(v, limit);
        uint32_t n = uint32_t(v.size());
        Num(n);
        uint32_t packed = v.empty() ? 0 : uint32_t(PackFastInto(v, scratch_));
        Num(packed);
        out.insert(out.end(), scratch_.begin(), scratch_.begin() + packed);
    }
    // A four-letter section mark.
    void Tag(const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }
    // Reading refuses what fails the check; writing takes the machine as it is.
    void Check(bool, const char*) {}
    bool Ok() const { return true; }
    uint16_t Version() const { return version; }

    std::vector<uint8_t> out;
    uint16_t version = 2;  // the format written

private:
    std::vector<uint8_t> scratch_;  // the packed field, before it joins `out`
};

class SnapshotReader {
public:
    static constexpr bool kReading = true;

    // `version`: the format of the bytes (the header's), for the fields whose
    // coding changed between formats.
    explicit SnapshotReader(std::span<const uint8_t> in, uint16_t version = 2)
        : in_(in), version_(version) {}

    template <class T>
    void Num(T& v) {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        using U = std::make_unsigned_t<std::conditional_t<std::is_enum_v<T>, int, T>>;
        if (!Take(sizeof(U))) {
            v = T{};
            return;
        }
        U u = 0;
        for (size_t i = 0; i < sizeof(U); ++i) u |= U(U(in_[pos_ + i]) << (8 * i));
        pos_ += sizeof(U);
        v = T(u);
    }
    void Flag(bool& v) {
        uint8_t b = 0;
        Num(b);
        Check(b <= 1, "a flag that is neither 0 nor 1");
        v = b == 1;
    }
    void Raw(void* data, size_t n) {
        if (!Take(n)) {
            std::memset(data, 0, n);
            return;
        }
        std::memcpy(data, in_.data() + pos_, n);
        pos_ += n;
    }
    void Bytes(std::vector<uint8_t>& v, uint32_t limit) {
        uint32_t n = 0;
        Num(n);
        Check(n <= limit, "a length beyond its limit");
        if (!ok_ || !Take(n)) {
            v.clear();
            return;
        }
        v.assign(in_.begin() + std::ptrdiff_t(pos_), in_.begin() + std::ptrdiff_t(pos_ + n));
        pos_ += n;
    }
    void Str(std::string& s, uint32_t limit) {
        uint32_t n = 0;
        Num(n);
        Check(n <= limit, "a text longer than its limit");
        if (!ok_ || !Take(n)) {
            s.clear();
            return;
        }
        s.assign(reinterpret_cast<const char*>(in_.data()) + pos_, n);
        pos_ += n;
    }
    void Packed(std::vector<uint8_t>& v, uint32_t limit) {
        if (version_ < 2) return Bytes(v, limit);
        uint32_t n = 0, packed = 0;
        Num(n);
        Check(n <= limit, "a length beyond its limit");
        Num(packed);
        Check(packed <= limit, "a length beyond its limit");
        // LZ4 makes at most 255 bytes of one: a longer length is a damaged
        // field, refused before anything that long is allocated.
        Check(uint64_t(n) <= uint64_t(packed) * 255 + 64, "a packed field longer than its bytes");
        if (!ok_ || !Take(packed)) {
            v.clear();
            return;
        }
        if (n == 0) {
            Check(packed == 0, "packed bytes of an empty field");
            v.clear();
        } else if (!UnpackFast(in_.subspan(pos_, packed), n, v)) {
            Fail("a packed field that does not unpack to its length");
        }
        pos_ += packed;
    }
    void Tag(const char (&tag)[5]) {
        if (!Take(4)) return;
        if (std::memcmp(in_.data() + pos_, tag, 4) != 0)
            Fail(std::string("the section ") + tag + " is missing");
        pos_ += 4;
    }
    void Check(bool cond, const char* what) {
        if (!cond) Fail(what);
    }
    bool Ok() const { return ok_; }
    uint16_t Version() const { return version_; }
    bool AtEnd() const { return pos_ == in_.size(); }
    size_t Position() const { return pos_; }
    const std::string& Error() const { return error_; }
    void Fail(const std::string& what) {
        if (ok_) error_ = what;
        ok_ = false;
    }

private:
    bool Take(size_t n) {
        if (!ok_) return false;
        if (n > in_.size() - pos_) {
            Fail("the file ends inside a field");
            return false;
        }
        return true;
    }

    std::span<const uint8_t> in_;
    uint16_t version_;
    size_t pos_ = 0;
    bool ok_ = true;
    std::string error_;
};
