// The label as a user meets it in the editor: clicks that toggle and write
// its channel, clicks it ignores or lets through, and where its text lands.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristLabel.h"

namespace
{
namespace ids = VorristIdentifierIds;
using DrawingTest::describe;
using EditorTest::clickAt;
using EditorTest::LoadedDocument;

// Joined with ctrl in the "ctrl held" case, so what is tested there is a left press with the key
// down, not ctrl by itself.
const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;

// All three channels must pass 128, so a pure red, blue or black background never counts as text,
// and neither do the darker half of the glyphs' blended edge pixels.
bool isWhitish (juce::Colour c) { return c.getRed() > 128 && c.getGreen() > 128 && c.getBlue() > 128; }

// Where the text's white pixels lie.
juce::Rectangle<int> brightArea (const juce::Image& image, juce::Rectangle<int> within)
{
    return DrawingTest::areaWhere (image, within, isWhitish);
}
} // namespace

// The steps build on each other: the label starts at state 0, three clicks leave it at 1, the
// ignored clicks must keep it there, and the last click brings it back to 0. Adding or removing a
// click shifts every later expectation.
TEST (LabelWidget, ClicksFlipTheStateAndWriteItUnlessIgnoredOrLetThrough)
{
    // "through" lies over "behind" and lets its clicks through.
    const LoadedDocument loaded ("form size(200, 100)\n"
                                 "label bounds(10, 10, 80, 20) channel(\"lb\") text(\"Click\")\n"
                                 "label bounds(10, 50, 80, 20) channel(\"behind\")\n"
                                 "label bounds(10, 50, 80, 20) channel(\"through\") mouseInteraction(0)");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    auto editor = loaded.openStandardEditor();
    auto* label = EditorTest::findWidgetOf<VorristLabel> (*editor, "lb");
    ASSERT_NE (label, nullptr);

    // Each write is on the press; -1 marks "nothing written".
    for (const auto expected : { 1.0, 0.0, 1.0 })
    {
        // The marker is put back before each click. Without it, a value left by an earlier click
        // could pass for a new write.
        ASSERT_TRUE (loaded.processor->writeWidgetChannel ("lb", -1.0));
        EXPECT_EQ (clickAt (*editor, { 20, 20 }), label);
        EXPECT_EQ (loaded.getControl ("lb"), expected);
    }

    struct Ignored
    {
        const char* what;
        juce::ModifierKeys modifiers;
    };

    // Each case must find the label in state 1, as the loop above leaves it.
    const Ignored ignored[] {
        { "right button", juce::ModifierKeys::rightButtonModifier },
        { "ctrl held", left.withFlags (juce::ModifierKeys::ctrlModifier) },
        { "ctrl and right button", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier
                                                       | juce::ModifierKeys::rightButtonModifier) },
    };

    for (const auto& click : ignored)
    {
        ASSERT_TRUE (loaded.processor->writeWidgetChannel ("lb", -1.0));
        clickAt (*editor, { 20, 20 }, click.modifiers);
        EXPECT_EQ (loaded.getControl ("lb"), -1.0) << click.what;
        // Checked besides the channel, since a click that flipped the state without writing it
        // would leave the -1 in place.
        EXPECT_EQ (label->getClickState(), 1) << click.what;
    }

    // The next accepted click goes on from the state the ignored ones left.
    clickAt (*editor, { 20, 20 });
    EXPECT_EQ (loaded.getControl ("lb"), 0.0);

    // The point (20, 60) is inside both lower labels. The marker shows that the upper one wrote
    // nothing, while the lower one, clicked for the first time, goes from 0 to 1.
    ASSERT_TRUE (loaded.processor->writeWidgetChannel ("through", -1.0));
    EXPECT_EQ (clickAt (*editor, { 20, 60 }), EditorTest::findWidgetOf<VorristLabel> (*editor, "behind"));
    EXPECT_EQ (loaded.getControl ("behind"), 1.0);
    EXPECT_EQ (loaded.getControl ("through"), -1.0);
}

TEST (LabelWidget, AClickWhileTheDocumentDoesNotCompileFlipsButWritesNothing)
{
    const LoadedDocument loaded ("form size(200, 100)\nlabel bounds(10, 10, 80, 20) channel(\"lb\")",
                                 "instr 1\nnot an opcode\nendin");
    // Makes sure the orchestra really fails to compile; otherwise the missing write below would
    // have no cause to test.
    ASSERT_NE (loaded.processor->inspect().compileResult(), 0);
    auto editor = loaded.openStandardEditor();
    auto* label = EditorTest::findWidgetOf<VorristLabel> (*editor, "lb");
    ASSERT_NE (label, nullptr);

    clickAt (*editor, { 20, 20 });
    EXPECT_EQ (label->getClickState(), 1);
    // No -1 marker is needed here: the first flip leads to 1, so a write would show as 1 and not
    // 0.
    EXPECT_EQ (loaded.getControl ("lb"), 0.0);
}

