// The editor: construction from the form, layout and scroll bars, zoom, the
// reserved channels it writes, lookups, teardown, and its life beside a
// running processor.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"

#include <atomic>
#include <thread>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

// Counts the gestures the host would see on one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Both branches name an int member, so the conditional yields an lvalue and the increment
    // lands on the counter itself: true counts a beginning, false an end.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    // Plain ints are enough because the test that uses the counters begins and ends its gestures
    // on its own thread.
    int begun = 0;
    int ended = 0;
};
} // namespace

TEST (PluginEditor, TakesTheFormsSizeColoursAndCaption)
{
    const LoadedDocument loaded ("form caption(\"Mixer\") size(400, 300) colour(10, 20, 30) titleBarColour(1, 2, 3) "
                                 "style(\"legacy\") titleBarGradient(0.3)");
    auto editor = loaded.openEditor();

    EXPECT_EQ (editor->getWidth(), 400);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_EQ (editor->getMainForm().getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    // The component that holds the main form is as large as the form here, since the document has
    // no widget that could reach beyond 400 by 300.
    EXPECT_EQ (editor->getMainForm().getParentComponent()->getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_EQ (editor->getName(), "Mixer");
    EXPECT_EQ (editor->formColour, juce::Colour (10, 20, 30));
    EXPECT_EQ (editor->getMainForm().fillColour, juce::Colour (10, 20, 30));
    EXPECT_EQ (editor->titleBarColour, juce::Colour (1, 2, 3));
    EXPECT_EQ (editor->formStyle, "legacy");
    EXPECT_FLOAT_EQ (editor->titleBarGradient, 0.3f);
    EXPECT_EQ (editor->getVorristLookAndFeel().findColour (juce::ScrollBar::backgroundColourId), juce::Colour (10, 20, 30));
    // The addresses are compared: the editor must use the very look-and-feel object it hands out,
    // not an equal one or JUCE's default.
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->getVorristLookAndFeel());
    // A font height above 900 is how these tests recognise that the document named no typeface;
    // TakesTheDocumentsTypeface expects less than 900 for the opposite case.
    EXPECT_GT (editor->customFont.getHeight(), 900.0f) << "no typeface named";

    // The two channels are read back after the editor opened, so they show what opening it wrote:
    // the unscaled form size.
    EXPECT_EQ (loaded.getControl ("SCREEN_WIDTH"), 400.0);
    EXPECT_EQ (loaded.getControl ("SCREEN_HEIGHT"), 300.0);

    // The form's colour fills the editor, corners included.
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    DrawingTest::keepSnapshot (snapshot, "editor-form");

    // Pixel coordinates start at 0, so the last column of a 400 by 300 form is 399 and the last
    // row 299.
    for (const auto& corner : { juce::Point<int> (0, 0), { 399, 0 }, { 0, 299 }, { 399, 299 } })
        EXPECT_TRUE (DrawingTest::near (snapshot.getPixelAt (corner.x, corner.y), juce::Colour (10, 20, 30)))
            << DrawingTest::describe (snapshot.getPixelAt (corner.x, corner.y));
}

TEST (PluginEditor, FontColourIsDefaultUntilTheFormGivesOne)
{
    struct Case
    {
        const char* form;
        bool emptyText;
        bool isDefault;
    };

    // The second and third rows share one form text: only emptying the property makes the
    // difference. The third shows that black given explicitly counts as a colour of the form's
    // own, although its components are all 0.
    const Case cases[] {
        { "form size(100, 100)", false, true },
        { "form size(100, 100) fontColour(0, 0, 0)", true, true },
        { "form size(100, 100) fontColour(0, 0, 0)", false, false },
    };

    for (const auto& c : cases)
    {
        const LoadedDocument loaded (c.form);

        // The property has to be emptied before openEditor, because the check below looks at what
        // the editor made of the tree as it opened.
        if (c.emptyText)
            W::setProperty (loaded.findWidget ("form"), ids::fontcolour, "");

        auto editor = loaded.openEditor();
        EXPECT_EQ (editor->defaultFontColour, c.isDefault) << c.form << (c.emptyText ? " emptied" : "");

        // The colour itself is checked only where the form gives one; for the default cases the
        // flag is the whole expectation.
        if (! c.isDefault)
        {
            EXPECT_EQ (editor->fontColour, juce::Colours::black);
        }
    }
}

TEST (PluginEditor, TakesTheDocumentsTypeface)
{
    const juce::File dejaVu ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The font path is fixed, so the test needs this font on the machine. The ASSERT ends the test
    // here, which keeps a missing font from showing up as a wrong typeface further down.
    ASSERT_TRUE (dejaVu.existsAsFile());

    const LoadedDocument loaded ("form size(100, 100) typeface(\"" + dejaVu.getFullPathName() + "\")");
    auto editor = loaded.openEditor();

    EXPECT_EQ (editor->customFontFile, dejaVu);
    EXPECT_LT (editor->customFont.getHeight(), 900.0f);
    // The editor and the processor each hand out a font for the document; the typeface names must
    // agree.
    EXPECT_EQ (editor->customFont.getTypefaceName(), loaded.processor->getCustomFont().getTypefaceName());
}

TEST (PluginEditor, WithoutAFormKeepsFiftyByFiftyAndAnEmptyContent)
{
    const LoadedDocument loaded ("rslider bounds(10, 10, 20, 20) channel(\"a\")");
    auto editor = loaded.openEditor();

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 50, 50));
    // The slider starts at 10 and is 20 wide and high, so its far corner is 10 + 20 = 30 both
    // ways. The content size follows that corner and stays below the editor's own 50 by 50.
    EXPECT_EQ (editor->getContentSize(), juce::Point<int> (30, 30)) << "only the widget enlarges it";
    EXPECT_EQ (editor->formColour, juce::Colour());
    EXPECT_GT (editor->customFont.getHeight(), 900.0f) << "no typeface named";
    EXPECT_EQ (editor->customFontFile, juce::File());
}

