// One path for a control's value: whatever moves it (the host, the editor,
// the orchestra, a preset, a restored state), before or after the host first
// prepares the plug-in, in either GUI mode, the orchestra reads it, the host
// parameter shows it and the next saved state gives it back.

#include <gtest/gtest.h>

#include "BoundedFile.h"
#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "HostRecorder.h"
#include "LoadingTestHelpers.h"
#include "ProcessorInspection.h"
#include "TestSupport.h"
#include "VorristButton.h"
#include "VorristCheckbox.h"
#include "VorristComboBox.h"
#include "VorristEncoder.h"
#include "VorristListBox.h"
#include "VorristNumberSlider.h"
#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"
#include "VorristRangeSlider.h"
#include "VorristSlider.h"
#include "VorristTextEditor.h"
#include "JsonForms.h"
#include "VorristXYPad.h"
#include "WidgetValueSlots.h"

#include <functional>

using EditorTest::widgetOf;

namespace
{
using TestSupport::LogCapture;
using TestSupport::ScratchFolder;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// At this rate a block lasts about 5.3 ms and holds eight control periods of the documents' ksmps
// = 32. The usual run of four blocks is therefore about 21 ms, or 32 control periods.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Where a change comes from. In apply, orchestra means that the test writes straight into the
// engine's channels, which is what a chnset in the orchestra would change; writes made by the
// running orchestra itself go through writeFromOrchestra.
enum class Source
{
    host,
    editor,
    orchestra,
    preset,
    state
};

const char* nameOf (Source source)
{
    // There is no default label, so a compiler can warn when an enumerator is added without a
    // name. The return after the switch covers values outside the enumeration.
    switch (source)
    {
        case Source::host: return "host";
        case Source::editor: return "editor";
        case Source::orchestra: return "orchestra";
        case Source::preset: return "preset";
        case Source::state: return "state";
    }

    return "";
}

// One widget kind of the table: its line, the channels that carry its
// value, the value every source gives it and how each source gives it.
struct Kind
{
    const char* what;
    const char* line;
    // Runs parallel to target: the value at an index belongs to the channel at the same index. The
    // first channel is also the one the widget is looked up by, so a pair is found through "px" or
    // "lo".
    juce::StringArray channels;

    // The target value per channel: a number, or a text.
    std::vector<juce::var> target;

    // What the host parameters read afterwards (by suffix): none for a kind
    // the host does not see.
    std::vector<std::pair<const char*, float>> parameters;

    // The sources that can move this kind.
    std::vector<Source> sources;

