#include <gtest/gtest.h>

#include "EncryptTestHelpers.h"
#include "VorristPluginProcessor.h"

using vorrist_test::encipher;
using vorrist_test::makeKey;

namespace
{
const auto testKey = makeKey ("Kq7#vT2m!xR9pL4z");
const auto otherKey = makeKey ("a1b2c3d4e5f6g7h8");

const juce::String tone = "instr 2\n  aOut oscili 0.25, 440\n  outs aOut, aOut\nendin\n";
const juce::String toneScore = "i 2 0 3600\n";

struct LogCapture : juce::Logger
{
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
};

// The fixture document with the given texts in place of its encrypted
// orchestra and score sections, written to a scratch folder.
struct EncryptedDocument
{
    EncryptedDocument (const juce::String& orcSection, const juce::String& scoSection)
    {
        folder.createDirectory();
        const auto fixture = juce::File (VORRIST_TEST_FIXTURES).getChildFile ("signals/EncryptedTemplate.csd");
        file.replaceWithText (fixture.loadFileAsString().replace ("@ORC@", orcSection).replace ("@SCO@", scoSection));
    }

    ~EncryptedDocument() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("_vorrist_encrypted");
    const juce::File file = folder.getChildFile ("Encrypted.csd");
};

// A processor whose engine has compiled the document the way the compile
// step does, with its messages kept in the engine's buffer.
struct CompiledProcessor
{
    explicit CompiledProcessor (const juce::File& document)
    {
        processor.csound = std::make_unique<Csound>();
        auto& engine = *processor.csound;
        engine.SetHostImplementedAudioIO (1, 0);
        engine.CreateMessageBuffer (0);
        engine.SetOption ("-n");
        engine.SetOption ("-d");
        processor.csdFile = document;
        processor.csCompileResult = engine.Compile (document.getFullPathName().toRawUTF8());
    }

    // The loudest output sample over some control periods.
    double peakOfControlPeriods (int count)
    {
        auto& engine = *processor.csound;
        double peak = 0.0;

        for (int period = 0; period < count && engine.PerformKsmps() == 0; ++period)
            for (int i = 0; i < engine.GetKsmps() * engine.GetNchnls(); ++i)
                peak = std::max (peak, std::abs (engine.GetSpout()[i]));

        return peak;
    }

    juce::StringArray takeEngineMessages()
    {
        juce::StringArray messages;
        auto& engine = *processor.csound;

        while (engine.GetMessageCnt() > 0)
        {
            messages.add (juce::String::fromUTF8 (engine.GetFirstMessage()));
            engine.PopFirstMessage();
        }

        return messages;
    }

    VorristPluginProcessor processor { juce::File(), VorristPluginProcessor::getBusesForDocument ({}) };
};
} // namespace

TEST (EncryptedSections, DecipheredInstrumentAndScorePlay)
{
    EncryptedDocument document (encipher (tone, testKey), encipher (toneScore, testKey));
    CompiledProcessor compiled (document.file);
    ASSERT_EQ (compiled.processor.csCompileResult, 0);

    LogCapture log;
    compiled.processor.encryptionKey = testKey;
    compiled.processor.compileEncryptedSections();

    EXPECT_NEAR (compiled.peakOfControlPeriods (64), 0.25, 0.01);
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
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

    for (const auto& c : cases)
    {
        EncryptedDocument document (encipher (tone, testKey), encipher (toneScore, testKey));
        CompiledProcessor compiled (document.file);
        ASSERT_EQ (compiled.processor.csCompileResult, 0);

        LogCapture log;
        compiled.processor.encryptionKey = c.key;
        compiled.processor.compileEncryptedSections();

        EXPECT_EQ (compiled.peakOfControlPeriods (64), 0.0) << c.what;
        ASSERT_EQ (log.lines.size(), 2) << c.what << ": " << log.lines.joinIntoString ("\n");
        EXPECT_TRUE (log.lines[0].contains ("orc section of Encrypted.csd")) << log.lines[0];
        EXPECT_TRUE (log.lines[1].contains ("sco section of Encrypted.csd")) << log.lines[1];

        for (const auto& line : log.lines)
            EXPECT_TRUE (line.contains (c.expected)) << c.what << ": " << line;
    }
}

// The engine quotes faulty code in its errors; for deciphered code those
// errors are withheld from the console and only the failure is logged.
TEST (EncryptedSections, EngineMessagesNeverQuoteDecipheredCode)
{
    const juce::String broken = "instr 3\n  aSecretSignal zzSecretOpcode 0.5\n  outs aSecretSignal\nendin\n";
    const juce::String brokenScore = "i 3 0 zzSecretTime\n";
    EncryptedDocument document (encipher (broken, testKey), encipher (brokenScore, testKey));
    CompiledProcessor compiled (document.file);
    ASSERT_EQ (compiled.processor.csCompileResult, 0);

    compiled.processor.csound->Message ("before the sections\n");

    LogCapture log;
    compiled.processor.encryptionKey = testKey;
    compiled.processor.compileEncryptedSections();
    compiled.peakOfControlPeriods (4);

    const auto messages = compiled.takeEngineMessages().joinIntoString ("");
    EXPECT_TRUE (messages.contains ("before the sections")) << messages;
    EXPECT_FALSE (messages.contains ("zzSecret")) << messages;
    EXPECT_FALSE (messages.contains ("aSecretSignal")) << messages;

    const auto logged = log.lines.joinIntoString ("\n");
    EXPECT_TRUE (logged.contains ("The encrypted orc section of Encrypted.csd did not compile")) << logged;
    EXPECT_FALSE (logged.contains ("zzSecret")) << logged;
}