TEST (PluginEditor, TellsTheOrchestraWhetherItIsOpen)
{
    const LoadedDocument loaded ("form size(200, 100)");
    // Read before any editor exists, so that the 1 found below can only come from opening one.
    EXPECT_EQ (loaded.getControl ("IS_EDITOR_OPEN"), 0.0);

    {
        auto editor = loaded.openEditor();
        EXPECT_EQ (loaded.getControl ("IS_EDITOR_OPEN"), 1.0);
        EXPECT_TRUE (loaded.processor->isEditorOpen());
    }

    // The scope above has ended, so the editor's destructor has run: the channel must be back at 0
    // without any further call.
    EXPECT_EQ (loaded.getControl ("IS_EDITOR_OPEN"), 0.0);
    EXPECT_FALSE (loaded.processor->isEditorOpen());
}

TEST (PluginEditor, AnUncompiledDocumentIsToldItIsOpenButGetsNoScreenSize)
{
    const LoadedDocument loaded ("form size(200, 100)", "instr 1\n this is not csound\nendin");
    // The two ASSERTs pin down the situation meant here: compilation failed, yet an engine exists,
    // so channels can still be read and written. WithoutAnEngineOpensAndClosesQuietly covers the
    // case with no engine.
    ASSERT_NE (loaded.processor->inspect().compileResult(), 0);
    ASSERT_NE (loaded.processor->inspect().engine(), nullptr);

    // The value is taken before the editor opens and compared afterwards, so the test asks only
    // that opening leaves the channel alone, whatever it held.
    const auto widthBefore = loaded.getControl ("SCREEN_WIDTH");
    auto editor = loaded.openEditor();

    EXPECT_EQ (loaded.getControl ("IS_EDITOR_OPEN"), 1.0);
    EXPECT_EQ (loaded.getControl ("SCREEN_WIDTH"), widthBefore);
}

TEST (PluginEditor, WithoutAnEngineOpensAndClosesQuietly)
{
    // Declared before the processor, so the folder outlives it. The document named next is not
    // created here, which is what leaves the processor without an engine.
    const TestSupport::ScratchFolder folder;
    const auto processor = LoadingTest::makeProcessor (folder.folder.getChildFile ("Missing.csd"));
    ASSERT_EQ (processor->inspect().engine(), nullptr);

    auto editor = std::make_unique<VorristPluginEditor> (*processor);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 50, 50));
    // Closed by hand rather than at the end of the test, so that the teardown without an engine
    // runs before the last check.
    editor.reset();
    EXPECT_FALSE (processor->isEditorOpen());
}

