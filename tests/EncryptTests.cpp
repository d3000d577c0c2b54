/*
 * Known orchestra and score code is enciphered, wrapped in a document's markers and read back
 * through Encrypt, to check that the exact code returns or that an empty text comes with the right
 * report. Two kinds of empty result are kept apart: a section that is absent leaves the error
 * empty, one that is present but unreadable fills it. The text tests go through the local decode,
 * which pairs text and error; the last two write temporary files and use Encrypt's file overloads.
 */
#include <gtest/gtest.h>

#include <juce_cryptography/juce_cryptography.h>

#include "TestSupport.h"
#include "Encrypt.h"
#include "EncryptTestHelpers.h"

using vorrist_test::encipher;

namespace
{
// References rather than copies: the shared objects are read when a test runs, after static
// initialisation.
const auto& testKey = vorrist_test::testKey;
const auto& otherKey = vorrist_test::otherKey;
const auto& orchestra = vorrist_test::toneInstrument;
const auto& score = vorrist_test::toneScore;

// An empty argument leaves its element without markers, which is how the tests write a document
// that lacks that section.
juce::String document (const juce::String& orcSection, const juce::String& scoSection)
{
    return "<CsoundSynthesizer>\n<CsInstruments>\n" + orcSection + "\n</CsInstruments>\n<CsScore>\n"
           + scoSection + "\n</CsScore>\n</CsoundSynthesizer>\n";
}

// Each marker stands on its own line, so the enciphered text reaches the decoder with a line break
// at both ends.
juce::String orcSection (const juce::String& text) { return "/* Encrypted orc\n" + text + "\nEnd of encrypted orc */"; }
juce::String scoSection (const juce::String& text) { return "/* Encrypted sco\n" + text + "\nEnd of encrypted sco */"; }

struct Decoded
{
    juce::String text;
    juce::String error;
};

// The error starts empty on each call, so a message seen by a test comes from this decode alone.
// "Test.csd" is the name that reports are expected to quote.
Decoded decode (const juce::String& documentText, const juce::String& section, const juce::MemoryBlock& key = testKey)
{
    Decoded result;
    result.text = Encrypt::decodeText (documentText, section, key, result.error, "Test.csd");
    return result;
}

// Breaks a section's text into lines of a few characters, as editors do.
juce::String wrapped (const juce::String& text, int width)
{
    juce::String result;

    // The last piece may be shorter, since substring stops at the end: 16 characters at width 7
    // give lines of 7, 7 and 2. The width must be above zero or the loop would not advance.
    for (int i = 0; i < text.length(); i += width)
        result << text.substring (i, i + width) << "\n";

    return result;
}
} // namespace

TEST (Encrypt, BothSectionsDecodeUnderTheirKey)
{
    const auto text = document (orcSection (encipher (orchestra, testKey)), scoSection (encipher (score, testKey)));

    // Only "orc" selects the orchestra here; upper case and the long form "score" must both lead
    // to the score section.
    for (const auto* section : { "orc", "sco", "SCO", "score" })
    {
        const auto result = decode (text, section);
        EXPECT_EQ (result.text, juce::String (section) == "orc" ? orchestra : score) << section;
        EXPECT_TRUE (result.error.isEmpty()) << section << ": " << result.error;
    }
}

TEST (Encrypt, SectionSplitAcrossLinesDecodesTheSame)
{
    const auto code = encipher (orchestra, testKey);

    // At width 1 the breaks also fall inside the leading byte count and on both sides of the dot,
    // not just within the data.
    for (const auto width : { 1, 7, 64 })
    {
        const auto result = decode (document (orcSection (wrapped (code, width)), {}), "orc");
        EXPECT_EQ (result.text, orchestra) << "width " << width;
        EXPECT_TRUE (result.error.isEmpty()) << result.error;
    }
}

TEST (Encrypt, NonAsciiCodeSurvives)
{
    // These characters take several UTF-8 bytes each, so a length counted in characters instead of
    // bytes would cut off the end of the code.
    const auto code = juce::String::fromUTF8 (u8"instr 1\n  prints \"Grüße, 東京\\n\"\nendin\n");
    EXPECT_EQ (decode (document (orcSection (encipher (code, testKey)), {}), "orc").text, code);
}

// Texts that hold no section to read: empty results and nothing to report.
TEST (Encrypt, AbsentOrEmptySectionsGiveEmptyTextsSilently)
{
    // The third row holds a complete score section and still expects nothing: without an orchestra
    // section the score is not read. White space between the markers counts as empty, and the
    // markers match by exact case.
    const struct
    {
        const char* what;
        juce::String text;
        const char* section;
    } cases[] = {
        { "no markers, orc", document ("instr 1\nendin", "i 1 0 1"), "orc" },
        { "no markers, sco", document ("instr 1\nendin", "i 1 0 1"), "sco" },
        { "score section without orchestra section", document ({}, scoSection (encipher (score, testKey))), "sco" },
        { "orchestra section only, sco", document (orcSection (encipher (orchestra, testKey)), {}), "sco" },
        { "markers with nothing between", document ("/* Encrypted orcEnd of encrypted orc */", {}), "orc" },
        { "markers with blank lines between", document (orcSection ("\n \n"), {}), "orc" },
        { "marker case differs", document ("/* encrypted orc\n" + encipher (orchestra, testKey) + "\nEnd of encrypted orc */", {}), "orc" },
        { "empty document", {}, "orc" },
    };

    for (const auto& c : cases)
    {
        const auto result = decode (c.text, c.section);
        EXPECT_TRUE (result.text.isEmpty()) << c.what;
        EXPECT_TRUE (result.error.isEmpty()) << c.what << ": " << result.error;
    }
}

