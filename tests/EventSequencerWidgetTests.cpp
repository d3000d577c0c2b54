// The event sequencer: its grid and step numbers, the step highlight, the
// texts it sends into the processor's event matrix, and keys typed into its
// cells through the editor's window.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "ScreenCapture.h"
#include "VorristEventSequencer.h"

#include <set>
#include <thread>
#include <tuple>
#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

const juce::Colour red (0xffff0000);
const juce::Colour blue (0xff0000ff);
const juce::Colour green (0xff00ff00);
const juce::Colour white (0xffffffff);

// A sequencer of the plug-in's own class in an open editor.
struct Shown
{
    explicit Shown (const juce::String& sequencerLine)
        : loaded ("form size(400, 500)\n" + sequencerLine), editor (loaded.openStandardEditor())
    {
    }

    VorristEventSequencer& sequencer() const
    {
        auto* widget = dynamic_cast<VorristEventSequencer*> (editor->getWidgets().getFirst());
        EXPECT_NE (widget, nullptr);
        return *widget;
    }

    juce::String name() const { return editor->getWidgets().getFirst()->getName(); }

    void set (const juce::Identifier& property, const juce::var& value) const
    {
        loaded.setWidgetProperty (name(), property, value);
    }

    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
};

// What the processor's matrix of the channel holds at (column, row);
// "<none>" when it has no such matrix or cell.
juce::String matrixCell (const VorristPluginProcessor& processor, const juce::String& channel, int column, int row)
{
    for (const auto* matrix : processor.getMatrixEventSequencers())
        if (matrix->channel == channel && juce::isPositiveAndBelow (column, matrix->events.size())
            && juce::isPositiveAndBelow (row, matrix->events[column]->size()))
            return (*matrix->events[column])[row];

    return "<none>";
}

int countMatrices (const VorristPluginProcessor& processor, const juce::String& channel)
{
    int count = 0;

    for (const auto* matrix : processor.getMatrixEventSequencers())
        count += matrix->channel == channel ? 1 : 0;

    return count;
}

juce::Colour backgroundOf (const juce::TextEditor& cell)
{
    return cell.findColour (juce::TextEditor::backgroundColourId);
}

// The cells of a grid that show the highlight colour, as "column:row".
juce::StringArray highlightedCells (const VorristEventSequencer& sequencer, juce::Colour highlight)
{
    juce::StringArray found;

    for (int column = 0; column < sequencer.getNumColumns(); ++column)
        for (int row = 0; row < sequencer.getNumRows(); ++row)
            if (backgroundOf (*sequencer.getCell (column, row)) == highlight)
                found.add (juce::String (column) + ":" + juce::String (row));

    return found;
}

juce::KeyPress typed (char character)
{
    return juce::KeyPress (character, juce::ModifierKeys(), static_cast<juce::juce_wchar> (character));
}
} // namespace

