// The rotary, horizontal and vertical sliders: their layouts, the filmstrip
// frames, the picture thumb's snapped drag, and the slider in an editor (its
// bubble, the host parameter and channel, values from the tree, the look).

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "HostRecorder.h"
#include "VorristSlider.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;
using EditorTest::makeMouseEvent;
using Mode = VorristSlider::Mode;

// One layout case: the input and the area expected for each part. An empty optional means that the
// part must be absent, which is different from an area of zero size.
struct LayoutRow
{
    const char* name;
    VorristSlider::LayoutInput input;
    std::optional<juce::Rectangle<int>> label;
    std::optional<juce::Rectangle<float>> filmStrip;
    juce::Rectangle<int> slider;
    // The defaults let a row stop after the slider area when it expects neither a value box nor a
    // picture thumb.
    std::optional<juce::Rectangle<int>> valueBox = {};
    std::optional<juce::Rectangle<int>> thumb = {};
};

// Builds the input from positional values to keep the table rows short. The thumb size and the
// proportion keep their defaults here; imageInput fills them in.
VorristSlider::LayoutInput input (float w, float h, const char* kind, bool hasText, int box, Mode mode,
                                  float r1 = 0, float r2 = 0, float textWidth = 0)
{
    VorristSlider::LayoutInput in;
    in.width = w;
    in.height = h;
    in.kind = kind;
    in.hasText = hasText;
    in.textWidth = textWidth;
    in.valueTextBox = box;
    in.mode = mode;
    in.removeFrom1 = r1;
    in.removeFrom2 = r2;
    return in;
}

// The widget is 200 high and the thumb 40, so a vertical thumb has 160 pixels of travel. The row
// that uses this derives its expected position from those numbers.
VorristSlider::LayoutInput imageInput (const char* kind, double proportion)
{
    auto in = input (40, 200, kind, false, 0, Mode::image);
    in.thumbWidth = 20;
    in.thumbHeight = 40;
    in.proportion = proportion;
    return in;
}

// Finds the slider of the n-th widget line of a loaded document.
VorristSlider* sliderOf (const VorristPluginEditor& editor, const LoadedDocument& loaded, int child)
{
    // Child 0 is the form line, so the first slider of a document is child 1. The lookup goes by
    // the name stored in the tree, and callers check the result for null where they build on it.
    const auto name = W::getStringProp (loaded.processor->getWidgetTree().getChild (child), ids::name);
    return EditorTest::findWidgetOf<VorristSlider> (editor, name);
}
} // namespace

