// The XY pad's automator and the processor that owns it: the steps and
// bounces of a throw, one automator per pad kept across editors, reports to
// the open editor's pad, host parameters set without the host hearing while
// the editor is closed, reloads that remove the pad, empty ranges, and the
// real timer beside an audio thread.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "HostRecorder.h"
#include "VorristXYPad.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

// The acceptance pad: its ball starts with its centre at (98, 85) of the pad.
const juce::String padLine ("xypad bounds(10, 10, 200, 200) channel(\"x\", \"y\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)");

juce::String padName (const LoadedDocument& loaded, const char* channel = "x")
{
    return W::getStringProp (loaded.findWidget (channel), ids::name);
}

VorristXYPad* findPad (const VorristPluginEditor& editor, const LoadedDocument& loaded)
{
    return EditorTest::findWidgetOf<VorristXYPad> (editor, padName (loaded));
}

// The processor's automator of that name, or null.
XYPadAutomator* findAutomator (VorristPluginProcessor& processor, const juce::String& name)
{
    for (auto* automator : processor.inspect().xyAutomators())
        if (automator->name == name)
            return automator;

    return nullptr;
}

// A right-button drag on the pad from one point to another, and its release.
void throwBall (VorristXYPad& pad, juce::Point<float> from, juce::Point<float> to)
{
    pad.mouseDown (EditorTest::makeMouseEvent (pad, from, right));
    pad.mouseDrag (EditorTest::makeDragEvent (pad, to, from, 1, right));
    pad.mouseUp (EditorTest::makeDragEvent (pad, to, from, 1, right));
}

// Pixels of the pad's ball colour (lime by default) outside the ball: the
// guide lines.
int guideLinePixels (VorristXYPad& pad)
{
    const auto image = DrawingTest::render (pad);
    const auto ballArea = pad.getBall().getBounds().expanded (1);
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! ballArea.contains (x, y))
                if (const auto c = image.getPixelAt (x, y); c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40)
                    ++count;

    return count;
}
} // namespace

