// The number box: caption layout by `align`, the text box font, velocity
// dragging, the bar's corners, and values from the tree that reach the
// slider without reaching the host (the range slider's too).

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "HostRecorder.h"
#include "VorristNumberSlider.h"
#include "WindowInput.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

VorristNumberSlider* findNumberBox (const VorristPluginEditor& editor, const LoadedDocument& loaded,
                                    const juce::String& channel)
{
    return EditorTest::findWidgetOf<VorristNumberSlider> (
        editor, W::getStringProp (loaded.findWidget (channel), ids::name));
}

struct LayoutCase
{
    const char* attributes;
    juce::Rectangle<int> caption;
    juce::Rectangle<int> slider;
};
} // namespace

TEST (NumberBoxWidget, CaptionAndBarAreLaidOutByAlign)
{
    const LayoutCase cases[] {
        { "text(\"Gain\") align(\"above\")", { 0, 0, 60, 18 }, { 0, 20, 60, 20 } },
        { "text(\"Gain\") align(\"below\")", { 0, 20, 60, 20 }, { 0, 0, 60, 18 } },
        { "text(\"Gain\") align(\"left\")", { 0, 0, 30, 40 }, { 30, 0, 30, 40 } },
        { "text(\"Gain\") align(\"right\")", { 30, 0, 30, 40 }, { 0, 0, 30, 40 } },
        // No caption: the bar fills the widget whatever `align` says.
        { "text(\"\") align(\"left\")", {}, { 0, 0, 60, 40 } },
        // An unknown word (compared case-sensitively) places nothing.
        { "text(\"Gain\") align(\"Above\")", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const LoadedDocument loaded ("form size(200, 100)\nnslider bounds(10, 10, 60, 40) channel(\"n\") range(0, 1, 0.5) "
                                     + juce::String (c.attributes));
        auto editor = loaded.openStandardEditor();
        auto* box = findNumberBox (*editor, loaded, "n");
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getCaption().getBounds(), c.caption);
        EXPECT_EQ (box->getSlider().getBounds(), c.slider);
    }
}

TEST (NumberBoxWidget, TextSetLaterChangesTheCaptionButGivesItNoRoom)
{
    const LoadedDocument loaded ("form size(200, 100)\nnslider bounds(10, 10, 60, 40) channel(\"n\") align(\"above\")");
    auto editor = loaded.openStandardEditor();
    auto* box = findNumberBox (*editor, loaded, "n");
    ASSERT_NE (box, nullptr);

    loaded.setWidgetProperty (box->getName(), ids::text, "Two\\nlines");
    EXPECT_EQ (box->getCaption().getText(), "Two\nlines");
    EXPECT_EQ (box->getSlider().getBounds(), juce::Rectangle<int> (0, 0, 60, 40));
}

TEST (NumberBoxWidget, FontSizeVelocityAndRangeComeFromTheLine)
{
    struct Case
    {
        const char* attributes;
        int fontSize;
        bool velocityMode;
    };

    const Case cases[] {
        { "fontSize(-1)", 20, false },
        { "fontSize(14) velocity(1)", 14, true },
        { "velocity(0.5)", 20, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const LoadedDocument loaded ("form size(200, 100)\nnslider bounds(0, 0, 60, 30) channel(\"n\") "
                                     "range(0, 10, 2.5, 1, 0.5) valuePostfix(\" dB\") "
                                     + juce::String (c.attributes));
        auto editor = loaded.openStandardEditor();
        auto* box = findNumberBox (*editor, loaded, "n");
        ASSERT_NE (box, nullptr);
        auto& slider = box->getSlider();

        EXPECT_EQ (box->getSliderLookAndFeel().fontSize, c.fontSize);
        EXPECT_EQ (slider.getVelocityBasedMode(), c.velocityMode);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBarVertical);
        EXPECT_EQ (slider.getName(), box->getName());
        EXPECT_DOUBLE_EQ (slider.getValue(), 2.5);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), 10.0);
        EXPECT_DOUBLE_EQ (slider.getInterval(), 0.5);
        EXPECT_EQ (slider.getTextFromValue (2.5), "2.5 dB");
    }
}

