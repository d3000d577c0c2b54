// The encoder: one step per drag event whatever its length, the limits that
// drags, the wheel and typed values keep, the double click, the bubble, the
// layout, and channel writes only while the document compiles.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristEncoder.h"
#include "WindowInput.h"

namespace
{
namespace ids = VorristIdentifierIds;
using EditorTest::LoadedDocument;

const juce::String form ("form size(200, 120)\n");

// A mouse event on the encoder at y, for a press made at pressY.
juce::MouseEvent mouseAt (VorristEncoder& encoder, float y, float pressY, int clicks = 1)
{
    return EditorTest::makeDragEvent (encoder, { 30.0f, y }, { 30.0f, pressY }, clicks);
}

// A press at pressY, then one drag event at each y.
void drag (VorristEncoder& encoder, float pressY, std::initializer_list<float> ys)
{
    encoder.mouseDown (mouseAt (encoder, pressY, pressY));

    for (const auto y : ys)
        encoder.mouseDrag (mouseAt (encoder, y, pressY));
}

void wheel (VorristEncoder& encoder, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    encoder.mouseWheelMove (mouseAt (encoder, 30.0f, 30.0f), details);
}

// A loaded document with one encoder on channel "e" and its open editor.
struct ShownEncoder
{
    explicit ShownEncoder (const juce::String& attributes, const juce::String& instrument = "instr 1\nendin")
        : loaded (form + "encoder bounds(10, 10, 60, 60) channel(\"e\") " + attributes, instrument),
          editor (loaded.openStandardEditor()),
          encoder (EditorTest::findWidgetOf<VorristEncoder> (*editor, "e"))
    {
    }

    float channel() const { return static_cast<float> (loaded.getControl ("e")); }

    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
    VorristEncoder* encoder;
};
} // namespace

TEST (EncoderWidget, EachDragEventMakesOneRoundedStepInItsDirection)
{
    ShownEncoder shown ("range(0, 1, 0.1, 1, 0.2)");
    ASSERT_EQ (shown.loaded.processor->inspect().compileResult(), 0);
    ASSERT_NE (shown.encoder, nullptr);
    auto& encoder = *shown.encoder;

    // Several pixels per event, upward: exactly one step each.
    encoder.mouseDown (mouseAt (encoder, 40.0f, 40.0f));
    const float expected[] { 0.3f, 0.5f, 0.7f };
    const float ys[] { 35.0f, 28.0f, 20.0f };

    for (int i = 0; i < 3; ++i)
    {
        encoder.mouseDrag (mouseAt (encoder, ys[i], 40.0f));
        EXPECT_EQ (shown.channel(), expected[i]);
    }

    EXPECT_EQ (encoder.getValueLabel().getText(), "0.700");
    EXPECT_FLOAT_EQ (encoder.getRotation(), -150.0f);

    // The same offset again makes no step; back down makes one.
    encoder.mouseDrag (mouseAt (encoder, 20.2f, 40.0f));
    EXPECT_EQ (shown.channel(), 0.7f);
    encoder.mouseDrag (mouseAt (encoder, 24.0f, 40.0f));
    EXPECT_EQ (shown.channel(), 0.5f);

    // A new gesture downward steps down from its own press point.
    drag (encoder, 10.0f, { 14.0f });
    EXPECT_EQ (shown.channel(), 0.3f);
}