// A section that is there but cannot be read is reported, yields nothing,
// and the report quotes neither the plain nor the enciphered code.
TEST (Encrypt, UnreadableSectionsAreReportedWithoutTheirText)
{
    const auto good = encipher (orchestra, testKey);
    // The encoded text is a decimal byte count, a dot, then the data. The rows below alter one
    // side of the dot and keep the other, so each failure has one cause.
    const auto dot = good.indexOfChar ('.');

    // Five raw bytes: not a whole number of cipher blocks.
    juce::MemoryBlock shortBlock ("abcde", 5);

    // The expected fragments tell the stages apart: no key, text that is not valid Base64, and
    // data that does not decipher. The 56 bytes of orchestra are padded to 64, so the row that
    // adds 64 claims 128 bytes while the data holds 64. The damaged row swaps six characters for
    // six, which keeps the length matching the count and moves the failure on to deciphering.
    const struct
    {
        const char* what;
        juce::String section;
        juce::MemoryBlock key;
        const char* expected;
    } cases[] = {
        { "wrong key", good, otherKey, "could not be deciphered" },
        { "no key in this build", good, {}, "no key" },
        { "not a whole block", shortBlock.toBase64Encoding(), testKey, "could not be deciphered" },
        { "no byte count", good.substring (dot + 1), testKey, "Base64" },
        { "count that is not a number", "12x" + good.substring (dot), testKey, "Base64" },
        { "count of too many digits", "99999999999" + good.substring (dot), testKey, "Base64" },
        { "count larger than the data", juce::String (good.substring (0, dot).getIntValue() + 64) + good.substring (dot), testKey, "Base64" },
        { "damaged text", good.substring (0, good.length() - 6) + "+++++/", testKey, "could not be deciphered" },
    };

    for (const auto& c : cases)
    {
        const auto result = decode (document (orcSection (c.section), {}), "orc", c.key);
        EXPECT_TRUE (result.text.isEmpty()) << c.what;
        EXPECT_TRUE (result.error.contains (c.expected)) << c.what << ": " << result.error;
        EXPECT_TRUE (result.error.contains ("orc section of Test.csd")) << c.what << ": " << result.error;
        EXPECT_FALSE (result.error.contains ("oscili")) << c.what;
        // Twelve characters from the dot onwards serve as the sample of enciphered text that a
        // report must not repeat.
        EXPECT_FALSE (result.error.contains (good.substring (dot, dot + 12))) << c.what;
    }
}

TEST (Encrypt, MissingClosingMarkerIsReported)
{
    // Built by hand because orcSection would add the closing marker. An opened section counts as
    // present, so this is an error and not a silent empty result.
    const auto text = "/* Encrypted orc\n" + encipher (orchestra, testKey) + "\n";
    const auto result = decode (text, "orc");
    EXPECT_TRUE (result.text.isEmpty());
    EXPECT_TRUE (result.error.contains ("End of encrypted orc */")) << result.error;
}

TEST (Encrypt, ReadsTheDocumentFile)
{
    const auto file = juce::File::createTempFile ("_vorrist_encrypted.csd");
    ASSERT_TRUE (file.replaceWithText (document (orcSection (encipher (orchestra, testKey)), scoSection (encipher (score, testKey)))));

    juce::String error;
    EXPECT_EQ (Encrypt::decode (file, "orc", testKey, error), orchestra);
    EXPECT_EQ (Encrypt::decode (file, "sco", testKey, error), score);

    // This call leaves a message in the shared error string, which the last check of the test
    // relies on.
    EXPECT_TRUE (Encrypt::decode (file, "orc", otherKey, error).isEmpty());
    EXPECT_TRUE (error.contains (file.getFileName())) << error;

    file.deleteFile();
    // A missing file is treated like a document without a section. The string still holds the
    // wrong-key message, so finding it empty also shows that decode clears it.
    EXPECT_TRUE (Encrypt::decode (file, "orc", testKey, error).isEmpty());
    EXPECT_TRUE (error.isEmpty()) << error;
}

// The key is a build setting: 16 bytes, or none, in which case a document
// with an enciphered section is told that it cannot be read.
TEST (Encrypt, BuiltInKeyIsSixteenBytesOrAbsentAndItsAbsenceIsLogged)
{
    const auto key = Encrypt::getBuiltInKey();
    ASSERT_TRUE (key.isEmpty() || key.getSize() == 16) << key.getSize();

    // The remaining checks need a build without a key; with one, the test is marked as skipped
    // rather than passed.
    if (! key.isEmpty())
        GTEST_SKIP() << "this build has a key";

    // The capture has to exist before the decode call, or the line it logs would be missed.
    TestSupport::LogCapture log;

    const auto file = juce::File::createTempFile ("_vorrist_encrypted.csd");
    ASSERT_TRUE (file.replaceWithText (document (orcSection (encipher (orchestra, testKey)), {})));

    // This overload takes neither key nor error string: it uses the built-in key and sends its
    // report to the log.
    EXPECT_TRUE (Encrypt::decode (file, "orc").isEmpty());
    // Deleted before the assertion on the log, so that a failure there leaves no file behind.
    file.deleteFile();

    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("cannot be read")) << log.lines[0];
    EXPECT_TRUE (log.lines[0].contains ("VORRIST_ENCRYPTION_KEY")) << log.lines[0];
}