TEST (SliderLayout, EachKindPlacesItsParts)
{
    // A few areas can be traced by hand. With a box, the vertical strip is 200 - 20 = 180 high and
    // the horizontal one 200 - 50 = 150 wide, while the slider keeps its full size. The picture
    // thumb at 0.25 sits at y = (1 - 0.25) × 160 = 120 and is centred at x = (40 - 20) / 2 = 10.
    const LayoutRow rows[] {
        { "rotary filmstrip with text, no box", input (100, 100, "rotary", true, 0, Mode::filmStrip),
          juce::Rectangle<int> (0, 80, 100, 20), juce::Rectangle<float> (9, 0, 82.5f, 82.5f), { 0, 0, 100, 85 } },
        { "rotary with text and box", input (100, 100, "rotary", true, 1, Mode::other),
          juce::Rectangle<int> (0, 0, 100, 20), std::nullopt, { 0, 20, 100, 80 } },
        { "vertical filmstrip, trimmed, no text", input (40, 200, "vertical", false, 0, Mode::filmStrip, 0.1f, 0.2f),
          std::nullopt, juce::Rectangle<float> (0, 0, 40, 200), { 0, 20, 40, 160 } },
        { "vertical filmstrip, box set", input (40, 200, "vertical", false, 2, Mode::filmStrip),
          std::nullopt, juce::Rectangle<float> (0, 0, 40, 180), { 0, 0, 40, 200 }, juce::Rectangle<int> (0, 180, 40, 20) },
        { "horizontal with text, no picture", input (200, 30, "horizontal", true, 0, Mode::other, 0, 0, 40),
          juce::Rectangle<int> (0, 0, 50, 30), std::nullopt, { 47, 0, 154, 30 } },
        { "unknown kind lays out as horizontal", input (200, 30, "knob", true, 0, Mode::other, 0, 0, 40),
          juce::Rectangle<int> (0, 0, 50, 30), std::nullopt, { 47, 0, 154, 30 } },
        { "horizontal filmstrip with box, no text", input (200, 30, "horizontal", false, 1, Mode::filmStrip),
          std::nullopt, juce::Rectangle<float> (0, 0, 150, 30), { 0, 0, 200, 30 }, juce::Rectangle<int> (150, 2, 50, 25) },
        { "vertical picture thumb", imageInput ("vertical", 0.25), std::nullopt, std::nullopt, { 0, 13, 40, 173 },
          std::nullopt, juce::Rectangle<int> (10, 120, 20, 40) },
        { "plain rotary", input (60, 60, "rotary", false, 0, Mode::other), std::nullopt, std::nullopt, { 0, 0, 60, 60 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The layout is computed from the input alone, so these cases need no widget, editor or
        // loaded document.
        const auto layout = VorristSlider::computeLayout (row.input);
        EXPECT_EQ (layout.label, row.label);
        EXPECT_EQ (layout.filmStrip, row.filmStrip);
        EXPECT_EQ (layout.slider, row.slider);
        EXPECT_EQ (layout.valueBox, row.valueBox);
        EXPECT_EQ (layout.thumb, row.thumb);
    }
}

TEST (SliderLayout, TextBoxWidthAndFilmStripFrames)
{
    EXPECT_EQ (VorristSlider::textBoxWidthFor (60, 0, false), 39);
    EXPECT_EQ (VorristSlider::textBoxWidthFor (100, 0, true), 55);
    // Wider texts widen the box up to the widget, or half of it beside a
    // horizontal track.
    EXPECT_EQ (VorristSlider::textBoxWidthFor (50, 44, false), 44);
    // A text of 70 does not fit a widget of 50, so the box stops at 50. Beside a horizontal track
    // of 200 the limit is half the width, so a text of 140 gets 100.
    EXPECT_EQ (VorristSlider::textBoxWidthFor (50, 70, false), 50);
    EXPECT_EQ (VorristSlider::textBoxWidthFor (200, 140, true), 100);

    EXPECT_EQ (VorristSlider::frameFor (31, 0.0), 0);
    // The frames are counted from 0, so the full proportion gives 30 and not 31, which would lie
    // past the end of the strip.
    EXPECT_EQ (VorristSlider::frameFor (31, 1.0), 30);
    // No frames counts as one: frame 0, never a division by zero.
    EXPECT_EQ (VorristSlider::frameFor (0, 1.0), 0);
    EXPECT_EQ (VorristSlider::frameFor (-3, 0.5), 0);
}

TEST (SliderThumbDrag, SnapsToWholeStepsOnlyForAUsableStep)
{
    struct Row
    {
        const char* name;
        float target, travel;
        double interval, minimum, maximum;
        int position;
        // Empty when the drag must leave the value alone, as happens when the thumb has no room to
        // move.
        std::optional<double> proportion;
    };

    // A step is the travel times the increment over the range. For 0.1 it is 16 pixels, and 50
    // holds three whole steps, giving 48 and 0.3. For 0.25 it is 40 pixels, and 70 is 1.75 steps
    // but rests at 40, so the part step is dropped and not rounded up.
    const Row rows[] {
        { "increment 0.1: 16-pixel steps", 50, 160, 0.1, 0, 1, 48, 0.3 },
        { "increment 0.25 rests at 40", 70, 160, 0.25, 0, 1, 40, 0.25 },
        { "increment 0.25 rests at 160", 160, 160, 0.25, 0, 1, 160, 1.0 },
        { "beyond the end", 500, 160, 0.25, 0, 1, 160, 1.0 },
        { "before the start", -20, 160, 0.25, 0, 1, 0, 0.0 },
        { "increment 0 moves freely", 57, 160, 0.0, 0, 1, 57, 57.0 / 160.0 },
        { "empty range moves freely", 57, 160, 0.1, 1, 1, 57, 57.0 / 160.0 },
        { "reversed range moves freely", 57, 160, 0.1, 1, 0, 57, 57.0 / 160.0 },
        { "no travel changes no value", 10, 0, 0.1, 0, 1, 0, std::nullopt },
        { "negative travel changes no value", 10, -5, 0.1, 0, 1, 0, std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto drag = SliderThumb::snapDrag (row.target, row.travel, row.interval, row.minimum, row.maximum);
        EXPECT_EQ (drag.position, row.position);
        // This has to stop the test on a mismatch, because the check below reads the drag's
        // proportion whenever the row has one.
        ASSERT_EQ (drag.proportion.has_value(), row.proportion.has_value());

        if (row.proportion)
        {
            EXPECT_NEAR (*drag.proportion, *row.proportion, 1e-6);
        }
    }
}

TEST (SliderWidget, KnobInTheEditor)
{
    // The document is declared before the editor, so it outlives the editor and widgets that are
    // opened from it. The knob's first value, 0.25, is the third number of its range.
    const LoadedDocument loaded ("form size(200, 200) colour(0, 0, 0)\n"
                                 "rslider bounds(20, 20, 100, 100) channel(\"gain\") range(0, 1, 0.25, 1, 0.01) "
                                 "text(\"Gain\") colour(200, 40, 40)");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    auto editor = loaded.openStandardEditor();
    auto* widget = sliderOf (*editor, loaded, 1);
    ASSERT_NE (widget, nullptr);
    auto& slider = widget->getSlider();
    EXPECT_EQ (slider.getName(), widget->getName());
    EXPECT_NEAR (slider.getValue(), 0.25, 1e-6);
    EXPECT_TRUE (widget->hasFlatLookAndFeel());

    // Hovering shows the channel and the value.
    widget->mouseEnter (makeMouseEvent (slider, { 50, 50 }));
    EXPECT_EQ (widget->getBubbleText(), "gain: 0.25");
    // The bubble belongs to the editor and not to the slider, since JUCE clips a child to its
    // parent and a bubble inside the small widget would be cut off.
    EXPECT_EQ (widget->getPopupBubble().getParentComponent(), editor.get());

    const auto snapshot = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (snapshot, "slider-knob");
    // Clipping to the widget's bounds keeps other parts of the editor out of the count. The limits
    // fit the knob's colour of 200, 40, 40 and fail for the black form.
    EXPECT_GT (DrawingTest::countPixels (snapshot.getClippedImage (widget->getBounds()),
                                         [] (juce::Colour c) { return c.getRed() > 100 && c.getGreen() < 90; }),
               0);

    // A drag upwards is one host gesture that moves the parameter and the
    // channel.
    {
        // The recorder lives in its own block, so it sees only this drag and the next block starts
        // with an empty list.
        HostTest::HostRecorder host (*loaded.processor, "gain");
        slider.mouseDown (makeMouseEvent (slider, { 50, 60 }));
        // The pointer goes from y = 60 up to y = 10. The exact gain depends on the drag
        // sensitivity, so the test only asks for a value clearly above the initial 0.25.
        slider.mouseDrag (makeMouseEvent (slider, { 50, 10 }));
        slider.mouseUp (makeMouseEvent (slider, { 50, 10 }));
        // Some effects of a gesture arrive through the message queue, so the queue is emptied
        // before the parameter and the channel are read.
        EditorTest::dispatchPendingMessages();
        EXPECT_GT (slider.getValue(), 0.3);
        // Stops the test on an empty list, because the next two checks look at its first and last
        // entries.
        ASSERT_FALSE (host.events.isEmpty());
        EXPECT_EQ (host.events[0], "begin");
        EXPECT_EQ (host.events[host.events.size() - 1], "end");
        // A host parameter is normalised to 0 to 1. It can be compared with the slider directly
        // here because the slider's range is also 0 to 1 and its skew is 1.
        EXPECT_NEAR (host.parameter.getValue(), slider.getValue(), 1e-3);
        EXPECT_NEAR (loaded.getControl ("gain"), slider.getValue(), 1e-3);
    }

    // A value from the tree moves the knob and tells the host nothing.
    {
        // The channel and the box text are read before the change, so the checks below can demand
        // that both stay exactly as they were.
        const auto channelBefore = loaded.getControl ("gain");
        const auto boxText = widget->getValueLabel().getText();
        HostTest::HostRecorder host (*loaded.processor, "gain");
        loaded.setWidgetProperty (widget->getName(), ids::value, 0.8);
        EditorTest::dispatchPendingMessages();
        EXPECT_NEAR (slider.getValue(), 0.8, 1e-6);
        // An update from the tree must not come back as a gesture or a parameter change, otherwise
        // the host would record an edit that no user made. On failure the recorded events are
        // printed.
        EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ").toStdString();
        EXPECT_EQ (widget->getValueLabel().getText(), boxText);
        EXPECT_EQ (loaded.getControl ("gain"), channelBefore);
    }
}

TEST (SliderWidget, PopupRuleAndFlatLook)
{
    const LoadedDocument loaded ("form size(300, 200)\n"
                                 "hslider bounds(0, 0, 200, 30) channel(\"a\") valueTextBox(1)\n"
                                 "hslider bounds(0, 40, 200, 30) channel(\"b\")\n"
                                 "hslider bounds(0, 80, 200, 30) channel(\"c\") popupText(\"0\")\n"
                                 "vslider bounds(210, 0, 40, 200) channel(\"d\") style(\"flat\") "
                                 "imgFile(\"slider\", \"thumb.png\")\n");
    // The picture goes into the document's folder, so it can only be written once the document is
    // loaded, and it must be there before the editor builds its widgets. Its size of 20 by 40
    // becomes the size of the thumb.
    DrawingTest::writePng (loaded.folder.folder.getChildFile ("thumb.png"), juce::Colours::red, 20, 40);
    auto editor = loaded.openStandardEditor();

    // A slider with its own value box needs no popup, one without further settings shows it, and
    // the popup text "0" switches it off.
    EXPECT_FALSE (sliderOf (*editor, loaded, 1)->isShowingPopup());
    EXPECT_TRUE (sliderOf (*editor, loaded, 2)->isShowingPopup());
    EXPECT_FALSE (sliderOf (*editor, loaded, 3)->isShowingPopup());

    auto* pictured = sliderOf (*editor, loaded, 4);
    // The line asks for the flat style and also gives a thumb picture; the picture wins and the
    // flat look is not used.
    EXPECT_FALSE (pictured->hasFlatLookAndFeel());
    // The thumb is centred, (40 - 20) / 2 = 10, and rests at the lower end, 200 - 40 = 160,
    // because a vertical slider has its minimum at the bottom.
    EXPECT_EQ (pictured->getThumb().getBounds(), juce::Rectangle<int> (10, 160, 20, 40));
}

TEST (SliderWidget, PictureThumbDragIsOneSnappedGesture)
{
    const LoadedDocument loaded ("form size(100, 220)\n"
                                 "vslider bounds(0, 0, 40, 200) channel(\"level\") range(0, 1, 0, 1, 0.1) "
                                 "imgFile(\"slider\", \"thumb.png\")\n");
    DrawingTest::writePng (loaded.folder.folder.getChildFile ("thumb.png"), juce::Colours::red, 20, 40);
    auto editor = loaded.openStandardEditor();
    auto* widget = sliderOf (*editor, loaded, 1);
    ASSERT_NE (widget, nullptr);
    auto& thumb = widget->getThumb();
    // A height of 40 shows that the picture was loaded. Without it the thumb would have another
    // size, and the positions below would not hold.
    ASSERT_EQ (thumb.getHeight(), 40);
    EXPECT_EQ (thumb.getY(), 160);

    HostTest::HostRecorder host (*loaded.processor, "level");
    thumb.mouseDown (makeMouseEvent (thumb, { 10, 0 }));
    // Positions are relative to the thumb, which starts at y = 160. Moving by 50 - 160 = -110
    // therefore asks for y = 50 in the widget.
    thumb.mouseDrag (makeMouseEvent (thumb, { 10, 50.0f - 160.0f }));
    thumb.mouseUp (makeMouseEvent (thumb, { 10, 0 }));
    EditorTest::dispatchPendingMessages();

    // The travel is 160 and the increment 0.1, so a step is 16 pixels and 50 snaps to 48. Seen
    // from the top that is 48 / 160 = 0.3, which the vertical slider turns into 1 - 0.3 = 0.7.
    EXPECT_EQ (thumb.getY(), 48);
    EXPECT_NEAR (widget->getSlider().getValue(), 0.7, 1e-6);
    // At least one event must lie between the start and the end of the gesture, or the host would
    // not learn the new value.
    ASSERT_GE (host.events.size(), 3);
    EXPECT_EQ (host.events[0], "begin");
    EXPECT_EQ (host.events[host.events.size() - 1], "end");
    // The search starts at index 1, after the opening event, so a second gesture begun during the
    // same drag would be found.
    EXPECT_EQ (host.events.indexOf ("begin", false, 1), -1);
}

TEST (SliderWidget, FilmStripShowsTheFrameOfTheValue)
{
    // 31 frames of 10 × 10, frame n in the red n × 8.
    const auto frameColour = [] (int frame) { return juce::Colour (static_cast<juce::uint8> (frame * 8), 0, 200); };
    // The strip is 31 × 10 = 310 pixels high. The last frame's red is 30 × 8 = 240, which still
    // fits in eight bits, so each frame has a colour of its own.
    juce::Image strip (juce::Image::ARGB, 10, 310, true);
    {
        // The drawing context gets its own block so that it is finished before the image is
        // encoded.
        juce::Graphics g (strip);

        for (int frame = 0; frame < 31; ++frame)
        {
            g.setColour (frameColour (frame));
            g.fillRect (0, frame * 10, 10, 10);
        }
    }

    const LoadedDocument loaded ("form size(200, 100) colour(0, 0, 0)\n"
                                 "rslider bounds(0, 0, 100, 100) channel(\"knob\") range(0, 1, 0) "
                                 "filmstrip(\"strip.png\", 31)\n"
                                 "rslider bounds(100, 0, 100, 100) channel(\"zero\") range(0, 1, 1) "
                                 "filmstrip(\"strip.png\", 0)\n");
    {
        // The stream is buffered and writes out the rest when it is destroyed. The block closes it
        // before the editor is opened and reads the picture.
        const auto file = loaded.folder.folder.getChildFile ("strip.png");
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (strip, out);
    }

    auto editor = loaded.openStandardEditor();
    auto* widget = sliderOf (*editor, loaded, 1);
    ASSERT_NE (widget, nullptr);
    // The first widget sits at the editor's origin, so a point inside it can be used unchanged as
    // a position in the editor's snapshot.
    const auto centre = widget->getFilmStripBounds().getCentre().toInt();

    auto snapshot = EditorTest::snapshotOf (*editor);
    EXPECT_TRUE (DrawingTest::near (snapshot.getPixelAt (centre.x, centre.y), frameColour (0)))
        << DrawingTest::describe (snapshot.getPixelAt (centre.x, centre.y));

    // The synchronous notification runs the listeners before the call returns, so the next
    // snapshot already shows the new frame. At proportion 1.0 that is frame 30, the last of 31.
    widget->getSlider().setValue (1.0, juce::sendNotificationSync);
    snapshot = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (snapshot, "slider-filmstrip");
    EXPECT_TRUE (DrawingTest::near (snapshot.getPixelAt (centre.x, centre.y), frameColour (30)))
        << DrawingTest::describe (snapshot.getPixelAt (centre.x, centre.y));

    // A frame count of 0 paints the whole picture as one frame.
    const auto zeroCentre = centre + juce::Point<int> (100, 0);
    // The second slider has the same size and lies 100 pixels to the right, hence the shifted
    // centre. The strip's colours all have a blue of 200, so a black pixel would mean that only
    // the form was painted.
    EXPECT_FALSE (DrawingTest::near (snapshot.getPixelAt (zeroCentre.x, zeroCentre.y), juce::Colours::black))
        << DrawingTest::describe (snapshot.getPixelAt (zeroCentre.x, zeroCentre.y));
}

TEST (SliderWidget, ValueBoxTypingSetsTheValue)
{
    const LoadedDocument loaded ("form size(200, 100)\n"
                                 "hslider bounds(0, 0, 200, 30) channel(\"level\") range(0, 1, 0.2, 1, 0.01) "
                                 "valueTextBox(1) filmstrip(\"strip.png\", 4)\n");
    // Four frames of 10 by 10 make up the 40 pixels of height, matching the frame count in the
    // document.
    DrawingTest::writePng (loaded.folder.folder.getChildFile ("strip.png"), juce::Colours::red, 10, 40);
    auto editor = loaded.openStandardEditor();
    auto* widget = sliderOf (*editor, loaded, 1);
    ASSERT_NE (widget, nullptr);
    auto& box = widget->getValueLabel();
    EXPECT_TRUE (box.isVisible());

    // Text that is no number reads as 0, and 7 is clamped to the maximum of 1. The rows run on one
    // slider, so "abc" has to move it from 0.5 to 0.0 and cannot pass by leaving the old value in
    // place.
    const struct
    {
        const char* typed;
        double value;
    } rows[] { { "0.5", 0.5 }, { "abc", 0.0 }, { "7", 1.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        // The synchronous notification makes the label report the text to its listeners as an
        // edit; a silent change would not reach the slider.
        box.setText (row.typed, juce::sendNotificationSync);
        EditorTest::dispatchPendingMessages();
        EXPECT_NEAR (widget->getSlider().getValue(), row.value, 1e-6);
        // The box is rewritten in the slider's own format after each entry, so "abc" or the
        // out-of-range "7" does not stay on show beside a different value.
        EXPECT_EQ (box.getText(), widget->getSlider().getTextFromValue (row.value));
    }
}

TEST (SliderWidget, TextBoxShowsTheWholeValue)
{
    struct Case
    {
        const char* line;
        double value;
    };

    // The values are picked for the length of their text: a sign, three digits and a decimal for
    // -100 in a widget 50 wide, and four digits for 1000 in a knob 60 across.
    const Case cases[] {
        { "vslider bounds(0, 0, 50, 150) range(0, 1, 0.5, 1, 0.01)", 0.5 },
        { "vslider bounds(0, 0, 50, 150) range(-100, 100, 0, 1, 0.1)", -100.0 },
        { "rslider bounds(0, 0, 60, 60) range(0, 1000, 500, 1, 1)", 1000.0 },
        { "hslider bounds(0, 0, 200, 30) range(0, 1, 0.5, 1, 0.01)", 0.25 },
        // A zero that the float step lands just below reads 0.00.
        { "vslider bounds(0, 0, 60, 150) range(-48, 48, 0, 1, 0.01)", 0.0 },
        { "rslider bounds(0, 0, 60, 80) range(-48, 48, 0, 1, 0.01)", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const LoadedDocument loaded ("form size(300, 200)\n" + juce::String (c.line) + " channel(\"s\") valueTextBox(1)");
        auto editor = loaded.openStandardEditor();
        auto* widget = sliderOf (*editor, loaded, 1);
        ASSERT_NE (widget, nullptr);
        auto& slider = widget->getSlider();
        slider.setValue (c.value, juce::sendNotificationSync);

        // The box looked for here is the label that JUCE's slider creates among its own children.
        // The slider offers no accessor for it, so it is found by type and visibility.
        juce::Label* box = nullptr;

        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible())
                box = label;

        ASSERT_NE (box, nullptr);
        DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "slider-text-box-" + juce::String (c.line).upToFirstOccurrenceOf (" ", false, false));
        EXPECT_EQ (box->getText(), slider.getTextFromValue (c.value));
        // Formatting a value a hair below zero with two decimals gives "-0.00". None of the
        // expected texts begins with a minus and a zero, so this test of the prefix is enough.
        EXPECT_FALSE (box->getText().startsWith ("-0")) << box->getText();
        // The label may hold the full text and still draw it shortened when the box is too narrow,
        // so the drawn text is compared as well.
        EXPECT_EQ (DrawingTest::drawnLabelText (*box), box->getText()) << box->getBounds().toString();
        // A child is clipped to its parent, so a box that reached past the slider would lose part
        // of its text even when it is wide enough.
        EXPECT_TRUE (slider.getLocalBounds().contains (box->getBounds())) << box->getBounds().toString();
    }
}

TEST (SliderWidget, BubbleGoesOnceThePointerRestsAndADisabledSliderShowsNone)
{
    const LoadedDocument loaded ("form size(300, 120)\n"
                                 "hslider bounds(10, 10, 200, 30) channel(\"a\") range(0, 1, 0.5, 1, 0.01)\n"
                                 "hslider bounds(10, 60, 200, 30) channel(\"b\") range(0, 1, 0.5, 1, 0.01) active(0)\n");
    auto editor = loaded.openStandardEditor();
    // A component has a native window, and so a peer to receive events, only once it is on the
    // desktop.
    EditorTest::showOnDesktop (*editor);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // Pointer moves reach the widgets through the window, as the framework
    // then repeats them when components under the pointer change.
    auto time = juce::Time::currentTimeMillis();
    // The time is captured by reference and goes up by 20 milliseconds with each call, so the
    // events arrive in order, as from a real pointer.
    const auto moveTo = [peer, &time] (juce::Point<float> at)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 20);
    };
    // Runs the message loop while the pointer rests, until the bubble has
    // gone or for at most that long; whether it went. It goes half a second
    // after the move, when the framework's timer gets round to it: on a
    // busy machine that takes longer.
    const auto goesWithin = [] (juce::Component& bubble, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

        // Each round handles pending messages, which lets the timer that hides the bubble fire,
        // and then sleeps briefly so that the loop does not take up the processor.
        while (bubble.isVisible() && juce::Time::getMillisecondCounter() < end)
        {
            EditorTest::dispatchPendingMessages();
            juce::Thread::sleep (5);
        }

        return ! bubble.isVisible();
    };

    auto* enabled = sliderOf (*editor, loaded, 1);
    auto* disabled = sliderOf (*editor, loaded, 2);
    ASSERT_NE (enabled, nullptr);
    ASSERT_NE (disabled, nullptr);
    // The rest of the test relies on active(0) having disabled the second slider, so it stops here
    // if that is not the case.
    ASSERT_FALSE (disabled->isEnabled());

    // The first move brings the pointer onto the slider, which covers x = 10 to 210 and y = 10 to
    // 40, and the second moves it within the slider.
    moveTo ({ 100.0f, 25.0f });
    moveTo ({ 110.0f, 25.0f });
    EXPECT_TRUE (enabled->getPopupBubble().isVisible());
    EXPECT_EQ (enabled->getBubbleText(), "a: 0.50");

    // The 20 seconds are an upper limit and not a wait, because the loop ends as soon as the
    // bubble is hidden.
    EXPECT_TRUE (goesWithin (enabled->getPopupBubble(), 20000));

    // Moving on shows it again.
    moveTo ({ 120.0f, 25.0f });
    EXPECT_TRUE (enabled->getPopupBubble().isVisible());
    EXPECT_TRUE (goesWithin (enabled->getPopupBubble(), 20000));

    moveTo ({ 100.0f, 75.0f });
    moveTo ({ 110.0f, 75.0f });
    // Messages are handled before the check, so a bubble that was shown with a delay would be
    // noticed too.
    EditorTest::dispatchPendingMessages();
    EXPECT_FALSE (disabled->getPopupBubble().isVisible());
    // The text must be empty as well as the bubble hidden, so the disabled slider did not even
    // prepare one.
    EXPECT_TRUE (disabled->getBubbleText().isEmpty());

    // The editor's window is closed while the editor still exists, before the locals are destroyed
    // at the end of the test.
    editor->removeFromDesktop();
}
