#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/codec/fast_pack.h"
#include "vm/snapshot_visit.h"

// The three directions of the snapshot format. Every folder's field list
// (vm/snapshot_visit.h) is run by each of them, so the writer and the reader
// can never disagree on the order or the width of a field, and the restore
// moves exactly what was read. Numbers are little-endian.

namespace snapshot {

// The unsigned integer a field is coded as.
template <class T>
using Coded = std::make_unsigned_t<std::conditional_t<std::is_enum_v<T>, int, T>>;

// What the reader took for one field, for the adopter to move in: a number's
// value, or where the read value lies in the fresh state (a byte run, a
// vector, a text, a whole object). A whole object's own fields take no entry.
struct TapeEntry {
    uint64_t value = 0;
    void* at = nullptr;
};
struct TapeSection {
    char tag[4] = {};
    size_t at = 0;  // the section's first entry
};
struct Tape {
    std::vector<TapeEntry> entries;
    std::vector<TapeSection> sections;
};

}  // namespace snapshot

class SnapshotWriter {
public:
    static constexpr bool kReading = false;
    using Field = snapshot::Field;

    template <class T>
    void Num(T& v, Field f = {}) {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        if (version < f.since) return;
        using U = snapshot::Coded<T>;
        U u = U(v);
        for (size_t i = 0; i < sizeof(U); ++i) out.push_back(uint8_t(u >> (8 * i)));
    }
    void Flag(bool& v, Field f = {}) {
        uint8_t b = v ? 1 : 0;
        Num(b, f);
    }
    template <class T, size_t N>
    void Nums(std::array<T, N>& a, Field f = {}) {
        for (T& v : a) Num(v, f);
    }
    void Raw(void* data, size_t n, Field f = {}) {
        if (version < f.since) return;
        const auto* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + n);
    }
    // A length-prefixed byte vector (u32 length).
    void Bytes(std::vector<uint8_t>& v, uint32_t limit, Field f = {}) {
        (void)limit;
        if (version < f.since) return;
        uint32_t n = uint32_t(v.size());
        Num(n);
        out.insert(out.end(), v.begin(), v.end());
    }
    void Str(std::string& s, uint32_t limit, Field f = {}) {
        (void)limit;
        if (version < f.since) return;
        uint32_t n = uint32_t(s.size());
        Num(n);
        out.insert(out.end(), s.begin(), s.end());
    }
    // A big byte vector (pixels, masks) packed on its own: u32 unpacked
    // length, then the LZ4 block as `bytes`. The reader unpacks it straight
    // into its vector, never through a copy of the whole body. Format 1
    // wrote such vectors as plain `bytes`.
    void Packed(std::vector<uint8_t>& v, uint32_t limit, Field f = {}) {
        if (version < f.since) return;
        if (version < 2) return Bytes(v, limit);
        uint32_t n = uint32_t(v.size());
        Num(n);
        uint32_t packed = v.empty() ? 0 : uint32_t(PackFastInto(v, scratch_));
        Num(packed);
        out.insert(out.end(), scratch_.begin(), scratch_.begin() + packed);
    }
    // A four-letter section mark.
    void Tag(const char (&tag)[5], Field f = {}) {
        if (version >= f.since) out.insert(out.end(), tag, tag + 4);
    }
    template <class T, class Fields>
    void Whole(T&, Fields fields, Field f = {}) {
        if (version >= f.since) fields();
    }
    // Reading refuses what fails the check; writing takes the machine as it is.
    void Check(bool, const char*) {}
    bool Ok() const { return true; }
    uint16_t Version() const { return version; }

    std::vector<uint8_t> out;
    uint16_t version = 2;  // the format written

private:
    std::vector<uint8_t> scratch_;  // the packed field, before it joins `out`
};

// Reads into fresh states, checking every field. With a tape it notes what
// it read, for the adopter.
class SnapshotReader {
public:
    static constexpr bool kReading = true;
    using Field = snapshot::Field;

