// The range slider: dragging both values from between the thumbs, tree
// values that write only their own channel, the bubble and the caption.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristRangeSlider.h"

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

// A tree value used to write both channels (rolling the other back to the
// tree's older value), and a one-channel widget wrote to channel "".
TEST (RangeSliderWidget, TreeValueWritesOnlyItsOwnChannelWhenCompiled)
{
    {
        const LoadedDocument loaded (pair);
        ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
        auto editor = loaded.openStandardEditor();
        auto* range = findRange (*editor, loaded, "lo");
        ASSERT_NE (range, nullptr);

        ASSERT_TRUE (loaded.processor->writeWidgetChannel ("hi", 0.9));
        loaded.setWidgetProperty (range->getName(), ids::minvalue, 0.4);
        EXPECT_NEAR (range->getSlider().getMinValue(), 0.4, 1e-6);
        EXPECT_NEAR (loaded.getControl ("lo"), 0.4, 1e-6);
        EXPECT_EQ (loaded.getControl ("hi"), 0.9);

        ASSERT_TRUE (loaded.processor->writeWidgetChannel ("lo", 0.1));
        loaded.setWidgetProperty (range->getName(), ids::maxvalue, 0.8);
        EXPECT_NEAR (loaded.getControl ("hi"), 0.8, 1e-6);
        EXPECT_EQ (loaded.getControl ("lo"), 0.1);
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

    {
        const LoadedDocument loaded (pair, "instr 1\nnot an opcode\nendin");
        ASSERT_NE (loaded.processor->inspect().compileResult(), 0);
        auto editor = loaded.openStandardEditor();
        auto* range = findRange (*editor, loaded, "lo");
        ASSERT_NE (range, nullptr);

        loaded.setWidgetProperty (range->getName(), ids::minvalue, 0.4);
        EXPECT_NEAR (range->getSlider().getMinValue(), 0.4, 1e-6);
        EXPECT_EQ (loaded.getControl ("lo"), 0.0);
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