//==============================================================================
TEST (EventSequencerWidget, GridAndStepNumbersFollowTheLayoutRule)
{
    struct Case
    {
        const char* line;
        int labels;
        std::vector<int> accentedRows;
        int cellX;      // of column 0
        int cellHeight; // -1: the computed width plays no part
        int cellWidth;  // -1: the computed width
        int containerWidth;
        bool verticalBar;
        bool horizontalBar;
    };

    // 16 rows of 25 in 400: they fit only when the height is above 400.
    const Case cases[] {
        { "bounds(0, 0, 200, 400) matrixSize(16, 4) showstepnumbers(4)", 16, { 0, 4, 8, 12 }, 20, 25, -1, 200, true, false },
        { "bounds(0, 0, 200, 401) matrixSize(16, 4) showstepnumbers(4)", 16, { 0, 4, 8, 12 }, 20, 25, -1, 200, false, false },
        { "bounds(0, 0, 200, 200) matrixSize(8, 4)", 0, {}, 0, 25, -1, 200, true, false },
        { "bounds(0, 0, 200, 200) matrixSize(4, 4) cellWidth(30) cellHeight(20)", 0, {}, 0, 20, -1, 150, false, false },
        { "bounds(0, 0, 200, 200) matrixSize(4, 4) cellWidth(30)", 0, {}, 0, 50, 30, 150, true, true },
        { "bounds(0, 0, 200, 200) matrixSize(8, 4) cellWidth(30) cellHeight(30)", 0, {}, 0, 30, 30, 150, true, true },
        { "bounds(0, 0, 200, 200) matrixSize(4, 2) showstepnumbers(1)", 4, { 0, 1, 2, 3 }, 20, 50, -1, 200, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const Shown shown (juce::String ("eventsequencer channel(\"seq\") outlineColour(255, 0, 0) backgroundColour(0, 0, 255) ")
                           + c.line);
        auto& sequencer = shown.sequencer();
        auto& viewport = sequencer.getViewport();
        EXPECT_EQ (viewport.getName(), "SequencerContainer");
        EXPECT_EQ (viewport.getBounds(), sequencer.getLocalBounds());

        const auto& labels = sequencer.getStepNumbers();
        ASSERT_EQ (labels.size(), c.labels);

        for (int row = 0; row < labels.size(); ++row)
        {
            const auto* label = labels[row];
            EXPECT_EQ (label->getName(), "Number" + juce::String (row + 1));
            EXPECT_EQ (label->getText(), juce::String (row + 1));
            EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, row * c.cellHeight, 20, c.cellHeight));

            const auto accented = std::find (c.accentedRows.begin(), c.accentedRows.end(), row) != c.accentedRows.end();
            EXPECT_EQ (label->findColour (juce::Label::outlineColourId) == red, accented) << "row " << row;
            EXPECT_EQ (label->findColour (juce::Label::backgroundColourId) == blue, accented) << "row " << row;
        }

        const auto stepColumn = c.labels > 0 ? 20 : 0;
        // The width of the editor's scroll bars is left free.
        const auto computed = (sequencer.getWidth() - shown.editor->getLookAndFeel().getDefaultScrollbarWidth() - stepColumn)
                              / sequencer.getNumColumns();
        const auto cellWidth = c.cellWidth < 0 ? computed : c.cellWidth;

        for (int column = 0; column < sequencer.getNumColumns(); ++column)
        {
            for (int row = 0; row < sequencer.getNumRows(); ++row)
            {
                const auto* cell = sequencer.getCell (column, row);
                ASSERT_NE (cell, nullptr);
                EXPECT_EQ (cell->getBounds(), juce::Rectangle<int> (c.cellX + column * cellWidth, row * c.cellHeight,
                                                                    cellWidth, c.cellHeight));
                EXPECT_EQ (static_cast<int> (cell->getProperties()["Column"]), column);
                EXPECT_EQ (static_cast<int> (cell->getProperties()["Row"]), row);
                EXPECT_EQ (cell->getParentComponent(), &sequencer.getContainer());
                EXPECT_FALSE (cell->isMultiLine());
            }
        }

        EXPECT_EQ (sequencer.getContainer().getWidth(), c.containerWidth);
        EXPECT_EQ (sequencer.getContainer().getHeight(), sequencer.getNumRows() * c.cellHeight);
        EXPECT_EQ (viewport.isVerticalScrollBarShown(), c.verticalBar);
        EXPECT_EQ (viewport.isHorizontalScrollBarShown(), c.horizontalBar);
    }
}

// A 16 x 5 grid numbering its rows with every fourth marked, on dark and
// light forms and in colours that clash: every number is drawn whole (as
// many separate marks across its box as it has digits, none touching the
// box's sides) in a colour that stands out from the backdrop it is drawn on.
TEST (EventSequencerWidget, StepNumbersAreWholeAndReadable)
{
    const char* looks[] {
        "form size(400, 460) colour(20, 20, 30)",
        "form size(400, 460) colour(240, 240, 240)",
        "form size(400, 460) colour(20, 20, 30)|backgroundColour(30, 30, 30) textColour(40, 40, 40)",
        "form size(400, 460) colour(240, 240, 240)|backgroundColour(255, 255, 255, 0) textColour(255, 255, 255)",
    };

    for (int index = 0; index < static_cast<int> (std::size (looks)); ++index)
    {
        const auto* look = looks[index];
        SCOPED_TRACE (look);
        const auto parts = juce::StringArray::fromTokens (look, "|", "");
        const LoadedDocument loaded (parts[0] + "\neventsequencer bounds(10, 10, 300, 400) channel(\"seq\") "
                                     "matrixSize(16, 5) showstepnumbers(4) " + parts[1]);
        auto editor = loaded.openStandardEditor();
        auto* sequencer = dynamic_cast<VorristEventSequencer*> (editor->getWidgets().getFirst());
        ASSERT_NE (sequencer, nullptr);
        const auto image = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, "sequencer-step-numbers-" + juce::String (index));
        ASSERT_EQ (sequencer->getStepNumbers().size(), 16);

        for (const auto* label : sequencer->getStepNumbers())
        {
            SCOPED_TRACE (label->getText());
            const auto box = editor->getLocalArea (label->getParentComponent(), label->getBounds());
            const auto backdrop = image.getPixelAt (box.getX() + 2, box.getY() + 2);
            const auto ink = [backdrop] (juce::Colour c)
            { return std::abs (c.getPerceivedBrightness() - backdrop.getPerceivedBrightness()) > 0.35f; };

            // The marks across the box, between its outline columns.
            const auto inside = box.reduced (1);
            int marks = 0, strongest = 0;
            bool inMark = false, touchesSides = false;

            for (int x = inside.getX(); x < inside.getRight(); ++x)
            {
                bool column = false;

                for (int y = inside.getY() + 1; y < inside.getBottom() - 1; ++y)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    column = column || ink (pixel);
                    strongest = juce::jmax (strongest, juce::roundToInt (100.0f * std::abs (pixel.getPerceivedBrightness()
                                                                                            - backdrop.getPerceivedBrightness())));
                }

                marks += column && ! inMark ? 1 : 0;
                inMark = column;
                touchesSides = touchesSides || (column && (x == inside.getX() || x == inside.getRight() - 1));
            }

            EXPECT_EQ (marks, label->getText().length()) << "marks across the box";
            EXPECT_FALSE (touchesSides);
            EXPECT_GE (strongest, 60) << "the number against its backdrop " << DrawingTest::describe (backdrop);
        }
    }
}