TEST (EncoderWidget, LimitsOfDragsWheelAndTypedValues)
{
    struct Case
    {
        const char* limits;
        float afterDrag;
    };

    // From 0.9 one upward drag step of 0.2; `max` on the line sets
    // `maxenabled`.
    for (const auto& c : { Case { "", 1.1f }, Case { "max(1)", 1.0f } })
    {
        SCOPED_TRACE (c.limits);
        ShownEncoder shown (juce::String ("range(0, 1, 0.9, 1, 0.2) ") + c.limits);
        ASSERT_NE (shown.encoder, nullptr);

        drag (*shown.encoder, 40.0f, { 30.0f });
        EXPECT_EQ (shown.channel(), c.afterDrag);

        // The wheel stops at the maximum whatever the flag says, and
        // rewrites the value label.
        wheel (*shown.encoder, 0.0f);
        EXPECT_EQ (shown.channel(), 1.0f);
        EXPECT_EQ (shown.encoder->getValueLabel().getText(), "1.000");
        wheel (*shown.encoder, -1.0f);
        EXPECT_FLOAT_EQ (shown.channel(), 0.8f);
    }

    struct Typed
    {
        const char* text;
        float value;
        const char* shown;
    };

    const Typed typed[] {
        { "999", 1.0f, "1.000 Hz" },
        { "abc", 0.0f, "0.000 Hz" },
        { "-3", 0.0f, "0.000 Hz" },
        { "0.25", 0.25f, "0.250 Hz" },
    };

    ShownEncoder shown ("range(0, 1, 0.1, 1, 0.2) valuePostfix(\" Hz\") valueTextBox(1)");
    ASSERT_NE (shown.encoder, nullptr);
    drag (*shown.encoder, 40.0f, { 30.0f });
    ASSERT_NE (shown.encoder->getRotation(), 0.0f);

    for (const auto& t : typed)
    {
        SCOPED_TRACE (t.text);
        shown.encoder->getValueLabel().setText (t.text, juce::sendNotificationSync);
        EXPECT_EQ (shown.channel(), t.value);
        EXPECT_EQ (shown.encoder->getValueLabel().getText(), t.shown);
        EXPECT_EQ (shown.encoder->getRotation(), 0.0f);
    }
}

// A double click used to write 0 even where 0 lies outside the range.
TEST (EncoderWidget, DoubleClickRestoresTheStartingValueWithinTheRange)
{
    struct Case
    {
        const char* range;
        float restored;
    };

    for (const auto& c : { Case { "range(0, 1, 0.1, 1, 0.2)", 0.1f }, Case { "range(0.5, 1, 0.7, 1, 0.1)", 0.7f } })
    {
        SCOPED_TRACE (c.range);
        ShownEncoder shown (c.range);
        ASSERT_NE (shown.encoder, nullptr);
        drag (*shown.encoder, 40.0f, { 30.0f, 20.0f });
        ASSERT_NE (shown.channel(), c.restored);

        shown.encoder->mouseDown (mouseAt (*shown.encoder, 40.0f, 40.0f, 2));
        EXPECT_EQ (shown.channel(), c.restored);
        EXPECT_EQ (shown.encoder->getRotation(), 0.0f);
        EXPECT_EQ (shown.encoder->getValueLabel().getText(), juce::String (c.restored, 3));
    }
}

TEST (EncoderWidget, WithoutACompiledDocumentItMovesButWritesNothing)
{
    ShownEncoder shown ("range(0, 1, 0.1, 1, 0.2)", "instr 1\nnot an opcode\nendin");
    ASSERT_NE (shown.loaded.processor->inspect().compileResult(), 0);
    ASSERT_NE (shown.encoder, nullptr);

    drag (*shown.encoder, 40.0f, { 30.0f });
    wheel (*shown.encoder, 1.0f);
    shown.encoder->getValueLabel().setText ("0.9", juce::sendNotificationSync);
    shown.encoder->mouseDown (mouseAt (*shown.encoder, 40.0f, 40.0f, 2));

    EXPECT_EQ (shown.encoder->getCurrentValue(), 0.1f);
    EXPECT_EQ (shown.channel(), 0.0f);
}

TEST (EncoderWidget, TreeValueUpdatesOnlyTheLabel)
{
    ShownEncoder shown ("range(0, 1, 0.1, 1, 0.2) valueTextBox(1)");
    ASSERT_NE (shown.encoder, nullptr);
    drag (*shown.encoder, 40.0f, { 30.0f });
    const auto rotation = shown.encoder->getRotation();

    shown.loaded.setWidgetProperty ("e", ids::value, 0.6);
    EXPECT_EQ (shown.encoder->getValueLabel().getText(), "0.600");
    EXPECT_EQ (shown.encoder->getCurrentValue(), 0.6f);
    EXPECT_EQ (shown.encoder->getRotation(), rotation);
    EXPECT_EQ (shown.channel(), 0.3f);
}