    // What the editor does to it.
    std::function<void (VorristPluginEditor&, const juce::String& widgetName)> edit;
};

// Drags an encoder up by steps, one gesture from press to release.
void dragEncoder (VorristEncoder& encoder, int steps)
{
    // Each drag position is measured from the same press point, one pixel higher per step, and y
    // falls towards the top: five steps go from y 30 to y 25. On the encoder of the table, which
    // starts at 5 with an increment of 1, they give 10, its target.
    const juce::Point<float> start { 20.0f, 30.0f };
    encoder.mouseDown (EditorTest::makeDragEvent (encoder, start, start, 1));

    for (int step = 1; step <= steps; ++step)
        encoder.mouseDrag (EditorTest::makeDragEvent (encoder, start.translated (0.0f, -static_cast<float> (step)), start, 1));

    // Released where the last drag event was, so the release adds no movement of its own.
    encoder.mouseUp (EditorTest::makeDragEvent (encoder, start.translated (0.0f, -static_cast<float> (steps)), start, 1));
}

// A slider moved as a drag moves it: its listeners hear the drag begin, the
// values and the end.
void dragSlider (juce::Slider& slider, VorristPluginEditor& editor, double value)
{
    // Setting a slider's value from code produces no drag callbacks, so the editor is told of the
    // start and the end by hand. The synchronous notification delivers the value before the end is
    // reported; sent later, it would fall outside the gesture.
    editor.sliderDragStarted (&slider);
    slider.setValue (value, juce::sendNotificationSync);
    editor.sliderDragEnded (&slider);
}

// Each target differs from what the line starts with, so a source that does nothing is caught: the
// hslider starts at 2 and must reach 7, the pad goes from 0.5, 0.5 to 0.25, 0.75. Keep that true
// for new rows. The file button has no edit function, and calling an empty std::function throws,
// so the editor must stay out of its sources.
std::vector<Kind> makeKinds (const juce::File& soundFile)
{
    const auto all = std::vector<Source> { Source::host, Source::editor, Source::orchestra, Source::preset, Source::state };
    // For kinds without a host parameter. Their parameters list is empty, so a host source would
    // have nothing to set or to compare.
    const auto hostless = std::vector<Source> { Source::editor, Source::orchestra, Source::preset, Source::state };

    return {
        { "rslider", "rslider bounds(0, 0, 60, 60) channel(\"rs\") range(0, 1, 0.8, 1, 0.01)", { "rs" }, { 0.3 },
          { { "", 0.3f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n) { dragSlider (widgetOf<VorristSlider> (e, n).getSlider(), e, 0.3); } },
        { "hslider", "hslider bounds(0, 70, 200, 30) channel(\"hs\") range(0, 10, 2, 1, 1)", { "hs" }, { 7.0 },
          { { "", 7.0f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n) { dragSlider (widgetOf<VorristSlider> (e, n).getSlider(), e, 7.0); } },
        { "nslider", "nslider bounds(0, 110, 60, 30) channel(\"ns\") range(0, 100, 5, 1, 1)", { "ns" }, { 42.0 },
          { { "", 42.0f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n)
          { dragSlider (widgetOf<VorristNumberSlider> (e, n).getSlider(), e, 42.0); } },
        { "encoder", "encoder bounds(0, 150, 60, 60) channel(\"enc\") range(0, 20, 5, 1, 1)", { "enc" }, { 10.0 },
          { { "", 10.0f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n) { dragEncoder (widgetOf<VorristEncoder> (e, n), 5); } },
        { "checkbox", "checkbox bounds(0, 220, 60, 20) channel(\"cb\") value(0)", { "cb" }, { 1.0 }, { { "", 1.0f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n)
          {
              // The state is changed silently and the editor's click handler then called once by
              // hand. With a notifying setToggleState the editor could hear the same click twice.
              auto& box = widgetOf<VorristCheckbox> (e, n);
              box.setToggleState (true, juce::dontSendNotification);
              e.buttonClicked (&box);
          } },
        { "button", "button bounds(0, 250, 60, 20) channel(\"bt\") latched(1) value(0)", { "bt" }, { 1.0 },
          { { "", 1.0f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n)
          {
              auto& button = widgetOf<VorristButton> (e, n);
              button.setToggleState (true, juce::dontSendNotification);
              e.buttonClicked (&button);
          } },
        { "combo box of numbers", "combobox bounds(100, 0, 80, 20) channel(\"cmb\") text(\"one\", \"two\", \"three\") value(1)",
          { "cmb" }, { 3.0 }, { { "", 3.0f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n)
          { widgetOf<VorristComboBox> (e, n).setSelectedItemIndex (2, juce::sendNotificationSync); } },
        { "string combo box",
          "combobox bounds(100, 30, 80, 20) channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") "
          "value(\"alpha\")",
          { "scmb" }, { "gamma" }, { { "", 3.0f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n)
          { widgetOf<VorristComboBox> (e, n).setSelectedItemIndex (2, juce::sendNotificationSync); } },
        { "list box of numbers", "listbox bounds(200, 0, 80, 80) channel(\"lb\") text(\"r1\", \"r2\", \"r3\") value(1)", { "lb" },
          { 3.0 }, {}, hostless,
          [] (VorristPluginEditor& e, const juce::String& n)
          {
              // Rows count from 0 and the list's numbers from 1: row 2 is "r3", and the channel
              // must read 3.
              auto& list = widgetOf<VorristListBox> (e, n);
              list.listBoxItemClicked (2, EditorTest::makeMouseEvent (list, { 5.0f, 45.0f }));
          } },
        { "list box of texts",
          "listbox bounds(200, 90, 80, 80) channel(\"slb\") channelType(\"string\") text(\"s1\", \"s2\", \"s3\") value(\"s1\")",
          { "slb" }, { "s3" }, {}, hostless,
          [] (VorristPluginEditor& e, const juce::String& n)
          {
              // The same click on a list of texts, where the channel must receive the row's text
              // "s3" and not its number.
              auto& list = widgetOf<VorristListBox> (e, n);
              list.listBoxItemClicked (2, EditorTest::makeMouseEvent (list, { 5.0f, 45.0f }));
          } },
        { "text editor", "texteditor bounds(300, 0, 100, 20) channel(\"te\") text(\"hello\")", { "te" }, { "changed text" },
          {}, { Source::editor, Source::orchestra, Source::preset, Source::state },
          [] (VorristPluginEditor& e, const juce::String& n)
          {
              // The false keeps setText from announcing a change, so the text leaves the field
              // through the explicit send below and by no other way.
              auto& editor = widgetOf<VorristTextEditor> (e, n);
              editor.getField().setText ("changed text", false);
              editor.sendTextToCsound();
          } },
        { "XY pad", "xypad bounds(300, 30, 100, 100) channel(\"px\", \"py\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)",
          { "px", "py" }, { 0.25, 0.75 }, { { "_x", 0.25f }, { "_y", 0.75f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n)
          {
              // Each axis is dragged on its own, as its own gesture; the two sliders carry the
              // values of the "_x" and "_y" parameters.
              auto& pad = widgetOf<VorristXYPad> (e, n);
              dragSlider (pad.getXSlider(), e, 0.25);
              dragSlider (pad.getYSlider(), e, 0.75);
          } },
        { "range slider", "hrange bounds(300, 140, 200, 30) channel(\"lo\", \"hi\") range(0, 1, 0.2:0.8, 1, 0.01)",
          { "lo", "hi" }, { 0.3, 0.6 }, { { "_min", 0.3f }, { "_max", 0.6f } }, all,
          [] (VorristPluginEditor& e, const juce::String& n)
          {
              // Both ends move in one call between one start and one end. Setting them one after
              // the other would put a half-changed pair, 0.3 and 0.8, in between.
              auto& slider = widgetOf<VorristRangeSlider> (e, n).getSlider();
              e.sliderDragStarted (&slider);
              slider.setMinAndMaxValues (0.3, 0.6, juce::sendNotificationSync);
              e.sliderDragEnded (&slider);
          } },
        { "file button", "filebutton bounds(300, 180, 80, 20) channel(\"fb\") mode(\"file\")", { "fb" },
          { soundFile.getFullPathName() }, {}, { Source::orchestra, Source::preset, Source::state }, {} },
    };
}

// The document: every kind, and an orchestra that reads every channel at
// k-rate into a channel of its own ("seen_" and the name), so that what
// the orchestra reads is what these channels hold. With gestures, its
// channel writes reach the host. When the channel "go" rises to 1, it
// gives every kind its target once with vorristSetValue.
juce::String makeDocument (const std::vector<Kind>& kinds, const juce::String& mode, bool gestures = true)
{
    juce::String widgets = "form caption(\"Values\") size(520, 240) guiMode(\"" + mode + "\")\n";
    // The chnset stands in the orchestra's header, outside the instrument, so it runs once before
    // instrument 1 starts. trigger with mode 0 gives 1 for a single control period when kgo rises
    // past 0.5 and 0 otherwise, so a "go" that stays at 1 does not repeat the writes.
    juce::String orchestra = "ksmps = 32\nnchnls = 2\n0dbfs = 1\nchnset " + juce::String (gestures ? 1 : 0)
                             + ", \"CSOUND_GESTURES\"\ninstr 1\nkgo chnget \"go\"\nkset trigger kgo, 0.5, 0\n";

    // Texts go in quotes, numbers bare: vorristSetValue "rs", 0.3, kset for the rslider and
    // vorristSetValue "scmb", "gamma", kset for the string combo box. All lines share kset, so
    // every kind is written in the same control period.
    for (const auto& kind : kinds)
        for (int i = 0; i < kind.channels.size(); ++i)
            orchestra << "vorristSetValue \"" << kind.channels[i] << "\", "
                      << (kind.target[static_cast<size_t> (i)].isString()
                              ? "\"" + kind.target[static_cast<size_t> (i)].toString() + "\""
                              : juce::String (static_cast<double> (kind.target[static_cast<size_t> (i)])))
                      << ", kset\n";

    // A second pass, so that in the instrument all the writes come before the first read.
    for (const auto& kind : kinds)
    {
        widgets << kind.line << "\n";

        for (int i = 0; i < kind.channels.size(); ++i)
        {
            const auto& channel = kind.channels[i];

            // The first letter of a Csound variable fixes its type, S for text and k for a
            // control-rate number, and chnget reads the channel accordingly. Channel scmb is read
            // into Sscmb, channel rs into krs. A target of the wrong kind in the table would
            // therefore read the channel as the wrong type.
            if (kind.target[static_cast<size_t> (i)].isString())
                orchestra << "S" << channel << " chnget \"" << channel << "\"\nchnset S" << channel << ", \"seen_"
                          << channel << "\"\n";
            else
                orchestra << "k" << channel << " chnget \"" << channel << "\"\nchnset k" << channel << ", \"seen_"
                          << channel << "\"\n";
        }
    }

    orchestra << "endin\n";
    // The z in the score line gives instrument 1 a practically endless duration, so the copying
    // into the "seen_" channels goes on for as long as a test runs blocks.
    return EngineTest::makeDocument (widgets, orchestra, "i 1 0 z");
}

// An instance as a plug-in wrapper makes it: loaded, not yet prepared.
std::unique_ptr<VorristPluginProcessor> makeInstance (const juce::File& document)
{
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->setEditorFactory (&VorristPluginEditor::create);
    return processor;
}

// The blocks let instrument 1 start and fill the "seen_" channels before a test changes or reads
// anything. Tests that act before the host prepares the plug-in call this afterwards.
void prepare (VorristPluginProcessor& processor)
{
    processor.prepareToPlay (sampleRate, blockSize);
    EngineTest::runSilentBlocks (processor, 4, blockSize);
}

// Blocks, the timer's tick and the GUI sync, as a host and the message
// thread run them.
void settle (VorristPluginProcessor& processor)
{
    // The orchestra copies its channels only while blocks run, so a value that the timer or the
    // sync delivers needs further blocks before it shows in a "seen_" channel. The second round
    // picks up what the first one set off, and the run after the loop does the same for the
    // second.
    for (int round = 0; round < 2; ++round)
    {
        EngineTest::runSilentBlocks (processor, 4, blockSize);
        processor.timerCallback();
        processor.getChannelDataFromCsound();
    }

    EngineTest::runSilentBlocks (processor, 4, blockSize);
}

// Finds the widget by its channel and returns its name, to which the suffixes are added to name
// its host parameters, such as "_min" and "_max" for a range slider. The tree is read under the
// callback lock, and the returned string does not depend on the lock being held.
juce::String widgetName (VorristPluginProcessor& processor, const juce::String& channel)
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    return W::getValueTreeForComponent (processor.getWidgetTree(), channel, true).getProperty (ids::name).toString();
}

// Gives every kind its target from the source.
void apply (Source source, VorristPluginProcessor& processor, const std::vector<Kind>& kinds, const ScratchFolder& folder)
{
    // Kinds that do not list the source are left at their starting value; expectValues skips them
    // by the same test.
    const auto applies = [source] (const Kind& kind)
    { return std::find (kind.sources.begin(), kind.sources.end(), source) != kind.sources.end(); };

    switch (source)
    {
        case Source::host:
            for (const auto& kind : kinds)
            {
                if (! applies (kind))
                    continue;

                // Parameters are named after the widget and not after the channel, so both
                // parameters of a pair are reached from its first channel.
                const auto name = widgetName (processor, kind.channels[0]);

                for (const auto& [suffix, value] : kind.parameters)
                {
                    // A parameter is set by its position from 0 to 1, so the target is converted
                    // first: the encoder's 10 in 0 to 20 becomes 0.5. setValue is the call a host
                    // makes itself; unlike setValueNotifyingHost, it reports nothing back to the
                    // host.
                    auto& parameter = *processor.findVorristParameter (name + suffix)->hostParameter;
                    parameter.setValue (parameter.convertTo0to1 (value));
                }
            }
            break;

        case Source::editor:
        {
            // Messages left over from making or preparing the instance are handled first, so that
            // they do not mix with those of the new editor.
            EditorTest::dispatchPendingMessages();
            auto editor = std::make_unique<VorristPluginEditor> (processor);

            for (const auto& kind : kinds)
                if (applies (kind))
                    kind.edit (*editor, widgetName (processor, kind.channels[0]));

            // The editor is gone before the caller saves a state or reads a value, so whatever an
            // edit did has to be held by the processor.
            editor.reset();
            break;
        }

        case Source::orchestra:
        {
            // Held over the whole loop, so that no block can run between the writes and both
            // channels of a pair change together.
            const juce::ScopedLock lock (processor.getCallbackLock());
            auto* engine = processor.inspect().engine();

            for (const auto& kind : kinds)
            {
                if (! applies (kind))
                    continue;

                for (int i = 0; i < kind.channels.size(); ++i)
                {
                    const auto& value = kind.target[static_cast<size_t> (i)];

                    // Csound copies the text during the call. The const_cast is therefore only
                    // there to satisfy the parameter's type, and the temporary string has to live
                    // no longer than the call.
                    if (value.isString())
                        csoundSetStringChannel (engine->GetCsound(), kind.channels[i].toRawUTF8(),
                                                const_cast<char*> (value.toString().toRawUTF8()));
                    else
                        engine->SetControlChannel (kind.channels[i].toRawUTF8(), static_cast<double> (value));
                }
            }
            break;
        }

        case Source::preset:
        {
            // The entries are joined into one JSON object, with JSON::toString quoting and
            // escaping each name and value. That matters for the file button, whose value is a
            // full path and may hold backslashes. Numbers stay bare, as in "rs": 0.3.
            juce::String entries;

            for (const auto& kind : kinds)
                if (applies (kind))
                    for (int i = 0; i < kind.channels.size(); ++i)
                        entries << (entries.isEmpty() ? "" : ", ") << juce::JSON::toString (kind.channels[i]) << ": "
                                << juce::JSON::toString (kind.target[static_cast<size_t> (i)]);

            // Each call writes the same file anew with the single preset "P", so nothing of an
            // earlier row is left in it.
            const auto file = folder.write ("Values.snaps", "{\"P\": {" + entries + "}}");
            EXPECT_TRUE (processor.restorePluginPreset ("P", file.getFullPathName()).wasOk());
            break;
        }

        case Source::state:
        {
            // One attribute per channel on a single element. XML attributes are text, so 0.3 is
            // stored as "0.3" and the restoring code has to turn it back into a number.
            // copyXmlToBinary wraps the element in JUCE's own binary form, the one its
            // getXmlFromBinary reads.
            juce::XmlElement element ("VORRIST_PRESETS");

            for (const auto& kind : kinds)
                if (applies (kind))
                    for (int i = 0; i < kind.channels.size(); ++i)
                        element.setAttribute (kind.channels[i], kind.target[static_cast<size_t> (i)].toString());

            juce::MemoryBlock blob;
            juce::AudioProcessor::copyXmlToBinary (element, blob);
            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            break;
        }
    }
}

// What the orchestra reads, what the host parameters read.
void expectValues (VorristPluginProcessor& processor, const std::vector<Kind>& kinds, Source source,
                   const juce::String& row, bool checkParameters)
{
    // Checks the kinds the source can move and skips the rest, which still hold their starting
    // values.
    for (const auto& kind : kinds)
    {
        if (std::find (kind.sources.begin(), kind.sources.end(), source) == kind.sources.end())
            continue;

        for (int i = 0; i < kind.channels.size(); ++i)
        {
            // The copy is read and not the channel itself: it shows that the orchestra met the
            // value while blocks ran, which a value merely lying in the channel would not.
            const auto seen = "seen_" + kind.channels[i];
            const auto& target = kind.target[static_cast<size_t> (i)];

            if (target.isString())
                EXPECT_EQ (EngineTest::getString (processor, seen.toRawUTF8()), target.toString())
                    << row << ": the orchestra reads " << kind.what;
            else
                EXPECT_NEAR (EngineTest::getControl (processor, seen.toRawUTF8()), static_cast<double> (target), 1.0e-4)
                    << row << ": the orchestra reads " << kind.what;
        }

        // The orchestra's own channel writes reach the host (with
        // "CSOUND_GESTURES" 1), both values of a pair and a text list's item.
        if (! checkParameters)
            continue;

        // From here on the host's side is checked, with the name that apply used to find the same
        // parameters.
        const auto name = widgetName (processor, kind.channels[0]);

        for (const auto& [suffix, value] : kind.parameters)
        {
            const auto* wrapper = processor.findVorristParameter (name + suffix);
            // A failed ASSERT leaves this function and not the test, so a missing parameter ends
            // the checks of this row while the next rows still run.
            ASSERT_NE (wrapper, nullptr) << name << suffix;
            // Compared in the widget's own units, after converting back from the 0 to 1 position.
            // For the string combo box that is the item's number, 3 for "gamma", although the
            // orchestra reads the text.
            auto& parameter = *wrapper->hostParameter;
            EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), value, 1.0e-4f)
                << row << ": the host parameter of " << kind.what << suffix;
        }
    }
}

// A document of every widget kind, with its sound file, in a scratch folder.
struct EveryKindDocument
{
    ScratchFolder folder;
    LogCapture quiet;
    // Members are built in the order they are declared, and this one writes into folder, so folder
    // has to stay above it. Only the sound file's path serves as a value in the table.
    const std::vector<Kind> kinds = makeKinds (folder.write ("sound.wav", "RIFF"));

    // Each call replaces Values.csd. Instances for a mode must therefore be made after the write
    // for that mode and before the next one.
    juce::File write (const juce::String& mode, bool gestures = true)
    {
        return folder.write ("Values.csd", makeDocument (kinds, mode, gestures));
    }
};
} // namespace

// Goes through 18 rows: two GUI modes, each with five sources after the first prepareToPlay and
// four before it. Every row checks three instances: the one that was changed, one restored from
// its state, and one restored from a state that was itself saved by an instance which did not
// play.
TEST (ControlValuePath, EverySourceReachesTheOrchestraTheHostAndTheNextState)
{
    EveryKindDocument values;
    const auto& kinds = values.kinds;

    for (const auto* mode : { "polling", "queue" })
    {
        const auto document = values.write (mode);

        for (const auto beforePrepare : { true, false })
        {
            for (const auto source : { Source::host, Source::editor, Source::orchestra, Source::preset, Source::state })
            {
                // Nothing of the orchestra runs before the host prepares it.
                if (source == Source::orchestra && beforePrepare)
                    continue;

                const auto row = juce::String (mode) + ", " + nameOf (source) + (beforePrepare ? ", before" : ", after")
                                 + " the first prepareToPlay";
                SCOPED_TRACE (row);

                auto instance = makeInstance (document);

                if (! beforePrepare)
                    prepare (*instance);

                // In the "before" rows this runs on an instance that is loaded but not prepared,
                // so the value has to be kept until prepareToPlay and must not be overwritten by
                // the widget's starting value then.
                apply (source, *instance, kinds, values.folder);

                // The state a host saves right away, before it plays (or
                // before the next block).
                juce::MemoryBlock state;
                // settle has not run since the change, so the state cannot rely on a timer tick or
                // a GUI sync having carried the value further. getStateInformation has to find the
                // newest value wherever the source put it.
                instance->getStateInformation (state);

                // The same instance is prepared after its state was saved, so saving must not use
                // up or reset the value it still has to play.
                if (beforePrepare)
                    prepare (*instance);

                settle (*instance);

                // In "queue" mode the orchestra's channel writes reach no
                // widget and no host parameter (it uses vorristSetValue
                // there); everything else shows in the host's parameters.
                const auto hostSees = ! (source == Source::orchestra && juce::String (mode) == "queue");
                expectValues (*instance, kinds, source, row, hostSees);

                // A project opened again: a new instance restores the state
                // before the host prepares it.
                auto opened = makeInstance (document);
                opened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                prepare (*opened);
                settle (*opened);
                // The parameters are checked here for every source, also for channel writes in
                // "queue" mode. A restored state hands its values to the host's parameters,
                // whichever way they first came in.
                expectValues (*opened, kinds, source, row + ", the saved state restored", true);

                // Saved again before it plays, the state still holds them.
                auto reopened = makeInstance (document);
                juce::MemoryBlock again;
                auto restoredOnly = makeInstance (document);
                // Restored and saved without a prepareToPlay in between. A value that is merely
                // waiting for the engine would be missing from the second state, and this shows
                // when reopened plays it.
                restoredOnly->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                restoredOnly->getStateInformation (again);
                reopened->setStateInformation (again.getData(), static_cast<int> (again.getSize()));
                prepare (*reopened);
                settle (*reopened);
                expectValues (*reopened, kinds, source, row + ", restored and saved again before playing", true);
            }
        }
    }
}

//==============================================================================
namespace
{
// The popup menu a click on the box opens, once the click's messages ran.
juce::Component* openMenuOf (juce::ComboBox& box)
{
    // The menu opens through the message queue, so the messages are run before it is looked for.
    // The result is null when no menu opened, which callers have to check.
    box.showPopup();
    EditorTest::dispatchPendingMessages();
    return juce::Component::getCurrentlyModalComponent();
}

// Gives one preset as compact JSON text, which tests can compare whole or search. An empty string
// is the answer both for a file that holds no JSON object and for a name that is not in it.
juce::String presetOf (const juce::File& file, const std::string& name)
{
    const auto table = JsonForms::parseOrdered (file.loadFileAsString().toStdString());
    return table.is_object() && table.contains (name) ? juce::String (JsonForms::compact (table[name])) : juce::String();
}
} // namespace

TEST (ControlValuePath, PresetFaults)
{
    {
        SCOPED_TRACE ("the preset the box shows, chosen from its menu, is recalled");
        EditorTest::LoadedDocument loaded ("form size(300, 200)\n"
                                           "combobox bounds(10, 10, 100, 20) channel(\"p\") fileType(\"Test.snaps\")\n"
                                           "rslider bounds(10, 40, 60, 60) channel(\"knob\") range(0, 1, 0.5)");
        loaded.folder.write ("Test.snaps", R"({"Low": {"knob": 0.2}, "High": {"knob": 0.7}})");
        // The preset file went into the folder after the document was first loaded there, so the
        // document is loaded again for the box to list "Low" and "High".
        loaded.processor->createCsound (loaded.document, false);
        const EditorTest::ClosesMenus closes;
        auto editor = loaded.openStandardEditor();
        auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, widgetName (*loaded.processor, "p"));
        ASSERT_NE (box, nullptr);
        ASSERT_EQ (box->getText(), "Low");

        // Never chosen yet: the box shows the first preset, not recalled.
        EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.5f);
        auto* menu = openMenuOf (*box);
        ASSERT_NE (menu, nullptr);
        // Return picks the highlighted item, the one the box already shows. The box's selection
        // does not change by that, so a recall that waited for a change would not happen; the knob
        // must still go from 0.5 to 0.2.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EditorTest::dispatchPendingMessages();
        EXPECT_NEAR (loaded.getControl ("knob"), 0.2, 1.0e-6);
        EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.2f);
    }

    {
        SCOPED_TRACE ("a preset stored again drops what the document no longer gives, and keeps other channels");
        ScratchFolder folder;
        LogCapture quiet;
        folder.write ("kick.wav", "RIFF");
        auto processor = LoadingTest::loadWidgets (folder, "filebutton channel(\"fb\") mode(\"file\") file(\"kick.wav\")\n"
                                                           "rslider channel(\"gain\") range(0, 1, 0.5)");
        // The preset exists beforehand and holds a channel that no widget of the document has.
        // Both stores below have to leave that entry as it is.
        const auto file = folder.write ("Test.snaps", R"({"P": {"elsewhere": 1.0}})");
        ASSERT_TRUE (processor->addPluginPreset ("P", file.getFullPathName(), false).wasOk());
        // The first store has to put the file in. Without this check the later one would also pass
        // if file buttons were not stored at all.
        EXPECT_TRUE (presetOf (file, "P").contains ("kick.wav")) << presetOf (file, "P");

        {
            // The file button emptied, and the orchestra reads no file.
            const juce::ScopedLock lock (processor->getCallbackLock());
            // The path is held both by the widget and by the engine's channel. Both are emptied
            // under one lock, so no block and no sync can run in between and copy the old path
            // from one to the other.
            W::setProperty (W::getValueTreeForComponent (processor->getWidgetTree(), "fb", true), ids::file, "");
            csoundSetStringChannel (processor->inspect().engine()->GetCsound(), "fb", const_cast<char*> (""));
        }

        ASSERT_TRUE (processor->addPluginPreset ("P", file.getFullPathName(), false).wasOk());
        // The whole text is compared: "fb" must be absent and not merely empty, "elsewhere" must
        // be untouched, and "gain" must be stored as a number.
        EXPECT_EQ (presetOf (file, "P"), "{\"elsewhere\":1.0,\"gain\":0.5}");
    }

    {
        SCOPED_TRACE ("numbers for lists: an item of the range, and a number for a text list is logged");
        ScratchFolder folder;
        LogCapture log;
        auto processor = LoadingTest::loadWidgets (
            folder, "combobox channel(\"cmb\") text(\"one\", \"two\", \"three\") value(1)\n"
                    "combobox channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") value(\"beta\")\n"
                    "listbox channel(\"lb\") text(\"r1\", \"r2\", \"r3\") value(1)");
        // One value past the end of its range, one below it, and a number for a list of texts.
        const auto file = folder.write ("Test.snaps", R"({"P": {"cmb": 99, "scmb": 3, "lb": -4}})");
        // A value that does not fit its widget does not make the whole recall fail.
        ASSERT_TRUE (processor->restorePluginPreset ("P", file.getFullPathName()).wasOk());

        // 99 is brought to the last item, 3, and the widget must agree with the channel. Further
        // down, -4 becomes the first item, 1.
        EXPECT_EQ (EngineTest::getControl (*processor, "cmb"), 3.0);
        EXPECT_FLOAT_EQ (W::getNumProp (W::getValueTreeForComponent (processor->getWidgetTree(), "cmb", true), ids::value), 3.0f);
        EXPECT_EQ (EngineTest::getControl (*processor, "lb"), 1.0);
        // The number 3 does not choose the third text, "gamma", and the box does not stay at
        // "beta" either: it goes to the first item, and the log names the channel.
        EXPECT_EQ (EngineTest::getString (*processor, "scmb"), "alpha");
        EXPECT_TRUE (log.text().contains ("\"scmb\"")) << log.text();
    }

    {
        SCOPED_TRACE ("a store that would pass the read cap");
        ScratchFolder folder;
        LogCapture log;
        auto processor = LoadingTest::loadWidgets (folder, "rslider channel(\"gain\") range(0, 1, 0.5)");
        const auto cap = static_cast<size_t> (BoundedFile::textCap);

        // One large preset and many small ones, near the cap when compact:
        // indented, it would pass it.
        const auto makeFile = [&] (size_t room)
        {
            // Builds a file of exactly cap - room bytes: the head, a run of x as filler, and a
            // tail with 400 small presets. The small ones matter because indentation adds bytes to
            // each of them, far more in total than the room left.
            std::string small;

            for (int i = 0; i < 400; ++i)
                small += ",\"p" + std::to_string (i) + "\":{\"a\":1.0}";

            const auto head = std::string ("{\"big\":{\"text\":\"");
            const auto tail = std::string ("\"}") + small + "}";
            // The subtraction is unsigned. The cap has to exceed room, head and tail together, or
            // the count would wrap round to a huge number.
            return head + std::string (cap - room - head.size() - tail.size(), 'x') + tail;
        };

        // Room for the new preset: written compactly, and readable.
        const auto roomy = folder.folder.getChildFile ("Roomy.snaps");
        ASSERT_TRUE (roomy.replaceWithText (makeFile (200)));
        // 200 bytes are enough for the new preset in compact form, which holds the one knob of the
        // document.
        ASSERT_TRUE (processor->addPluginPreset ("New", roomy.getFullPathName(), false).wasOk()) << log.text();
        EXPECT_LE (roomy.getSize(), BoundedFile::textCap);
        juce::String problem;
        const auto names = VorristPluginProcessor::readPresetNames (roomy, problem);
        ASSERT_TRUE (names.has_value()) << problem;
        // "big", the 400 small ones and "New". The new preset must come last, behind those that
        // were there.
        EXPECT_EQ (names->size(), 402);
        EXPECT_EQ (names->strings.getLast(), "New");

        // No room: refused, logged, the file as it was.
        const auto full = folder.folder.getChildFile ("Full.snaps");
        // Five bytes are too few for any new preset: even an empty one, ,"New":{}, takes nine.
        const auto text = makeFile (5);
        ASSERT_TRUE (full.replaceWithText (text));
        EXPECT_TRUE (processor->addPluginPreset ("New", full.getFullPathName(), false).failed());
        // Compared inside EXPECT_TRUE, so that a failure does not print two texts of nearly the
        // cap's size.
        EXPECT_TRUE (full.loadFileAsString().toStdString() == text);
        EXPECT_TRUE (log.text().contains ("was not written")) << log.text();
    }
}

TEST (ControlValuePath, RestoredAndRecalledValuesAreBroughtIntoRange)
{
    ScratchFolder folder;
    LogCapture quiet;
    // The instrument is empty, so no value checked below can come from the orchestra.
    const auto document = folder.write (
        "Range.csd",
        EngineTest::makeDocument ("form size(300, 200)\n"
                                  "rslider channel(\"rs\") range(0, 1, 0.5)\n"
                                  "combobox channel(\"cmb\") text(\"one\", \"two\", \"three\") value(1)\n"
                                  "combobox channel(\"cmb2\") text(\"one\", \"two\", \"three\") value(1)\n"
                                  "hrange channel(\"lo\", \"hi\") range(0, 1, 0.2:0.8)",
                                  "ksmps = 32\nnchnls = 2\n0dbfs = 1\ninstr 1\nendin", "i 1 0 z"));

    for (const auto source : { Source::state, Source::preset })
    {
        // What each stored value becomes: within the range, an item. A
        // preset's range slider has its low end not above its high end; a
        // state gives back what the host's two parameters held.
        const auto forPreset = source == Source::preset;
        // The stored texts serve both sources, as XML attributes and as bare JSON numbers. 5 is
        // cut to the knob's upper end 1, 99 to the last item 3, and 2.6 goes to the nearest item
        // 3, where dropping the fraction would give 2. For the preset, the low end 0.9 lies above
        // the high end 0.2 and is brought down to it.
        const std::vector<std::tuple<const char*, const char*, double>> values = {
            { "rs", "5", 1.0 }, { "cmb", "99", 3.0 }, { "cmb2", "2.6", 3.0 }, { "lo", "0.9", forPreset ? 0.2 : 0.9 },
            { "hi", "0.2", 0.2 },
        };

        for (const auto beforePrepare : { true, false })
        {
            SCOPED_TRACE (juce::String (nameOf (source)) + (beforePrepare ? ", before" : ", after")
                          + " the first prepareToPlay");
            auto instance = makeInstance (document);

            if (! beforePrepare)
                prepare (*instance);

            // Both branches give the instance the same five channels. The restore may come before
            // or after prepareToPlay, and the expected values are the same either way.
            if (source == Source::state)
            {
                juce::XmlElement element ("VORRIST_PRESETS");

                for (const auto& [channel, stored, expected] : values)
                    element.setAttribute (channel, stored);

                juce::MemoryBlock blob;
                juce::AudioProcessor::copyXmlToBinary (element, blob);
                instance->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            }
            else
            {
                juce::String entries;

                // The values are written without quotes, so that the preset holds numbers and not
                // texts.
                for (const auto& [channel, stored, expected] : values)
                    entries << (entries.isEmpty() ? "" : ", ") << "\"" << channel << "\": " << stored;

                const auto file = folder.write ("Range.snaps", "{\"P\": {" + entries + "}}");
                EXPECT_TRUE (instance->restorePluginPreset ("P", file.getFullPathName()).wasOk());
            }

            if (beforePrepare)
                prepare (*instance);

            settle (*instance);

            for (const auto& [channel, stored, expected] : values)
            {
                EXPECT_NEAR (EngineTest::getControl (*instance, channel), expected, 1.0e-6) << channel << " = " << stored;

                // The range slider is looked up by its first channel, so "hi" is found through
                // "lo". The suffix then picks the parameter, "_min" for "lo" and "_max" for "hi";
                // the other widgets have one parameter without a suffix.
                const auto first = juce::String (channel) == "hi" ? juce::String ("lo") : juce::String (channel);
                const auto widget = W::getValueTreeForComponent (instance->getWidgetTree(), first, true);
                const auto suffix = juce::String (channel) == "lo" ? "_min" : juce::String (channel) == "hi" ? "_max" : "";
                const auto* wrapper = instance->findVorristParameter (widget.getProperty (ids::name).toString() + suffix);
                ASSERT_NE (wrapper, nullptr);
                // The host has to read the corrected value too. If it kept the stored one, the
                // host and the orchestra would disagree about the same control.
                EXPECT_NEAR (wrapper->hostParameter->getCurrentValue(), expected, 1.0e-6) << channel << " = " << stored;
            }
        }
    }
}

TEST (ControlValuePath, TheHostHearsEachUsersChangeInOneGesture)
{
    EditorTest::LoadedDocument loaded (
        "form size(300, 200)\n"
        "encoder bounds(10, 10, 60, 60) channel(\"enc\") range(0, 20, 5, 1, 1)\n"
        "combobox bounds(80, 10, 100, 20) channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") "
        "value(\"alpha\")\n"
        "rslider bounds(10, 80, 60, 60) channel(\"gain\") range(0, 1, 0.5)",
        "chnset 1, \"CSOUND_GESTURES\"\ninstr 1\nendin");
    const auto name = [&] (const char* channel) { return widgetName (*loaded.processor, channel); };
    // The recorders listen from before the editor opens, so an event caused by building the
    // widgets would stand in front of the first "begin" and fail the comparison.
    HostTest::HostRecorder encoderHost (*loaded.processor, name ("enc"));
    HostTest::HostRecorder boxHost (*loaded.processor, name ("scmb"));
    HostTest::HostRecorder gainHost (*loaded.processor, name ("gain"));
    auto editor = loaded.openStandardEditor();

    // An encoder dragged by five steps: one gesture, five values.
    dragEncoder (widgetOf<VorristEncoder> (*editor, name ("enc")), 5);
    // The values are positions from 0 to 1. One step of the encoder is 1 of 20, or 0.05, so 6 to
    // 10 read as 0.300 to 0.500. The position at the press, 0.250, is not sent.
    EXPECT_EQ (encoderHost.events.joinIntoString (", "),
               "begin, value 0.300, value 0.350, value 0.400, value 0.450, value 0.500, end");
    EXPECT_EQ (loaded.getControl ("enc"), 10.0);

    // A text chosen in a string combo box: its item's number.
    widgetOf<VorristComboBox> (*editor, name ("scmb")).setSelectedItemIndex (2, juce::sendNotificationSync);
    // Three items lie at 0, 0.5 and 1, so "gamma" is 1.000 and, in the recall below, "beta" is
    // 0.500.
    EXPECT_EQ (boxHost.events.joinIntoString (", "), "begin, value 1.000, end");
    EXPECT_EQ (loaded.getString ("scmb"), "gamma");

    // A recalled preset that chooses another text: the host hears that too.
    boxHost.events.clear();
    // The editor is still open and shows "gamma" during the recall. The change must reach the host
    // as one gesture, with no second one from the box being updated.
    const auto file = loaded.folder.write ("Test.snaps", R"({"P": {"scmb": "beta"}})");
    ASSERT_TRUE (loaded.processor->restorePluginPreset ("P", file.getFullPathName()).wasOk());
    EXPECT_EQ (boxHost.events.joinIntoString (", "), "begin, value 0.500, end");
    EXPECT_EQ (loaded.getString ("scmb"), "beta");

    // A knob the user drags while the orchestra asks for its changes to be
    // reported: the user's own value comes back from the GUI sync without a
    // second gesture.
    auto& knob = widgetOf<VorristSlider> (*editor, name ("gain")).getSlider();
    editor->sliderDragStarted (&knob);
    knob.setValue (0.7, juce::sendNotificationSync);
    // The sync runs in the middle of the drag, after the value and before the release. It finds
    // 0.7 in the channel, a value the host has already been given.
    loaded.processor->getChannelDataFromCsound();
    editor->sliderDragEnded (&knob);
    EXPECT_EQ (gainHost.events.joinIntoString (", "), "begin, value 0.700, end");
}

//==============================================================================
namespace
{
// Time passing as a host and the message thread pass it: blocks for about
// 20 ms at a time, then the message thread's timers (the GUI sync once the
// orchestra asked for it, the queue's drain, values left pending).
void advance (VorristPluginProcessor& processor, int milliseconds)
{
    // Each pass runs about 21 ms of audio and is counted as 20. A wait of 0 runs no pass at all,
    // 20 runs one and 100 runs five. The blocks come first in a pass, so what the orchestra wrote
    // or asked for in them is served in that same pass.
    for (int passed = 0; passed < milliseconds; passed += 20)
    {
        EngineTest::runSilentBlocks (processor, 4, blockSize);
        processor.serviceAudioThreadRequests();
        processor.timerCallback();
        EditorTest::dispatchPendingMessages();
    }
}

// The editor opened (its widgets built, its messages handled) and closed.
void openAndCloseEditor (VorristPluginProcessor& processor)
{
    EditorTest::dispatchPendingMessages();
    auto editor = std::make_unique<VorristPluginEditor> (processor);
    EditorTest::dispatchPendingMessages();
    // Two passes with the editor open. A widget that sent its own starting value on being built
    // would have replaced the value under test by then.
    advance (processor, 40);
    editor.reset();
    EditorTest::dispatchPendingMessages();
}

// The state saved now, restored into a new instance that then plays.
std::unique_ptr<VorristPluginProcessor> reopen (VorristPluginProcessor& processor, const juce::File& document)
{
    // The processor goes on living and can be used further. The new instance belongs to the caller
    // and is restored before it is prepared, the order in which a project is opened again.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto opened = makeInstance (document);
    opened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    prepare (*opened);
    settle (*opened);
    return opened;
}

// The two ways an orchestra can set a value. They are kept apart because "queue" mode carries
// vorristSetValue to the widgets and the host but not a plain channel write.
enum class Writer
{
    chnset,
    vorristSetValue
};

// Every kind given its target by the orchestra.
void writeFromOrchestra (Writer writer, VorristPluginProcessor& processor, const std::vector<Kind>& kinds,
                         const ScratchFolder& folder)
{
    if (writer == Writer::chnset)
    {
        apply (Source::orchestra, processor, kinds, folder);
        return;
    }

    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        // Raises "go" and leaves it at 1. The instrument's trigger needs a rise, so a second call
        // on the same instance would write nothing.
        processor.inspect().engine()->SetControlChannel ("go", 1.0);
    }