TEST (EventSequencerWidget, EmptyGridsAndStepNumbersTurnedOffLaterAreHarmless)
{
    struct Case
    {
        const char* line;
        int labels;
    };

    // Sizes that would divide by zero: no cells, and labels only for rows.
    const Case cases[] {
        { "matrixSize(0, 0) cellHeight(0)", 0 },
        { "matrixSize(4, 0) showstepnumbers(2)", 4 },
        { "matrixSize(0, 4) showstepnumbers(2)", 0 },
        { "matrixSize(-3, -2) showstepnumbers(1)", 0 },
        { "matrixSize(4, 2) showstepnumbers(2)", 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const Shown shown (juce::String ("eventsequencer bounds(0, 0, 200, 200) channel(\"seq\") outlineColour(255, 0, 0) ")
                           + c.line);
        auto& sequencer = shown.sequencer();
        EXPECT_EQ (sequencer.getStepNumbers().size(), c.labels);
        EXPECT_EQ (sequencer.getCell (0, 0) != nullptr, sequencer.getNumColumns() > 0 && sequencer.getNumRows() > 0);

        // Step numbers below 1 later, in either spelling: the labels stay,
        // without accents.
        for (const auto* spelling : { "showstepnumbers", "showStepNumbers" })
        {
            shown.set (spelling, 0);
            shown.set (ids::outlinecolour, "ff00ff00");
            shown.set (ids::value, 1);

            for (const auto* label : sequencer.getStepNumbers())
                EXPECT_NE (label->findColour (juce::Label::outlineColourId), green) << label->getName();
        }

        const auto hasGrid = sequencer.getCell (0, 0) != nullptr;
        sequencer.setCellData (0, 0, "x");
        sequencer.setCellData (-1, 5, "y");
        EXPECT_EQ (matrixCell (*shown.loaded.processor, "seq", 0, 0), hasGrid ? "x" : "<none>");
    }
}

TEST (EventSequencerWidget, ValueHighlightsOneStepOfTheGrid)
{
    struct Case
    {
        const char* orientation;
        double value;
        const char* highlighted; // cells as "column:row"
    };

    // A step is a row only for exactly "vertical".
    const Case cases[] {
        { "vertical", 3, "0:3 1:3 2:3 3:3" },
        { "horizontal", 3, "3:0 3:1 3:2 3:3" },
        { "", 1, "1:0 1:1 1:2 1:3" },
        { "Vertical", 1, "1:0 1:1 1:2 1:3" },
        { "vertical", 2.9, "0:2 1:2 2:2 3:2" },
        { "vertical", -1, "" },
        { "vertical", 4, "" },
        { "horizontal", 4, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.orientation) + " " + juce::String (c.value));
        const Shown shown ("eventsequencer bounds(0, 0, 200, 200) channel(\"seq\") matrixSize(4, 4) orientation(\""
                           + juce::String (c.orientation)
                           + "\") backgroundColour(255, 255, 255) highlightColour(0, 0, 255) value(3)");
        auto& sequencer = shown.sequencer();

        // Built: the step `value` names is lit, as the channel holds it.
        const auto built = juce::String (c.orientation) == "vertical" ? "0:3 1:3 2:3 3:3" : "3:0 3:1 3:2 3:3";
        EXPECT_EQ (highlightedCells (sequencer, blue).joinIntoString (" "), built);

        const auto step = [&shown, &c]
        {
            // A tree tells its listeners of new values only.
            shown.set (ids::value, -99);
            shown.set (ids::value, c.value);
        };

        step();
        EXPECT_EQ (highlightedCells (sequencer, blue).joinIntoString (" "), c.highlighted);
        EXPECT_EQ (highlightedCells (sequencer, white).size(), 16 - highlightedCells (sequencer, blue).size());

        // Any other change recolours every cell, and the step stays lit.
        shown.set (ids::fontcolour, "ff101010");
        EXPECT_EQ (highlightedCells (sequencer, blue).joinIntoString (" "), c.highlighted);
        EXPECT_EQ (sequencer.getCell (0, 0)->findColour (juce::TextEditor::textColourId), juce::Colour (0xff101010));
        step();
        EXPECT_EQ (highlightedCells (sequencer, blue).joinIntoString (" "), c.highlighted);
    }
}

