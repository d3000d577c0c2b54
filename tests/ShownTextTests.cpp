// What a text field shows of a text: lines cut at their length limit (by
// characters, not bytes, and fewer in very tall fonts), no more than the
// most lines and characters, a mark where something was left out, and the
// text itself when it fits.

#include "ShownText.h"

#include <gtest/gtest.h>

namespace
{
juce::String repeated (const juce::String& piece, int count)
{
    return juce::String::repeatedString (piece, count);
}

const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

TEST (ShownText, CutsLongLinesManyLinesAndLongTextsAndMarksWhatIsLeftOut)
{
    const auto longLine = repeated ("a", ShownText::maxLineLength + 1);
    const auto accented = repeated (juce::String::fromUTF8 ("\xc3\xa9"), ShownText::maxLineLength + 5);
    const auto lineOf199 = repeated ("c", 199) + "\n";

    struct Case
    {
        const char* name;
        juce::String text;
        float fontHeight;
        juce::String shown;
        int lines;
        int characters;
    };

    const Case cases[] {
        { "short text", "one\r\ntwo\rthree\nfour\n", 15.0f, "one\r\ntwo\rthree\nfour\n", 4, 15 },
        { "empty text", "", 15.0f, "", 1, 0 },
        { "line one character too long", longLine + "\nnext", 15.0f,
          repeated ("a", ShownText::maxLineLength) + ellipsis + "\nnext", 2, ShownText::maxLineLength + 5 },
        { "two-byte characters cut as characters", accented, 15.0f,
          repeated (juce::String::fromUTF8 ("\xc3\xa9"), ShownText::maxLineLength) + ellipsis, 1,
          ShownText::maxLineLength + 5 },
        { "font of 10000 pixels", repeated ("w", 150), 10000.0f, repeated ("w", 100) + ellipsis, 1, 150 },
        { "one line more than shown", repeated ("x\n", ShownText::maxLines) + "y", 15.0f,
          repeated ("x\n", ShownText::maxLines - 1) + "x\n" + ellipsis, ShownText::maxLines + 1,
          ShownText::maxLines + 1 },
        { "as many lines as shown", repeated ("x\n", ShownText::maxLines), 15.0f, repeated ("x\n", ShownText::maxLines),
          ShownText::maxLines, ShownText::maxLines },
        // 1005 lines of 199 fill all but 5 of the characters shown.
        { "more characters than shown", repeated (lineOf199, 1006) + "d", 15.0f,
          repeated (lineOf199, 1005) + "ccccc" + ellipsis + "\n" + ellipsis, 1007, 1006 * 199 + 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto shown = ShownText::of (c.text, c.fontHeight);
        EXPECT_EQ (shown.isCut, shown.text != c.text);
        EXPECT_TRUE (shown.text == c.shown) << shown.text.length() << " characters shown, " << c.shown.length()
                                            << " expected; ends " << shown.text.getLastCharacters (8);
        EXPECT_EQ (shown.lines, c.lines);
        EXPECT_EQ (shown.characters, c.characters);
    }
}
} // namespace
