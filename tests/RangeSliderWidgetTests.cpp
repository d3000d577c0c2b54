// The range slider: dragging both values from between the thumbs, one
// gesture per thumb that moves, tree values that write nothing, the bubble
// and the caption.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "HostRecorder.h"
#include "VorristRangeSlider.h"

#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

// A mouse event on the slider at x, for a press made at pressX.
juce::MouseEvent sliderEvent (juce::Slider& slider, float x, float pressX)
{
    const auto y = static_cast<float> (slider.getHeight()) * 0.5f;
    return EditorTest::makeDragEvent (slider, { x, y }, { pressX, y });
}

VorristRangeSlider* findRange (const VorristPluginEditor& editor, const LoadedDocument& loaded, const char* channel)
{
    return EditorTest::findWidgetOf<VorristRangeSlider> (
        editor, W::getStringProp (loaded.findWidget (channel), ids::name));
}

const juce::String pair ("form size(240, 100)\n"
                         "hrange bounds(10, 10, 200, 30) channel(\"lo\", \"hi\") range(0, 1, 0.2:0.6, 1, 0.01)");
} // namespace

TEST (RangeSliderWidget, PressBetweenTheThumbsDragsBothValues)
{
    const LoadedDocument loaded (pair);
    auto editor = loaded.openStandardEditor();
    auto* range = findRange (*editor, loaded, "lo");
    ASSERT_NE (range, nullptr);
    auto& slider = range->getSlider();
    ASSERT_EQ (slider.getWidth(), 200);

    // Thumbs at 40 and 120 pixels; a tenth of the width to the right.
    slider.mouseDown (sliderEvent (slider, 80.0f, 80.0f));
    ASSERT_TRUE (slider.isDraggingBoth());
    slider.mouseDrag (sliderEvent (slider, 100.0f, 80.0f));
    EXPECT_NEAR (slider.getMinValue(), 0.3, 1e-6);
    EXPECT_NEAR (slider.getMaxValue(), 0.7, 1e-6);

    // The editor route carries both to the host and the channels.
    EditorTest::dispatchPendingMessages();
    loaded.processor->applyPendingParameterWrites();
    EXPECT_NEAR (loaded.getControl ("lo"), 0.3, 1e-6);
    EXPECT_NEAR (loaded.getControl ("hi"), 0.7, 1e-6);

    // Against the minimum the lower thumb stays and the gap shrinks.
    slider.mouseDown (sliderEvent (slider, 100.0f, 100.0f));
    ASSERT_TRUE (slider.isDraggingBoth());
    slider.mouseDrag (sliderEvent (slider, 50.0f, 100.0f));
    EXPECT_NEAR (slider.getMinValue(), 0.05, 1e-6);
    EXPECT_NEAR (slider.getMaxValue(), 0.45, 1e-6);
    slider.mouseDrag (sliderEvent (slider, 30.0f, 100.0f));
    EXPECT_NEAR (slider.getMinValue(), 0.05, 1e-6);
    EXPECT_NEAR (slider.getMaxValue(), 0.35, 1e-6);

    // A press on a thumb drags that thumb alone.
    slider.mouseDown (sliderEvent (slider, 10.0f, 10.0f));
    EXPECT_FALSE (slider.isDraggingBoth());
}

namespace
{
// What the host heard of a parameter, each run of values as one "value".
juce::String heard (const HostTest::HostRecorder& recorder)
{
    juce::StringArray events;

    for (const auto& event : recorder.events)
    {
        const auto kind = event.upToFirstOccurrenceOf (" ", false, false);

        if (! (kind == "value" && events.size() > 0 && events[events.size() - 1] == "value"))
            events.add (kind);
    }

    return events.joinIntoString (", ");
}
} // namespace