TEST (EventSequencerWidget, AStepRecoloursOnlyTheCellsWhoseColourChanges)
{
    for (const juce::String orientation : { "horizontal", "vertical" })
    {
        SCOPED_TRACE (orientation);
        const Shown shown ("eventsequencer bounds(0, 0, 200, 200) channel(\"seq\") matrixSize(8, 8) orientation(\""
                           + orientation + "\") backgroundColour(255, 255, 255) highlightColour(0, 0, 255)");
        auto& sequencer = shown.sequencer();
        const auto vertical = orientation == "vertical";
        const auto cellOf = [&] (int step, int other) { return vertical ? sequencer.getCell (other, step) : sequencer.getCell (step, other); };
        shown.set (ids::value, 2);

        // A cell of no step concerned keeps a colour given behind the
        // sequencer's back: nothing touched it.
        cellOf (5, 5)->setColour (juce::TextEditor::backgroundColourId, green);
        cellOf (3, 5)->setColour (juce::TextEditor::backgroundColourId, green);
        shown.set (ids::value, 3);

        EXPECT_EQ (backgroundOf (*cellOf (5, 5)), green);
        EXPECT_EQ (backgroundOf (*cellOf (3, 5)), blue);
        EXPECT_EQ (backgroundOf (*cellOf (3, 0)), blue);
        EXPECT_EQ (backgroundOf (*cellOf (2, 0)), white);
        EXPECT_EQ (highlightedCells (sequencer, blue).size(), 8);

        // The next step after new colours lights in the new highlight.
        shown.set (ids::highlightcolour, "ffff0000");
        shown.set (ids::value, 4);
        EXPECT_EQ (highlightedCells (sequencer, red).size(), 8);
        EXPECT_TRUE (highlightedCells (sequencer, blue).isEmpty());
        EXPECT_EQ (backgroundOf (*cellOf (3, 0)), white);
    }
}

TEST (EventSequencerWidget, AGridPastItsCapKeepsItsFirstRowsAndOnlyTheFocusedCellRunsACaret)
{
    const TestSupport::LogCapture log;
    const Shown shown ("eventsequencer bounds(0, 0, 400, 400) channel(\"seq\") matrixSize(100, 50)");
    auto& sequencer = shown.sequencer();

    EXPECT_EQ (sequencer.getNumColumns(), 50);
    EXPECT_EQ (sequencer.getNumRows(), VorristEventSequencer::maxCells / 50);
    EXPECT_EQ (sequencer.getCell (49, sequencer.getNumRows()), nullptr);
    EXPECT_NE (sequencer.getCell (49, sequencer.getNumRows() - 1), nullptr);
    EXPECT_TRUE (log.text().contains ("asks for 100 rows of 50 cells; it shows the first 81 rows of 50")) << log.text();
    EXPECT_EQ (matrixCell (*shown.loaded.processor, "seq", 49, 80), "");
    EXPECT_EQ (matrixCell (*shown.loaded.processor, "seq", 49, 81), "<none>");

    // A caret runs a timer: thousands of cells would keep the message thread
    // busy. Only the cell with the keyboard focus shows one.
    shown.editor->addToDesktop (0);
    shown.editor->setVisible (true);
    auto* focused = sequencer.getCell (3, 4);
    focused->grabKeyboardFocus();
    ASSERT_TRUE (focused->hasKeyboardFocus (false));

    int carets = 0;

    for (int column = 0; column < sequencer.getNumColumns(); ++column)
        for (int row = 0; row < sequencer.getNumRows(); ++row)
            carets += sequencer.getCell (column, row)->isCaretVisible() ? 1 : 0;

    EXPECT_EQ (carets, 1);
    EXPECT_TRUE (focused->isCaretVisible());
}

