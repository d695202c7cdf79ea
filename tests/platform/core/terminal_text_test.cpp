// Text bound for a terminal: the bytes that could steer it written as \xHH, all else as it is.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "platform/core/terminal_text.h"

using namespace sinkhole;

namespace {

// Bytes are escaped one by one but judged as whole characters: the valid two-byte form of a C1
// control has both bytes escaped, while a broken sequence gives up its own bytes and leaves the
// ASCII after it alone. The text is a std::string with an explicit length where it holds a NUL,
// which would otherwise end it.
TEST(TerminalText, EscapesControlsAndWhatIsNotUtf8AndLeavesTheRestAsItIs) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"a plain message", "scenes/a.json:3: expected a number, got 'x'",
         "scenes/a.json:3: expected a number, got 'x'"},
        {"UTF-8 beyond ASCII", "content 9e1c\xe2\x80\xa6 caf\xc3\xa9 \xf0\x9f\x98\x80 \xc2\xa0",
         "content 9e1c\xe2\x80\xa6 caf\xc3\xa9 \xf0\x9f\x98\x80 \xc2\xa0"},
        {"a title-setting sequence", "'\x1b]0;owned\x07'", "'\\x1b]0;owned\\x07'"},
        {"tab, return, newline inside one line", "a\tb\rc\nd", "a\\x09b\\x0dc\\x0ad"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"a C1 control (CSI as UTF-8)",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"a lone continuation byte, a byte never in UTF-8", "\x80 \xff", "\\x80 \\xff"},
        {"an overlong form, a surrogate", "\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},
        {"a sequence broken off by ASCII", "\xe2\x82(", "\\xe2\\x82("},
        {"a sequence cut by the end", "ok\xf0\x9f", "ok\\xf0\\x9f"},
        {"a code point past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalText(c.text), c.shown) << c.what;
}

// What goes to standard output and error: line ends kept, a character split between two writes whole.
TEST(TerminalText, AStreamKeepsLineEndsAndCharactersSplitBetweenWrites) {
    // Declared outside the block because the escaping buffer still writes to it when destroyed.
    std::stringbuf target;
    {
        TerminalStreamBuf escaping(&target);
        std::ostream out(&escaping);
        // The first write ends inside a character, so \xc3 is held back until \xa9 completes it.
        // The last two bytes never get their third and come out escaped when the block ends.
        // Newlines pass, unlike in TerminalText.
        out << "caf\xc3"
            << "\xa9 \x1b[2J" << '\n'
            << "level 1: win\n"
            << "\xe2\x82";
    }
    EXPECT_EQ(target.str(), "caf\xc3\xa9 \\x1b[2J\nlevel 1: win\n\\xe2\\x82");
}

} // namespace