    // Two blocks are 16 control periods, enough for the instrument to see the rise and run its
    // writes. The instance has to be prepared already.
    EngineTest::runSilentBlocks (processor, 2, blockSize);
}
} // namespace

TEST (ControlValuePath, AHostValueSurvivesTheEditorOpeningSoonAfter)
{
    EveryKindDocument values;
    const auto& kinds = values.kinds;

    for (const auto* mode : { "polling", "queue" })
    {
        const auto document = values.write (mode);

        // With 0, the editor opens before any block has run after the host's change, so the value
        // may not have reached the engine or the widget yet. With 100, five passes have carried it
        // on. In neither case may the widget's older value win.
        for (const auto delay : { 0, 20, 100 })
        {
            const auto row = juce::String (mode) + ", the editor opened " + juce::String (delay) + " ms after the host's change";
            SCOPED_TRACE (row);
            auto instance = makeInstance (document);
            prepare (*instance);
            apply (Source::host, *instance, kinds, values.folder);
            advance (*instance, delay);
            openAndCloseEditor (*instance);
            settle (*instance);
            expectValues (*instance, kinds, Source::host, row, true);
            // The temporary instance that reopen returns lives until the end of this statement, so
            // it outlasts the checks.
            expectValues (*reopen (*instance, document), kinds, Source::host, row + ", the saved state restored", true);
        }
    }
}