TEST (EventSequencerWidget, StepChangeFromAnotherThreadNeitherWaitsNorTouchesTheCells)
{
    const Shown shown ("eventsequencer bounds(0, 0, 200, 200) channel(\"seq\") matrixSize(4, 4) "
                       "backgroundColour(255, 255, 255) highlightColour(0, 0, 255)");
    auto& sequencer = shown.sequencer();
    shown.set (ids::value, 2);
    const auto before = highlightedCells (sequencer, blue);

    // The message thread is busy joining: a lock that waited for it would
    // never be granted.
    std::thread other ([&sequencer] { sequencer.updateCurrentStepPosition(); });
    other.join();

    EXPECT_EQ (highlightedCells (sequencer, blue), before);
}

// A sequencer in its default colours on the screen, while the orchestra
// writes steps 0 to 3 into its channel: the row the channel names is lit and
// no other, through every step, and the cells are outlined. (A cell does not
// repaint for a new colour by itself: only the screen shows whether it did.)
TEST (EventSequencerWidget, TheLitRowFollowsTheOrchestraOnScreen)
{
    const LoadedDocument loaded ("form size(420, 130) colour(40, 40, 50)\n"
                                 "eventsequencer bounds(10, 10, 400, 110) channel(\"step\") matrixSize(4, 8)",
                                 "instr 1\nkStep = int(times:k() * 4) % 4\nchnset kStep, \"step\"\nendin");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    loaded.processor->prepareToPlay (44100.0, 256);
    auto editor = loaded.openStandardEditor();
    // In a corner of the screen that the windows of the tests running beside
    // this one leave free.
    editor->setTopLeftPosition (840, 860);
    EditorTest::showOnDesktop (*editor);
    auto* sequencer = dynamic_cast<VorristEventSequencer*> (editor->getWidgets().getFirst());
    ASSERT_NE (sequencer, nullptr);

    const juce::Colour highlight (0xff6495ed);
    const auto stepOfTree = [&] { return WidgetBase::getIntProp (loaded.findWidget (sequencer->getName()), ids::value); };
    std::set<int> stepsSeen;
    bool outlined = false;

    const auto runMessages = [] (juce::uint32 milliseconds)
    {
        const auto until = juce::Time::getMillisecondCounter() + milliseconds;

        while (juce::Time::getMillisecondCounter() < until)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    };

    // The rows lit on the screen, as "X" and ".".
    const auto litOnScreen = [&]
    {
        const auto shown = ScreenCapture::grabShown (*sequencer);
        juce::String lit;

        for (int row = 0; row < sequencer->getNumRows() && shown.isValid(); ++row)
        {
            const auto centre = sequencer->getLocalArea (&sequencer->getContainer(),
                                                         sequencer->getCell (3, row)->getBounds()).getCentre();
            lit << (DrawingTest::near (shown.getPixelAt (centre.x, centre.y), highlight, 12) ? "X" : ".");
        }

        return std::make_pair (lit, shown);
    };

    // The screen shows the step the tree names within twenty seconds (the
    // window system repaints when it gets round to it); the audio thread
    // waits meanwhile, so the orchestra names no other step.
    const auto look = [&]
    {
        runMessages (60);
        auto step = stepOfTree();
        auto [lit, shown] = litOnScreen();

        for (int attempt = 0; attempt < 800 && lit != juce::String ("....").replaceSection (step, 1, "X"); ++attempt)
        {
            runMessages (25);
            step = stepOfTree();
            std::tie (lit, shown) = litOnScreen();
        }

        EXPECT_EQ (lit, juce::String ("....").replaceSection (step, 1, "X")) << "step " << step;
        stepsSeen.insert (step);

        // Between two cells of a row: an outline, darker than the white cells.
        const auto& cell = *sequencer->getCell (3, 0);
        const auto edge = sequencer->getLocalArea (&sequencer->getContainer(), cell.getBounds()).getTopRight().translated (0, cell.getHeight() / 2);
        outlined = outlined || (shown.isValid() && shown.getPixelAt (edge.x, edge.y).getBrightness() < 0.9f);
        DrawingTest::keepSnapshot (shown, "sequencer-on-screen-" + juce::String (step));
    };

    // Until the window is on the screen, painted: a row lit.
    for (int wait = 0; wait < 100 && ! litOnScreen().first.containsChar ('X'); ++wait)
        runMessages (60);

    EngineTest::runBlocksOnAudioThread (*loaded.processor, 700, 256, look, 40);
    EXPECT_GE (stepsSeen.size(), 3u);
    EXPECT_TRUE (outlined);
    editor->removeFromDesktop();
}

