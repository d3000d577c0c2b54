#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a text field (the text editor and the text box) shows of a text. The
// framework's text editor lays out every line whole and places each glyph
// along it: a line of some 8 million pixels overflows its drawing and takes
// the host down, and laying out hundreds of thousands of characters, or long
// words that wrap, holds the message thread for seconds. A field therefore
// shows at most maxLines lines of at most maxLineLength characters (fewer in
// fonts taller than 500 pixels: maxLinePixels divided by the font's height),
// maxCharacters in all. A cut line ends in an ellipsis, and a last line of
// one ellipsis stands for the lines left out. The text itself is kept
// whole by its owner.
struct ShownText
{
    static constexpr int maxLines = 10000;
    static constexpr int maxLineLength = 2000;
    static constexpr int maxCharacters = 200000;
    static constexpr float maxLinePixels = 1000000.0f;

    juce::String text;
    bool isCut = false;

    // The length of the longest and the number of lines, and the characters
    // of the whole text.
    int lines = 0;
    int longestLine = 0;
    int characters = 0;

    // The longest line shown in a font of that height.
    static int lineLengthFor (float fontHeight);

    static ShownText of (const juce::String& text, float fontHeight);

    // "its text of 16777216 characters in 1 line cut to what a text field
    // draws (at most 10000 lines of 2000 characters, 200000 in all)"
    juce::String describeCut (float fontHeight) const;
};
