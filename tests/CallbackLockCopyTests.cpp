// State saves and restores, preset recalls and stores, preset-name writes,
// widget writes and host values in "queue" mode hold the callback lock only
// to copy values: the widgets' listeners and the host hear of the values
// once it is released, and none of these paths waits for it.

#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "HostRecorder.h"
#include "LoadingTestHelpers.h"
#include "VorristPluginEditor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace LoadingTest;
using EngineTest::LockWitness;
using HostTest::HostRecorder;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
constexpr int sliderCount = 2000;

// 2,000 sliders on the channels "knob0" ... "knob1999" and a text editor.
juce::String manyWidgets (const juce::String& form)
{
    juce::String lines (form + "\n");

    for (int i = 0; i < sliderCount; ++i)
        lines << "rslider bounds(" << (i % 50) * 20 << ", " << (i / 50) * 20 << ", 20, 20) channel(\"knob" << i
              << "\") range(0, 1, 0.5)\n";

    return lines + "texteditor bounds(0, 0, 200, 20) channel(\"notes\")";
}

// 16 MB of text on one line (a state's text is XML, whose reader in the
// framework takes quadratic time over many line breaks), leaving a preset
// file of it within the size the plug-in reads.
juce::String largeText()
{
    juce::MemoryOutputStream text;
    const juce::String word ("0123456789abcdef");

    for (int i = 0; i < 16000000 / 16; ++i)
        text << word;

    return text.toString();
}

// The values every slider and the text editor take, as a state element or
// as the preset "Big".
std::unique_ptr<juce::XmlElement> stateWith (const juce::String& text)
{
    auto element = std::make_unique<juce::XmlElement> ("VORRIST_PRESETS");

    for (int i = 0; i < sliderCount; ++i)
        element->setAttribute ("knob" + juce::String (i), 0.25);

    element->setAttribute ("notes", text);
    return element;
}

juce::String presetWith (const juce::String& text)
{
    auto* values = new juce::DynamicObject();

    for (int i = 0; i < sliderCount; ++i)
        values->setProperty ("knob" + juce::String (i), 0.25);

    values->setProperty ("notes", text);
    auto* presets = new juce::DynamicObject();
    presets->setProperty ("Big", juce::var (values));
    return juce::JSON::toString (juce::var (presets), true);
}

// Witnesses on every widget of the document.
std::vector<std::unique_ptr<LockWitness>> watchEveryWidget (VorristPluginProcessor& processor)
{
    std::vector<std::unique_ptr<LockWitness>> witnesses;

    for (const auto& widget : processor.getWidgetTree())
        witnesses.push_back (std::make_unique<LockWitness> (widget, processor.getCallbackLock()));

    return witnesses;
}

// What the witnesses heard while the lock was held, and how many heard
// anything at all.
struct Heard
{
    juce::StringArray underLock;
    int widgets = 0;
};

Heard whatWasHeard (const std::vector<std::unique_ptr<LockWitness>>& witnesses)
{
    Heard heard;

    for (const auto& witness : witnesses)
    {
        heard.widgets += witness->heard.isEmpty() ? 0 : 1;

        for (const auto& property : witness->heard)
            if (property.contains ("(lock held)"))
                heard.underLock.add (W::getStringProp (witness->tree, ids::channel) + ": " + property);
    }

    return heard;
}
} // namespace