TEST (EventSequencerWidget, CellTextsReachTheMatrixWithTheirPrefix)
{
    struct Case
    {
        juce::StringArray columnPrefixes;
        juce::StringArray rowPrefixes;
        int column;
        int row;
        const char* text;
        const char* sent;
        const char* shown;
    };

    const Case cases[] {
        { { "i1 ", "i2 " }, {}, 1, 0, "0 1 60", "i2 0 1 60", "0 1 60" },
        { { "c0 ", "c1 " }, { "r0 ", "r1 " }, 1, 1, "x", "c1 x", "x" },
        { { "i1 ", "i2 " }, {}, 1, 0, "   ", "   ", "" },
        { {}, { "p " }, 0, 0, "  x", "p   x", "x" },
        { {}, {}, 2, 3, "x", "x", "x" },
        // Lists too short for the cell give no prefix.
        { { "i1 " }, {}, 3, 0, "0 1 60", "0 1 60", "0 1 60" },
        { {}, { "p " }, 0, 3, "x", "x", "x" },
        { { "i1 " }, { "p ", "p ", "p ", "p " }, 3, 3, "x", "x", "x" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text).quoted() + " at " + juce::String (c.column) + ":" + juce::String (c.row));
        const Shown shown ("eventsequencer bounds(0, 0, 300, 200) channel(\"seq\") matrixSize(4, 4)");
        const auto asList = [] (const juce::StringArray& texts) { return juce::var (juce::Array<juce::var> (texts.begin(), texts.size())); };

        if (! c.columnPrefixes.isEmpty())
            shown.set (ids::colprefix, asList (c.columnPrefixes));

        if (! c.rowPrefixes.isEmpty())
            shown.set (ids::rowprefix, asList (c.rowPrefixes));

        auto& sequencer = shown.sequencer();
        sequencer.setCellData (c.column, c.row, c.text);
        EditorTest::dispatchPendingMessages();

        EXPECT_EQ (matrixCell (*shown.loaded.processor, "seq", c.column, c.row), c.sent);
        EXPECT_EQ (sequencer.getCell (c.column, c.row)->getText(), c.shown);
    }
}

TEST (EventSequencerWidget, CellDataSeedsACellAndTheMatrixStartsBlank)
{
    const Shown shown ("eventsequencer bounds(0, 0, 300, 200) channel(\"seq\") matrixSize(4, 4) cellData(2, 1, \"x\")");
    auto& sequencer = shown.sequencer();
    const auto& processor = *shown.loaded.processor;
    EXPECT_EQ (sequencer.getCell (2, 1)->getText(), "x");
    ASSERT_EQ (countMatrices (processor, "seq"), 1);

    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ (matrixCell (processor, "seq", column, row), "") << column << ":" << row;

    // Only a list of three sets a cell, and only inside the grid.
    const auto cellData = [] (std::initializer_list<juce::var> elements) { return juce::var (juce::Array<juce::var> (elements)); };
    shown.set (ids::celldata, cellData ({ 0, 3 }));
    shown.set (ids::celldata, cellData ({ 0, 3, "y", "z" }));
    shown.set (ids::celldata, cellData ({ 4, 0, "y" }));
    shown.set (ids::celldata, "0, 3, y");

    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ (sequencer.getCell (column, row)->getText(), column == 2 && row == 1 ? "x" : "") << column << ":" << row;

    shown.set (ids::celldata, cellData ({ 0, 3, "  i1 0 1" }));
    EXPECT_EQ (sequencer.getCell (0, 3)->getText(), "i1 0 1");
    EXPECT_EQ (matrixCell (processor, "seq", 0, 3), "  i1 0 1");

    // The cell holds the text without a message of its own: nothing is
    // sent again once the messages run.
    shown.loaded.processor->getMatrixEventSequencers()[0]->events[0]->set (3, "changed");
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (matrixCell (processor, "seq", 0, 3), "changed");
}

