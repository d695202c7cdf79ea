/*
 * Lists the `.json` files under a root and reduces their bytes to 64-bit hashes, either one for
 * the whole tree or one per file. Both hashing functions walk the same sorted list and reuse one
 * read buffer from file to file.
 */
#include "app/run/content_files.h"

#include <algorithm>
#include <fstream>

namespace sinkhole::app {
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

void Mix(uint64_t& h, const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= kFnvPrime;
    }
}

// Binary mode keeps line endings as stored. A file that cannot be opened leaves `bytes` empty, so
// it hashes like an empty file.
void ReadInto(const fs::path& file, std::vector<char>& bytes) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<std::string> ContentFiles(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // Errors end the walk instead of throwing; a missing root gives an empty list.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            out.push_back(it->path().lexically_relative(root).generic_string());
    // Directory order is unspecified; without the sort, equal trees could hash differently.
    std::sort(out.begin(), out.end());
    return out;
}

std::string HashContent(const fs::path& root) {
    uint64_t h = kFnvOffset;
    std::vector<char> bytes;
    for (const std::string& rel : ContentFiles(root)) {
        // The path and a separator first, so moving bytes from one file to the next changes the hash.
        Mix(h, rel.data(), rel.size() + 1);
        ReadInto(root / rel, bytes);
        const uint64_t size = bytes.size();
        // The length marks where this file's bytes end and the next path begins.
        Mix(h, reinterpret_cast<const char*>(&size), sizeof size);
        Mix(h, bytes.data(), bytes.size());
    }
    static const char* kHex = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the last digit, lowest four bits first, keeping leading zeros; with no files the
    // result is "cbf29ce484222325".
    for (int i = 15; i >= 0; --i, h >>= 4)
        text[static_cast<size_t>(i)] = kHex[h & 0xf];
    return text;
}

std::vector<FileStamp> StampContent(const fs::path& root) {
    std::vector<FileStamp> out;
    std::vector<char> bytes;
    for (const std::string& rel : ContentFiles(root)) {
        ReadInto(root / rel, bytes);
        uint64_t h = kFnvOffset;
        Mix(h, bytes.data(), bytes.size());
        out.push_back({rel, h});
    }
    return out;
}

} // namespace sinkhole::app
