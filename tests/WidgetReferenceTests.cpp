// The widget reference (docs/widgets.md) as a user reads it: its first
// example, copied into a document, does what the text around it says.

#include "EditorTestHelpers.h"
#include "VorristSlider.h"

#include <functional>

namespace
{
namespace ids = VorristIdentifierIds;
using EditorTest::LoadedDocument;

// The lines of the reference's first code block.
juce::String firstExample()
{
    const auto text = juce::File (VORRIST_SOURCE_DIR).getChildFile ("docs/widgets.md").loadFileAsString();
    return text.fromFirstOccurrenceOf ("```\n", false, false).upToFirstOccurrenceOf ("```", false, false).trim();
}

// Plays blocks and runs the message loop, as a host does, until done() or
// for at most half a minute; whether done() came true.
bool playUntil (VorristPluginProcessor& processor, const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 30000;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        EngineTest::runSilentBlocks (processor, 4, 256);
        EditorTest::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }

    return true;
}

VorristSlider* knobOf (const VorristPluginEditor& editor, const LoadedDocument& loaded)
{
    return EditorTest::findWidgetOf<VorristSlider> (editor, WidgetData::getStringProp (loaded.findWidget ("amount"), ids::name));
}
} // namespace

TEST (WidgetReference, TheFirstExampleWorksAsTheTextSays)
{
    const auto example = firstExample();
    ASSERT_TRUE (example.startsWith ("form ")) << example;
    ASSERT_TRUE (example.contains ("channel(\"amount\")")) << example;

    // "The knob sets the channel amount, which the orchestra reads with
    // chnget": the orchestra plays the knob's value.
    {
        const LoadedDocument loaded (example, "instr 1\nkAmount chnget \"amount\"\naOut = a(kAmount)\nouts aOut, aOut\nendin");
        ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
        loaded.processor->prepareToPlay (44100.0, 256);
        auto editor = loaded.openStandardEditor();
        EXPECT_EQ (editor->getWidth(), 400);
        EXPECT_EQ (editor->getHeight(), 190);
        auto* knob = knobOf (*editor, loaded);
        ASSERT_NE (knob, nullptr);

        knob->getSlider().setValue (0.3, juce::sendNotificationSync);
        const auto played = [&loaded]
        {
            const auto output = EngineTest::renderBlocks<float> (*loaded.processor, 1, 256, [] (int, int) { return 0.0f; });
            return std::abs (output[0].back() - 0.3f) < 1.0e-4f;
        };
        EXPECT_TRUE (playUntil (*loaded.processor, played)) << "the orchestra reads the knob";
    }

    // "When the orchestra writes the channel itself (chnset 0.8, "amount"),
    // the knob turns to 0.8."
    {
        const LoadedDocument loaded (example, "instr 1\nchnset 0.8, \"amount\"\nendin");
        ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
        loaded.processor->prepareToPlay (44100.0, 256);
        auto editor = loaded.openStandardEditor();
        auto* knob = knobOf (*editor, loaded);
        ASSERT_NE (knob, nullptr);
        ASSERT_NEAR (knob->getSlider().getValue(), 0.5, 1.0e-6);

        EXPECT_TRUE (playUntil (*loaded.processor, [knob] { return std::abs (knob->getSlider().getValue() - 0.8) < 1.0e-6; }))
            << "the knob shows " << knob->getSlider().getValue();
    }
}