//==============================================================================
// A document with a sequencer of 16 rows and 4 columns, in the editor's own
// window; keys arrive through the window as the window system sends them.
namespace
{
struct Window
{
    Window()
        : document (juce::File (VORRIST_TEST_FIXTURES).getChildFile ("displays/Sequencer.csd")),
          processor (LoadingTest::makeProcessor (document))
    {
        processor->createCsound (document, true);
        open();
    }

    ~Window() { close(); }

    void open()
    {
        TestSupport::ignoreXErrors();
        editor = std::make_unique<VorristPluginEditor> (*processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        sequencer = nullptr;

        for (auto* widget : editor->getWidgets())
            if (sequencer == nullptr)
                sequencer = dynamic_cast<VorristEventSequencer*> (widget);
    }

    void close()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();

        sequencer = nullptr;
        editor.reset();
    }

    // Runs the key through the window, then the messages the cell posts.
    void press (const juce::KeyPress& key) const
    {
        editor->getPeer()->handleKeyPress (key);
        EditorTest::dispatchPendingMessages();
    }

    void type (const juce::String& text) const
    {
        for (const auto character : text)
            press (typed (static_cast<char> (character)));
    }

    juce::TextEditor& cell (int column, int row) const { return *sequencer->getCell (column, row); }
    juce::String sent (int column, int row) const { return matrixCell (*processor, "seq", column, row); }

    juce::File document;
    std::unique_ptr<VorristPluginProcessor> processor;
    std::unique_ptr<VorristPluginEditor> editor;
    VorristEventSequencer* sequencer = nullptr;
};
} // namespace

