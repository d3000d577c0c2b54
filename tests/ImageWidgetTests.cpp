// The image and the line as a user meets them in the editor: what they draw
// (line rims, pictures from files or Base64, crops, SVG files and elements,
// shapes), clicks and their channel, popup windows (of group boxes too), and
// the rescaling of nested widgets.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristImage.h"
#include "VorristLabel.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using DrawingTest::describe;
using DrawingTest::near;
using EditorTest::clickAt;
using EditorTest::LoadedDocument;

const juce::Colour red (0xffff0000);
const juce::Colour lineDark (VorristImage::lineColour);

bool isBlank (juce::Colour colour) { return colour.getAlpha() == 0; }

// Makes a picture that can stand inside a widget line: a 4 × 4 PNG of one colour, written to
// memory and encoded as Base64 text, so that a test needs no file.
juce::String pngAsBase64 (juce::Colour colour)
{
    // The false leaves the new pixels unset, so the clear that follows has to cover the whole
    // image.
    juce::Image image (juce::Image::ARGB, 4, 4, false);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return juce::Base64::toBase64 (png.getData(), png.getDataSize());
}

// A transparent form of 100 × 50 with the widget lines; pictures go into
// the document's folder before the editor opens.
struct Shown
{
    // Loads the document but opens no editor yet, which leaves the caller time to fill folder().
    // The form's colour has alpha 0, so a pixel that no widget paints stays blank and a probe can
    // tell "nothing drawn" from any colour.
    explicit Shown (const juce::String& widgetLines)
        : loaded ("form size(100, 50) colour(0, 0, 0, 0)\n" + widgetLines)
    {
    }

    juce::File folder() const { return loaded.folder.folder; }

    // Has to run before snapshot() and image(), which both dereference the editor it creates.
    VorristPluginEditor& open()
    {
        editor = loaded.openStandardEditor();
        return *editor;
    }

    juce::Image snapshot (const juce::String& name) const
    {
        auto image = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, name);
        return image;
    }

    VorristImage& image (const juce::String& name) const
    {
        auto* widget = EditorTest::findWidgetOf<VorristImage> (*editor, name);
        EXPECT_NE (widget, nullptr) << name;
        return *widget;
    }

    // Declared before the editor and so destroyed after it: the editor goes while its document and
    // processor still exist.
    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
};
} // namespace