TEST (PluginEditor, AppliesTheRememberedZoom)
{
    struct Case
    {
        int zoomId;
        float scale;
    };

    // The scaled rows fit 0.5 plus 0.25 for each id above 1: id 5 gives 0.5 + 4 * 0.25 = 1.5 and
    // id 7 gives 2.0. The ids -1, 0, 8 and 9 leave the scale at 1.
    const Case cases[] { { -1, 1.0f }, { 1, 0.5f }, { 5, 1.5f }, { 7, 2.0f }, { 8, 1.0f }, { 9, 1.0f }, { 0, 1.0f } };

    const LoadedDocument loaded ("form size(400, 300)");

    for (const auto& c : cases)
    {
        // The id is stored through the returned reference before the editor opens; the editor of
        // the previous round is already gone, as it lives only for one pass of the loop.
        loaded.processor->inspect().currentZoomId() = c.zoomId;
        auto editor = loaded.openEditor();
        // Zoom is a component transform, which changes how the editor is drawn and placed but not
        // its bounds, hence the unchanged width below.
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (c.scale)) << "zoom id " << c.zoomId;
        EXPECT_EQ (editor->getWidth(), 400) << "the size stays unscaled";
    }
}

TEST (PluginEditor, OffersOnlyTheScrollBarsTheContentNeeds)
{
    struct Case
    {
        const char* lines;
        bool horizontal;
        bool vertical;
    };

    // A bar is needed when a widget's far edge passes the form's: 350 + 100 = 450 exceeds 400 for
    // the horizontal one, 250 + 100 = 350 exceeds 300 for the vertical one. The last row overflows
    // both ways but does not ask for scroll bars, so it gets none.
    const Case cases[] {
        { "form size(400, 300) scrollbars(1)\nrslider bounds(350, 10, 100, 20) channel(\"a\")", true, false },
        { "form size(400, 300) scrollbars(1)\nrslider bounds(10, 250, 100, 100) channel(\"a\")", false, true },
        { "form size(400, 300) scrollbars(1)\nrslider bounds(350, 250, 100, 100) channel(\"a\")", true, true },
        { "form size(400, 300) scrollbars(1)\nrslider bounds(10, 10, 100, 20) channel(\"a\")", false, false },
        { "form size(400, 300)\nrslider bounds(350, 250, 100, 100) channel(\"a\")", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lines);
        const LoadedDocument loaded (c.lines);
        auto editor = loaded.openEditor();
        auto& viewport = editor->getViewport();

        EXPECT_EQ (viewport.getBounds(), editor->getLocalBounds());
        EXPECT_EQ (viewport.isHorizontalScrollBarShown(), c.horizontal);
        EXPECT_EQ (viewport.isVerticalScrollBarShown(), c.vertical);
        // The Shown getters of a JUCE viewport report whether a bar is permitted, not whether it
        // is on screen. This line looks at the bar itself: one that is not permitted must not be
        // visible.
        EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible() && ! c.horizontal);
    }
}

TEST (PluginEditor, OpenGLFollowsTheForm)
{
    for (const auto mode : { 0, 1 })
    {
        const LoadedDocument loaded ("form size(100, 100) openGL(" + juce::String (mode) + ")");
        auto editor = loaded.openEditor();

        EXPECT_EQ (editor->getOpenGLContext().getTargetComponent(), mode == 1 ? editor.get() : nullptr);
        // An attached JUCE OpenGL context draws its component through a cached component image, so
        // the image's presence tells whether the context is really attached.
        EXPECT_EQ (editor->getCachedComponentImage() != nullptr, mode == 1);

        if (mode == 1)
        {
            EXPECT_EQ (editor->getOpenGLContext().getImageCacheSize(), 64u);
        }

        editor.reset();
    }
}

