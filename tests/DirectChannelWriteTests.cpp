// The route by which the editor and widgets write channels straight into the
// engine: only into a compiled engine under a name, and never into an engine
// that the host thread is replacing. Run under the ThreadSanitizer build too.

#include "EditorTestHelpers.h"

#include <atomic>
#include <thread>

namespace
{
using EditorTest::LoadedDocument;

const juce::String compiles { "instr 1\nendin" };
const juce::String failsToCompile { "instr 1\n this is not csound\nendin" };
} // namespace

TEST (DirectChannelWrites, OnlyACompiledEngineIsWrittenAndOnlyUnderAName)
{
    struct Case
    {
        const char* what;
        const juce::String* instrument;
        const char* name;
        bool compiledOnly;
        bool written;
    };

    const Case cases[] {
        { "compiled", &compiles, "gain", true, true },
        { "empty name", &compiles, "", true, false },
        { "failed compile", &failsToCompile, "gain", true, false },
        { "failed compile, written anyway", &failsToCompile, "gain", false, true },
        { "failed compile, empty name", &failsToCompile, "", false, false },
    };

    const auto text = juce::String::fromUTF8 ("d\xc3\xa9j\xc3\xa0");

    for (const auto& c : cases)
    {
        const LoadedDocument loaded ("form size(100, 100)", *c.instrument);
        ASSERT_NE (loaded.processor->inspect().engine(), nullptr) << c.what;
        ASSERT_EQ (loaded.processor->inspect().compileResult() == 0, c.instrument == &compiles) << c.what;

        // A number and a text channel cannot share a name.
        const juce::String numberName (c.name);
        const auto textName = numberName.isEmpty() ? juce::String() : numberName + "Text";

        EXPECT_EQ (loaded.processor->writeWidgetChannel (numberName, 0.75, c.compiledOnly), c.written) << c.what;
        EXPECT_EQ (loaded.processor->writeWidgetStringChannel (textName, text, c.compiledOnly), c.written) << c.what;

        if (numberName.isNotEmpty())
        {
            EXPECT_EQ (loaded.getControl (numberName.toRawUTF8()), c.written ? 0.75 : 0.0) << c.what;
            EXPECT_EQ (loaded.getString (textName.toRawUTF8()), c.written ? text : juce::String()) << c.what;
        }
    }

    // Without an engine nothing is written and nothing breaks.
    const TestSupport::ScratchFolder folder;
    const auto processor = LoadingTest::makeProcessor (folder.folder.getChildFile ("Missing.csd"));
    ASSERT_EQ (processor->inspect().engine(), nullptr);
    EXPECT_FALSE (processor->writeWidgetChannel ("gain", 1.0, false));
    EXPECT_FALSE (processor->writeWidgetStringChannel ("text", "x", false));
}

// The host replaces the engine (a new sample rate recompiles) on its own
// thread while clicks write channels on the message thread: every write
// reaches a whole engine or none.
TEST (DirectChannelWrites, WritesRacingAnEngineReplacementAreSafe)
{
    const LoadedDocument loaded ("form size(100, 100)", compiles);
    auto& processor = *loaded.processor;
    ASSERT_EQ (processor.inspect().compileResult(), 0);

    std::atomic<bool> replacing { true };
    std::atomic<int> clicks { 0 };
    int written = 0;

    // The host begins once a click has been made: the two overlap, however
    // the machine shares its processors.
    std::thread host ([&]
    {
        while (clicks.load() == 0)
            std::this_thread::yield();

        for (int i = 0; i < 12; ++i)
            processor.prepareToPlay (i % 2 == 0 ? 48000.0 : 44100.0, 64);

        replacing = false;
    });

    while (replacing)
    {
        written += processor.writeWidgetChannel ("gain", 0.5) ? 1 : 0;
        processor.writeWidgetStringChannel ("text", "clicked");
        ++clicks;
    }

    host.join();

    EXPECT_GT (written, 0);
    ASSERT_EQ (processor.inspect().compileResult(), 0);
    EXPECT_TRUE (processor.writeWidgetChannel ("gain", 0.25));
    EXPECT_EQ (loaded.getControl ("gain"), 0.25);
}
