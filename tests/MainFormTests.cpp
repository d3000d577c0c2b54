// The editor's main form: its background, drops reported to the orchestra,
// and the latency and OpenGL settings it follows.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

// Counts the latency reports the processor sends its listeners. setLatencySamples notifies only
// when the number changes, so the count tells a real report from a repeated value.
struct LatencyReports : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Other changes, such as parameter info or program, arrive through the same callback and
        // must not be counted.
        if (details.latencyChanged)
            ++count;
    }

    int count = 0;
};

// The paint test relies on this size and colour: pixel (399, 299) is the form's last one.
const char* const compiledForm = "form size(400, 300) colour(0, 128, 0)";
const char* const brokenOrchestra = "instr 1\n not csound at all\nendin";
} // namespace

TEST (MainForm, DropsReportTheFirstFileOrTheTextWithThePosition)
{
    const LoadedDocument loaded (compiledForm);
    auto editor = loaded.openEditor();
    auto& form = editor->getMainForm();

    form.filesDropped ({ "/tmp/first.wav", "/tmp/second.wav" }, 10, 20);
    EXPECT_EQ (loaded.getControl ("MOUSE_X"), 10.0);
    EXPECT_EQ (loaded.getControl ("MOUSE_Y"), 20.0);
    EXPECT_EQ (loaded.getString ("LAST_FILE_DROPPED"), "/tmp/first.wav");

    form.textDropped ("some words", 30, 40);
    EXPECT_EQ (loaded.getControl ("MOUSE_X"), 30.0);
    EXPECT_EQ (loaded.getControl ("MOUSE_Y"), 40.0);
    EXPECT_EQ (loaded.getString ("LAST_TEXT_DROPPED"), "some words");
    // A text drop moves the shared position but leaves the last file's path in place.
    EXPECT_EQ (loaded.getString ("LAST_FILE_DROPPED"), "/tmp/first.wav");

    // A drop without files clears the path instead of keeping the former one.
    form.filesDropped ({}, 1, 2);
    EXPECT_EQ (loaded.getString ("LAST_FILE_DROPPED"), "");

    EXPECT_TRUE (form.isInterestedInFileDrag ({ "anything" }));
    EXPECT_TRUE (form.isInterestedInTextDrag ("anything"));
}

TEST (MainForm, DropsOnAnUncompiledDocumentChangeNothing)
{
    const LoadedDocument loaded (compiledForm, brokenOrchestra);
    ASSERT_NE (loaded.processor->inspect().compileResult(), 0);
    // The engine exists although the compile failed, so a null check on the engine alone would not
    // stop these drops from being written.
    ASSERT_NE (loaded.processor->inspect().engine(), nullptr);
    auto editor = loaded.openEditor();

    editor->getMainForm().filesDropped ({ "/tmp/a.wav" }, 10, 20);
    editor->getMainForm().textDropped ("text", 10, 20);

    EXPECT_EQ (loaded.getControl ("MOUSE_X"), 0.0);
    EXPECT_EQ (loaded.getString ("LAST_FILE_DROPPED"), "");
    EXPECT_EQ (loaded.getString ("LAST_TEXT_DROPPED"), "");
}

TEST (MainForm, ReportsANewLatencyOnce)
{
    const LoadedDocument loaded (compiledForm);
    auto editor = loaded.openEditor();
    auto& processor = *loaded.processor;
    auto form = loaded.findWidget ("form");
    // Goes through the widget tree, and the checks follow with no message loop between: the form
    // has to react inside the property change.
    const auto setLatency = [&] (double samples) { W::setProperty (form, ids::latency, samples); };

    LatencyReports reports;
    processor.addListener (&reports);
    processor.setLatencySamples (0);

    setLatency (32);
    EXPECT_EQ (processor.getLatencySamples(), 0) << "32 is the latency the form starts from";

    setLatency (256);
    EXPECT_EQ (processor.getLatencySamples(), 256);
    // One report in all: neither the 0 set above nor the ignored 32 added to it.
    EXPECT_EQ (reports.count, 1);

    // The same whole number again: nothing is reported, whatever the host holds.
    processor.setLatencySamples (5);
    // 256.5 comes to 256, the number last reported. The 5 set beforehand is a marker: a second
    // report would turn it back into 256.
    setLatency (256.5);
    EXPECT_EQ (processor.getLatencySamples(), 5);

    W::setProperty (form, ids::colour, "ff000000");
    EXPECT_EQ (processor.getLatencySamples(), 5) << "other properties never touch the latency";

    setLatency (512);
    EXPECT_EQ (processor.getLatencySamples(), 512);
    EXPECT_EQ (processor.inspect().preferredLatency(), 512);

    // The listener is destroyed before the processor, which would otherwise keep a dangling
    // pointer to it.
    processor.removeListener (&reports);
}

TEST (MainForm, SwitchesOpenGLWithItsTree)
{
    const LoadedDocument loaded (compiledForm);
    auto editor = loaded.openEditor();
    auto form = loaded.findWidget ("form");
    auto& context = editor->getOpenGLContext();
    // Detached at first, so the first step shows a real attachment.
    ASSERT_EQ (context.getTargetComponent(), nullptr);

    struct Step
    {
        juce::Identifier property;
        juce::var value;
        bool attached;
    };

    // Each step starts from the state the one before it left. The colour change must keep the
    // context attached, and 2 follows a 1 so that its false shows a detachment: a value other than
    // 0 is not enough to switch OpenGL on.
    const Step steps[] {
        { ids::openGL, 1, true },
        { ids::colour, "ff000000", true },
        { ids::openGL, 0, false },
        { ids::openGL, 1, true },
        { ids::openGL, 2, false },
    };

    for (const auto& step : steps)
    {
        W::setProperty (form, step.property, step.value);
        EXPECT_EQ (context.getTargetComponent() != nullptr, step.attached)
            << step.property.toString() << " " << step.value.toString();
        // An attached context installs its cached image on the component it draws, here the
        // editor; both must come and go together.
        EXPECT_EQ (editor->getCachedComponentImage() != nullptr, step.attached);
    }
}

TEST (MainForm, PaintsItsColourAndLetsTransparencyThrough)
{
    const LoadedDocument loaded (compiledForm);
    auto editor = loaded.openEditor();
    auto& form = editor->getMainForm();

    const auto green = DrawingTest::render (form);
    EXPECT_TRUE (DrawingTest::near (green.getPixelAt (200, 150), juce::Colour (0, 128, 0)));
    EXPECT_TRUE (DrawingTest::near (green.getPixelAt (399, 299), juce::Colour (0, 128, 0)));

    form.fillColour = juce::Colours::transparentBlack;
    EXPECT_TRUE (DrawingTest::isBlank (DrawingTest::render (form)));
    // An opaque component promises to fill its whole area, so what lies behind it would not be
    // painted. With a transparent fill the form must not make that promise.
    EXPECT_FALSE (form.isOpaque());
}