TEST (XYPadAutomator, ThrowStepsAndBouncesOffTheRangeEnds)
{
    struct Case
    {
        const char* ranges;
        juce::Line<float> line;
        std::vector<juce::Point<double>> firstSteps;
    };

    const Case cases[] {
        { "rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)", { 0.2f, 0.5f, 0.4f, 0.5f }, { { 0.21, 0.5 }, { 0.22, 0.5 }, { 0.23, 0.5 } } },
        // A throw of no length repeats one position.
        { "rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)", { 0.3f, 0.6f, 0.3f, 0.6f }, { { 0.3, 0.6 }, { 0.3, 0.6 }, { 0.3, 0.6 } } },
        // From an edge the position leaves it on the first tick.
        { "rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)", { 0.0f, 0.5f, 0.1f, 1.0f }, { { 0.005, 0.525 }, { 0.01, 0.55 } } },
        { "rangeX(-1, 1, 0) rangeY(10, 20, 15)", { 0.9f, 11.0f, 1.0f, 10.0f }, { { 0.905, 10.95 }, { 0.91, 10.9 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ranges + juce::String (" ") + c.line.getStart().toString() + " -> " + c.line.getEnd().toString());
        const LoadedDocument loaded ("form size(300, 300)\nxypad bounds(10, 10, 200, 200) channel(\"x\", \"y\") "
                                     + juce::String (c.ranges));
        auto& processor = *loaded.processor;
        const auto name = padName (loaded);
        const auto tree = loaded.findWidget ("x");

        XYPadAutomator automator (name, processor.findVorristParameter (name + "_x"),
                                  processor.findVorristParameter (name + "_y"), &processor);
        automator.xMinimum = W::getNumProp (tree, ids::minx);
        automator.xMaximum = W::getNumProp (tree, ids::maxx);
        automator.yMinimum = W::getNumProp (tree, ids::miny);
        automator.yMaximum = W::getNumProp (tree, ids::maxy);
        HostTest::HostRecorder hostX (processor, name + "_x");
        HostTest::HostRecorder hostY (processor, name + "_y");

        automator.start (c.line);
        EXPECT_TRUE (automator.isTimerRunning());
        automator.stopTimer();

        for (const auto& expected : c.firstSteps)
        {
            automator.timerCallback();
            EXPECT_NEAR (automator.reportedX, expected.x, 1e-5);
            EXPECT_NEAR (automator.reportedY, expected.y, 1e-5);
        }

        // Many ticks on: every position within the ranges, and a turn only
        // where a position meets an end.
        const auto previousStep = [&] { return automator.velocity; };
        for (int tick = 0; tick < 500; ++tick)
        {
            const auto before = previousStep();
            automator.timerCallback();
            const auto x = static_cast<float> (automator.reportedX);
            const auto y = static_cast<float> (automator.reportedY);
            ASSERT_TRUE (x >= automator.xMinimum && x <= automator.xMaximum) << tick << ": " << x;
            ASSERT_TRUE (y >= automator.yMinimum && y <= automator.yMaximum) << tick << ": " << y;

            if (automator.velocity.x != before.x)
            {
                ASSERT_TRUE (x == automator.xMinimum || x == automator.xMaximum) << tick << ": " << x;
            }

            if (automator.velocity.y != before.y)
            {
                ASSERT_TRUE (y == automator.yMinimum || y == automator.yMaximum) << tick << ": " << y;
            }
        }

        // The editor is closed: the channels follow, the host hears nothing.
        EXPECT_NEAR (loaded.getControl ("x"), automator.reportedX, 1e-5);
        EXPECT_NEAR (loaded.getControl ("y"), automator.yMaximum + automator.yMinimum - automator.reportedY, 1e-4);
        EXPECT_TRUE (hostX.events.isEmpty()) << hostX.events.joinIntoString (", ");
        EXPECT_TRUE (hostY.events.isEmpty()) << hostY.events.joinIntoString (", ");
    }
}

TEST (XYPadAutomator, ThrowFromZeroPointTwoHoldsAtOneAndTurnsBack)
{
    const LoadedDocument loaded ("form size(300, 300)\n" + padLine);
    auto editor = loaded.openStandardEditor();
    editor.reset();
    auto* automator = findAutomator (*loaded.processor, padName (loaded));
    ASSERT_NE (automator, nullptr);

    loaded.processor->enableXYAutomator (padName (loaded), true, { 0.2f, 0.5f, 0.4f, 0.5f });
    automator->stopTimer();
    std::vector<double> xs;

    for (int tick = 0; tick < 200; ++tick)
    {
        automator->timerCallback();
        xs.push_back (automator->reportedX);
        ASSERT_EQ (automator->reportedY, 0.5);
    }

    // Up by 0.01 a tick to 1, held there on the tick that meets it, then
    // down by 0.01 a tick to 0.
    const auto top = std::find (xs.begin(), xs.end(), 1.0);
    ASSERT_NE (top, xs.end());
    EXPECT_NEAR (static_cast<double> (top - xs.begin()), 80.0, 1.0);
    EXPECT_TRUE (*(top - 1) >= 0.985 && *(top - 1) < 1.0) << *(top - 1);
    EXPECT_NEAR (*(top + 1), 0.99, 1e-4);
    EXPECT_NEAR (*(top + 2), 0.98, 1e-4);
    const auto bottom = std::find (top, xs.end(), 0.0);
    ASSERT_NE (bottom, xs.end());
    EXPECT_NEAR (static_cast<double> (bottom - top), 100.0, 1.0);
    EXPECT_NEAR (*(bottom + 1), 0.01, 1e-4);
}

TEST (XYPadAutomator, ProcessorKeepsOneAutomatorPerPadAcrossEditors)
{
    const LoadedDocument loaded ("form size(300, 300)\n" + padLine
                                 + "\nxypad bounds(10, 220, 60, 60) channel(\"solo\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)");
    auto& processor = *loaded.processor;
    const auto name = padName (loaded);
    EXPECT_TRUE (processor.inspect().xyAutomators().isEmpty());

    auto editor = loaded.openStandardEditor();

    // One for the pad with two channels, none for the one without
    // parameters; built stopped, at (0, 0) with the velocity (1, 1).
    ASSERT_EQ (processor.inspect().xyAutomators().size(), 1);
    auto* automator = processor.inspect().xyAutomators()[0];
    EXPECT_EQ (automator->name, name);
    EXPECT_EQ (automator->position, juce::Point<float> ());
    EXPECT_EQ (automator->velocity, juce::Point<float> (1.0f, 1.0f));
    EXPECT_FALSE (automator->isTimerRunning());
    EXPECT_EQ (juce::Point<float> (automator->xMaximum, automator->yMaximum), juce::Point<float> (1.0f, 1.0f));

    // A start begins at the line's start, a twentieth of the line a tick.
    processor.enableXYAutomator (name, true, { 0.2f, 0.5f, 0.4f, 0.7f });
    EXPECT_TRUE (automator->isTimerRunning());
    EXPECT_EQ (automator->position, juce::Point<float> (0.2f, 0.5f));
    EXPECT_NEAR (automator->velocity.x, 0.01f, 1e-7f);
    EXPECT_NEAR (automator->velocity.y, 0.01f, 1e-7f);
    EXPECT_TRUE (automator->repaintPending);

    // Closing and opening the editor changes nothing of it: the new pad
    // takes it over.
    automator->timerCallback();
    const auto position = automator->position;
    editor.reset();
    EXPECT_TRUE (automator->isTimerRunning());
    editor = loaded.openStandardEditor();
    ASSERT_EQ (processor.inspect().xyAutomators().size(), 1);
    EXPECT_EQ (processor.inspect().xyAutomators()[0], automator);
    EXPECT_EQ (automator->position, position);
    EXPECT_TRUE (automator->isTimerRunning());

    // Names are compared exactly; the pad without an automator starts and
    // stops nothing.
    processor.enableXYAutomator (name.toUpperCase(), false, {});
    processor.enableXYAutomator (padName (loaded, "solo"), false, {});
    EXPECT_TRUE (automator->isTimerRunning());
    auto* solo = EditorTest::findWidgetOf<VorristXYPad> (*editor, padName (loaded, "solo"));
    ASSERT_NE (solo, nullptr);
    throwBall (*solo, { 10.0f, 10.0f }, { 30.0f, 20.0f });
    EXPECT_TRUE (solo->isAutomating());
    EXPECT_TRUE (automator->isTimerRunning());

    // A stop keeps position and velocity.
    processor.enableXYAutomator (name, false, {});
    EXPECT_FALSE (automator->isTimerRunning());
    EXPECT_EQ (automator->position, position);
    EXPECT_NEAR (automator->velocity.x, 0.01f, 1e-7f);
}

// What a user sees: a throw sets the ball moving, the closed editor leaves
// the channels moving without the host recording it, a reopened editor's
// pad follows, and a press stops it.
TEST (XYPadAutomator, ThrownBallKeepsMovingWhileTheEditorIsClosed)
{
    const LoadedDocument loaded ("form size(300, 300)\n" + padLine);
    auto& processor = *loaded.processor;
    const auto name = padName (loaded);
    auto editor = loaded.openStandardEditor();
    auto* pad = findPad (*editor, loaded);
    ASSERT_NE (pad, nullptr);
    auto* automator = findAutomator (processor, name);
    ASSERT_NE (automator, nullptr);
    EXPECT_GT (guideLinePixels (*pad), 0);

    throwBall (*pad, { 98.0f, 85.0f }, { 132.0f, 85.0f });
    ASSERT_TRUE (automator->isTimerRunning());
    automator->stopTimer();
    EXPECT_NEAR (automator->position.x, 94.0f / 168.0f, 1e-6f);
    EXPECT_NEAR (automator->velocity.x, 34.0f / 168.0f * 0.05f, 1e-6f);
    EXPECT_EQ (automator->velocity.y, 0.0f);

    // Each tick moves the ball and the hidden sliders; the first repaints
    // the pad without guide lines.
    automator->timerCallback();
    EXPECT_FALSE (automator->repaintPending);
    const auto ballBefore = pad->getBall().getX();
    automator->timerCallback();
    automator->timerCallback();
    EXPECT_GT (pad->getBall().getX(), ballBefore);
    EXPECT_EQ (pad->getBall().getPosition(),
               pad->getCornerForValues (static_cast<float> (automator->reportedX),
                                        static_cast<float> (automator->reportedY))
                   .toInt());
    EXPECT_NEAR (pad->getXSlider().getValue(), automator->reportedX, 1e-6);
    EXPECT_NEAR (pad->getYSlider().getValue(), 1.0 - automator->reportedY, 1e-6);
    EXPECT_EQ (guideLinePixels (*pad), 0);
    const auto snapshot = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (snapshot, "xypad-thrown");
    EXPECT_FALSE (DrawingTest::isBlank (snapshot));

    // Open, the values reach the channels through the editor.
    EditorTest::dispatchPendingMessages();
    EXPECT_NEAR (loaded.getControl ("x"), automator->reportedX, 1e-6);

    // Closed: every tick writes both channels; the host hears nothing.
    editor.reset();
    HostTest::HostRecorder hostX (processor, name + "_x");
    HostTest::HostRecorder hostY (processor, name + "_y");
    ASSERT_TRUE (loaded.processor->writeWidgetChannel ("y", 0.0));

    for (int tick = 0; tick < 5; ++tick)
    {
        const auto before = loaded.getControl ("x");
        automator->timerCallback();
        EXPECT_NEAR (loaded.getControl ("x") - before, automator->velocity.x, 1e-5);
        EXPECT_NEAR (loaded.getControl ("y"), 1.0 - automator->reportedY, 1e-6);
    }

    EXPECT_TRUE (hostX.events.isEmpty()) << hostX.events.joinIntoString (", ");
    EXPECT_TRUE (hostY.events.isEmpty()) << hostY.events.joinIntoString (", ");

    // Reopened: the new pad starts idle and follows the same automator.
    editor = loaded.openStandardEditor();
    pad = findPad (*editor, loaded);
    ASSERT_NE (pad, nullptr);
    EXPECT_EQ (processor.inspect().xyAutomators().size(), 1);
    automator->timerCallback();
    EXPECT_NEAR (pad->getXSlider().getValue(), automator->reportedX, 1e-6);
    EXPECT_FALSE (pad->isAutomating());

    // A press stops it where it is.
    automator->startTimer (XYPadAutomator::tickPeriod);
    const auto position = automator->position;
    pad->mouseDown (EditorTest::makeMouseEvent (*pad, { 40.0f, 40.0f }));
    EXPECT_FALSE (automator->isTimerRunning());
    EXPECT_EQ (automator->position, position);
}

// The pad never left its automator: after a reload without the pad, the
// next tick with an editor open called the deleted pad (found by the
// AddressSanitizer build).
TEST (XYPadAutomator, ReloadWithoutThePadStopsTheAutomator)
{
    struct Case
    {
        const char* what;
        bool closeBeforeReload;
        bool keepPad;
    };

    const Case cases[] {
        { "closed, reloaded without the pad, reopened", true, false },
        { "open while reloaded without the pad", false, false },
        { "open while reloaded with the pad", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const LoadedDocument loaded ("form size(300, 300) autoUpdate()\n" + padLine);
        auto& processor = *loaded.processor;
        const auto name = padName (loaded);
        auto editor = loaded.openStandardEditor();
        auto* pad = findPad (*editor, loaded);
        ASSERT_NE (pad, nullptr);
        throwBall (*pad, { 98.0f, 85.0f }, { 132.0f, 85.0f });
        auto* automator = findAutomator (processor, name);
        ASSERT_NE (automator, nullptr);
        automator->timerCallback();

        if (c.closeBeforeReload)
            editor.reset();

        const auto before = loaded.document.getLastModificationTime();
        loaded.document.replaceWithText (LoadingTest::makeDocument (
            "form size(300, 300) autoUpdate()\n" + juce::String (c.keepPad ? padLine : "label text(\"gone\")")));
        loaded.document.setLastModificationTime (before + juce::RelativeTime::minutes (1));
        TestSupport::LogCapture quiet;
        ASSERT_TRUE (processor.reloadIfDocumentChanged());

        if (editor == nullptr)
            editor = loaded.openStandardEditor();

        automator->timerCallback();

        if (c.keepPad)
        {
            pad = findPad (*editor, loaded);
            ASSERT_NE (pad, nullptr);
            EXPECT_TRUE (automator->isTimerRunning());
            EXPECT_NEAR (pad->getXSlider().getValue(), automator->reportedX, 1e-6);
        }
        else
        {
            EXPECT_FALSE (automator->isTimerRunning());
        }

        editor.reset();
    }
}

// An empty range divided by zero when the automator normalised its value:
// NaN reached the host parameter and the channel.
TEST (XYPadAutomator, EmptyRangesLeaveTheirChannelsAlone)
{
    const LoadedDocument loaded ("form size(300, 300)\n"
                                 "xypad bounds(10, 10, 200, 200) channel(\"x\", \"y\") rangeX(0.5, 0.5, 0.5) rangeY(0, 1, 0.5)\n"
                                 "xypad bounds(10, 220, 60, 60) channel(\"p\", \"q\") rangeX(2, 2, 2) rangeY(3, 3, 3)");
    auto& processor = *loaded.processor;
    auto editor = loaded.openStandardEditor();
    ASSERT_EQ (processor.inspect().xyAutomators().size(), 2);

    // The test steps the automators itself: their own timers, which a busy
    // machine may let fire meanwhile, are stopped.
    for (auto* automator : processor.inspect().xyAutomators())
    {
        processor.enableXYAutomator (automator->name, true, { 0.5f, 0.2f, 0.5f, 0.6f });
        automator->stopTimer();
    }

    // Open: the pads' sliders and so the channels get the range's minimum.
    for (auto* automator : processor.inspect().xyAutomators())
        automator->timerCallback();

    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (loaded.getControl ("x"), 0.5);
    EXPECT_NEAR (loaded.getControl ("y"), 0.78, 1e-6);
    EXPECT_EQ (loaded.getControl ("p"), 2.0);
    EXPECT_EQ (loaded.getControl ("q"), 3.0);

    // Closed: the empty ranges' channels keep their values.
    editor.reset();

    for (int tick = 0; tick < 3; ++tick)
        for (auto* automator : processor.inspect().xyAutomators())
            automator->timerCallback();

    for (const auto* channel : { "x", "y", "p", "q" })
        EXPECT_TRUE (std::isfinite (loaded.getControl (channel))) << channel;

    EXPECT_EQ (loaded.getControl ("x"), 0.5);
    EXPECT_NEAR (loaded.getControl ("y"), 0.72, 1e-6);
    EXPECT_EQ (loaded.getControl ("p"), 2.0);
    EXPECT_EQ (loaded.getControl ("q"), 3.0);

    for (auto* automator : processor.inspect().xyAutomators())
        automator->stopTimer();
}

// The framework's timer drives the automator on the message thread while an
// audio thread runs blocks under the callback lock: channel writes that find
// the lock taken wait for the next block.
TEST (XYPadAutomator, RealTimerBesideTheAudioThread)
{
    const LoadedDocument loaded ("form size(300, 300)\n" + padLine);
    auto& processor = *loaded.processor;
    processor.prepareToPlay (44100.0, 64);
    ASSERT_EQ (processor.inspect().compileResult(), 0);
    loaded.openStandardEditor().reset();
    auto* automator = findAutomator (processor, padName (loaded));
    ASSERT_NE (automator, nullptr);

    processor.enableXYAutomator (automator->name, true, { 0.1f, 0.5f, 0.2f, 0.5f });
    std::atomic<bool> running { true };

    std::thread audio ([&]
                       {
                           while (running)
                           {
                               const juce::ScopedLock lock (processor.getCallbackLock());
                               EngineTest::runSilentBlocks (processor, 1, 64);
                           }
                       });

    // Ten ticks or more, for a minute at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while (automator->reportedX < 0.15 && std::chrono::steady_clock::now() < deadline)
    {
        EditorTest::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    running = false;
    audio.join();
    EXPECT_GE (automator->reportedX, 0.15);
    EXPECT_TRUE (automator->isTimerRunning());

    // The last tick's value waits for the block after it, as it does in a
    // host: the one that comes next here is run on this thread.
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        EngineTest::runSilentBlocks (processor, 1, 64);
    }

    processor.applyPendingParameterWrites();
    EXPECT_NEAR (loaded.getControl ("x"), automator->reportedX, 1e-5);
    EXPECT_NEAR (loaded.getControl ("y"), 0.5, 1e-6);
}
