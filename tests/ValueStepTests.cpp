// A control's values land on its steps, in one place and the same for every
// source: a host's value between two steps gives the orchestra one step and
// the host is told it; whole steps are whole numbers in the orchestra, the
// host parameter and the saved state, however the widget got there.

#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "LoadingTestHelpers.h"
#include "VorristEncoder.h"
#include "VorristNumberSlider.h"
#include "VorristSlider.h"

using namespace LoadingTest;

namespace
{
// What the host hears of one parameter's value.
struct HeardValues : juce::AudioProcessorParameter::Listener
{
    explicit HeardValues (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HeardValues() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
};

// The number a saved state holds for a channel.
double savedValue (VorristPluginProcessor& processor, const char* channel)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto element = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    return element != nullptr ? element->getDoubleAttribute (channel, -1.0) : -1.0;
}
} // namespace

TEST (ValueSteps, AHostValueLandsOnTheWidgetsStepsAndTheHostIsToldTheStepTaken)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "checkbox channel(\"cb\")\n"
                                          "button channel(\"bt\")\n"
                                          "hslider channel(\"whole\") range(0, 100, 0, 1, 1)\n"
                                          "nslider channel(\"box\") range(0, 100, 0, 1, 1)\n"
                                          "rslider channel(\"fine\") range(0, 1, 0.5, 1, 0.01)\n"
                                          "rslider channel(\"low\") range(-60, 0, -30, 1, 0.5)\n"
                                          "rslider channel(\"skewed\") range(20, 20000, 1000, 0.5, 1)\n"
                                          "combobox channel(\"choice\") text(\"a\", \"b\", \"c\", \"d\")\n"
                                          "encoder channel(\"free\") range(0, 10, 5, 1, 1)");
    processor->prepareToPlay (48000.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    struct Case
    {
        const char* parameterId;
        float normalised;
        float taken;   // exactly
        bool toldBack; // the host's value was not a step
    };

    const Case cases[] = {
        { "cb", 0.5f, 1.0f, true },       // halves go up, as the widget's own slider rounds
        { "cb", 0.4f, 0.0f, true },
        { "bt", 0.3f, 0.0f, true },
        { "bt", 1.0f, 1.0f, false },
        { "whole", 0.53f, 53.0f, false }, // a trip through 0..1 gives 52.999996
        { "whole", 0.6f, 60.0f, false },
        { "whole", 0.537f, 54.0f, true },
        { "box", 0.07f, 7.0f, false },
        { "fine", 0.333f, 0.33f, true },  // the float nearest 0.33
        { "low", 0.4f, -36.0f, false },
        { "low", 0.41f, -35.5f, true },
        { "skewed", 0.5f, 5015.0f, false },
        { "choice", 0.5f, 2.0f, true },   // an item's halves go to even
        { "free", 0.25f, 2.5f, false },   // an encoder moves freely
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameterId) + " " + juce::String (c.normalised));
        auto& parameter = hostParameter (*processor, c.parameterId);
        HeardValues heard (parameter);

        parameter.setValue (c.normalised);
        EngineTest::runSilentBlocks (*processor, 1, 64);

        EXPECT_EQ (processor->inspect().engine()->GetControlChannel (parameter.channel.toRawUTF8()), static_cast<double> (c.taken));
        EXPECT_EQ (parameter.getCurrentValue(), c.taken);
        EXPECT_EQ (parameter.getValue(), parameter.getNormalisableRange().convertTo0to1 (c.taken));
        // The host's text of its value is that of the value taken (an
        // item's is its item's text).
        if (! parameter.isDiscrete())
        {
            EXPECT_EQ (parameter.getText (c.normalised, 0), juce::String (c.taken, 3));
        }
        EXPECT_EQ (static_cast<float> (savedValue (*processor, parameter.channel.toRawUTF8())), c.taken);

        // The host hears of the step taken once, from the timer; a value
        // that was one is not told back.
        EXPECT_TRUE (heard.values.empty());
        processor->timerCallback();
        processor->timerCallback();

        if (c.toldBack)
        {
            EXPECT_EQ (heard.values, std::vector<float> { parameter.getValue() });
        }
        else
        {
            EXPECT_TRUE (heard.values.empty());
        }
    }
}

// The widgets step in floats of their own (a drag, the wheel, an encoder's
// sum of steps); what reaches the orchestra, the parameter and the state is
// the whole number the widget shows.
TEST (ValueSteps, WholeStepsOfTheWidgetsAreWholeNumbersInTheOrchestraTheParameterAndTheState)
{
    const EditorTest::LoadedDocument loaded ("form size(400, 300)\n"
                                             "rslider bounds(0, 0, 60, 60) channel(\"knob\") range(0, 100, 0, 1, 1)\n"
                                             "hslider bounds(70, 0, 200, 30) channel(\"slider\") range(0, 100, 0, 1, 1)\n"
                                             "nslider bounds(70, 40, 60, 30) channel(\"box\") range(0, 100, 0, 1, 1)\n"
                                             "encoder bounds(0, 80, 60, 60) channel(\"enc\") range(0, 100, 0, 1, 1)");
    auto& processor = *loaded.processor;
    processor.prepareToPlay (48000.0, 64);
    ASSERT_EQ (processor.inspect().compileResult(), 0);
    auto editor = loaded.openStandardEditor();

    const auto expectWhole = [&] (const char* channel, float value)
    {
        SCOPED_TRACE (juce::String (channel) + " at " + juce::String (value));
        EngineTest::runSilentBlocks (processor, 1, 64);
        EXPECT_EQ (loaded.getControl (channel), static_cast<double> (value));
        EXPECT_EQ (hostParameter (processor, channel).getCurrentValue(), value);
        EXPECT_EQ (savedValue (processor, channel), static_cast<double> (value));
    };

    // Knob, slider and number box dragged to whole values.
    for (const auto* name : { "knob", "slider", "box" })
    {
        auto* knob = EditorTest::findWidgetOf<VorristSlider> (*editor, name);
        auto* box = EditorTest::findWidgetOf<VorristNumberSlider> (*editor, name);
        ASSERT_TRUE (knob != nullptr || box != nullptr) << name;
        auto& slider = knob != nullptr ? knob->getSlider() : box->getSlider();

        for (const auto value : { 53.0f, 60.0f, 7.0f, 99.0f })
        {
            editor->sliderDragStarted (&slider);
            slider.setValue (value, juce::sendNotificationSync);
            editor->sliderDragEnded (&slider);
            expectWhole (name, value);
        }
    }

    // The encoder: the wheel up to 53, then a drag up to 60.
    auto* encoder = EditorTest::findWidgetOf<VorristEncoder> (*editor, "enc");
    ASSERT_NE (encoder, nullptr);
    const juce::Point<float> at { 30.0f, 30.0f };

    for (int step = 0; step < 53; ++step)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 1.0f;
        encoder->mouseWheelMove (EditorTest::makeMouseEvent (*encoder, at), wheel);
    }

    expectWhole ("enc", 53.0f);

    encoder->mouseDown (EditorTest::makeDragEvent (*encoder, at, at));

    for (int step = 1; step <= 7; ++step)
        encoder->mouseDrag (EditorTest::makeDragEvent (*encoder, at.translated (0.0f, -static_cast<float> (step)), at));

    encoder->mouseUp (EditorTest::makeDragEvent (*encoder, at.translated (0.0f, -7.0f), at));
    expectWhole ("enc", 60.0f);
}