TEST (PluginEditor, FindsTheTreesOfItsOwnWidgetsOnly)
{
    const LoadedDocument loaded ("form size(100, 100)\nrslider bounds(0, 0, 10, 10) channel(\"gain\")\n"
                                 "hslider bounds(0, 20, 10, 10) channel(\"pan\")");
    // The factory knows only rslider, so "pan" has a tree in the document but no component in the
    // editor. That separates a lookup through the editor's components from one through the whole
    // document.
    auto editor = loaded.openEditor (EditorTest::makeFactory ({ "rslider" }));

    EXPECT_EQ (editor->getValueTreeForComponent ("form"), loaded.processor->getWidgetTree().getChild (0));
    EXPECT_EQ (editor->getValueTreeForComponent ("gain"), loaded.findWidget ("gain"));
    EXPECT_FALSE (editor->getValueTreeForComponent ("pan").isValid()) << "no component of that name";
    EXPECT_FALSE (editor->getValueTreeForComponent ("nothing").isValid());
}

TEST (PluginEditor, EditorsShareOneTooltipWindow)
{
    const LoadedDocument first ("form size(100, 100)");
    const LoadedDocument second ("form size(100, 100)");

    auto one = first.openEditor();
    auto two = second.openEditor();
    ASSERT_EQ (&one->getTooltipWindow(), &two->getTooltipWindow());
    EXPECT_EQ (&two->getTooltipWindow().getLookAndFeel(), &two->getVorristLookAndFeel());

    // A SafePointer turns null when its component is deleted, so the window's lifetime can be
    // checked after both editors are gone.
    const juce::Component::SafePointer<juce::TooltipWindow> tooltips (&one->getTooltipWindow());
    // Kept for its address only: once the second editor is closed the object no longer exists, and
    // the pointer must not be dereferenced.
    const auto* closedLookAndFeel = &two->getVorristLookAndFeel();

    // The editor opened last closes first, because the shared window is using its look-and-feel at
    // this point and has to let go of it while the window lives on.
    two.reset();
    ASSERT_NE (tooltips, nullptr);
    EXPECT_NE (&tooltips->getLookAndFeel(), closedLookAndFeel) << "no look-and-feel of a closed editor";

    one.reset();
    EXPECT_EQ (tooltips, nullptr) << "the last editor deletes it";
}