TEST (ControlValuePath, OrchestraWritesSurviveTheEditorOpeningAndReachHostAndState)
{
    EveryKindDocument values;
    const auto& kinds = values.kinds;

    for (const auto* mode : { "polling", "queue" })
    {
        const auto document = values.write (mode);

        for (const auto writer : { Writer::chnset, Writer::vorristSetValue })
        {
            const auto row = juce::String (mode) + (writer == Writer::chnset ? ", chnset" : ", vorristSetValue")
                             + ", the editor opened after";
            SCOPED_TRACE (row);
            auto instance = makeInstance (document);
            prepare (*instance);
            // In contrast to the test before, the write is given time to spread, by settle and
            // five passes, before the editor opens. What is tested is that building the widgets
            // does not undo it.
            writeFromOrchestra (writer, *instance, kinds, values.folder);
            settle (*instance);
            advance (*instance, 100);
            openAndCloseEditor (*instance);
            settle (*instance);

            // "queue" mode takes no chnset into a widget or the host.
            const auto hostSees = ! (writer == Writer::chnset && juce::String (mode) == "queue");
            expectValues (*instance, kinds, Source::orchestra, row, hostSees);

            // The widgets show what the orchestra set: both values of a pair.
            if (hostSees)
            {
                // The widget tree is shared with the processor, so the lock is held for as long as
                // it is read.
                const juce::ScopedLock lock (instance->getCallbackLock());

                for (const auto& kind : kinds)
                {
                    const auto widget = W::getValueTreeForComponent (instance->getWidgetTree(), kind.channels[0], true);

                    // A pair has two value properties in one widget tree, and pairIndex says which
                    // target belongs to which: for the range slider, index 0 is compared with 0.3
                    // and index 1 with 0.6. Kinds with a single value have no pair part and pass
                    // through here unchecked.
                    for (const auto& slot : WidgetValueSlots::describe (widget))
                    {
                        if (slot.isPairPart())
                        {
                            EXPECT_NEAR (W::getNumProp (widget, slot.property),
                                         static_cast<double> (kind.target[static_cast<size_t> (slot.pairIndex)]), 1.0e-4)
                                << kind.what << " " << slot.property.toString();
                        }
                    }
                }
            }

            // The parameters are checked without regard to hostSees. Even where a chnset in
            // "queue" mode reached no widget, the saved state must hold the channel's value and
            // give it to the host when restored.
            expectValues (*reopen (*instance, document), kinds, Source::orchestra, row + ", the saved state restored", true);
        }
    }
}