// Only the thumb that moves tells the host, inside a gesture of its own; a
// drag of both tells it of both. A drag of one thumb used to open a gesture
// on the other too and send it its unchanged value at every step.
TEST (RangeSliderWidget, OnlyTheThumbThatMovesTellsTheHost)
{
    enum Press
    {
        onLower,
        onUpper,
        between
    };

    struct Case
    {
        const char* what;
        Press press;
        float distance;    // pixels the mouse moves
        const char* lower; // what the host hears of the "_min" parameter
        const char* upper;
    };

    // Thumbs at about 40 and 120 pixels of 200.
    const Case cases[] {
        { "the lower thumb", onLower, 20.0f, "begin, value, end", "" },
        { "the upper thumb", onUpper, 30.0f, "", "begin, value, end" },
        { "both, from between the thumbs", between, 20.0f, "begin, value, end", "begin, value, end" },
        { "the lower thumb pushing the upper one", onLower, 130.0f, "begin, value, end", "begin, value, end" },
        { "a press on a thumb that does not move it", onUpper, 0.0f, "", "begin, end" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const LoadedDocument loaded (pair);
        auto editor = loaded.openStandardEditor();
        auto* range = findRange (*editor, loaded, "lo");
        ASSERT_NE (range, nullptr);
        auto& slider = range->getSlider();
        ASSERT_EQ (slider.getWidth(), 200);
        const auto before = std::pair { slider.getMinValue(), slider.getMaxValue() };

        HostTest::HostRecorder lower (*loaded.processor, range->getName() + "_min");
        HostTest::HostRecorder upper (*loaded.processor, range->getName() + "_max");

        const auto lowerAt = slider.getPositionOfValue (before.first);
        const auto upperAt = slider.getPositionOfValue (before.second);
        const auto press = c.press == onLower ? lowerAt : c.press == onUpper ? upperAt : (lowerAt + upperAt) / 2.0f;

        slider.mouseDown (sliderEvent (slider, press, press));

        for (int step = 1; step <= 4; ++step)
            slider.mouseDrag (sliderEvent (slider, press + c.distance * static_cast<float> (step) / 4.0f, press));

        slider.mouseUp (sliderEvent (slider, press + c.distance, press));
        EditorTest::dispatchPendingMessages();

        EXPECT_EQ (heard (lower), c.lower);
        EXPECT_EQ (heard (upper), c.upper);

        // What moved reached its channel; the other channel kept its value.
        loaded.processor->applyPendingParameterWrites();
        EXPECT_NEAR (loaded.getControl ("lo"), slider.getMinValue(), 1e-6);
        EXPECT_NEAR (loaded.getControl ("hi"), slider.getMaxValue(), 1e-6);
        EXPECT_EQ (juce::String (c.lower).contains ("value"), slider.getMinValue() != before.first);
        EXPECT_EQ (juce::String (c.upper).contains ("value"), slider.getMaxValue() != before.second);
    }
}

// A `minValue` or `maxValue` from the tree (the host, the orchestra, a
// restore) moves its thumb and writes nothing: it used to write its channel
// back, which put an older value after the host's newer one. A thumb the
// tree moved is not taken for a user's move by the next drag.
TEST (RangeSliderWidget, ATreeValueMovesItsThumbAndWritesNothing)
{
    {
        const LoadedDocument loaded (pair);
        auto editor = loaded.openStandardEditor();
        auto* range = findRange (*editor, loaded, "lo");
        ASSERT_NE (range, nullptr);
        auto& slider = range->getSlider();
        HostTest::HostRecorder lower (*loaded.processor, range->getName() + "_min");
        HostTest::HostRecorder upper (*loaded.processor, range->getName() + "_max");

        ASSERT_TRUE (loaded.processor->writeWidgetChannel ("lo", 0.25));
        ASSERT_TRUE (loaded.processor->writeWidgetChannel ("hi", 0.9));
        loaded.setWidgetProperty (range->getName(), ids::minvalue, 0.4);
        loaded.setWidgetProperty (range->getName(), ids::maxvalue, 0.8);
        EditorTest::dispatchPendingMessages();
        loaded.processor->applyPendingParameterWrites();

        EXPECT_NEAR (slider.getMinValue(), 0.4, 1e-6);
        EXPECT_NEAR (slider.getMaxValue(), 0.8, 1e-6);
        EXPECT_EQ (loaded.getControl ("lo"), 0.25);
        EXPECT_EQ (loaded.getControl ("hi"), 0.9);
        EXPECT_TRUE (lower.events.isEmpty()) << lower.events.joinIntoString (", ");
        EXPECT_TRUE (upper.events.isEmpty()) << upper.events.joinIntoString (", ");

        // The upper thumb (now at 160 pixels) dragged: the lower one, which
        // the tree moved, is not sent.
        slider.mouseDown (sliderEvent (slider, 160.0f, 160.0f));
        slider.mouseDrag (sliderEvent (slider, 180.0f, 160.0f));
        slider.mouseUp (sliderEvent (slider, 180.0f, 160.0f));
        loaded.processor->applyPendingParameterWrites();

        EXPECT_TRUE (lower.events.isEmpty()) << lower.events.joinIntoString (", ");
        EXPECT_EQ (heard (upper), "begin, value, end");
        EXPECT_EQ (loaded.getControl ("lo"), 0.25);
        EXPECT_NEAR (loaded.getControl ("hi"), slider.getMaxValue(), 1e-6);
    }

    {
        const LoadedDocument loaded ("form size(240, 100)\n"
                                     "hrange bounds(10, 10, 200, 30) channel(\"solo\") range(0, 1, 0.2:0.6, 1, 0.01)");
        auto editor = loaded.openStandardEditor();
        auto* range = findRange (*editor, loaded, "solo");
        ASSERT_NE (range, nullptr);
        ASSERT_TRUE (loaded.processor->writeWidgetChannel ("solo", -1.0));

        loaded.setWidgetProperty (range->getName(), ids::maxvalue, 0.8);
        EXPECT_NEAR (range->getSlider().getMaxValue(), 0.8, 1e-6);
        EXPECT_EQ (loaded.getControl ("solo"), -1.0);
    }
}

TEST (RangeSliderWidget, BubbleShowsBothValuesExceptInALegacyForm)
{
    struct Case
    {
        const char* form;
        const char* attributes;
        const char* bubble; // null: no bubble
        bool popupEnabled;
    };

    const Case cases[] {
        { "form size(240, 100)", "popupPrefix(\"v \")", "lo: v 0.20\nhi: v 0.60", true },
        { "form size(240, 100)", "popupText(\"Band\")", "Band", true },
        { "form size(240, 100)", "popupText(\"0\") popupPrefix(\"v \")", nullptr, false },
        { "form size(240, 100)", "", nullptr, false },
        { "form size(240, 100) style(\"legacy\")", "popupPrefix(\"v \")", nullptr, false },
        // A disabled slider shows none.
        { "form size(240, 100)", "popupPrefix(\"v \") active(0)", nullptr, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.form) + " " + c.attributes);
        const LoadedDocument loaded (juce::String (c.form) + "\nhrange bounds(10, 10, 200, 30) channel(\"lo\", \"hi\") "
                                     "range(0, 1, 0.2:0.6, 1, 0.01) " + c.attributes);
        auto editor = loaded.openStandardEditor();
        editor->setVisible (true);
        auto* range = findRange (*editor, loaded, "lo");
        ASSERT_NE (range, nullptr);

        range->getSlider().mouseEnter (sliderEvent (range->getSlider(), 5.0f, 5.0f));
        EXPECT_EQ (range->isPopupEnabled(), c.popupEnabled);
        EXPECT_EQ (range->getBubbleText(), c.bubble != nullptr ? juce::String (c.bubble) : juce::String());
    }
}

