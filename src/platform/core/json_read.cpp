#include "platform/core/json_read.h"

#include <vector>

namespace sinkhole {
namespace {

std::string PlaceOfOffset(std::string_view text, size_t offset) {
    int line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset of the first bracket that opens level `kMaxJsonDepth + 1`, skipping strings and comments.
size_t TooDeepAt(std::string_view text, bool comments) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// Builds the document without recursion and stops at the first error, keeping where it was.
template <class J> class Builder {
public:
    using Int = typename J::number_integer_t;
    using Unsigned = typename J::number_unsigned_t;
    using Float = typename J::number_float_t;
    using String = typename J::string_t;
    using Binary = typename J::binary_t;

    J root;
    bool tooDeep = false;
    bool failed = false;
    size_t errorOffset = 0;
    std::string errorText;
    int errorId = 0;

    bool null() { return Put(J(nullptr)) != nullptr; }
    bool boolean(bool v) { return Put(J(v)) != nullptr; }
    bool number_integer(Int v) { return Put(J(v)) != nullptr; }
    bool number_unsigned(Unsigned v) { return Put(J(v)) != nullptr; }
    bool number_float(Float v, const String&) { return Put(J(v)) != nullptr; }
    bool string(String& v) { return Put(J(std::move(v))) != nullptr; }
    bool binary(Binary& v) { return Put(J::binary(std::move(v))) != nullptr; }
    bool start_object(std::size_t) { return Open(J::object()); }
    bool start_array(std::size_t) { return Open(J::array()); }
    bool key(String& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& e) {
        failed = true;
        errorId = e.id;
        errorText = e.what();
        // A syntax error knows the byte it stopped after; a number too large is the token just read (the
        // token's text escapes control characters, so it measures only tokens without them).
        if (const auto* p = dynamic_cast<const nlohmann::detail::parse_error*>(&e))
            errorOffset = p->byte > 0 ? p->byte - 1 : 0;
        else
            errorOffset = position >= lastToken.size() ? position - lastToken.size() : 0;
        return false;
    }

private:
    J* Put(J&& v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        J& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        J& slot = top[key_];
        slot = std::move(v);
        return &slot;
    }
    bool Open(J&& v) {
        if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) {
            tooDeep = failed = true;
            return false;
        }
        stack_.push_back(Put(std::move(v)));
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    std::vector<J*> stack_;
    String key_;
};

template <class J> Result<J, JsonError> Parse(std::string_view text, bool comments) {
    Builder<J> b;
    bool ok = false;
    try {
        ok = J::sax_parse(text, &b, nlohmann::json::input_format_t::json, /*strict=*/true, comments);
    } catch (const nlohmann::json::exception& e) {
        // The parser reports through the handler; this only guards a library that throws anyway.
        b.failed = true;
        b.errorText = e.what();
    }
    if (ok && !b.failed) return std::move(b.root);

    JsonError error;
    if (b.tooDeep) {
        error.place = PlaceOfOffset(text, TooDeepAt(text, comments));
        error.message = error.summary = "nested deeper than " + std::to_string(kMaxJsonDepth) +
                                        " arrays and objects; expected at most " +
                                        std::to_string(kMaxJsonDepth) + " levels";
        return Fail(std::move(error));
    }
    // "[json.exception.parse_error.101] parse error at line 4, column 14: why" for syntax errors.
    std::string why = b.errorText;
    if (const size_t bracket = why.find("] "); bracket != std::string::npos) why = why.substr(bracket + 2);
    // The place comes from the byte the parser stopped at; its message repeats it ("at line 4,
    // column 14: why"), which is cut off below.
    error.place = PlaceOfOffset(text, b.errorOffset);
    const size_t at = why.find("at line ");
    if (at != std::string::npos)
        if (const size_t colon = why.find(": ", at); colon != std::string::npos) why = why.substr(colon + 2);
    if (b.errorId == 406) { // number overflow
        error.message = why + "; expected a number that fits a double";
        error.summary = "a number too large for a double";
    } else {
        error.message = why;
        error.summary = "malformed JSON";
    }
    return Fail(std::move(error));
}

} // namespace

Result<nlohmann::json, JsonError> ParseJson(std::string_view text, bool comments) {
    return Parse<nlohmann::json>(text, comments);
}

Result<nlohmann::ordered_json, JsonError> ParseOrderedJson(std::string_view text, bool comments) {
    return Parse<nlohmann::ordered_json>(text, comments);
}

} // namespace sinkhole