TEST (ImageWidget, DrawsLinesPicturesAndShapesByPrecedence)
{
    // One row of the table: the widget lines to load, an optional step that writes files into the
    // document's folder, and the pixels to judge in the snapshot.
    struct Case
    {
        const char* name;
        juce::String line;
        std::function<void (const juce::File& folder)> prepare;
        std::vector<DrawingTest::Probe> probes;
    };

    const auto isRed = [] (juce::Colour c) { return near (c, red, 2); };
    const auto isDark = [] (juce::Colour c) { return near (c, lineDark, 2); };
    const auto isGreen = [] (juce::Colour c) { return DrawingTest::isMostlyGreen (c); };
    const auto isBlue = [] (juce::Colour c) { return DrawingTest::isMostlyBlue (c); };
    const auto isEmpty = [] (juce::Colour c) { return isBlank (c); };
    // Returns a step that writes the picture later, when the loop reaches its row. The name is
    // captured by value because the argument, a temporary String, is gone by then.
    const auto greenPng = [] (const juce::String& name)
    {
        return [name] (const juce::File& folder) { DrawingTest::writePng (folder.getChildFile (name), DrawingTest::green, 20, 8); };
    };

    // Most rows set the colour to red, the colour a shape is drawn in, while their pictures are
    // green. A green probe therefore shows that a picture was used, a red one that the shape was
    // drawn instead, and a blank one that neither was. The two line rows differ in height alone:
    // at 2 pixels the top row is the dark rim and the row below has the widget's colour, at 1
    // pixel there is no room for a rim and the colour takes it all.
    const Case cases[] {
        { "line-2px", "line bounds(0, 0, 50, 2) colour(255, 0, 0)", {},
          { { { 25, 0 }, isDark, "top row dark" }, { { 45, 0 }, isDark, "top row dark near its end" },
            { { 25, 1 }, isRed, "bottom row in colour" }, { { 49, 0 }, DrawingTest::isMostlyRed, "rim on the right" } } },
        { "line-1px", "line bounds(0, 0, 50, 1) colour(255, 0, 0)", {},
          { { { 25, 0 }, isRed, "all in colour" }, { { 2, 0 }, isRed, "all in colour" } } },
        { "file-named-like-base64", "image bounds(0, 0, 40, 20) file(\"logo\") colour(255, 0, 0)", greenPng ("logo"),
          { { { 20, 10 }, isGreen, "the file logo" } } },
        { "base64", "image bounds(0, 0, 40, 20) colour(255, 0, 0) file(\"" + pngAsBase64 (DrawingTest::green) + "\")", {},
          { { { 20, 10 }, isGreen, "the decoded picture" }, { { 39, 19 }, isGreen, "stretched over the image" } } },
        { "two-base64-pictures",
          "image bounds(0, 0, 40, 20) file(\"" + pngAsBase64 (DrawingTest::green) + "\")\n"
          "image bounds(50, 0, 40, 20) file(\"" + pngAsBase64 (DrawingTest::blue) + "\")", {},
          { { { 20, 10 }, isGreen, "the first picture" }, { { 70, 10 }, isBlue, "the second, not the first again" } } },
        { "base64-not-a-picture", "image bounds(0, 0, 40, 20) file(\"knob\") shape(\"square\") colour(255, 0, 0)", {},
          { { { 20, 10 }, isRed, "the shape, as knob decodes to no picture" } } },
        { "crop-x", "image bounds(0, 0, 40, 20) crop(10, 0, 0, 0) file(\"wide.png\") colour(255, 0, 0)", greenPng ("wide.png"),
          { { { 5, 10 }, isGreen, "the picture from x 10" }, { { 35, 10 }, isEmpty, "a strip on the right" } } },
        { "svg-file", "image bounds(0, 0, 40, 20) file(\"pic.svg\") colour(255, 0, 0)",
          [] (const juce::File& folder) { folder.getChildFile ("pic.svg").replaceWithText (DrawingTest::squareSvg ("#00ff00")); },
          { { { 1, 1 }, isGreen, "stretched over the image" }, { { 38, 18 }, isGreen, "stretched over the image" } } },
        { "svg-file-missing", "image bounds(0, 0, 40, 20) file(\"gone.svg\") colour(255, 0, 0)", {},
          { { { 20, 10 }, isEmpty, "nothing, not even the shape" } } },
        { "shape-is-case-sensitive", "image bounds(0, 0, 40, 20) shape(\"Square\") colour(255, 0, 0)", {},
          { { { 20, 10 }, isRed, "an ellipse" }, { { 0, 0 }, isEmpty, "an ellipse leaves the corners" } } },
        { "picture-under-element",
          "image bounds(0, 0, 40, 20) file(\"p.png\") svgElement(\"<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" "
          "fill=\"blue\"/>\")",
          greenPng ("p.png"), { { { 5, 5 }, isBlue, "the element over the picture" }, { { 30, 15 }, isGreen, "the picture" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Shown shown (c.line);

        // Rows that need no file leave this empty, and calling an empty std::function throws.
        if (c.prepare)
            c.prepare (shown.folder());

        shown.open();
        const auto image = shown.snapshot (juce::String ("image-") + c.name);

        DrawingTest::expectProbes (image, c.probes);
    }
}

TEST (ImageWidget, FollowsItsFileButKeepsThePictureWhenTheNewOneIsMissing)
{
    // The red square is what would show if the widget dropped its picture, so a step that still
    // finds blue or green proves that the picture was kept.
    Shown shown ("image bounds(0, 0, 40, 20) channel(\"im\") file(\"a.png\") shape(\"square\") colour(255, 0, 0)");
    DrawingTest::writePng (shown.folder().getChildFile ("a.png"), DrawingTest::green);
    DrawingTest::writePng (shown.folder().getChildFile ("b.png"), DrawingTest::blue);
    auto& editor = shown.open();

    // Takes a new snapshot at each call and reads the middle of the 40 × 20 image. The name just
    // labels the picture that is kept.
    const auto centre = [&] (const char* name) { return shown.snapshot (name).getPixelAt (20, 10); };
    EXPECT_TRUE (DrawingTest::isMostlyGreen (centre ("image-follow-a")));

    struct Step
    {
        const char* file;
        bool (*expected) (juce::Colour);
    };

    // The order carries the test. The empty and the missing name come after b.png, so blue can
    // only be the picture kept from before; a.png comes last to show that a failed name does not
    // stop a later good one from loading.
    const Step steps[] {
        { "b.png", DrawingTest::isMostlyBlue },
        { "", DrawingTest::isMostlyBlue },
        { "missing.png", DrawingTest::isMostlyBlue },
        { "a.png", DrawingTest::isMostlyGreen },
    };

    for (const auto& step : steps)
    {
        shown.loaded.setWidgetProperty ("im", ids::file, step.file);
        EditorTest::runPendingWork (editor);
        EXPECT_TRUE (step.expected (centre ("image-follow"))) << "file \"" << step.file << "\"";
    }

    // An SVG file that changes on disk is drawn anew; the same file is not
    // parsed again at every paint.
    const auto svg = shown.folder().getChildFile ("s.svg");
    // Both versions of the SVG are equally long, as "#ff0000" and "#0000ff" have seven characters
    // each. The file's size therefore cannot give the change away.
    svg.replaceWithText (DrawingTest::squareSvg ("#ff0000"));
    shown.loaded.setWidgetProperty ("im", ids::file, "s.svg");
    EditorTest::runPendingWork (editor);
    EXPECT_TRUE (DrawingTest::isMostlyRed (centre ("image-svg-before")));

    svg.replaceWithText (DrawingTest::squareSvg ("#0000ff"));
    // Two writes in quick succession may get the same time on a file system with coarse time
    // stamps, so the time is moved 5 seconds ahead to make it differ for certain. No property is
    // set after this: the next paint has to notice the file by itself.
    svg.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    EXPECT_TRUE (DrawingTest::isMostlyBlue (centre ("image-svg-after")));
}

TEST (ImageWidget, ClicksWriteTheStateBeforeFlippingIt)
{
    // The image "through" has the same bounds as the label "behind" and comes later, so it lies on
    // top. With mouseInteraction(0) a click there has to reach the label.
    const LoadedDocument loaded ("form size(200, 100)\n"
                                 "image bounds(10, 10, 40, 40) channel(\"im\")\n"
                                 "label bounds(60, 10, 40, 40) channel(\"behind\")\n"
                                 "image bounds(60, 10, 40, 40) channel(\"through\") mouseInteraction(0)");
    // The checks below read and write channels of the running document, so a failed compile would
    // make them meaningless.
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    auto editor = loaded.openStandardEditor();
    auto* image = EditorTest::findWidgetOf<VorristImage> (*editor, "im");
    ASSERT_NE (image, nullptr);

    // Any button counts, the right one too; -1 marks "nothing written".
    const juce::ModifierKeys buttons[] { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                                         juce::ModifierKeys::leftButtonModifier };
    // The state starts at 0 and is written before it flips: click 1 writes 0 and leaves 1, click 2
    // writes 1 and leaves 0, click 3 writes 0 again.
    const double written[] { 0.0, 1.0, 0.0 };

    for (int i = 0; i < 3; ++i)
    {
        // Without the reset, a 0 read after the click could be an old value. It also shows that
        // the click state is the widget's own: the second click writes 1 although the channel held
        // -1 just before.
        ASSERT_TRUE (loaded.processor->writeWidgetChannel ("im", -1.0));
        EXPECT_EQ (clickAt (*editor, { 20, 20 }, buttons[i]), image);
        EXPECT_EQ (loaded.getControl ("im"), written[i]) << "click " << i + 1;
    }

    ASSERT_TRUE (loaded.processor->writeWidgetChannel ("through", -1.0));
    // The label under the image takes the click and writes 1 at its first one, while the image's
    // channel keeps the -1 and its state does not flip.
    EXPECT_EQ (clickAt (*editor, { 70, 20 }), EditorTest::findWidgetOf<VorristLabel> (*editor, "behind"));
    EXPECT_EQ (loaded.getControl ("behind"), 1.0);
    EXPECT_EQ (loaded.getControl ("through"), -1.0);
    EXPECT_FALSE (EditorTest::findWidgetOf<VorristImage> (*editor, "through")->getClickState());
}

TEST (PopupPlantWidgets, ShowAndHideTheirWindowByVisibleAndTheEditorClosesCleanly)
{
    // Run under the AddressSanitizer build too: the editor deletes the
    // windows before the widgets, whose destructors must not reach them then.
    struct Row
    {
        const char* line;
        // What sends the change message that closes the plant.
        juce::ChangeBroadcaster& (*closer) (VorristPluginEditor&, VorristPluginEditor::PopupDocumentWindow&);
    };

    // The two kinds of plant are closed by different broadcasters: the image by its own popup
    // window, the group box by the one the editor hands out. The lambdas capture nothing, so they
    // convert to the plain function pointer in Row.
    const Row rows[] {
        { "image", [] (VorristPluginEditor&, VorristPluginEditor::PopupDocumentWindow& w) -> juce::ChangeBroadcaster& { return w; } },
        { "groupbox", [] (VorristPluginEditor& e, VorristPluginEditor::PopupDocumentWindow&) -> juce::ChangeBroadcaster& { return e.getChangeBroadcaster(); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.line);
        const LoadedDocument loaded ("form size(200, 100)\n" + juce::String (row.line)
                                     + " bounds(0, 0, 120, 80) channel(\"plant\") popup(1) text(\"Plant\") visible(0)");
        auto editor = loaded.openStandardEditor();
        ASSERT_EQ (editor->getPopupPlants().size(), 1);
        auto* window = editor->getPopupPlants()[0];
        auto* plant = EditorTest::findWidgetOf<juce::Component> (*editor, "plant");
        ASSERT_NE (plant, nullptr);
        EXPECT_FALSE (window->isVisible());

        // The checks follow at once, with no message loop run in between, so the window has to
        // open during the property change itself.
        loaded.setWidgetProperty ("plant", ids::visible, 1);
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (plant->isVisible());

        window->closeButtonPressed();
        EXPECT_FALSE (window->isVisible());
        // Closing has to write 0 back to the tree. A ValueTree reports a property when its value
        // changes, so if 1 were left there, a later 1 from the orchestra would not open the window
        // again.
        EXPECT_EQ (W::getNumProp (loaded.findWidget ("plant"), ids::visible), 0.0f);
        EXPECT_FALSE (plant->isVisible());

        // The change message the plant listens to closes it the same way.
        loaded.setWidgetProperty ("plant", ids::visible, 1);
        ASSERT_TRUE (window->isVisible());
        // The synchronous form calls the listeners before it returns, so the result can be checked
        // on the next line.
        row.closer (*editor, *window).sendSynchronousChangeMessage();
        EXPECT_FALSE (window->isVisible());
        EXPECT_EQ (W::getNumProp (loaded.findWidget ("plant"), ids::visible), 0.0f);

        // Any other change while `visible` is not 1 keeps the window hidden.
        window->setVisible (true);
        // The window was just shown directly, while the property is still 0 from the close above.
        // Any property would do here; the colour has nothing to do with visibility.
        loaded.setWidgetProperty ("plant", ids::colour, "ff00ff00");
        EXPECT_FALSE (window->isVisible());

        loaded.setWidgetProperty ("plant", ids::visible, 1);
        // The editor is destroyed with the window open. The property must still be 1 afterwards:
        // tearing down is not a close by the user, and the plant should be open when an editor is
        // next made.
        editor.reset();
        EXPECT_EQ (W::getNumProp (loaded.findWidget ("plant"), ids::visible), 1.0f);
    }
}

TEST (PopupPlantWidgets, ShowTheirContentBelowATitledBar)
{
    // Far outside a window of the plant's size, at its top-left corner, and
    // a group box.
    const char* const rows[] {
        "image bounds(380, 260, 240, 80) colour(255, 0, 0)",
        "image bounds(0, 0, 240, 80) colour(255, 0, 0)",
        "groupbox bounds(380, 260, 240, 80) colour(255, 0, 0)",
    };

    for (const auto* row : rows)
    {
        SCOPED_TRACE (row);
        // The form is large enough to hold the far plant, which ends at 380 + 240 = 620 and 260 +
        // 80 = 340. Its blue differs from the plants' red, so a red pixel in the window can only
        // come from the plant.
        const LoadedDocument loaded ("form size(700, 400) colour(0, 0, 255)\n" + juce::String (row)
                                     + " channel(\"plant\") popup(1) text(\"Effects\") visible(0)");
        auto editor = loaded.openStandardEditor();
        ASSERT_EQ (editor->getPopupPlants().size(), 1);
        auto* window = editor->getPopupPlants()[0];
        auto* plant = EditorTest::findWidgetOf<juce::Component> (*editor, "plant");
        ASSERT_NE (plant, nullptr);

        // Shown by the orchestra, then changed again: the plant stays in the
        // content area, and a new size resizes the window.
        loaded.setWidgetProperty ("plant", ids::visible, 1);
        loaded.setWidgetProperty ("plant", ids::alpha, 1);
        ASSERT_TRUE (window->isVisible());
        // The border includes the title bar, so what is left is the area below it, in the window's
        // own coordinates. A plant placed by its bounds from the document would lie outside the
        // window in the first row and under the bar in the second.
        const auto contentArea = window->getContentComponentBorder().subtractedFrom (window->getLocalBounds());
        EXPECT_EQ (plant->getBounds(), contentArea);
        EXPECT_EQ (contentArea.getWidth(), 240);
        EXPECT_EQ (contentArea.getHeight(), 80);

        // The size is taken over and the position is not: the plant goes from 240 × 80 to 250 × 90
        // and the window grows with it, while the 5, 5 must not shift it inside the content area.
        loaded.setWidgetProperty ("plant", ids::bounds, juce::Array<juce::var> { 5, 5, 250, 90 });
        EXPECT_EQ (plant->getBounds(), window->getContentComponentBorder().subtractedFrom (window->getLocalBounds()));
        EXPECT_EQ (plant->getBounds().getWidth(), 250);
        EXPECT_EQ (plant->getBounds().getHeight(), 90);

        const auto image = window->createComponentSnapshot (window->getLocalBounds());
        // The pointer difference is the row's index, which gives each row's snapshot its own name.
        DrawingTest::keepSnapshot (image, "popup-plant-" + juce::String (&row - rows));
        EXPECT_TRUE (DrawingTest::isMostlyRed (image.getPixelAt (plant->getBounds().getCentreX(),
                                                                 plant->getBounds().getCentreY())));

        // The title's letters stand out from the bar around them (the bar's
        // shading runs from top to bottom only).
        const auto bar = window->getTitleBarArea();
        // A bar of no height would leave the loop below with nothing to scan, and the failure
        // would then wrongly blame the title.
        ASSERT_GT (bar.getHeight(), 10);
        int letterPixels = 0;

        // Each pixel is compared with one near the left end of its own row, so the shading cancels
        // out and what differs by more than 60 counts as a letter. The scan starts 6 pixels in,
        // clear of that reference column, and stops 40 past the centre, short of the right end
        // where window buttons may sit.
        for (int y = bar.getY(); y < bar.getBottom(); ++y)
            for (int x = bar.getX() + 6; x < bar.getCentreX() + 40; ++x)
                if (! near (image.getPixelAt (x, y), image.getPixelAt (bar.getX() + 1, y), 60))
                    ++letterPixels;

        EXPECT_GT (letterPixels, 30) << "no title drawn";
    }
}

TEST (PopupPlantWidgets, AVisiblePlantOpensWithTheEditor)
{
    const LoadedDocument loaded ("form size(200, 100)\n"
                                 "image bounds(0, 0, 120, 80) channel(\"shown\") popup(1) text(\"Shown\")\n"
                                 "image bounds(0, 0, 120, 80) channel(\"hidden\") popup(1) text(\"Hidden\") visible(0)");
    auto editor = loaded.openStandardEditor();
    ASSERT_EQ (editor->getPopupPlants().size(), 2);
    // The first plant sets no `visible` and opens at once, so a plant counts as visible unless its
    // line says otherwise.
    EXPECT_TRUE (editor->getPopupPlants()[0]->isVisible());
    EXPECT_FALSE (editor->getPopupPlants()[1]->isVisible());

    // Closed by the user, it stays closed the next time the editor opens.
    editor->getPopupPlants()[0]->closeButtonPressed();
    // The old editor is destroyed before the next is made; assigning straight away would have both
    // alive for a moment. The closed state survives because it lies in the document's tree, not in
    // the editor.
    editor.reset();
    editor = loaded.openStandardEditor();
    EXPECT_FALSE (editor->getPopupPlants()[0]->isVisible());
}

TEST (ImageWidget, AParentScalesItsChildrenFromWhereTheyStoodAtAKnownSize)
{
    const LoadedDocument loaded ("form size(300, 300)\n"
                                 "image bounds(0, 0, 100, 100) channel(\"parent\") {\n"
                                 "label bounds(33, 17, 33, 21) channel(\"a\")\n"
                                 "label bounds(1, 71, 7, 9) channel(\"b\")\n"
                                 "}");
    auto editor = loaded.openStandardEditor();
    auto* parent = EditorTest::findWidgetOf<VorristImage> (*editor, "parent");
    auto* a = EditorTest::findWidgetOf<VorristLabel> (*editor, "a");
    auto* b = EditorTest::findWidgetOf<VorristLabel> (*editor, "b");
    ASSERT_NE (parent, nullptr);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    ASSERT_EQ (a->getParentComponent(), parent);

    // The bounds at the parent's first size, 100 × 100, are what the later steps have to come back
    // to exactly.
    const auto firstA = a->getBounds();
    const auto firstB = b->getBounds();

    loaded.setWidgetProperty ("parent", ids::width, 60);
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (19, 17, 19, 21)) << "33 × 0.6 truncated";

    // Scaling from the current bounds would lose pixels at each turn: 33 becomes 19 at width 60,
    // and 19 × 100 / 60 gives 31 on the way back. The label b would fare worse, as its x of 1
    // becomes 0 and stays there. Coming back to the first bounds shows that the scaling starts
    // from the reference size instead.
    for (const auto width : { 100, 60, 100, 60, 100 })
        loaded.setWidgetProperty ("parent", ids::width, width);

    EXPECT_EQ (a->getBounds(), firstA);
    EXPECT_EQ (b->getBounds(), firstB);

    loaded.setWidgetProperty ("parent", ids::height, 50);
    // Height scales y and height alone: 17 × 0.5 = 8.5 gives 8 and 21 × 0.5 = 10.5 gives 10, while
    // x and width keep their 33.
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (33, 8, 33, 10));
    loaded.setWidgetProperty ("parent", ids::height, 100);
    EXPECT_EQ (a->getBounds(), firstA);

    // Below 30 nothing is scaled and the reference size stays: 60 then
    // scales by 60 / 100.
    loaded.setWidgetProperty ("parent", ids::width, 20);
    EXPECT_EQ (a->getBounds(), firstA);
    // Had 20 become the reference, this step would scale by 60 / 20 = 3 and put x at 99 instead of
    // 19.
    loaded.setWidgetProperty ("parent", ids::width, 60);
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (19, 17, 19, 21));

    // A child moved by its own tree since scales from its new bounds.
    loaded.setWidgetProperty ("a", ids::bounds, juce::Array<juce::var> { 30, 30, 30, 30 });
    // The two children now scale from different references. The label a was moved while the parent
    // was 60 wide, so 120 doubles its x and width to 60. The label b still counts from 100: 1 ×
    // 1.2 gives 1 and 7 × 1.2 = 8.4 gives 8.
    loaded.setWidgetProperty ("parent", ids::width, 120);
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (60, 30, 60, 30));
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (1, 71, 8, 9));
}

