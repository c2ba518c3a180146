#pragma once
// The JSON of debug adapter messages: a small value type, a parser that
// refuses what is not JSON (with a depth limit, so no input can exhaust the
// stack) and a writer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Json {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Json() = default;
    Json(bool b) : kind_(Kind::Bool), bool_(b) {}
    Json(int v) : kind_(Kind::Number), number_(v) {}
    Json(int64_t v) : kind_(Kind::Number), number_(double(v)) {}
    Json(uint32_t v) : kind_(Kind::Number), number_(v) {}
    Json(double v) : kind_(Kind::Number), number_(v) {}
    Json(const char* s) : kind_(Kind::String), string_(s) {}
    Json(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
    static Json Array() { return Json(Kind::Array); }
    static Json Object() { return Json(Kind::Object); }

    Kind kind() const { return kind_; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsArray() const { return kind_ == Kind::Array; }

    // A member of an object; null for a missing one or when this is no object.
    const Json& operator[](std::string_view key) const;
    const std::vector<Json>& Items() const { return items_; }
    const std::string& String() const { return string_; }
    double Number() const { return number_; }
    bool Bool() const { return bool_; }
    // The member as a type, or `otherwise` when it is missing or of another type.
    std::string Str(std::string_view key, std::string otherwise = "") const;
    int64_t Int(std::string_view key, int64_t otherwise = 0) const;
    bool Flag(std::string_view key, bool otherwise = false) const;

    // Building: Set on an object (replacing a member of the same name), Push on an array.
    Json& Set(std::string_view key, Json value);
    Json& Push(Json value);

    std::string Dump() const;

private:
    explicit Json(Kind k) : kind_(k) {}
    void DumpTo(std::string& out) const;
    friend class JsonParser;

    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<std::pair<std::string, Json>> members_;
};

// None, with `error` saying where and what, when `text` is not one JSON value.
std::optional<Json> ParseJson(std::string_view text, std::string& error);