namespace
{
// The gestures and values a host heard of one parameter: "begin", "value
// 0.500", "end" in order, joined.
juce::String heard (const HostTest::HostRecorder& recorder)
{
    return recorder.events.joinIntoString (", ");
}

// One gesture around one or more values.
bool isOneGesture (const HostTest::HostRecorder& recorder)
{
    // At least three events, so an empty gesture of "begin" and "end" does not pass. The search
    // for another "begin" starts behind the first, and the first "end" found must be the last
    // event: begin, value, end, begin, value, end is refused on both counts. The size is tested
    // first, which keeps the indexing valid.
    const auto& events = recorder.events;
    return events.size() >= 3 && events[0] == "begin" && events[events.size() - 1] == "end"
           && events.indexOf ("begin", false, 1) < 0 && events.indexOf ("end") == events.size() - 1;
}
} // namespace

// Goes through 20 rows: two GUI modes, gestures on and off, and for each the host and the
// orchestra with the editor closed, then host, user and orchestra with it open. Every row has its
// own instance, so no event carries over from one to the next.
TEST (ControlValuePath, TheHostHearsGesturesForItsUsersAndTheOrchestraOnly)
{
    EveryKindDocument values;
    const auto& kinds = values.kinds;

    // The parameters the host hears of: one of each kind that has one.
    const std::vector<std::pair<const char*, const char*>> heardOf = {
        { "rs", "" }, { "cb", "" }, { "bt", "" }, { "cmb", "" }, { "scmb", "" },
        { "px", "_x" }, { "px", "_y" }, { "lo", "_min" }, { "lo", "_max" },
    };

    for (const auto* mode : { "polling", "queue" })
    {
        for (const auto gestures : { true, false })
        {
            const auto document = values.write (mode, gestures);

            for (const auto editorOpen : { false, true })
            {
                for (const auto* action : { "host", "user", "orchestra" })
                {
                    // A user acts through widgets, and these exist only while an editor is open.
                    if (juce::String (action) == "user" && ! editorOpen)
                        continue;

                    const auto row = juce::String (mode) + (gestures ? ", CSOUND_GESTURES 1" : ", CSOUND_GESTURES 0")
                                     + (editorOpen ? ", editor open, " : ", editor closed, ") + action;
                    SCOPED_TRACE (row);
                    auto instance = makeInstance (document);
                    prepare (*instance);
                    // Done before any recorder exists, so that reports belonging to the start-up
                    // are not counted as part of the action.
                    settle (*instance);
                    std::unique_ptr<VorristPluginEditor> editor;

                    if (editorOpen)
                    {
                        editor = std::make_unique<VorristPluginEditor> (*instance);
                        EditorTest::dispatchPendingMessages();
                    }

                    // Made after the editor, so that its opening is not recorded, and in the order
                    // of heardOf, because the checks below pair the two by index.
                    std::vector<std::unique_ptr<HostTest::HostRecorder>> recorders;

                    for (const auto& [channel, suffix] : heardOf)
                        recorders.push_back (std::make_unique<HostTest::HostRecorder> (
                            *instance, widgetName (*instance, channel) + suffix));

                    const auto name = [&] (const char* channel) { return widgetName (*instance, channel); };
                    const auto actionName = juce::String (action);

                    if (actionName == "host")
                    {
                        apply (Source::host, *instance, kinds, values.folder);
                    }
                    else if (actionName == "user")
                    {
                        // triggerClick only posts the click. The messages are dispatched after
                        // both, or the clicks would come later, in between the other actions.
                        widgetOf<VorristCheckbox> (*editor, name ("cb")).triggerClick();
                        widgetOf<VorristButton> (*editor, name ("bt")).triggerClick();
                        EditorTest::dispatchPendingMessages();
                        widgetOf<VorristComboBox> (*editor, name ("cmb")).setSelectedItemIndex (2, juce::sendNotificationSync);
                        widgetOf<VorristComboBox> (*editor, name ("scmb")).setSelectedItemIndex (2, juce::sendNotificationSync);
                        dragSlider (widgetOf<VorristSlider> (*editor, name ("rs")).getSlider(), *editor, 0.3);

                        // A press on the pad, a drag and the release.
                        auto& pad = widgetOf<VorristXYPad> (*editor, name ("px"));
                        // The points differ in x and in y, so that both parameters of the pad
                        // change. Each must hear one gesture spanning the press, the drag and the
                        // release, not one per mouse event.
                        pad.mouseDown (EditorTest::makeMouseEvent (pad, { 20.0f, 20.0f }));
                        pad.mouseDrag (EditorTest::makeDragEvent (pad, { 60.0f, 50.0f }, { 20.0f, 20.0f }));
                        pad.mouseUp (EditorTest::makeDragEvent (pad, { 60.0f, 50.0f }, { 20.0f, 20.0f }, 1, {}));

                        auto& range = widgetOf<VorristRangeSlider> (*editor, name ("lo")).getSlider();
                        editor->sliderDragStarted (&range);
                        range.setMinAndMaxValues (0.3, 0.6, juce::sendNotificationSync);
                        editor->sliderDragEnded (&range);
                    }
                    else
                    {
                        // Each mode gets the write that reaches its host parameters; in "queue"
                        // mode a plain channel write would leave the recorders empty.
                        writeFromOrchestra (juce::String (mode) == "queue" ? Writer::vorristSetValue : Writer::chnset, *instance,
                                            kinds, values.folder);
                    }

                    settle (*instance);
                    // Ten passes more, so that a report coming back late, such as an echo of the
                    // host's own value, is still recorded and fails the row.
                    advance (*instance, 200);

                    for (size_t i = 0; i < heardOf.size(); ++i)
                    {
                        const auto& recorder = *recorders[i];
                        const auto what = juce::String (heardOf[i].first) + heardOf[i].second + ": " + heard (recorder);

                        // The host's own value is never reported back; a
                        // user's action is one gesture; an orchestra's
                        // change is one when it asks for gestures.
                        if (actionName == "host" || (actionName == "orchestra" && ! gestures))
                            EXPECT_TRUE (recorder.events.isEmpty()) << what;
                        else
                            EXPECT_TRUE (isOneGesture (recorder)) << what;
                    }

                    // The recorders were made on the instance, so they go first, then the editor,
                    // and the instance last at the end of the row.
                    recorders.clear();
                    editor.reset();
                }
            }
        }
    }
}