// An svgElement's dashes are weighed for the widget's size: a line of
// 6,000 dashes is drawn dashed in a widget 100 pixels wide, and solid once
// the widget is 1,000 pixels high (filling it would sweep ten times the
// rows for each dash), with a log line.
TEST (ImageWidget, AnSvgElementsDashesAreWeighedAgainForALargerWidget)
{
    // Created before the document, so that it also catches what is logged while the widget is
    // built.
    TestSupport::LogCapture log;
    // Form, widget colour and outline are all transparent or absent, so the alpha of a pixel comes
    // from the stroke alone. A single dash value serves for dash and gap alike: 100 / 0.0167 is
    // about 5,988 lengths, every other one drawn.
    const LoadedDocument loaded ("form size(100, 50) colour(0, 0, 0, 0)\n"
                                 "image bounds(0, 0, 100, 50) channel(\"dashes\") colour(0, 0, 0, 0) outlineThickness(0) "
                                 "svgElement(\"<line x1='0' y1='25' x2='100' y2='25' stroke='black' stroke-width='6' "
                                 "stroke-dasharray='0.0167'/>\")");
    auto editor = loaded.openStandardEditor();

    // Dashes narrower than a pixel leave about half of it.
    const auto coverageAt = [&] (const juce::String& name)
    {
        const auto image = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, name);
        return image.getPixelAt (50, 25).getAlpha();
    };

    const auto dashed = coverageAt ("image-svg-element-dashes-100");
    // Half of 255 is about 128. The wide limits leave room for differences in antialiasing but
    // exclude both a solid line, near 255, and one that is missing.
    EXPECT_GT (dashed, 60);
    EXPECT_LT (dashed, 200);
    // Checked before the resize, so that the message found at the end can only come from the
    // larger size.
    EXPECT_FALSE (log.text().contains ("The widget dashes cannot use its picture")) << log.text();

    loaded.setWidgetProperty ("dashes", ids::height, 1000);
    EXPECT_GT (coverageAt ("image-svg-element-dashes-1000"), 250);
    // The whole sentence is compared, numbers included, so a change to the limit of 2000 or to the
    // way dashes are counted has to be made here too.
    EXPECT_TRUE (log.text().contains ("The widget dashes cannot use its picture: its svgElement has a dashed <line> (outline 1) "
                                      "that would make 5990 dashes at the size it is drawn, more than the 2000 a stroke may "
                                      "have there; it is drawn solid"))
        << log.text();
}
