#pragma once
/// Text bound for a terminal. Messages quote content and replay files, whose bytes could otherwise
/// steer the terminal (an escape sequence sets its title, moves the cursor, rewrites what was
/// printed): such bytes are written as `\xHH` instead. They are the C0 controls (tab and carriage
/// return included, the newline only where a text is one line), DEL, the C1 controls (U+0080 to
/// U+009F) and every byte that is not part of well-formed UTF-8. All else passes as it is, so a
/// message without such bytes is unchanged, byte for byte.
#include <streambuf>
#include <string>
#include <string_view>

namespace sinkhole {

class TerminalEscaper {
public:
    enum class Newlines { Keep, Escape };
    explicit TerminalEscaper(Newlines newlines) : keepNewlines_(newlines == Newlines::Keep) {}

    /// Appends `text`, escaped, to `out`. A UTF-8 sequence that `text` ends inside of is held until the
    /// next call tells whether it is whole.
    void Append(std::string_view text, std::string& out);
    /// Appends what is held, escaped: the text ended inside a sequence.
    void Finish(std::string& out);

private:
    void Byte(unsigned char b, std::string& out);
    void Fresh(unsigned char b, std::string& out);
    void EscapeHeld(std::string& out);

    bool keepNewlines_;
    unsigned char held_[4] = {};
    int heldCount_ = 0;
    int missing_ = 0;                        ///< continuation bytes the held sequence still needs
    unsigned char low_ = 0x80, high_ = 0xBF; ///< the range of the next continuation byte
};

/// `text` as one line for a terminal: the newline escaped too.
std::string TerminalText(std::string_view text);

/// A stream buffer that hands what is written to `target` escaped, newlines kept (line ends): what
/// standard output and error write goes through one while `TerminalStreams` lives.
class TerminalStreamBuf : public std::streambuf {
public:
    explicit TerminalStreamBuf(std::streambuf* target) : target_(target) {}
    ~TerminalStreamBuf() override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize n) override;
    int sync() override;

private:
    bool Write();

    std::streambuf* target_;
    TerminalEscaper escaper_{TerminalEscaper::Newlines::Keep};
    std::string escaped_;
};

/// For as long as it lives, `std::cout` and `std::cerr` write through a `TerminalStreamBuf`.
class TerminalStreams {
public:
    TerminalStreams();
    ~TerminalStreams();
    TerminalStreams(const TerminalStreams&) = delete;
    TerminalStreams& operator=(const TerminalStreams&) = delete;

private:
    std::streambuf* coutTarget_;
    std::streambuf* cerrTarget_;
    TerminalStreamBuf cout_, cerr_;
};

} // namespace sinkhole