    // `version`: the format of the bytes (the header's): fields of a later
    // format are not in them, and the coding of some fields changed.
    explicit SnapshotReader(std::span<const uint8_t> in, uint16_t version = 2,
                            snapshot::Tape* tape = nullptr)
        : in_(in), version_(version), tape_(tape) {}

    template <class T>
    void Num(T& v, Field f = {}) {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        if (version_ < f.since) return;
        using U = snapshot::Coded<T>;
        const U u = Read<U>();
        v = T(u);
        Note({.value = uint64_t(u)});
    }
    void Flag(bool& v, Field f = {}) {
        if (version_ < f.since) return;
        uint8_t b = 0;
        Num(b);
        Check(b <= 1, "a flag that is neither 0 nor 1");
        v = b == 1;
    }
    template <class T, size_t N>
    void Nums(std::array<T, N>& a, Field f = {}) {
        if (version_ < f.since) return;
        Whole(a, [&] {
            for (T& v : a) Num(v);
        });
    }
    void Raw(void* data, size_t n, Field f = {}) {
        if (version_ < f.since) return;
        Note({.at = data});
        if (!Take(n)) {
            std::memset(data, 0, n);
            return;
        }
        std::memcpy(data, in_.data() + pos_, n);
        pos_ += n;
    }
    void Bytes(std::vector<uint8_t>& v, uint32_t limit, Field f = {}) {
        if (version_ < f.since) return;
        Note({.at = &v});
        uint32_t n = Length(limit, "a length beyond its limit");
        if (!ok_ || !Take(n)) {
            v.clear();
            return;
        }
        v.assign(in_.begin() + std::ptrdiff_t(pos_), in_.begin() + std::ptrdiff_t(pos_ + n));
        pos_ += n;
    }
    void Str(std::string& s, uint32_t limit, Field f = {}) {
        if (version_ < f.since) return;
        Note({.at = &s});
        uint32_t n = Length(limit, "a text longer than its limit");
        if (!ok_ || !Take(n)) {
            s.clear();
            return;
        }
        s.assign(reinterpret_cast<const char*>(in_.data()) + pos_, n);
        pos_ += n;
    }
    void Packed(std::vector<uint8_t>& v, uint32_t limit, Field f = {}) {
        if (version_ < f.since) return;
        if (version_ < 2) return Bytes(v, limit);
        Note({.at = &v});
        uint32_t n = Length(limit, "a length beyond its limit");
        // The packed bytes lie in the body, which counts already.
        uint32_t packed = Length(limit, "a length beyond its limit", false);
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
    void Tag(const char (&tag)[5], Field f = {}) {
        if (version_ < f.since) return;
        if (tape_) {
            snapshot::TapeSection& mark = tape_->sections.emplace_back();
            std::memcpy(mark.tag, tag, 4);
            mark.at = tape_->entries.size();
        }
        if (!Take(4)) return;
        if (std::memcmp(in_.data() + pos_, tag, 4) != 0)
            Fail(std::string("the section ") + tag + " is missing");
        pos_ += 4;
    }
    // The object's fields are read into it; the adopter moves it whole.
    template <class T, class Fields>
    void Whole(T& object, Fields fields, Field f = {}) {
        if (version_ < f.since) return;
        Note({.at = &object});
        ++inWhole_;
        fields();
        --inWhole_;
    }
    void Check(bool cond, const char* what) {
        if (!cond) Fail(what);
    }
    bool Ok() const { return ok_; }
    uint16_t Version() const { return version_; }
    // What the file's claims together may come to (the game's memory
    // budget): a file whose lengths pass it is refused before they are made.
    void SetBudget(uint64_t bytes) { budget_ = bytes; }
    bool OverBudget() const { return overBudget_; }
    uint64_t Claimed() const { return claimed_; }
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
    // Every length of data the file claims (the blocks' and bitmaps' bytes,
    // the pixels and masks packed or not, the texts) passes here before
    // anything of that length is allocated; the lengths of tables pass
    // through Count (vm/snapshot_visit.h), and the sounds are loaded from the
    // game's archives (LoadSnapshotSounds, which weighs them against the
    // budget as a script's load). Each length must fit its field's limit,
    // and all of them together the budget.
    uint32_t Length(uint32_t limit, const char* what, bool claim = true) {
        const uint32_t n = Read<uint32_t>();
        Check(n <= limit, what);
        if (ok_ && claim) {
            claimed_ += n;
            if (claimed_ > budget_) {
                overBudget_ = true;
                Fail("more than the game's memory budget allows");
            }
        }
        return n;
    }
    template <class U>
    U Read() {
        U u = 0;
        if (Take(sizeof(U))) {
            for (size_t i = 0; i < sizeof(U); ++i) u |= U(U(in_[pos_ + i]) << (8 * i));
            pos_ += sizeof(U);
        }
        return u;
    }
    void Note(const snapshot::TapeEntry& e) {
        if (tape_ && inWhole_ == 0) tape_->entries.push_back(e);
    }

    std::span<const uint8_t> in_;
    uint16_t version_;
    snapshot::Tape* tape_;
    int inWhole_ = 0;  // inside a whole object: its fields take no entry
    size_t pos_ = 0;
    bool ok_ = true;
    std::string error_;
    uint64_t budget_ = UINT64_MAX;
    uint64_t claimed_ = 0;
    bool overBudget_ = false;
};

// Moves what a reader read into fresh states into the running engine's,
// field by field, in the same field lists: a number takes its read value, a
// byte run, a vector, a text or a whole object is moved from where the
// reader put it. Nothing is checked again (it all was) and nothing can fail.
// A field marked `apart` is passed over (its own code restores it).
class SnapshotAdopter {
public:
    static constexpr bool kReading = true;
    using Field = snapshot::Field;