// Sets each box's parameter to several positions and checks that number, text and played item
// agree, then that a box with one item works too, and last that a restored state gives the same
// positions.
TEST (ControlValuePath, ComboBoxParametersHaveOnePositionPerItemLabelledWithItsText)
{
    EditorTest::LoadedDocument loaded (
        "form size(300, 200)\n"
        "combobox bounds(10, 10, 100, 20) channel(\"cmb\") text(\"one\", \"two\", \"three\") value(2)\n"
        "combobox bounds(10, 40, 100, 20) channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") "
        "value(\"beta\")");
    const auto parameterOf = [&] (const char* channel) -> HostParameter&
    { return *loaded.processor->findVorristParameter (widgetName (*loaded.processor, channel))->hostParameter; };

    // Position, text, the item played.
    const std::vector<std::tuple<const char*, float, const char*, double>> rows = {
        { "cmb", 0.0f, "one", 1.0 },     { "cmb", 0.4f, "two", 2.0 },   { "cmb", 1.0f, "three", 3.0 },
        { "scmb", 0.0f, "alpha", 1.0 }, { "scmb", 0.4f, "beta", 2.0 }, { "scmb", 1.0f, "gamma", 3.0 },
    };

    for (const auto* channel : { "cmb", "scmb" })
    {
        auto& parameter = parameterOf (channel);
        EXPECT_TRUE (parameter.isDiscrete()) << channel;
        // Three items give the positions 0, 0.5 and 1, with nothing in between.
        EXPECT_EQ (parameter.getNumSteps(), 3) << channel;
    }

    for (const auto& [channel, position, text, item] : rows)
    {
        SCOPED_TRACE (juce::String (channel) + " at " + juce::String (position));
        auto& parameter = parameterOf (channel);
        // 0.4 is no item's position. Over the two intervals it is 0.8, nearest to 1, so the second
        // item is chosen and both "cmb" and "scmb" must settle there.
        parameter.setValue (position);

        // The host reads the item that plays, by its number and its text.
        EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValue()), item);
        EXPECT_EQ (parameter.getText (parameter.getValue(), 1024), text);
        // Turning the text back into a position must give the one the parameter settled on: for
        // "two" that is 0.5, not the 0.4 that was set.
        EXPECT_FLOAT_EQ (parameter.getValueForText (text), parameter.getValue());
        // The engine takes up the new parameter value while blocks run, so some have to pass
        // before its channel is read.
        EngineTest::runSilentBlocks (*loaded.processor, 2, blockSize);

        if (juce::String (channel) == "cmb")
            EXPECT_EQ (loaded.getControl ("cmb"), item);
        else
            EXPECT_EQ (loaded.getString ("scmb"), text);
    }

    // A box of one item is no empty range: its parameter has a second
    // position, which is the same item, and nothing is logged.
    {
        // Opened before the document is loaded, so that a complaint made while the parameter is
        // created is caught as well.
        LogCapture log;
        EditorTest::LoadedDocument single ("combobox channel(\"one\") text(\"only\")");
        auto& parameter = *single.processor->findVorristParameter (widgetName (*single.processor, "one"))->hostParameter;
        EXPECT_EQ (parameter.getNumSteps(), 2);
        EXPECT_EQ (parameter.getText (0.0f, 100), "only");
        EXPECT_FALSE (log.text().contains ("Host parameter")) << log.text();
    }

    // A restored state gives an item, and the host reads its position.
    juce::MemoryBlock state;
    // The last rows above left both boxes at position 1, the third item, and this is what the
    // state holds.
    loaded.processor->getStateInformation (state);
    // The same document again, starting at the second item in both boxes. The third item found
    // below can therefore have come from nowhere but the restored state.
    EditorTest::LoadedDocument other (
        "form size(300, 200)\n"
        "combobox bounds(10, 10, 100, 20) channel(\"cmb\") text(\"one\", \"two\", \"three\") value(2)\n"
        "combobox bounds(10, 40, 100, 20) channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") "
        "value(\"beta\")");
    other.processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (const auto* channel : { "cmb", "scmb" })
    {
        auto& parameter = *other.processor->findVorristParameter (widgetName (*other.processor, channel))->hostParameter;
        // No block has run since the restore: the host must be able to read the right position and
        // text straight after setStateInformation.
        EXPECT_EQ (parameter.getValue(), 1.0f) << channel;
        EXPECT_EQ (parameter.getText (parameter.getValue(), 1024), juce::String (channel) == "cmb" ? "three" : "gamma");
    }
}
