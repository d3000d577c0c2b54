/*
 * Runs small header texts through FileUtilities::getHeaderInfo and getHeaderText and compares the
 * integer or the text they give for a named setting. Each test walks its own inputs through static
 * calls, so no test depends on another. Tests of names and values wrap their header with
 * document(), while the two about the tag and comment removal pass text that holds the tag itself.
 */
#include <gtest/gtest.h>

#include "FileUtilities.h"

namespace
{
// The field text is a bare header in the first test but a whole document in the test of the tag,
// so only the first passes it through document().
struct HeaderCase
{
    const char* what;
    const char* text;
    const char* name;
    int expected;
};

// Builds a document around an orchestra header.
juce::String document (const juce::String& header)
{
    // The line break after the header ends a trailing line comment or an empty value there, so
    // "instr 1" stays a line of its own.
    return "<Vorrist>\nform size(400, 300)\n</Vorrist>\n<CsoundSynthesizer>\n<CsInstruments>\n"
           + header + "\ninstr 1\nendin\n</CsInstruments>\n</CsoundSynthesizer>\n";
}
} // namespace

TEST (HeaderInfo, ReadsTheWholeNameLeftOfTheEqualsSign)
{
    // A name no line answers gives 2 for nchnls and -1 for nchnls_i, ksmps and sr. A line that
    // answers without a leading number gives 0 instead, as "ksmps = $KS" does. Decimals are cut,
    // so 44100.7 gives 44100, and a value beyond int stops at 2147483647.
    const HeaderCase cases[] = {
        { "plain", "nchnls = 4", "nchnls", 4 },
        { "no blanks", "ksmps=16", "ksmps", 16 },
        { "tabs and indentation", "\t  nchnls\t=\t6", "nchnls", 6 },
        { "nchnls_i before nchnls answers only nchnls_i", "nchnls_i = 4\nnchnls = 2", "nchnls", 2 },
        { "nchnls before nchnls_i", "nchnls = 2\nnchnls_i = 4", "nchnls_i", 4 },
        { "a longer name containing sr", "gisr = 5\nsr = 48000", "sr", 48000 },
        { "only a longer name containing sr", "gisr = 5", "sr", -1 },
        { "name right of the equals sign", "giChannels = nchnls", "nchnls", 2 },
        { "decimal value", "sr = 44100.7", "sr", 44100 },
        { "negative value", "nchnls_i = -3", "nchnls_i", -3 },
        { "expression value", "ksmps = $KS", "ksmps", 0 },
        { "value beyond int", "sr = 99999999999999", "sr", 2147483647 },
        { "first answering line wins", "ksmps = 10\nksmps = 20", "ksmps", 10 },
        { "case-sensitive name", "NCHNLS = 8", "nchnls", 2 },
        { "line comment", "; nchnls = 8\nnchnls = 4 ; nchnls = 6", "nchnls", 4 },
        { "whole line commented", ";nchnls = 8", "nchnls", 2 },
        { "semicolon before the value", "nchnls = ; 8", "nchnls", 0 },
        { "block comment on one line", "/* nchnls = 8 */ nchnls = 4", "nchnls", 4 },
        { "block comment over lines", "/*\nnchnls = 8\n*/\nnchnls = 6", "nchnls", 6 },
        { "two block comments", "/* a */ksmps = 8/* b */\n/* ksmps = 9 */", "ksmps", 8 },
        { "unclosed block comment stays", "/* ksmps = 8", "ksmps", -1 },
        { "stray closing mark is dropped", "*/ ksmps = 8 /* x */", "ksmps", 8 },
        { "missing ksmps", "nchnls = 2", "ksmps", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileUtilities::getHeaderInfo (document (c.text), c.name), c.expected) << c.what;
}

TEST (HeaderInfo, TheValueTextIsKeptAsWritten)
{
    struct TextCase
    {
        const char* what;
        const char* header;
        const char* name;
        const char* expected;
    };

    // The text tells a name without a value, "0", from an absent name, which gives an empty
    // string.
    const TextCase cases[] = {
        { "exponent", "sr = 1e12", "sr", "1e12" },
        { "decimal with a comment", "kr = 4410.5 ; control rate", "kr", "4410.5" },
        { "expression", "ksmps = $KS", "ksmps", "$KS" },
        { "no value reads as 0", "ksmps =", "ksmps", "0" },
        { "missing", "nchnls = 2", "kr", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileUtilities::getHeaderText (document (c.header), c.name), juce::String (c.expected)) << c.what;
}

TEST (HeaderInfo, ValueTextEndsAtCharacterPosition100OfTheLine)
{
    // "sr =" fills positions 0 to 3; the digits start at 97 or 100.
    const auto padded = [] (int blanks, const char* digits)
    {
        return document ("sr =" + juce::String::repeatedString (" ", blanks) + digits);
    };

    // The digits 1, 2 and 3 stand at 97 to 99 and the 4 at 100 is cut off. With 96 blanks no digit
    // is left, which reads as 0 and not as the -1 of a missing name.
    EXPECT_EQ (FileUtilities::getHeaderInfo (padded (93, "1234"), "sr"), 123);
    EXPECT_EQ (FileUtilities::getHeaderInfo (padded (96, "1234"), "sr"), 0);
}

TEST (HeaderInfo, OnlyLinesFromTheCsInstrumentsTagOnAreRead)
{
    // A tag that shares its line with other words, differs in case or stands in a block comment
    // does not count, so nchnls falls back to 2 although 8 is written below it.
    const HeaderCase cases[] = {
        { "header before <CsInstruments>", "nchnls = 8\n<CsInstruments>\nksmps = 4", "nchnls", 2 },
        { "the tag line itself is read", "<CsInstruments>\nnchnls = 8", "nchnls", 8 },
        { "indented tag", "  <CsInstruments>\nnchnls = 8", "nchnls", 8 },
        { "tag followed by blanks and tabs", "<CsInstruments> \t \nnchnls = 8", "nchnls", 8 },
        { "tag and blanks before CRLF", "<CsInstruments>  \r\nnchnls = 8\r\n", "nchnls", 8 },
        { "tag within a longer line", "<CsInstruments> ksmps\nnchnls = 8", "nchnls", 2 },
        { "lower-case tag", "<csinstruments>\nnchnls = 8", "nchnls", 2 },
        { "carriage returns", "<CsInstruments>\r\nksmps = 8\r\n", "ksmps", 8 },
        { "old Mac line ends", "<CsInstruments>\rksmps = 8\r", "ksmps", 8 },
        { "tag inside a block comment", "/*\n<CsInstruments>\n*/\nnchnls = 8", "nchnls", 2 },
        { "empty text, nchnls", "", "nchnls", 2 },
        { "empty text, nchnls_i", "", "nchnls_i", -1 },
        { "empty text, ksmps", "", "ksmps", -1 },
        { "empty text, sr", "", "sr", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileUtilities::getHeaderInfo (c.text, c.name), c.expected) << c.what;
}

TEST (HeaderInfo, CommentRemovalAlwaysEnds)
{
    const char* texts[] = { "*/*/*/", "/*/", "/**/*/*", "*/ /* */ */ /*", "/*/*/*/*" };

    for (const auto* text : texts)
        EXPECT_EQ (FileUtilities::getHeaderInfo (juce::String ("<CsInstruments>\n") + text + "\nksmps = 3", "ksmps"), 3)
            << text;
}