TEST (EventSequencerWidget, KeysTypedIntoCellsThroughTheWindow)
{
    Window window;
    ASSERT_EQ (window.processor->inspect().compileResult(), 0);
    ASSERT_NE (window.sequencer, nullptr);
    ASSERT_NE (window.editor->getPeer(), nullptr);
    ASSERT_EQ (window.sequencer->getNumRows(), 16);
    ASSERT_EQ (window.sequencer->getNumColumns(), 4);

    window.cell (1, 2).grabKeyboardFocus();
    ASSERT_TRUE (window.cell (1, 2).hasKeyboardFocus (false));

    // Each character once, in the cell and in the matrix.
    window.type ("60");
    EXPECT_EQ (window.cell (1, 2).getText(), "60");
    EXPECT_EQ (window.sent (1, 2), "60");

    window.press (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (window.cell (1, 2).getText(), "6");
    EXPECT_EQ (window.sent (1, 2), "6");

    // Edits before the end and deletions forward reach the matrix too.
    window.cell (1, 2).setCaretPosition (0);
    window.type ("1 ");
    EXPECT_EQ (window.sent (1, 2), "1 6");
    window.press (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (window.cell (1, 2).getText(), "1 ");
    EXPECT_EQ (window.sent (1, 2), "1 ");

    // Left and right alone stay in the cell.
    window.press (juce::KeyPress (juce::KeyPress::leftKey));
    window.press (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_TRUE (window.cell (1, 2).hasKeyboardFocus (false));

    // Return sends the text as shown, without a line break, and goes down.
    window.type ("60");
    window.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (window.sent (1, 2), "1 60");
    EXPECT_TRUE (window.cell (1, 3).hasKeyboardFocus (false));

    // The edges wrap; the cell reached shows its text selected.
    window.cell (0, 15).grabKeyboardFocus();
    window.type ("i1 0 1");
    window.cell (0, 0).setText ("top", false);
    window.press (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (window.cell (0, 0).hasKeyboardFocus (false));
    EXPECT_EQ (window.cell (0, 0).getHighlightedRegion(), juce::Range<int> (0, 3));
    EXPECT_TRUE (window.cell (0, 15).getHighlightedRegion().isEmpty());
    EXPECT_EQ (window.sequencer->getViewport().getViewPositionY(), 0);

    // Up from the first row scrolls the last into view (16 rows of 25 in 200).
    window.press (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_TRUE (window.cell (0, 15).hasKeyboardFocus (false));
    EXPECT_EQ (window.sequencer->getViewport().getViewPositionY(), 200);

    window.cell (3, 5).grabKeyboardFocus();
    window.press (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE (window.cell (0, 5).hasKeyboardFocus (false));
    window.press (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE (window.cell (3, 5).hasKeyboardFocus (false));

    const auto image = EditorTest::snapshotOf (*window.editor);
    DrawingTest::keepSnapshot (image, "sequencer-typed");

    // The step-number column and, on screen, the highlight of the step the
    // channel holds: 1, the type's default value, the second row.
    const auto shows = [] (juce::Colour expected) { return [expected] (juce::Colour c) { return DrawingTest::near (c, expected, 12); }; };
    const juce::Colour grey (230, 230, 230);
    DrawingTest::expectProbes (image, { { { 27, 13 }, shows (grey), "accented step number 1" },
                                        { { 27, 38 }, [grey] (juce::Colour c) { return ! DrawingTest::near (c, grey, 12); }, "step number 2" },
                                        { { 85, 47 }, shows (juce::Colour (100, 149, 237)), "lit step 1" },
                                        { { 85, 22 }, shows (grey), "cell of step 0" },
                                        { { 85, 72 }, shows (grey), "cell of step 2" } });

    // A reopened editor leaves one matrix for the channel, blank again.
    window.close();
    window.open();
    ASSERT_NE (window.sequencer, nullptr);
    EXPECT_EQ (countMatrices (*window.processor, "seq"), 1);
    EXPECT_EQ (window.sent (1, 2), "");
}

// The grid draws its cells until one is needed: a seeded text shows in a
// cell that has no text editor yet; a click on a cell builds its editor,
// which takes the keys, and what is typed reaches the matrix.
TEST (EventSequencerWidget, CellsAreBuiltWhenFirstNeeded)
{
    Window window;
    ASSERT_NE (window.sequencer, nullptr);
    auto& sequencer = *window.sequencer;
    EXPECT_EQ (sequencer.getContainer().getNumChildComponents(), sequencer.getStepNumbers().size());

    sequencer.setCellData (2, 1, "i1 0 1");
    EXPECT_EQ (sequencer.findBuiltCell (2, 1), nullptr);
    EXPECT_EQ (sequencer.getCellText (2, 1), "i1 0 1");
    EXPECT_EQ (window.sent (2, 1), "i1 0 1");

    // A cell's area in the editor, by the layout rule (rows of 25).
    const auto area = [&] (int column, int row)
    {
        const auto width = (sequencer.getWidth() - VorristEventSequencer::stepNumberWidth
                            - window.editor->getLookAndFeel().getDefaultScrollbarWidth())
                           / sequencer.getNumColumns();
        return window.editor->getLocalArea (&sequencer.getContainer(),
                                            juce::Rectangle<int> (VorristEventSequencer::stepNumberWidth + column * width,
                                                                  row * 25, width, 25));
    };

    // The text in the font colour on the cell's background, and the
    // outline between cells.
    const auto image = EditorTest::snapshotOf (*window.editor);
    DrawingTest::keepSnapshot (image, "sequencer-unbuilt-cells");
    const auto seeded = area (2, 1);
    EXPECT_GT (DrawingTest::countPixels (image.getClippedImage (seeded.reduced (2)),
                                         [] (juce::Colour c) { return c.getBrightness() < 0.3f; }),
               10);
    EXPECT_EQ (DrawingTest::countPixels (image.getClippedImage (area (1, 1).reduced (2)),
                                         [] (juce::Colour c) { return c.getBrightness() < 0.3f; }),
               0);
    EXPECT_LT (image.getPixelAt (seeded.getX(), seeded.getCentreY()).getBrightness(), 0.3f) << "the outline";

    // A click on a cell not built yet builds it and hands it the keys.
    const auto target = area (1, 3).getCentre();
    EXPECT_EQ (EditorTest::clickAt (*window.editor, target), &sequencer.getContainer());
    auto* clicked = sequencer.findBuiltCell (1, 3);
    ASSERT_NE (clicked, nullptr);
    EXPECT_TRUE (clicked->hasKeyboardFocus (false));
    window.type ("60");
    EXPECT_EQ (window.sent (1, 3), "60");

    // Keys move on to cells built as they are reached, seeded text kept.
    window.press (juce::KeyPress (juce::KeyPress::upKey));
    window.press (juce::KeyPress (juce::KeyPress::upKey));
    window.press (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0));
    auto* reached = sequencer.findBuiltCell (2, 1);
    ASSERT_NE (reached, nullptr);
    EXPECT_TRUE (reached->hasKeyboardFocus (false));
    EXPECT_EQ (reached->getText(), "i1 0 1");
    EXPECT_EQ (reached->getHighlightedRegion(), juce::Range<int> (0, 6));
}