TEST (CallbackLockCopies, RestoresAndRecallsOfTwoThousandWidgetsAndSixteenMegabytesTellListenersAndTheHostOffTheLock)
{
    ScratchFolder folder;
    LogCapture quiet;
    const auto text = largeText();
    const auto presetFile = folder.write ("Big.presets", presetWith (text));

    struct Case
    {
        const char* what;
        std::function<void (VorristPluginProcessor&)> apply;
    };

    const Case cases[] {
        { "state restore", [&text] (VorristPluginProcessor& p)
          {
              juce::MemoryBlock blob;
              juce::AudioProcessor::copyXmlToBinary (*stateWith (text), blob);
              p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
          } },
        { "preset recall", [&presetFile] (VorristPluginProcessor& p)
          { EXPECT_TRUE (p.restorePluginPreset ("Big", presetFile.getFullPathName()).wasOk()); } },
    };

    for (const auto& c : cases)
    {
        auto processor = loadWidgets (folder, manyWidgets ("form size(1000, 820)"));
        processor->prepareToPlay (44100.0, 256);
        auto witnesses = watchEveryWidget (*processor);
        HostRecorder host (*processor, "knob2");

        c.apply (*processor);

        const auto heard = whatWasHeard (witnesses);
        EXPECT_EQ (heard.underLock.joinIntoString ("\n"), "") << c.what;
        EXPECT_EQ (heard.widgets, sliderCount + 1) << c.what;
        EXPECT_EQ (host.events.joinIntoString (", "), "begin, value 0.250, end") << c.what;

        // The values reached the trees, the host parameters and the channels.
        const auto& tree = processor->getWidgetTree();
        EXPECT_EQ (W::getStringProp (findWidget (tree, "notes"), ids::text).length(), text.length()) << c.what;
        EXPECT_FLOAT_EQ (W::getNumProp (findWidget (tree, "knob1999"), ids::value), 0.25f) << c.what;
        EXPECT_FLOAT_EQ (processor->findVorristParameter ("knob1000")->hostParameter->getCurrentValue(), 0.25f) << c.what;
        EXPECT_DOUBLE_EQ (EngineTest::getControl (*processor, "knob1999"), 0.25) << c.what;
        EXPECT_EQ (EngineTest::getString (*processor, "notes").length(), text.length()) << c.what;
    }
}

TEST (CallbackLockCopies, WidgetWritesAndQueuedHostValuesTellListenersOffTheLock)
{
    ScratchFolder folder;
    LogCapture quiet;

    // The widget base brings a widget to the front and writes `toFront` back
    // to 0; in "queue" mode a host value reaches the tree on the timer.
    struct Step
    {
        const char* what;
        const char* mode;
        std::function<void (VorristPluginProcessor&, VorristPluginEditor&)> apply;
        const char* heard;
    };

    const Step steps[] {
        { "the widget base's toFront write", "polling", [] (VorristPluginProcessor& p, VorristPluginEditor&)
          {
              csoundSetStringChannel (p.inspect().engine()->GetCsound(), "gainIdent", const_cast<char*> ("toFront()"));
              p.getChannelDataFromCsound();
          },
          "toFront" },
        { "a queued host value", "queue", [] (VorristPluginProcessor& p, VorristPluginEditor&)
          {
              // Set while another thread holds the lock: the value waits.
              std::atomic<bool> held { false }, done { false };
              std::thread holder ([&]
                                  {
                                      const juce::ScopedLock lock (p.getCallbackLock());
                                      held = true;

                                      while (! done)
                                          std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                  });

              while (! held)
                  std::this_thread::yield();

              p.findVorristParameter ("gain")->hostParameter->setValueNotifyingHost (0.75f);
              done = true;
              holder.join();
              p.applyPendingParameterWrites();
          },
          "value" },
        { "an editor's write of a widget property", "polling", [] (VorristPluginProcessor&, VorristPluginEditor& e)
          { e.writeWidgetProperty (e.getValueTreeForComponent ("gain"), ids::alpha, 0.5); },
          "alpha" },
    };

    for (const auto& step : steps)
    {
        auto processor = loadWidgets (folder, juce::String ("form size(400, 300) guiMode(\"") + step.mode + "\")\n"
                                              "rslider bounds(10, 10, 60, 60) channel(\"gain\") identChannel(\"gainIdent\")");
        processor->setEditorFactory (&VorristPluginEditor::create);
        std::unique_ptr<VorristPluginEditor> editor (dynamic_cast<VorristPluginEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        LockWitness witness (findWidget (processor->getWidgetTree(), "gain"), processor->getCallbackLock());

        step.apply (*processor, *editor);

        // Heard, and never while the lock was held.
        EXPECT_TRUE (witness.heard.contains (step.heard)) << step.what << ": " << witness.heard.joinIntoString (", ");
        EXPECT_FALSE (witness.heard.joinIntoString (", ").contains ("lock held")) << step.what << ": "
                                                                                   << witness.heard.joinIntoString (", ");
    }
}