TEST (LabelWidget, TheTextLandsWhereAlignPutsIt)
{
    // Alignment names match by exact case: "Centre" lands on the right like the empty string, and
    // so does "bottom". Text 12 high, centred in 40, starts near y 14, so `getY() > 8` tells it
    // from text at the top. The margins of 3 or 4 pixels allow for the space around the letters.
    struct Case
    {
        const char* align;
        bool (*placed) (juce::Rectangle<int> text);
    };

    // The label lies at (0, 0, 200, 40), its text 12 high.
    const Case cases[] {
        { "centre", [] (juce::Rectangle<int> t) { return std::abs (t.getCentreX() - 100) <= 4 && t.getY() > 8; } },
        { "left", [] (juce::Rectangle<int> t) { return t.getX() <= 3; } },
        { "top", [] (juce::Rectangle<int> t) { return std::abs (t.getCentreX() - 100) <= 4 && t.getY() <= 4; } },
        { "right", [] (juce::Rectangle<int> t) { return t.getRight() >= 196 && t.getY() > 8; } },
        { "bottom", [] (juce::Rectangle<int> t) { return t.getRight() >= 196 && t.getY() > 8; } },
        { "", [] (juce::Rectangle<int> t) { return t.getRight() >= 196; } },
        { "Centre", [] (juce::Rectangle<int> t) { return t.getRight() >= 196; } },
    };

    for (const auto& c : cases)
    {
        // The label fills the form, so image coordinates are label coordinates, and white on black
        // leaves the letters as the only bright pixels.
        const LoadedDocument loaded ("form size(200, 40) colour(0, 0, 0)\n"
                                     "label bounds(0, 0, 200, 40) text(\"HHHH\") fontSize(12) colour(0, 0, 0) "
                                     "fontColour(255, 255, 255) align(\""
                                     + juce::String (c.align) + "\")");
        auto editor = loaded.openStandardEditor();
        const auto image = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, "label-align-" + juce::String (c.align));
        const auto text = brightArea (image, image.getBounds());

        // An empty rectangle at the origin would satisfy the "left" case, so text must be found
        // before its place means anything.
        EXPECT_FALSE (text.isEmpty()) << c.align;
        EXPECT_TRUE (c.placed (text)) << "align \"" << c.align << "\": text at " << text.toString();
    }
}

TEST (LabelWidget, FollowsItsTextAndColoursButKeepsItsSizeAndCorners)
{
    const LoadedDocument loaded ("form size(200, 40) colour(0, 0, 0, 0)\n"
                                 "label bounds(0, 0, 200, 40) channel(\"lb\") text(\"HHHH\") colour(0, 0, 255) "
                                 "fontColour(255, 255, 255) corners(0)");
    auto editor = loaded.openStandardEditor();

    // With fontSize 0 the text is as tall as the label allows.
    auto image = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (image, "label-fitted");
    // More than half the label's 40 pixels, which letters of a small fixed size such as 12 could
    // not reach.
    EXPECT_GT (brightArea (image, image.getBounds()).getHeight(), 20);
    EXPECT_TRUE (DrawingTest::isMostlyBlue (image.getPixelAt (1, 1))) << describe (image.getPixelAt (1, 1));

    // Changed while the editor is open, so the label has to pick the values up from the tree; the
    // colour is written as hex with alpha first.
    loaded.setWidgetProperty ("lb", ids::colour, "ffff0000");
    loaded.setWidgetProperty ("lb", ids::text, "");
    loaded.setWidgetProperty ("lb", ids::fontsize, 8);
    loaded.setWidgetProperty ("lb", ids::corners, 20);

    image = EditorTest::snapshotOf (*editor);
    // One pixel answers two questions: red shows that the new colour arrived, and paint in the
    // very corner shows that the radius is still 0. A radius of 20 would leave this pixel to the
    // transparent form.
    EXPECT_TRUE (DrawingTest::isMostlyRed (image.getPixelAt (0, 0))) << "corners stay: " << describe (image.getPixelAt (0, 0));
    EXPECT_TRUE (brightArea (image, image.getBounds()).isEmpty()) << "the text follows";
}

TEST (LabelWidget, LabelsOfOneEditorShareTheTypefaceOfTheDocumentsFontFile)
{
    const juce::File mono ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_TRUE (mono.existsAsFile());
    const LoadedDocument loaded ("form size(200, 100) typeface(\"" + mono.getFullPathName() + "\")\n"
                                 "label bounds(0, 0, 80, 20) channel(\"one\") fontStyle(0)\n"
                                 "label bounds(0, 30, 80, 20) channel(\"two\") fontStyle(0)");
    auto editor = loaded.openStandardEditor();
    const auto typeface = editor->getFontFileTypeface();
    // Without this, two null pointers would compare equal in the loop below.
    ASSERT_NE (typeface, nullptr);
    // The name comes from the font itself, so a fallback typeface would be noticed here.
    EXPECT_EQ (typeface->getName(), "DejaVu Sans Mono");

    for (const auto* name : { "one", "two" })
    {
        const auto* label = EditorTest::findWidgetOf<VorristLabel> (*editor, name);
        ASSERT_NE (label, nullptr);
        // Compares pointers, so both labels must hold the very object the editor holds; a second
        // typeface loaded from the same file would fail.
        EXPECT_EQ (label->getFont().getTypefacePtr(), typeface) << name;
    }
}