    SnapshotAdopter(snapshot::Tape& tape, uint16_t version) : tape_(tape), version_(version) {}

    template <class T>
    void Num(T& v, Field f = {}) {
        if (version_ < f.since) return;
        const snapshot::TapeEntry& e = Next();
        if (!f.apart) v = T(snapshot::Coded<T>(e.value));
    }
    void Flag(bool& v, Field f = {}) {
        if (version_ < f.since) return;
        const snapshot::TapeEntry& e = Next();
        if (!f.apart) v = e.value == 1;
    }
    template <class T, size_t N>
    void Nums(std::array<T, N>& a, Field f = {}) {
        Whole(
            a, [] {}, f);
    }
    void Raw(void* data, size_t n, Field f = {}) {
        if (version_ < f.since) return;
        const snapshot::TapeEntry& e = Next();
        if (!f.apart) std::memmove(data, e.at, n);
    }
    void Bytes(std::vector<uint8_t>& v, uint32_t, Field f = {}) { Move(v, f); }
    void Str(std::string& s, uint32_t, Field f = {}) { Move(s, f); }
    void Packed(std::vector<uint8_t>& v, uint32_t, Field f = {}) { Move(v, f); }
    // A section starts where the reader marked it.
    void Tag(const char (&tag)[5], Field f = {}) {
        if (version_ < f.since) return;
        next_ = tape_.entries.size();  // never read: nothing of it is moved
        for (const snapshot::TapeSection& section : tape_.sections)
            if (std::memcmp(section.tag, tag, 4) == 0) next_ = section.at;
    }
    template <class T, class Fields>
    void Whole(T& object, Fields, Field f = {}) {
        if (version_ < f.since) return;
        const snapshot::TapeEntry& e = Next();
        if (!f.apart && e.at && e.at != &object) object = std::move(*static_cast<T*>(e.at));
    }
    void Check(bool, const char*) {}
    bool Ok() const { return true; }
    uint16_t Version() const { return version_; }

private:
    const snapshot::TapeEntry& Next() {
        static const snapshot::TapeEntry kNone;
        return next_ < tape_.entries.size() ? tape_.entries[next_++] : kNone;
    }
    template <class T>
    void Move(T& v, Field f) {
        if (version_ < f.since) return;
        const snapshot::TapeEntry& e = Next();
        if (!f.apart && e.at && e.at != &v) v = std::move(*static_cast<T*>(e.at));
    }

    snapshot::Tape& tape_;
    uint16_t version_;
    size_t next_ = 0;
};
