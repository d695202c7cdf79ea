#include "platform/core/terminal_text.h"

#include <iostream>

namespace sinkhole {
namespace {

void AppendEscaped(unsigned char b, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char text[4] = {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
    out.append(text, sizeof text);
}

} // namespace

void TerminalEscaper::Append(std::string_view text, std::string& out) {
    for (const char c : text)
        Byte(static_cast<unsigned char>(c), out);
}

void TerminalEscaper::Finish(std::string& out) {
    EscapeHeld(out);
}

void TerminalEscaper::EscapeHeld(std::string& out) {
    for (int i = 0; i < heldCount_; ++i)
        AppendEscaped(held_[i], out);
    heldCount_ = 0;
    missing_ = 0;
}

void TerminalEscaper::Byte(unsigned char b, std::string& out) {
    if (missing_ == 0) return Fresh(b, out);
    if (b < low_ || b > high_) {
        // The sequence broke off: its bytes are not text, the byte that broke it may begin another.
        EscapeHeld(out);
        return Fresh(b, out);
    }
    held_[heldCount_++] = b;
    low_ = 0x80;
    high_ = 0xBF;
    if (--missing_ > 0) return;
    // U+0080 to U+009F, the C1 controls, are well-formed UTF-8 that terminals still obey.
    const bool c1 = heldCount_ == 2 && held_[0] == 0xC2 && held_[1] <= 0x9F;
    if (c1) return EscapeHeld(out);
    out.append(reinterpret_cast<const char*>(held_), static_cast<size_t>(heldCount_));
    heldCount_ = 0;
}

// A byte outside a sequence: ASCII, the lead byte of a sequence (with the range its second byte must
// fall in for the shortest form of a code point up to U+10FFFF, no surrogates), or not text.
void TerminalEscaper::Fresh(unsigned char b, std::string& out) {
    if (b < 0x80) {
        if ((b < 0x20 && !(b == '\n' && keepNewlines_)) || b == 0x7F)
            AppendEscaped(b, out);
        else
            out.push_back(static_cast<char>(b));
        return;
    }
    low_ = 0x80;
    high_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        missing_ = 1;
    else if (b >= 0xE0 && b <= 0xEF) {
        missing_ = 2;
        if (b == 0xE0) low_ = 0xA0;
        if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        missing_ = 3;
        if (b == 0xF0) low_ = 0x90;
        if (b == 0xF4) high_ = 0x8F;
    } else {
        return AppendEscaped(b, out);
    }
    held_[0] = b;
    heldCount_ = 1;
}

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    TerminalEscaper escaper(TerminalEscaper::Newlines::Escape);
    escaper.Append(text, out);
    escaper.Finish(out);
    return out;
}

TerminalStreamBuf::~TerminalStreamBuf() {
    escaper_.Finish(escaped_);
    Write();
    target_->pubsync();
}

bool TerminalStreamBuf::Write() {
    const auto n = static_cast<std::streamsize>(escaped_.size());
    const bool whole = target_->sputn(escaped_.data(), n) == n;
    escaped_.clear();
    return whole;
}

TerminalStreamBuf::int_type TerminalStreamBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    escaper_.Append(std::string_view(&ch, 1), escaped_);
    return Write() ? c : traits_type::eof();
}

std::streamsize TerminalStreamBuf::xsputn(const char* text, std::streamsize n) {
    escaper_.Append(std::string_view(text, static_cast<size_t>(n)), escaped_);
    return Write() ? n : 0;
}

int TerminalStreamBuf::sync() {
    return target_->pubsync();
}

TerminalStreams::TerminalStreams()
    : coutTarget_(std::cout.rdbuf()), cerrTarget_(std::cerr.rdbuf()), cout_(coutTarget_), cerr_(cerrTarget_) {
    std::cout.rdbuf(&cout_);
    std::cerr.rdbuf(&cerr_);
}

TerminalStreams::~TerminalStreams() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(coutTarget_);
    std::cerr.rdbuf(cerrTarget_);
}

} // namespace sinkhole