TEST (PluginEditor, ARecompileKeepsTheHostsEditor)
{
    const LoadedDocument loaded ("form size(100, 100)");
    // JUCE's createEditorIfNeeded returns the active editor when there is one, but the caller owns
    // it, as a host does. The second call below must therefore not be put into another unique_ptr.
    std::unique_ptr<juce::AudioProcessorEditor> editor (loaded.processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    loaded.processor->createCsound (loaded.document, false);
    EXPECT_EQ (loaded.processor->getActiveEditor(), editor.get());
    EXPECT_EQ (loaded.processor->createEditorIfNeeded(), editor.get()) << "no second editor for one window";

    editor.reset();
    EXPECT_EQ (loaded.processor->getActiveEditor(), nullptr);
}

TEST (PluginEditor, ClosingEndsTheGesturesItLeftOpen)
{
    const LoadedDocument loaded ("form size(100, 100)");
    // Made with a bare new because addParameter hands ownership to the processor, which deletes
    // both parameters.
    auto* gain = new juce::AudioParameterFloat ("gain", "gain", 0.0f, 1.0f, 0.5f);
    auto* pan = new juce::AudioParameterFloat ("pan", "pan", 0.0f, 1.0f, 0.5f);
    loaded.processor->addParameter (gain);
    loaded.processor->addParameter (pan);

    GestureCounter gainGestures, panGestures;
    gain->addListener (&gainGestures);
    pan->addListener (&panGestures);

    {
        auto editor = loaded.openEditor();
        // Begun twice and not ended, so closing has one gesture to end. "pan" is ended by hand and
        // must not be ended again, and "unknown" matches no parameter and must open nothing.
        editor->beginParameterGesture ("gain");
        editor->beginParameterGesture ("gain");
        editor->beginParameterGesture ("pan");
        editor->endParameterGesture ("pan");
        editor->beginParameterGesture ("unknown");
        EXPECT_TRUE (editor->isGestureOpen ("gain"));
        EXPECT_FALSE (editor->isGestureOpen ("unknown"));
        EXPECT_EQ (gainGestures.begun, 1) << "a gesture is begun once";
        EXPECT_EQ (gainGestures.ended, 0);
    }

    EXPECT_EQ (gainGestures.ended, 1);
    EXPECT_EQ (panGestures.begun, 1);
    EXPECT_EQ (panGestures.ended, 1);

    // The parameters belong to the processor and outlive the counters, which are destroyed first
    // as the test returns, so the listeners have to be removed before that.
    gain->removeListener (&gainGestures);
    pan->removeListener (&panGestures);
}

TEST (PluginEditor, HandsOutRadioGroupNumbersByName)
{
    const LoadedDocument loaded ("form size(100, 100)");
    auto editor = loaded.openEditor();

    // New names are numbered upwards from 100 and a known name gets its number back. The empty
    // name gives 0, which JUCE takes as belonging to no radio group.
    EXPECT_EQ (editor->getRadioGroupId ("a"), 100);
    EXPECT_EQ (editor->getRadioGroupId ("b"), 101);
    EXPECT_EQ (editor->getRadioGroupId ("a"), 100);
    EXPECT_EQ (editor->getRadioGroupId (""), 0);
}

// Building a widget may read files: the orchestra must be able to play
// meanwhile, so the callback lock is free while widgets are built.
TEST (PluginEditor, BuildsWidgetsOutsideTheCallbackLock)
{
    const LoadedDocument loaded ("form size(100, 100)\nrslider bounds(0, 0, 10, 10) channel(\"a\")");
    auto& lock = loaded.processor->getCallbackLock();
    bool lockWasFree = false;

    WidgetFactory factory;
    factory.add ({ "rslider" }, [&] (const juce::ValueTree& tree, VorristPluginEditor& editor)
    {
        // A second thread has to try the lock: JUCE's CriticalSection is re-entrant, so tryEnter
        // on the building thread would succeed even if that thread held it.
        std::thread audio ([&]
        {
            lockWasFree = lock.tryEnter();

            if (lockWasFree)
                lock.exit();
        });

        // Joining here makes the write to the plain bool finish before anything reads it, and has
        // the attempt fall within the building of the widget.
        audio.join();
        return std::make_unique<EditorTest::TestWidget> (tree, &editor);
    });

    auto editor = loaded.openEditor (factory);
    // One widget shows that the factory function ran; had it not, lockWasFree would still be false
    // for a different reason.
    EXPECT_EQ (editor->getWidgets().size(), 1);
    EXPECT_TRUE (lockWasFree);
}

// Hosts open and close editors while the audio thread plays: nothing the
// editor builds or tears down may race the orchestra. Run under the
// sanitizer builds too.
TEST (PluginEditor, OpensAndClosesWhileTheOrchestraPlays)
{
    const LoadedDocument loaded ("form size(200, 100) caption(\"x\")\n"
                                 "rslider bounds(10, 10, 50, 50) channel(\"gain\") range(0, 1, 0.5)\n"
                                 "groupbox bounds(60, 0, 100, 100) channel(\"box\") {\n"
                                 "image bounds(5, 5, 20, 20) channel(\"pic\")\n"
                                 "}",
                                 "instr 1\n kx chnget \"gain\"\n chnset kx * 2, \"out\"\nendin");
    // An orchestra that failed to compile would give the editors nothing to race with, so the test
    // stops here in that case.
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    auto& processor = *loaded.processor;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        while (running)
        {
            // Held for one block at a time, as a host's wrapper does, so the message thread can
            // take the lock between blocks.
            const juce::ScopedLock lock (processor.getCallbackLock());
            buffer.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        // Blocks run between the editors, however the machine shares its
        // processors: every tenth waits for one to end.
        if (i % 10 == 5)
            for (const auto ended = blocks.load(); blocks.load() == ended;)
                std::this_thread::yield();

        auto editor = loaded.openEditor();
        editor->getValueTreeForComponent ("gain");

        // Declared after the editor, so it is released before the editor is destroyed at the end
        // of the pass. The property is written under the tree lock because the audio thread is
        // running.
        const juce::ScopedLock lock (editor->getWidgetTreeLock());
        W::setProperty (loaded.findWidget ("gain"), ids::tofront, 1);
    }

    running = false;
    // The thread uses locals of this test by reference, so it has to end before they go out of
    // scope.
    audio.join();

    // The loop waits at i = 5, 15 and so on up to 95, ten times, and each wait lasts until the
    // count has moved, so at least ten blocks are certain.
    EXPECT_GE (blocks.load(), 10);
    EXPECT_EQ (loaded.getControl ("IS_EDITOR_OPEN"), 0.0);
}