TEST (RangeSliderWidget, CaptionSitsBesideOrBelowTheTrack)
{
    {
        const LoadedDocument loaded ("form size(240, 100)\nvrange bounds(10, 10, 40, 80) channel(\"lo\", \"hi\") "
                                     "range(0, 1, 0.2:0.6) text(\"Band\")");
        auto editor = loaded.openStandardEditor();
        auto* range = findRange (*editor, loaded, "lo");
        ASSERT_NE (range, nullptr);
        EXPECT_EQ (range->getSlider().getSliderStyle(), juce::Slider::TwoValueVertical);
        EXPECT_TRUE (range->getCaption().isVisible());
        EXPECT_EQ (range->getCaption().getBounds(), juce::Rectangle<int> (0, 60, 40, 20));
        EXPECT_EQ (range->getSlider().getBounds(), juce::Rectangle<int> (0, 4, 40, 60));
    }

    {
        const LoadedDocument loaded ("form size(240, 100)\nhrange bounds(10, 10, 200, 30) channel(\"lo\", \"hi\") "
                                     "range(0, 1, 0.2:0.6) text(\"Band\") colour(255, 0, 0) trackerColour(0, 0, 255)");
        auto editor = loaded.openStandardEditor();
        auto* range = findRange (*editor, loaded, "lo");
        ASSERT_NE (range, nullptr);
        const auto labelWidth = range->getCaption().getWidth();
        EXPECT_GT (labelWidth, 10);
        EXPECT_EQ (range->getSlider().getX(), labelWidth);
        EXPECT_NEAR (range->getSlider().getWidth(), 200 - 1.1 * labelWidth, 1.5);

        const auto snapshot = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (snapshot, "range-slider");
        EXPECT_FALSE (DrawingTest::isBlank (snapshot));
        EXPECT_GT (DrawingTest::countPixels (snapshot, DrawingTest::isMostlyRed), 10);
    }
}

TEST (RangeSliderWidget, DefaultLookDrawsTheTrackBesideTheRange)
{
    // On the form's default colour, the track shows outside the selected
    // range too: darker than the form, lighter than the selection.
    for (const auto* line : { "hrange bounds(10, 10, 200, 40) channel(\"lo\", \"hi\") range(0, 1, 0.3:0.5, 1, 0.01)",
                              "vrange bounds(10, 10, 40, 200) channel(\"lo\", \"hi\") range(0, 1, 0.3:0.5, 1, 0.01)" })
    {
        SCOPED_TRACE (line);
        const LoadedDocument loaded ("form size(240, 240)\n" + juce::String (line));
        auto editor = loaded.openStandardEditor();
        auto* range = findRange (*editor, loaded, "lo");
        ASSERT_NE (range, nullptr);
        const auto snapshot = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (snapshot, juce::String ("range-slider-track-") + line[0]);

        const auto form = snapshot.getPixelAt (230, 230);
        const auto bounds = range->getBounds();
        const auto vertical = bounds.getHeight() > bounds.getWidth();
        // Along the middle of the track, from the far end of the range to
        // beyond the upper thumb.
        const auto trackAt = [&] (float share)
        {
            return vertical ? juce::Point<int> (bounds.getCentreX(), bounds.getBottom() - juce::roundToInt (share * bounds.getHeight()))
                            : juce::Point<int> (bounds.getX() + juce::roundToInt (share * bounds.getWidth()), bounds.getCentreY());
        };

        for (const auto share : { 0.8f, 0.9f })
        {
            const auto pixel = snapshot.getPixelAt (trackAt (share).x, trackAt (share).y);
            EXPECT_LT (pixel.getBrightness(), form.getBrightness() - 0.3f)
                << share << ": " << DrawingTest::describe (pixel) << " on " << DrawingTest::describe (form);
        }
    }
}
