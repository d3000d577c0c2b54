/*
 * Cuts a text to limits on lines, line length and total characters, and measures the whole text on
 * the way. One pass over the UTF-8 bytes finds the line ends, and a local lambda closes each line,
 * copying what fits into a buffer. Once a limit is reached, copying stops but counting goes on.
 */
#include "ShownText.h"

namespace
{
const char* const ellipsis = "\xe2\x80\xa6";

// UTF-8 continuation bytes have the top bits 10, so a two-byte "é" counts once.
bool startsCharacter (char byte)
{
    return (static_cast<unsigned char> (byte) & 0xc0) != 0x80;
}
} // namespace

int ShownText::lineLengthFor (float fontHeight)
{
    // Written as a negated comparison so that a NaN height also takes this branch and never
    // reaches the division.
    if (! (fontHeight > maxLinePixels / static_cast<float> (maxLineLength)))
        return maxLineLength;

    return juce::jmax (1, static_cast<int> (maxLinePixels / fontHeight));
}

ShownText ShownText::of (const juce::String& text, float fontHeight)
{
    ShownText shown;
    const auto lineLength = lineLengthFor (fontHeight);

    // Counted and cut on the UTF-8 bytes: a character starts at every byte
    // that does not continue one. "\r\n", "\r" and "\n" end lines alike.
    const auto* const bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    size_t lineStart = 0;
    int lineCharacters = 0;
    int shownCharacters = 0;
    bool full = false;
    bool linesLeftOut = false;

    // `end` is where the line's text stops, `next` where the following line starts; the break lies
    // between them.
    const auto endLine = [&] (size_t end, size_t next)
    {
        ++shown.lines;
        shown.longestLine = juce::jmax (shown.longestLine, lineCharacters);
        // Reads `full` before this call can set it, so the last line shown does not count as left
        // out.
        linesLeftOut = linesLeftOut || full;

        if (! full)
        {
            // The characters of this line that are shown end at `cut`.
            auto keep = juce::jmin (lineCharacters, lineLength, maxCharacters - shownCharacters);
            auto cut = lineStart;

            // Stops at the first byte of the character after the kept ones, so none is split:
            // keeping 2 of "aéb" copies three bytes.
            for (int counted = 0; cut < end; ++cut)
                if (startsCharacter (bytes[cut]) && counted++ == keep)
                    break;

            out.write (bytes + lineStart, cut - lineStart);
            shownCharacters += keep;

            if (keep < lineCharacters)
            {
                out << ellipsis;
                shown.isCut = true;
            }

            if (shown.lines == maxLines || shownCharacters >= maxCharacters)
                full = true;
            else
                out.write (bytes + end, next - end);
        }

        lineStart = next;
        lineCharacters = 0;
    };

    // Empty text skips this loop but still counts as one line below; "a\n" counts one line,
    // "a\n\n" two.
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = bytes[i];

        if (byte == '\n' || byte == '\r')
        {
            const auto next = (byte == '\r' && i + 1 < size && bytes[i + 1] == '\n') ? i + 2 : i + 1;
            endLine (i, next);
            // The loop's own ++i then lands on `next`, so "\r\n" ends one line, not two.
            i = next - 1;
            continue;
        }

        if (startsCharacter (byte))
        {
            ++lineCharacters;
            ++shown.characters;
        }
    }

    // A text that ends with a line break has no last line after it.
    if (lineStart < size || size == 0)
        endLine (size, size);

    if (linesLeftOut)
    {
        out << "\n" << ellipsis;
        shown.isCut = true;
    }

    // Uncut text is returned as it came, since the buffer may lack its final line break.
    shown.text = shown.isCut ? juce::String::fromUTF8 (static_cast<const char*> (out.getData()),
                                                       static_cast<int> (out.getDataSize()))
                             : text;
    return shown;
}

// Pass the font height given to `of`, as the line limit is worked out again here.
juce::String ShownText::describeCut (float fontHeight) const
{
    return "its text of " + juce::String (characters) + " characters in " + juce::String (lines)
           + (lines == 1 ? " line" : " lines") + " cut to what a text field draws (at most "
           + juce::String (maxLines) + " lines of " + juce::String (lineLengthFor (fontHeight)) + " characters, "
           + juce::String (maxCharacters) + " in all)";
}
