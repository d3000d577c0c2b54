// Encrypted sections of a document, compiled by the engine set-up.

#include "EncryptTestHelpers.h"
#include "EngineTestHelpers.h"

using namespace EngineTest;
using vorrist_test::encipher;

namespace
{
using vorrist_test::otherKey;
using vorrist_test::testKey;
using vorrist_test::toneScore;
// The instrument plays at amplitude 0.25 and its score note lasts 3600 seconds, so it still sounds
// whenever a test measures it.
const auto& tone = vorrist_test::toneInstrument;

// The fixture document with the given texts in its encrypted orchestra and
// score sections.
juce::File writeDocument (const ScratchFolder& folder, const juce::String& orcSection, const juce::String& scoSection)
{
    // The second replacement also runs over the text put in by the first. Encoded text contains no
    // @, so it cannot be mistaken for the score's placeholder.
    const auto fixture = juce::File (VORRIST_TEST_FIXTURES).getChildFile ("signals/EncryptedTemplate.csd");
    return folder.write ("Encrypted.csd", fixture.loadFileAsString().replace ("@ORC@", orcSection).replace ("@SCO@", scoSection));
}

std::unique_ptr<VorristPluginProcessor> loadWithKey (const juce::File& document, const juce::MemoryBlock& key)
{
    // The key goes in through the callback given to load, because setting it on the returned
    // processor would come after the document was compiled. The lambda holds its own copy of the
    // key.
    return load (document, 44100, [key] (VorristPluginProcessor& processor) { processor.inspect().encryptionKey() = key; });
}

// The loudest output sample over some control periods.
double peakOfControlPeriods (EngineProcessor& processor, int count)
{
    // The engine is driven directly, without processBlock, and continues from wherever it stands,
    // so a second call measures later periods.
    auto& engine = *processor.inspect().engine();
    double peak = 0.0;

    // A non-zero result from PerformKsmps ends the loop early, which makes count an upper limit.
    // The buffer is scanned after every period, before the next one overwrites it, across all
    // channels of each sample frame.
    for (int period = 0; period < count && engine.PerformKsmps() == 0; ++period)
        for (int i = 0; i < processor.inspect().csoundKsmps() * processor.inspect().engineOutputChannels(); ++i)
            peak = std::max (peak, std::abs (processor.inspect().csoundOutputBuffer()[i]));

    return peak;
}

// Lines keep their log order, which lets a test tell the orchestra's report from the score's by
// index. The match is case-sensitive.
juce::StringArray linesAbout (const juce::StringArray& lines, const juce::String& text)
{
    juce::StringArray found;

    for (const auto& line : lines)
        if (line.contains (text))
            found.add (line);

    return found;
}
} // namespace

TEST (EncryptedSections, DecipheredInstrumentAndScorePlay)
{
    ScratchFolder folder;
    const auto document = writeDocument (folder, encipher (tone, testKey), encipher (toneScore, testKey));

    LogCapture log;
    auto processor = loadWithKey (document, testKey);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    // At 44.1 kHz a 440 Hz cycle takes about 100 samples and first peaks after about 25, so 64
    // periods reach the crest whatever their length. The tolerance allows for samples that fall
    // beside it.
    EXPECT_NEAR (peakOfControlPeriods (*processor, 64), 0.25, 0.01);
    EXPECT_TRUE (linesAbout (log.lines, "encrypted").isEmpty()) << log.text();
}

TEST (EncryptedSections, UnreadableSectionsAreLoggedAndCompileNothing)
{
    const struct
    {
        const char* what;
        juce::MemoryBlock key;
        const char* expected;
    } cases[] = {
        { "wrong key", otherKey, "could not be deciphered" },
        { "no key", {}, "no key" },
    };

    ScratchFolder folder;
    // Both sections are sound and only the key differs between the rows, so one document serves
    // them all.
    const auto document = writeDocument (folder, encipher (tone, testKey), encipher (toneScore, testKey));

    for (const auto& c : cases)
    {
        // A fresh capture for each row, otherwise the count of two reports would include those of
        // the row before.
        LogCapture log;
        auto processor = loadWithKey (document, c.key);
        // An unreadable section does not fail the load: the rest of the document compiles and the
        // engine runs, only silently.
        ASSERT_EQ (processor->inspect().compileResult(), 0) << c.what << ": " << log.text();

        EXPECT_EQ (peakOfControlPeriods (*processor, 64), 0.0) << c.what;

        const auto reports = linesAbout (log.lines, "encrypted");
        // One report per section, orchestra first. The assertion stops the test before the indexed
        // checks if either is absent.
        ASSERT_EQ (reports.size(), 2) << c.what << ": " << log.text();
        EXPECT_TRUE (reports[0].contains ("orc section of Encrypted.csd")) << reports[0];
        EXPECT_TRUE (reports[1].contains ("sco section of Encrypted.csd")) << reports[1];

        for (const auto& line : reports)
            EXPECT_TRUE (line.contains (c.expected)) << c.what << ": " << line;

        EXPECT_FALSE (processor->takeCsoundMessages().contains ("oscili")) << c.what;
    }
}