TEST (EncoderWidget, BubbleShowsTheValueUnlessTurnedOff)
{
    struct Case
    {
        const char* attributes;
        const char* bubble; // null: no bubble
    };

    const Case cases[] {
        { "popupText(\"0\")", nullptr },
        { "valueTextBox(1)", nullptr },
        { "valueTextBox(0)", "e: 0.3" },
        // The places follow the range's increment.
        { "valueTextBox(1) popupPrefix(\"at \") popupPostfix(\"!\")", "at 0.3!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        ShownEncoder shown (juce::String ("range(0, 1, 0.1, 1, 0.2) ") + c.attributes);
        ASSERT_NE (shown.encoder, nullptr);
        shown.editor->setVisible (true);

        drag (*shown.encoder, 40.0f, { 30.0f });
        EXPECT_EQ (shown.encoder->isBubbleEnabled(), c.bubble != nullptr);
        EXPECT_EQ (shown.encoder->getBubble().isVisible(), c.bubble != nullptr);

        if (c.bubble != nullptr)
        {
            EXPECT_EQ (shown.encoder->getBubbleText(), c.bubble);
        }
    }
}

TEST (EncoderWidget, DisabledEncoderShowsNoBubble)
{
    ShownEncoder shown ("range(0, 1, 0.1, 1, 0.2) active(0)");
    ASSERT_NE (shown.encoder, nullptr);
    shown.editor->setVisible (true);
    ASSERT_TRUE (shown.encoder->isBubbleEnabled());

    shown.encoder->mouseEnter (mouseAt (*shown.encoder, 30.0f, 30.0f));
    EXPECT_FALSE (shown.encoder->getBubble().isVisible());
    EXPECT_TRUE (shown.encoder->getBubbleText().isEmpty());
}

TEST (EncoderWidget, LabelsAndDialArePlacedByTextAndValueBox)
{
    struct Case
    {
        const char* attributes;
        bool captionShown;
        bool valueShown;
        juce::Rectangle<float> dial;
    };

    // The encoder is 60 × 60.
    const Case cases[] {
        { "valueTextBox(0)", false, false, { 0, 0, 60, 60 } },
        { "valueTextBox(1)", false, true, { 0, 0, 40, 40 } },
        { "text(\"Cut\") valueTextBox(-1)", false, false, { 0, 0, 60, 60 } },
        { "text(\"Cut\") valueTextBox(0)", true, false, { 10, 0, 40, 40 } },
        { "text(\"Cut\") valueTextBox(1)", true, true, { 20, 20, 20, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        ShownEncoder shown (juce::String ("range(0, 1, 0.1, 1, 0.2) ") + c.attributes);
        ASSERT_NE (shown.encoder, nullptr);
        auto& caption = shown.encoder->getCaptionLabel();
        auto& value = shown.encoder->getValueLabel();

        EXPECT_EQ (caption.isVisible(), c.captionShown);
        EXPECT_EQ (value.isVisible(), c.valueShown);
        EXPECT_EQ (shown.encoder->getDialArea(), c.dial);

        if (c.captionShown)
        {
            EXPECT_EQ (caption.getText(), "Cut");
        }

        if (c.valueShown)
        {
            // Along the bottom, centred.
            const auto box = value.getBounds();
            EXPECT_EQ (box.getBottom(), 60);
            EXPECT_EQ (box.getHeight(), 15);
            EXPECT_NEAR (box.getCentreX(), 30, 1);
        }
    }
}

TEST (EncoderWidget, ValueBoxShowsTheWholeValue)
{
    struct Case
    {
        int width;
        const char* attributes;
        const char* shown;
        int boxWidth; // 0: any width within the encoder
    };

    const Case cases[] {
        { 80, "range(0, 1, 0.2, 1, 0.1)", "0.200", 0 },
        { 80, "range(-100, 100, -100, 1, 1)", "-100.000", 0 },
        { 60, "range(0, 1, 0.5, 1, 0.1) valuePostfix(\" Hz\")", "0.500 Hz", 0 },
        // Three decimals where they fit; where not, fewer, down to those of
        // the increment; a finer increment shows all of its decimals.
        { 60, "range(0, 1000000, 999999, 1, 1)", "999999.00", 0 },
        { 50, "range(0, 1000000, 999999, 1, 1)", "999999.0", 0 },
        { 44, "range(0, 1000000, 999999, 1, 1)", "999999", 0 },
        { 80, "range(0, 1, 0.5, 1, 0.0001)", "0.5000", 0 },
        // Where a third of the width holds the text, the box keeps that width.
        { 180, "range(0, 1, 0.2, 1, 0.1)", "0.200", 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " " + c.attributes);
        const auto size = juce::String (c.width);
        const LoadedDocument loaded ("form size(200, 200)\nencoder bounds(0, 0, " + size + ", " + size
                                     + ") channel(\"e\") valueTextBox(1) " + c.attributes);
        auto editor = loaded.openStandardEditor();
        auto* encoder = EditorTest::findWidgetOf<VorristEncoder> (*editor, "e");
        ASSERT_NE (encoder, nullptr);
        auto& value = encoder->getValueLabel();
        DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "encoder-value-" + size);

        EXPECT_EQ (value.getText(), c.shown);
        EXPECT_EQ (DrawingTest::drawnLabelText (value), c.shown);
        EXPECT_TRUE (encoder->getLocalBounds().contains (value.getBounds())) << value.getBounds().toString();

        if (c.boxWidth > 0)
        {
            EXPECT_EQ (value.getWidth(), c.boxWidth);
        }

        // A value from the tree that needs more room still shows whole.
        loaded.setWidgetProperty ("e", ids::value, -12.25);
        EXPECT_EQ (DrawingTest::drawnLabelText (value), value.getText());
    }
}

TEST (EncoderWidget, DialIsDrawnLargeAndSmall)
{
    for (const auto* bounds : { "bounds(10, 10, 60, 60)", "bounds(10, 10, 28, 28)" })
    {
        SCOPED_TRACE (bounds);
        const LoadedDocument loaded ("form size(100, 100) colour(0, 0, 0)\nencoder channel(\"e\") " + juce::String (bounds)
                                     + " range(0, 1, 0.1, 1, 0.2) colour(0, 0, 255) trackerColour(255, 0, 0)");
        auto editor = loaded.openStandardEditor();
        const auto snapshot = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (snapshot, "encoder-" + juce::String (bounds).retainCharacters ("0123456789"));

        EXPECT_FALSE (DrawingTest::isBlank (snapshot));
        // The indicator, or the small dial's half-transparent pointer.
        EXPECT_GT (DrawingTest::countPixels (snapshot, [] (juce::Colour p) { return p.getRed() > 120 && p.getGreen() < 90; }),
                   5);
        EXPECT_GT (DrawingTest::countPixels (snapshot, [] (juce::Colour p) { return p.getBlue() > 150 && p.getRed() < 120; }),
                   20);
    }
}

// Through the window: after a drag or a wheel step, a click on the value
// box opens it with the keys; a value the host sends back meanwhile leaves
// it open, the typed digits are drawn readably on the box's black, and
// Return keeps the typed value.
TEST (EncoderWidget, AClickOnTheValueBoxAfterADragOrAWheelTakesTheKeys)
{
    for (const auto* worked : { "drag", "wheel" })
    {
        SCOPED_TRACE (worked);
        ShownEncoder shown ("range(0, 10, 1, 1, 1) valueTextBox(1) fontColour(160, 160, 160)");
        ASSERT_NE (shown.encoder, nullptr);
        auto& encoder = *shown.encoder;
        auto& box = encoder.getValueLabel();
        WindowInput window (*shown.editor);
        const auto dial = window.centreOf (encoder) - juce::Point<float> (0.0f, 10.0f);

        if (juce::String (worked) == "drag")
            window.drag (dial, dial - juce::Point<float> (0.0f, 4.0f));
        else
            window.wheel (dial, 1.0f);

        ASSERT_GT (encoder.getCurrentValue(), 1.0f);

        window.click (window.centreOf (box));
        auto* field = box.getCurrentTextEditor();
        ASSERT_NE (field, nullptr) << "the box opens";
        EXPECT_TRUE (field->hasKeyboardFocus (false)) << "with the keys";

        // The host's value comes back while the user types.
        shown.loaded.setWidgetProperty ("e", ids::value, encoder.getCurrentValue() + 1.0f);
        EditorTest::dispatchPendingMessages();
        ASSERT_EQ (box.getCurrentTextEditor(), field) << "still open";

        window.type ("7.5");
        EXPECT_EQ (field->getText(), "7.5");
        const auto snapshot = EditorTest::snapshotOf (*shown.editor);
        DrawingTest::keepSnapshot (snapshot, juce::String ("encoder-typing-") + worked);
        const auto inside = shown.editor->getLocalArea (&box, box.getLocalBounds()).reduced (2);
        EXPECT_GT (DrawingTest::countPixels (snapshot.getClippedImage (inside),
                                             [] (juce::Colour p) { return p.getBrightness() > 0.4f; }),
                   15)
            << "the typed digits stand out from the black box";

        window.key (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (box.getCurrentTextEditor(), nullptr);
        EXPECT_EQ (encoder.getCurrentValue(), 7.5f);
        EXPECT_EQ (box.getText(), "7.500");
        EXPECT_EQ (shown.channel(), 7.5f);
    }
}