// A host parameter moved while the tree lags behind (polling mode writes
// no tree): opening the editor must not hand the tree's old value back.
TEST (NumberBoxWidget, OpeningTheEditorReportsNothingToTheHost)
{
    struct Case
    {
        const char* line;
        const char* channel;
        const char* parameterSuffix;
    };

    const Case cases[] {
        { "nslider bounds(0, 0, 60, 30) channel(\"gain\") range(0, 1, 0.5, 1, 0.01)", "gain", "" },
        { "hrange bounds(0, 0, 160, 30) channel(\"lo\", \"hi\") range(0, 1, 0.2:0.6, 1, 0.01)", "lo", "_min" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const LoadedDocument loaded ("form size(200, 100) guiMode(\"polling\")\n" + juce::String (c.line));
        ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
        const auto name = W::getStringProp (loaded.findWidget (c.channel), ids::name) + c.parameterSuffix;
        auto* parameter = loaded.processor->findVorristParameter (name);
        ASSERT_NE (parameter, nullptr);
        parameter->hostParameter->setValue (0.4f);
        loaded.processor->applyPendingParameterWrites();
        ASSERT_NEAR (loaded.getControl (c.channel), 0.4, 1e-6);

        HostTest::HostRecorder host (*loaded.processor, name);

        for (int opening = 0; opening < 2; ++opening)
        {
            auto editor = loaded.openStandardEditor();
            EditorTest::dispatchPendingMessages();
            loaded.processor->applyPendingParameterWrites();
            editor.reset();
            EditorTest::dispatchPendingMessages();
        }

        EXPECT_NEAR (parameter->hostParameter->getValue(), 0.4f, 1e-6);
        EXPECT_NEAR (loaded.getControl (c.channel), 0.4, 1e-6);
        EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    }
}

TEST (NumberBoxWidget, TreeValueMovesTheBarAndUserChangesReachTheHost)
{
    const LoadedDocument loaded ("form size(200, 100)\n"
                                 "nslider bounds(0, 0, 60, 30) channel(\"gain\") range(0, 1, 0.5, 1, 0.01)");
    auto editor = loaded.openStandardEditor();
    auto* box = findNumberBox (*editor, loaded, "gain");
    ASSERT_NE (box, nullptr);
    HostTest::HostRecorder host (*loaded.processor, box->getName());

    loaded.setWidgetProperty (box->getName(), ids::value, 0.734);
    EXPECT_NEAR (box->getSlider().getValue(), 0.73, 1e-6);
    EditorTest::dispatchPendingMessages();
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");

    box->getSlider().setValue (0.25, juce::sendNotificationSync);
    loaded.processor->applyPendingParameterWrites();
    EXPECT_NEAR (loaded.getControl ("gain"), 0.25, 1e-6);
    EXPECT_FALSE (host.events.isEmpty());
}

TEST (NumberBoxWidget, BarIsDrawnInItsColourWithTheCornersAsked)
{
    struct Case
    {
        const char* corners;
        bool cornerFilled;
    };

    for (const auto& c : { Case { "corners(0)", true }, Case { "corners(8)", false } })
    {
        SCOPED_TRACE (c.corners);
        const LoadedDocument loaded ("form size(100, 60) colour(0, 0, 0)\n"
                                     "nslider bounds(10, 10, 80, 40) channel(\"n\") range(0, 1, 0.5) colour(255, 0, 0) "
                                     "fontColour(255, 255, 255) fontSize(14) text(\"Level\") align(\"left\") "
                                     + juce::String (c.corners));
        auto editor = loaded.openStandardEditor();
        const auto snapshot = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (snapshot, juce::String ("numberbox-") + c.corners);

        EXPECT_FALSE (DrawingTest::isBlank (snapshot));
        // The bar takes the right half; its middle is red with the value
        // written over it in white.
        EXPECT_TRUE (DrawingTest::isMostlyRed (snapshot.getPixelAt (55, 20)));
        EXPECT_GT (DrawingTest::countPixels (snapshot.getClippedImage ({ 50, 10, 40, 40 }),
                                             [] (juce::Colour p) { return p.getBrightness() > 0.9f && p.getSaturation() < 0.2f; }),
                   5);
        // Just inside the text box's one-pixel outline.
        EXPECT_EQ (DrawingTest::isMostlyRed (snapshot.getPixelAt (51, 11)), c.cornerFilled);
    }
}

// Number boxes as documents give them: the number in a font that fits its
// bar (no ink in the bar's top and bottom rows), in a colour that stands out
// from the bar, and the caption in `textColour`.
TEST (NumberBoxWidget, TheNumberFitsItsBarAndStandsOut)
{
    struct Case
    {
        const char* attributes;
        int fontSize;
        juce::Colour ink; // of the number, as drawn
    };

    const juce::Colour whitesmoke (0xfff5f5f5);
    const Case cases[] {
        // A caption below leaves the bar 20 high: the number is not the
        // widget's height less 10 (35) but fits the bar.
        { "bounds(0, 0, 120, 45) align(\"below\") colour(200, 200, 200) textColour(0, 0, 0) text(\"Freq\")", 12, juce::Colours::black },
        { "bounds(0, 0, 120, 45) align(\"below\") colour(200, 200, 200) textColour(0, 0, 0)", 35, juce::Colours::black },
        { "bounds(0, 0, 100, 22)", 12, whitesmoke },
        { "bounds(0, 0, 100, 30)", 20, whitesmoke },
        { "bounds(0, 0, 100, 22) fontSize(40)", 20, whitesmoke },
        { "bounds(0, 0, 100, 30) colour(20, 20, 20) fontColour(40, 40, 40)", 20, juce::Colours::white },
        { "bounds(0, 0, 100, 30) colour(255, 255, 0) fontColour(0, 0, 255)", 20, juce::Colours::blue },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const LoadedDocument loaded ("form size(200, 100) colour(0, 0, 0)\nnslider channel(\"n\") range(20, 20000, 440, 1, 0.01) "
                                     + juce::String (c.attributes));
        auto editor = loaded.openStandardEditor();
        auto* box = findNumberBox (*editor, loaded, "n");
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getSliderLookAndFeel().fontSize, c.fontSize);

        const auto drawn = DrawingTest::render (*box);
        DrawingTest::keepSnapshot (drawn, "nslider-readable-" + juce::String (&c - cases));
        const auto bar = box->getSlider().getBounds();
        const auto barColour = drawn.getPixelAt (bar.getX() + 4, bar.getCentreY());
        // Pixels much nearer the number's colour than the bar's.
        const auto distance = [] (juce::Colour a, juce::Colour b)
        { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
        const auto isInk = [&] (juce::Colour pixel) { return distance (pixel, c.ink) * 3 < distance (pixel, barColour); };

        EXPECT_GT (DrawingTest::countPixels (drawn.getClippedImage (bar), isInk), 20) << "number in " << DrawingTest::describe (c.ink)
                                                                                    << " on " << DrawingTest::describe (barColour);
        // Inside the box's one-pixel outline.
        const auto inner = bar.reduced (2, 1);
        EXPECT_EQ (DrawingTest::countPixels (drawn.getClippedImage (inner.withHeight (1)), isInk), 0) << "cut at the top";
        EXPECT_EQ (DrawingTest::countPixels (drawn.getClippedImage (inner.withTop (inner.getBottom() - 1)), isInk), 0)
            << "cut at the bottom";

        if (box->getCaption().isVisible() && box->getCaption().getHeight() > 0)
        {
            EXPECT_EQ (box->getCaption().findColour (juce::Label::textColourId), juce::Colours::black);
        }
    }
}

// Captioned number boxes as low as documents make them: a box too low to
// stack caption and bar puts the caption beside the bar, so both are drawn
// at least 8 pixels tall; higher boxes stack as `align` says. A click opens
// the bar for typing, and the value (selected at first) and the typed digits
// stand out from the dark bar, also after a change of the box's properties.
TEST (NumberBoxWidget, LowCaptionedBoxesAndTypedValuesAreReadable)
{
    struct Case
    {
        int height;
        const char* align;
        bool stacked;
    };

    const Case cases[] {
        { 16, "above", false }, { 16, "below", false }, { 20, "above", false },
        { 20, "below", false }, { 30, "above", true },  { 40, "below", true },
    };

    const juce::Colour bar (40, 40, 40);
    const auto isCaptionInk = [] (juce::Colour p) { return p.getBrightness() > 0.5f; };
    const auto isNumberInk = [bar] (juce::Colour p) { return std::abs (p.getBrightness() - bar.getBrightness()) > 0.4f; };

    for (const auto& c : cases)
    {
        const auto line = "nslider bounds(10, 10, 120, " + juce::String (c.height) + ") channel(\"n\") range(0, 1000, 440, 1, 1) "
                          "text(\"Freq\") align(\"" + c.align + "\") colour(40, 40, 40) fontColour(245, 245, 245) textColour(220, 220, 220)";
        SCOPED_TRACE (line);
        const LoadedDocument loaded ("form size(200, 100) colour(0, 0, 0)\n" + line);
        auto editor = loaded.openStandardEditor();
        auto* box = findNumberBox (*editor, loaded, "n");
        ASSERT_NE (box, nullptr);
        const auto caption = box->getCaption().getBounds();
        const auto slider = box->getSlider().getBounds();

        EXPECT_EQ (caption.getY() != slider.getY(), c.stacked) << caption.toString() << " " << slider.toString();
        EXPECT_FALSE (caption.intersects (slider));
        // Before the bar for "above", after it for "below".
        EXPECT_EQ (caption.getY() < slider.getY() || caption.getX() < slider.getX(), juce::String (c.align) == "above");

        const auto drawn = DrawingTest::render (*box);
        DrawingTest::keepSnapshot (drawn, "nslider-low-" + juce::String (c.height) + "-" + c.align);
        EXPECT_GE (DrawingTest::areaWhere (drawn, caption, isCaptionInk).getHeight(), 8) << "caption";
        EXPECT_GE (DrawingTest::areaWhere (drawn, slider.reduced (2, 1), isNumberInk).getHeight(), 8) << "number";

        // Typing, through the window, after the orchestra has changed the
        // box (which hands the selection the bar's colour).
        loaded.setWidgetProperty (box->getName(), ids::popuptext, "Frequency");
        WindowInput window (*editor);
        window.click (window.centreOf (box->getSlider()));
        auto* field = [box]() -> juce::TextEditor*
        {
            for (auto* child : box->getSlider().getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label->getCurrentTextEditor();

            return nullptr;
        }();
        ASSERT_NE (field, nullptr) << "a click opens the bar for typing";
        ASSERT_EQ (field->getHighlightedText(), "440");

        const auto barArea = editor->getLocalArea (&box->getSlider(), box->getSlider().getLocalBounds().reduced (2, 1));
        const auto selected = EditorTest::snapshotOf (*editor).getClippedImage (barArea);
        DrawingTest::keepSnapshot (selected, "nslider-low-selected-" + juce::String (c.height) + "-" + c.align);
        // The selected value stands out from the selection as drawn (inside
        // the field's focus outline).
        const auto highlight = bar.overlaidWith (field->findColour (juce::TextEditor::backgroundColourId))
                                   .overlaidWith (field->findColour (juce::TextEditor::highlightColourId));
        EXPECT_GT (DrawingTest::countPixels (selected.getClippedImage (selected.getBounds().reduced (3, 2)),
                                             [highlight] (juce::Colour p)
                                             { return std::abs (p.getBrightness() - highlight.getBrightness()) > 0.4f; }),
                   20)
            << "the selected value on " << DrawingTest::describe (highlight);

        window.type ("55");
        const auto typed = EditorTest::snapshotOf (*editor).getClippedImage (barArea.reduced (3, 2));
        DrawingTest::keepSnapshot (typed, "nslider-low-typed-" + juce::String (c.height) + "-" + c.align);
        EXPECT_GT (DrawingTest::countPixels (typed, [] (juce::Colour p) { return p.getBrightness() > 0.8f; }), 20)
            << "the light digits typed on the dark bar";

        window.key (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (box->getSlider().getValue(), 55.0);
    }
}