// The engine quotes faulty code in its errors; for deciphered code those
// errors are withheld from the console and only the failure is logged.
TEST (EncryptedSections, EngineMessagesNeverQuoteDecipheredCode)
{
    // The invented names share recognisable parts, so a short search finds any quote of them. The
    // unknown opcode breaks the orchestra, and the word in place of a duration breaks the score.
    const juce::String broken = "instr 3\n  aSecretSignal zzSecretOpcode 0.5\n  outs aSecretSignal\nendin\n";
    const juce::String brokenScore = "i 3 0 zzSecretTime\n";

    ScratchFolder folder;
    const auto document = writeDocument (folder, encipher (broken, testKey), encipher (brokenScore, testKey));

    LogCapture log;
    auto processor = loadWithKey (document, testKey);
    // The result stays 0 although the section is faulty, so its failure has to be looked for in
    // the log.
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
    peakOfControlPeriods (*processor, 4);

    const auto messages = processor->takeCsoundMessages();
    // Shows that engine messages were collected at all; without it, the two absence checks would
    // also pass on an empty text.
    EXPECT_TRUE (messages.contains ("Vorrist version:2.8.110")) << messages;
    EXPECT_FALSE (messages.contains ("zzSecret")) << messages;
    EXPECT_FALSE (messages.contains ("aSecretSignal")) << messages;

    // The engine's messages come through again after the sections.
    processor->inspect().engine()->Message ("after the sections\n");
    EXPECT_TRUE (processor->takeCsoundMessages().contains ("after the sections"));

    EXPECT_TRUE (log.text().contains ("The encrypted orc section of Encrypted.csd did not compile")) << log.text();
    EXPECT_FALSE (log.text().contains ("zzSecret")) << log.text();
}

// An init error at run time quotes the failing statement after its error
// line: for deciphered code the quote is withheld, the error line stays.
TEST (EncryptedSections, RunTimeErrorsDoNotQuoteDecipheredStatements)
{
    // This code compiles, because a table number is looked up only when a note starts. Table 99 is
    // not found then, which gives an error at init time instead of at compile time.
    const juce::String failing = "instr 3\n  kSecretIndex = 0\n  kSecretValue table kSecretIndex, 99\nendin\n";

    ScratchFolder folder;
    const auto document = writeDocument (folder, encipher (failing, testKey), encipher ("i 3 0 1\n", testKey));

    LogCapture log;
    auto processor = loadWithKey (document, testKey);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
    // The note starts in the first control period, so without this run there would be no init
    // error to examine.
    peakOfControlPeriods (*processor, 4);

    const auto messages = processor->takeCsoundMessages();
    EXPECT_TRUE (messages.contains ("INIT ERROR")) << messages;
    EXPECT_FALSE (messages.contains ("kSecret")) << messages;
    // The engine prints this after the quoted statement, so its presence shows that messages
    // resume once the quote has been held back.
    EXPECT_TRUE (messages.contains ("note deleted")) << messages;

    // A document without enciphered code keeps the engine's full messages.
    const auto plain = folder.write ("Plain.csd", makeDocument ("form size(100, 100)", failing, "i 3 0 1"));
    // The same instrument unenciphered acts as the control: the engine does quote kSecretValue
    // here, so its absence above comes from the withholding and not from the engine's silence.
    auto plainProcessor = load (plain, 44100);
    ASSERT_EQ (plainProcessor->inspect().compileResult(), 0);
    peakOfControlPeriods (*plainProcessor, 4);
    EXPECT_TRUE (plainProcessor->takeCsoundMessages().contains ("kSecretValue"));
}
