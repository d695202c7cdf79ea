/*
 * Turns the words of one store command into calls on a Store and into an exit code. The command
 * word and the argument count are checked before the store file is opened, while a bad type or
 * number for `set` is found only afterwards. Values and listings go to `out`, complaints and
 * notices to `err`. After a write or delete the key is read back, and that reading decides the
 * exit code.
 */
#include "platform/store/store_tool.h"

#include "platform/core/format.h"
#include "platform/core/std_compat.h"
#include "platform/store/store.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace sinkhole {
namespace {

constexpr int kDone = 0, kAbsent = 1, kBad = 2;
constexpr const char* kUsage = "usage: store list | get KEY | set KEY int|float|string VALUE | delete KEY";

const char* TypeName(Store::Type type) {
    switch (type) {
    case Store::Type::Int:
        return "int";
    case Store::Type::Float:
        return "float";
    case Store::Type::String:
        return "string";
    }
    return "?";
}

// The whole text must be the number: no spaces, no trailing characters.
template <typename T> std::optional<T> ParseWhole(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = FromChars(text.data(), end, value);
    // For "12x" the parse stops at the x, so `ptr` falls short of `end` and the text is refused
    // rather than read as 12.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

int Bad(std::ostream& err, const std::string& line) {
    err << "store: " << line << "\n";
    return kBad;
}

// True means the count was wrong, the message is written and `code` is set; otherwise `code` is
// untouched. `args` must not be empty, because the message quotes args[0].
bool WrongArgCount(const std::vector<std::string>& args, size_t expected, std::ostream& err, int& code) {
    if (args.size() == expected) return false;
    code = Bad(err, std::string(args.size() < expected ? "missing" : "unexpected") + " argument for '" +
                        args[0] + "'; " + kUsage);
    return true;
}

// Reads the key back after a write: the store logs its own write failures, and the tool must not report
// success for a value that did not land.
bool Landed(const Store& store, const std::string& key, const std::optional<Store::Entry>& expected) {
    auto entry = store.GetEntry(key);
    // An empty `expected` stands for a deleted key, so here success is the key's absence.
    if (!expected) return !entry;
    // Type and text must both match, since int 5 and string "5" share the same text.
    return entry && entry->type == expected->type && entry->text == expected->text;
}

int Set(Store& store, const std::vector<std::string>& args, std::ostream& err) {
    const std::string &key = args[1], &type = args[2], &text = args[3];
    Store::Entry expected{key, Store::Type::String, text};
    if (type == "int") {
        auto v = ParseWhole<int>(text);
        if (!v)
            return Bad(err, "'" + text + "' is not a 32-bit integer (decimal digits, optional minus sign)");
        store.SetInt(key, *v);
        // Built from the parsed number, not the typed text, because Landed compares text exactly:
        // "007" parses to 7 and is expected back as "7".
        expected = {key, Store::Type::Int, std::to_string(*v)};
    } else if (type == "float") {
        auto v = ParseWhole<float>(text);
        // Floating-point parsing can accept words such as "inf" and "nan", so a successful parse
        // is not enough.
        if (!v || !std::isfinite(*v))
            return Bad(err, "'" + text + "' is not a finite decimal number (like 12.5)");
        store.SetFloat(key, *v);
        expected = {key, Store::Type::Float, FloatToText(*v)};
    } else if (type == "string") {
        store.SetString(key, text);
    } else {
        return Bad(err, "unknown type '" + type + "'; expected int, float or string");
    }
    if (!Landed(store, key, expected)) return Bad(err, "could not write '" + key + "'");
    return kDone;
}

} // namespace

int RunStoreTool(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                 std::ostream& out, std::ostream& err) {
    if (args.empty()) return Bad(err, std::string("no command; ") + kUsage);
    const std::string& command = args[0];
    int code = kDone;
    // Counts include the command word itself, so `get KEY` is 2; 0 marks an unknown command.
    size_t expectedArgs = command == "list"                         ? 1
                          : command == "get" || command == "delete" ? 2
                          : command == "set"                        ? 4
                                                                    : 0;
    if (expectedArgs == 0) return Bad(err, "unknown command '" + command + "'; " + kUsage);
    if (WrongArgCount(args, expectedArgs, err, code)) return code;

    auto opened = Store::Open(DefaultStoreFile(dataDir));
    if (!opened) {
        err << opened.error() << "\n";
        return kBad;
    }
    // A notice does not stop the command, which carries on with the opened store.
    if (opened->notice) err << *opened->notice << "\n";
    Store& store = *opened->store;

    if (command == "list") {
        for (const auto& e : store.List())
            out << e.key << '\t' << TypeName(e.type) << '\t' << e.text << '\n';
        return kDone;
    }
    if (command == "get") {
        auto entry = store.GetEntry(args[1]);
        if (!entry) {
            err << "store: no key '" << args[1] << "'\n";
            return kAbsent;
        }
        out << entry->text << '\n';
        return kDone;
    }
    if (command == "delete") {
        store.DeleteKey(args[1]);
        return Landed(store, args[1], std::nullopt) ? kDone : Bad(err, "could not delete '" + args[1] + "'");
    }
    // Only `set` is left here, and its count check guarantees the four words that Set indexes.
    return Set(store, args, err);
}

} // namespace sinkhole
