// The table widget: editing handles built from a table's statement and what
// clicks and drags make of them, the stack of views (zoom, rows, selector
// buttons), tables computed without the engine against Csound's own, and
// the widget in an editor from a document, editing real Csound tables.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "SoundTestHelpers.h"
#include "TableManager.h"
#include "VorristGenTable.h"

#include <cmath>

namespace
{
using Vorrist::TableView;
using Vorrist::HandleComponent;
using Vorrist::TableManager;
using Points = juce::Array<float, juce::CriticalSection>;

const juce::Colour tableRed (0xffff0000);

juce::var list (std::initializer_list<double> values)
{
    juce::Array<juce::var> items;

    for (auto v : values)
        items.add (v);

    return items;
}

// Statement tokens as the editor gives them: "", number, "0", size, GEN, arguments.
juce::StringArray tokensOf (int table, int size, int gen, std::initializer_list<double> arguments)
{
    juce::StringArray tokens { "", juce::String (table), "0", juce::String (size), juce::String (gen) };

    for (auto value : arguments)
        tokens.add (juce::String (value));

    return tokens;
}

// The table those tokens make, computed as Csound does.
Points pointsOf (const juce::StringArray& tokens)
{
    std::vector<double> fields;

    for (int t = 2; t < tokens.size(); ++t)
        fields.push_back (tokens[t].getDoubleValue());

    Points points;

    if (const auto table = EngineProcessor::generateBreakpointTable (fields))
        for (auto value : *table)
            points.add (static_cast<float> (value));

    return points;
}

// A stack of 400 × 200 pixels with one table whose handles are built, the
// zoom buttons and scroll bars hidden as a widget's zoom(-1) does.
struct Stack
{
    explicit Stack (const juce::StringArray& tokens, juce::var ampRange = list ({ 0, 1, -1, 0.01 }))
    {
        manager.setBounds (0, 0, 400, 200);
        const auto number = tokens[1].getIntValue();
        manager.addTable (tableRed, tokens[4].getIntValue(), ampRange, number, nullptr);
        manager.setWaveform (pointsOf (tokens), number, true);
        manager.setZoomFactor (-1);
        manager.enableEditMode (tokens, number);
    }

    TableView& view() { return *manager.tables.getFirst(); }
    Vorrist::HandleViewer& layer() { return view().getHandleViewer(); }
    HandleComponent& handle (int index) { return *layer().getHandle (index); }

    // Presses a handle at its middle and drags it by an offset.
    void drag (HandleComponent& h, juce::Point<float> offset, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto middle = h.getLocalBounds().getCentre().toFloat();
        h.mouseDown (EditorTest::makeMouseEvent (h, middle, mods));
        h.mouseDrag (EditorTest::makeDragEvent (h, middle + offset, middle));
    }

    void pressLayer (juce::Point<float> at, bool dragging = false)
    {
        if (dragging)
            layer().mouseDrag (EditorTest::makeDragEvent (layer(), at, at + juce::Point<float> (1, 0)));
        else
            layer().mouseDown (EditorTest::makeMouseEvent (layer(), at));
    }

    TableManager manager;
};

juce::Array<double> doubles (std::initializer_list<double> values)
{
    return juce::Array<double> (values);
}

const auto triangle = tokensOf (1, 1024, -7, { 0, 512, 1, 512, 0 });
} // namespace

TEST (TableHandles, BreakpointsFollowTheStatementAndDragsMoveThem)
{
    Stack stack (triangle);
    ASSERT_EQ (stack.layer().getNumHandles(), 3);

    const double xs[] { 0, 0.5, 1 }, ys[] { 1, 0, 1 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ (stack.handle (i).xPosition, xs[i]) << i;
        EXPECT_DOUBLE_EQ (stack.handle (i).yPosition, ys[i]) << i;
        EXPECT_TRUE (stack.handle (i).isKnob());
        EXPECT_EQ (stack.handle (i).isFixed(), i != 1) << i;
    }

    EXPECT_EQ (stack.view().getPfields(), doubles ({ 0, 0, 512, 1, 512, 0 }));

    // The knob is taken by its centre: dragging it a quarter of the width
    // left puts the breakpoint at a quarter, not 7.5 pixels further left.
    stack.drag (stack.handle (1), { -100, 0 });
    EXPECT_DOUBLE_EQ (stack.handle (1).xPosition, 0.25);
    EXPECT_EQ (stack.view().getPfields(), doubles ({ 0, 0, 256, 1, 768, 0 }));

    // A second drag of nothing leaves it where it is.
    stack.drag (stack.handle (1), { 0, 0 });
    EXPECT_DOUBLE_EQ (stack.handle (1).xPosition, 0.25);

    // The end knobs stay at the edges.
    stack.drag (stack.handle (0), { 50, 0 });
    stack.drag (stack.handle (2), { -50, 0 });
    EXPECT_DOUBLE_EQ (stack.handle (0).xPosition, 0.0);
    EXPECT_DOUBLE_EQ (stack.handle (2).xPosition, 1.0);

    // A click between two breakpoints adds one there, in order.
    stack.pressLayer ({ 300, 100 });
    ASSERT_EQ (stack.layer().getNumHandles(), 4);
    EXPECT_DOUBLE_EQ (stack.handle (2).xPosition, 0.75);
    EXPECT_EQ (stack.view().getPfields().size(), 8);

    // A positive GEN number is rescaled by Csound: no handles.
    Stack normalised (tokensOf (1, 1024, 7, { 0, 512, 1, 512, 0 }));
    EXPECT_EQ (normalised.layer().getNumHandles(), 0);
    bool takesClicks = true, childrenTakeClicks = false;
    normalised.layer().getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_TRUE (normalised.view().getPfields().isEmpty());

    // GEN 5 takes no value at 0: the bottom of a range from 0 gives 0.001.
    Stack exponential (tokensOf (1, 1024, -5, { 0.5, 512, 1, 512, 0.5 }));
    exponential.drag (exponential.handle (1), { 0, 500 });
    EXPECT_DOUBLE_EQ (exponential.view().getPfields()[3], 0.001);
}

TEST (TableHandles, PointTablesHaveOneHandlePerPoint)
{
    juce::Array<double> flags;

    for (int i = 0; i < 16; ++i)
        flags.add (i % 2);

    auto tokens = tokensOf (1, 16, -2, {});

    for (auto flag : flags)
        tokens.add (juce::String (flag));

    // On/off: a click flips the point under it; a drag does nothing.
    Stack onOff (tokens, list ({ 0, 1, -1, 1 }));
    ASSERT_EQ (onOff.layer().getNumHandles(), 16);
    EXPECT_EQ (onOff.view().getPfields(), flags);
    EXPECT_FALSE (onOff.handle (3).isKnob());

    // The points draw nothing and stay hidden, so that tables of thousands
    // of points neither paint nor search them: a click where one lies
    // reaches the layer, which sets the points under the mouse.
    EXPECT_FALSE (onOff.handle (3).isVisible());
    EXPECT_EQ (onOff.layer().getComponentAt (onOff.handle (3).getBounds().getCentre()), &onOff.layer());

    onOff.pressLayer ({ 3 * 25 + 12, 100 });
    flags.set (3, 0);
    EXPECT_EQ (onOff.view().getPfields(), flags);

    onOff.pressLayer ({ 5 * 25 + 12, 20 }, true);
    EXPECT_EQ (onOff.view().getPfields(), flags);

    // Values: a drag paints the point under the mouse, quantised to 0.01.
    Stack values (tokens, list ({ 0, 1, -1, 0.01 }));
    values.pressLayer ({ 6 * 25 + 12, 67.3f }, true);
    const auto painted = values.view().getPfields();
    ASSERT_EQ (painted.size(), 16);
    EXPECT_NEAR (painted[6], 0.66, 1e-9);
    EXPECT_EQ (painted[7], 1.0);

    // A statement listing fewer values than points: one handle per point
    // all the same, so the statement sent back is the whole table.
    Stack shortStatement (tokensOf (1, 16, -2, { 0.5, 0.25 }));
    EXPECT_EQ (shortStatement.view().getPfields().size(), 16);
}

// A drag across a table of more points than pixels sets the points under
// the mouse at each move, each to the height of the mouse there: the points
// stay where they stand (none is carried along to the end of the drag), and
// a move tells the view once, however many points it sets.
TEST (TableHandles, ADragAcrossAPointTableSetsThePointsItPasses)
{
    Stack stack (tokensOf (1, 800, -2, { 0 }));
    auto& layer = stack.layer();
    ASSERT_EQ (layer.getNumHandles(), 800);
    ASSERT_TRUE (stack.handle (400).isKnob());

    // From the bottom at x 100 to the top at x 300.
    const auto heightAt = [] (float x) { return 190.0f - (x - 100.0f) * 0.9f; };
    const auto pending = [&]
    {
        int count = 0;

        for (int i = 0; i < layer.getNumHandles(); ++i)
            if (stack.handle (i).editPending)
                ++count;

        return count;
    };

    std::vector<double> placesBefore;

    for (int i = 0; i < layer.getNumHandles(); ++i)
        placesBefore.push_back (stack.handle (i).xPosition);

    const juce::Point<float> start (100.0f, heightAt (100.0f));
    layer.mouseDown (EditorTest::makeMouseEvent (layer, start));
    EXPECT_EQ (pending(), 1);
    EditorTest::dispatchPendingMessages();

    for (auto x = 102.0f; x <= 300.0f; x += 2.0f)
    {
        layer.mouseDrag (EditorTest::makeDragEvent (layer, { x, heightAt (x) }, start));
        EXPECT_EQ (pending(), 1) << x;
        EditorTest::dispatchPendingMessages();
    }

    for (int i = 0; i < layer.getNumHandles(); ++i)
        EXPECT_EQ (stack.handle (i).xPosition, placesBefore[static_cast<size_t> (i)]) << i;

    // Point k (at x k / 2) was set last by the move whose x lies just below
    // its knob's right edge, some 7 pixels to its right.
    const auto values = stack.view().getPfields();
    ASSERT_EQ (values.size(), 800);

    for (int k = 220; k <= 580; k += 40)
    {
        const auto x = k / 2.0f;
        const auto expected = 1.0 - heightAt (x + 6.5f) / 200.0f;
        EXPECT_NEAR (values[k], expected, 0.03) << k;
    }

    EXPECT_EQ (values[100], 0.0);
    EXPECT_EQ (values[700], 0.0);
}

TEST (TableHandles, DeletionKeepsFixedPointsAndPointTables)
{
    struct Case
    {
        juce::StringArray tokens;
        int handle;
        bool removed;
        const char* what;
    };

    const Case cases[] {
        { triangle, 0, false, "GEN 7 first point" },
        { triangle, 2, false, "GEN 7 last point" },
        { triangle, 1, true, "GEN 7 middle point" },
        { tokensOf (1, 1024, -5, { 0.5, 512, 1, 512, 0.5 }), 2, false, "GEN 5 last point" },
        { tokensOf (1, 16, -2, { 1, 0, 1, 0 }), 1, false, "GEN 2 point" },
    };

    for (const auto& c : cases)
    {
        Stack stack (c.tokens);
        const auto before = stack.layer().getNumHandles();
        const auto rightShift = juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier;
        auto& handle = stack.handle (c.handle);
        handle.mouseDown (EditorTest::makeMouseEvent (handle, { 2, 2 }, rightShift));
        EXPECT_EQ (stack.layer().getNumHandles(), before - (c.removed ? 1 : 0)) << c.what;
    }

    // Removing the middle point joins the ends: one segment of the table.
    Stack stack (triangle);
    EXPECT_TRUE (stack.layer().removeHandle (&stack.handle (1)));
    EXPECT_EQ (stack.view().getPfields(), doubles ({ 0, 0, 1024, 0 }));
}

TEST (TableHandles, EmptyRangesAndTablesStayFinite)
{
    // An empty amplitude range, a zero increment and a zero maximum: handles
    // at mid-height, clicks unquantised.
    for (const auto& range : { list ({ 0, 0, -1, 0 }), list ({ -1, 0, -1, 0.01 }), list ({ 0, 1, -1, 0 }) })
    {
        Stack stack (triangle, range);
        ASSERT_EQ (stack.layer().getNumHandles(), 3);
        stack.pressLayer ({ 100, 50 });
        stack.drag (stack.handle (1), { 10, 10 });

        for (int i = 0; i < stack.layer().getNumHandles(); ++i)
        {
            EXPECT_TRUE (std::isfinite (stack.handle (i).yPosition));
            EXPECT_TRUE (stack.layer().getBounds().contains (stack.handle (i).getBounds().getCentre())
                         || stack.handle (i).xPosition == 1.0);
        }

        for (auto value : stack.view().getPfields())
            EXPECT_TRUE (std::isfinite (value));
    }

    // A table of no points.
    TableManager manager;
    manager.setBounds (0, 0, 400, 200);
    manager.addTable (tableRed, -7, list ({ 0, 1, -1, 0.01 }), 1, nullptr);
    manager.enableEditMode (triangle, 1);
    auto& layer = manager.tables.getFirst()->getHandleViewer();
    EXPECT_DOUBLE_EQ (layer.getSnapXPosition (120), 120);
    layer.mouseDown (EditorTest::makeMouseEvent (layer, { 100, 50 }));

    for (auto value : manager.tables.getFirst()->getPfields())
        EXPECT_TRUE (std::isfinite (value));
}

TEST (TableStack, ZoomRowsAndSelectorButtons)
{
    const auto sine = pointsOf (tokensOf (1, 1024, -7, { 0, 512, 1, 512, 0 }));
    const auto press = [] (RoundButton& button)
    {
        button.mouseDown (EditorTest::makeMouseEvent (button, { 7, 7 }));
        EditorTest::dispatchPendingMessages();
    };

    TableManager stack;
    stack.setBounds (0, 0, 400, 200);

    for (int number : { 1, 2 })
    {
        stack.addTable (tableRed, -7, list ({ 0, 1, -1, 0.01 }), number, nullptr);
        stack.setWaveform (sine, number, true);
    }

    // Zoom-in stops at 0.9; zoom-out returns to the whole table.
    for (int presses = 1; presses <= 11; ++presses)
    {
        press (stack.zoomInButton);
        EXPECT_NEAR (stack.tables[0]->getZoom(), juce::jmin (0.1 * presses, 0.9), 1e-9) << presses;
    }

    press (stack.zoomOutButton);
    EXPECT_EQ (stack.tables[1]->getZoom(), 0.0);
    EXPECT_EQ (stack.stackZoom, 0.0);

    // Two tables: a press brings its table to the front, the other dimmed.
    press (*stack.tableButtons[0]);
    EXPECT_EQ (stack.getChildren().indexOf (stack.tables[0]) > stack.getChildren().indexOf (stack.tables[1]), true);
    EXPECT_EQ (stack.tables[0]->getAlpha(), 1.0f);
    EXPECT_NEAR (stack.tables[1]->getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ (stack.tableButtons[0]->mode, "foreground");

    // Rows: [[1, 2]] puts table 1 above without a scroll bar.
    juce::Array<juce::var> group { 1, 2 };
    stack.tableLayout = juce::Array<juce::var> { juce::var (group) };
    stack.resized();
    EXPECT_EQ (stack.tables[0]->getBounds(), juce::Rectangle<int> (0, 0, 400, 87));
    EXPECT_FALSE (stack.tables[0]->showScrollBar);
    EXPECT_EQ (stack.tables[1]->getBounds(), juce::Rectangle<int> (0, 87, 400, 108));
    EXPECT_TRUE (stack.tables[1]->showScrollBar);
    // One element in the layout: the table buttons go.
    EXPECT_FALSE (stack.tableButtons[0]->isVisible());

    // Scrolling one view with an empty range moves no other.
    stack.tables[1]->setZoomFactor (0.5);
    const auto before = stack.tables[1]->getVisibleRange();
    stack.tables[0]->getScrollBar().setRangeLimits (0.0, 1.0, juce::dontSendNotification);
    stack.tables[0]->getScrollBar().setCurrentRange ({ 0.5, 0.5 }, juce::sendNotificationSync);
    EXPECT_EQ (stack.tables[1]->getVisibleRange(), before);

    // One table: presses on its button show it ("foreground"), hide it
    // ("off"), then show it again.
    TableManager single;
    single.setBounds (0, 0, 400, 200);
    single.addTable (tableRed, -7, list ({ 0, 1, -1, 0.01 }), 1, nullptr);

    for (const auto shown : { true, false, true })
    {
        press (*single.tableButtons[0]);
        EXPECT_EQ (single.tables[0]->isVisible(), shown);
        EXPECT_EQ (single.tableButtons[0]->mode, shown ? "foreground" : "off");
    }

    // The layout [1] hides the table button for good.
    single.tableLayout = juce::Array<juce::var> { 1 };
    single.resized();
    EXPECT_FALSE (single.tableButtons[0]->isVisible());

    // A negative zoom hides the zoom buttons and every scroll bar.
    stack.setZoomFactor (-1);
    EXPECT_FALSE (stack.zoomInButton.isVisible());
    EXPECT_FALSE (stack.tables[1]->showScrollBar);
}

TEST (TableStack, TablesComputedWithoutTheEngineMatchCsound)
{
    const EditorTest::LoadedDocument loaded ("form size(100, 100)");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);

    const std::vector<std::vector<double>> cases {
        { 0, 1024, -7, 0, 512, 1, 512, 0, 1, 0 },
        { 0, 1024, 7, 0, 300, 2, 724, -1 },
        { 0, 1000, -7, 0.5, 333, -0.25, 333, 1 },
        { 0, 512, -5, 0.001, 256, 1, 256, 0.01, 1, 0.01 },
        { 0, 512, 5, 1, 512, 0.5 },
        { 0, 16, -2, 1, 0.5, -0.25 },
        { 0, 8, 2, 1, 4, -2 },
    };

    for (const auto& fields : cases)
    {
        const auto ours = EngineProcessor::generateBreakpointTable (fields);
        const auto csound = loaded.processor->previewFunctionTable (fields);
        ASSERT_TRUE (ours && csound) << fields[2];
        ASSERT_EQ (ours->size(), csound->size()) << fields[2];

        for (size_t i = 0; i < ours->size(); ++i)
            ASSERT_NEAR ((*ours)[i], (*csound)[i], 1e-9) << "GEN " << fields[2] << " point " << i;
    }

    EXPECT_FALSE (EngineProcessor::generateBreakpointTable ({ 0, 16, 10, 1 }));
    EXPECT_FALSE (EngineProcessor::generateBreakpointTable ({ 0, 0, -2, 1 }));
    EXPECT_FALSE (EngineProcessor::generateBreakpointTable ({ 0, 16, -7, 0, -4, 1 }));
}

namespace
{
// The document of the table widget: table 1 a GEN -7 triangle made by the
// score, instrument 2 rewriting it as a falling ramp.
struct TableDocument
{
    TableDocument()
        : document (folder.write ("TableEdit.csd", juce::File (VORRIST_TEST_FIXTURES).getChildFile ("TableEdit.csd")
                                                         .loadFileAsString())),
          processor (LoadingTest::makeProcessor (document))
    {
        processor->createCsound (document, true);
        // The host plays before it opens the editor: the score's table is made.
        EngineTest::runSilentBlocks (*processor, 1, 32);
        editor = std::make_unique<VorristPluginEditor> (*processor, WidgetFactory::createStandard());
        for (auto* built : editor->getWidgets())
            if (auto* table = dynamic_cast<VorristGenTable*> (built))
                widget = table;
    }

    ~TableDocument() { editor.reset(); }

    TableView* view() const { return widget != nullptr ? widget->getTableManager().findView (1) : nullptr; }

    int peakOfTable() const
    {
        const auto table = editor->getTableFloats (1);
        int peak = 0;

        for (int i = 0; i < table.size(); ++i)
            if (table[i] > table[peak])
                peak = i;

        return peak;
    }

    // Drags handle 1 (the triangle's top) by dx pixels, as the mouse does.
    void dragTop (float dx)
    {
        auto& handle = *view()->getHandleViewer().getHandle (1);
        const auto middle = handle.getLocalBounds().getCentre().toFloat();
        handle.mouseDown (EditorTest::makeMouseEvent (handle, middle));
        handle.mouseDrag (EditorTest::makeDragEvent (handle, middle + juce::Point<float> (dx, 0), middle));
        handle.mouseUp (EditorTest::makeDragEvent (handle, middle + juce::Point<float> (dx, 0), middle));
        EditorTest::dispatchPendingMessages();
    }

    TestSupport::ScratchFolder folder;
    juce::File document;
    std::unique_ptr<VorristPluginProcessor> processor;
    std::unique_ptr<VorristPluginEditor> editor;
    VorristGenTable* widget = nullptr;
};

int countTables (VorristPluginProcessor& processor)
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    int count = 0;

    for (int table = 1; table <= 400; ++table)
        count += processor.inspect().engine()->TableLength (table) >= 0 ? 1 : 0;

    return count;
}

bool isRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60; }
bool isBlack (juce::Colour c) { return c.getRed() < 40 && c.getGreen() < 40 && c.getBlue() < 40; }
} // namespace

TEST (TableWidget, DraggingTheTopOfATableRebuildsItInCsound)
{
    TableDocument doc;
    ASSERT_EQ (doc.processor->inspect().compileResult(), 0);
    ASSERT_NE (doc.widget, nullptr);
    ASSERT_NE (doc.view(), nullptr);
    EXPECT_EQ (doc.peakOfTable(), 512);
    ASSERT_EQ (doc.view()->getHandleViewer().getNumHandles(), 3);
    EXPECT_TRUE (doc.view()->getHandleViewer().isVisible());

    const auto tablesBefore = countTables (*doc.processor);
    doc.dragTop (-100);
    EngineTest::runSilentBlocks (*doc.processor, 1, 32);
    EXPECT_EQ (doc.peakOfTable(), 256);

    // The view shows what Csound made: the preview equals the table.
    const auto shown = doc.view()->getPoints();
    const auto table = doc.editor->getTableFloats (1);
    ASSERT_EQ (shown.size(), table.size());

    for (int i = 0; i < table.size(); ++i)
        ASSERT_EQ (shown[i], table[i]) << "point " << i;

    // The curve's top is now a quarter of the way across.
    const auto image = EditorTest::snapshotOf (*doc.editor);
    DrawingTest::keepSnapshot (image, "table-widget-edited");
    DrawingTest::expectProbes (image, { { { 100, 6 }, isRed, "the new peak" },
                                        { { 200, 6 }, isBlack, "above the old peak" },
                                        { { 300, 160 }, isRed, "below the falling side" }, { { 300, 110 }, isBlack, "above the falling side" } });

    // Many edits leave Csound with as many tables as before.
    for (int edit = 0; edit < 100; ++edit)
    {
        doc.dragTop (edit % 2 == 0 ? 1.0f : -1.0f);
        EngineTest::runSilentBlocks (*doc.processor, 1, 32);
    }

    EXPECT_EQ (countTables (*doc.processor), tablesBefore);
}

// A click of the mouse through the window on an editable table adds a
// breakpoint, and the view shows the new curve without another press: the
// pointer entering the new knob (as it lies under the mouse) once hid the
// edit.
TEST (TableWidget, ABreakpointAddedByAClickIsDrawnAtOnce)
{
    TableDocument doc;
    ASSERT_NE (doc.view(), nullptr);
    EditorTest::showOnDesktop (*doc.editor);
    auto* peer = doc.editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // Between the triangle's top (200, 4) and its end (400, 196): a point
    // high above the falling side.
    const auto& layer = doc.view()->getHandleViewer();
    const auto at = doc.editor->getLocalPoint (&layer, juce::Point<int> (300, 20)).toFloat();
    auto time = juce::Time::currentTimeMillis();
    const auto send = [peer, &time] (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 30);
    };

    send (at.translated (-10.0f, 0.0f), {});
    send (at, {});
    send (at, juce::ModifierKeys::leftButtonModifier);
    send (at, {});

    // The message loop runs for a while; nothing else is pressed.
    const auto until = juce::Time::getMillisecondCounter() + 300;

    while (juce::Time::getMillisecondCounter() < until)
    {
        EditorTest::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }

    ASSERT_EQ (doc.view()->getHandleViewer().getNumHandles(), 4);
    const auto image = EditorTest::snapshotOf (*doc.editor);
    DrawingTest::keepSnapshot (image, "table-widget-point-added");
    // The fill now reaches up to the new point on the falling side.
    DrawingTest::expectProbes (image, { { { 300, 40 }, isRed, "under the new point" },
                                        { { 350, 120 }, isRed, "between it and the end" },
                                        { { 100, 40 }, isBlack, "above the rising side" } });

    EngineTest::runSilentBlocks (*doc.processor, 1, 32);
    EXPECT_GT (doc.editor->getTableFloats (1)[768], 0.8f) << "Csound's table";
    doc.editor->removeFromDesktop();
}

// The triangle's fill at the editor's zoom factors: every pixel of a row
// well inside it is the table's colour, with no stripes of the background
// between columns.
TEST (TableWidget, TheFillHasNoSeamsAtAnyZoom)
{
    TableDocument doc;
    ASSERT_NE (doc.view(), nullptr);

    for (const auto zoom : { 0.75f, 1.0f, 1.25f, 1.5f, 1.75f })
    {
        SCOPED_TRACE (zoom);
        const auto image = doc.editor->createComponentSnapshot (doc.editor->getLocalBounds(), true, zoom);
        DrawingTest::keepSnapshot (image, "table-widget-fill-" + juce::String (zoom));

        // Row 180 of the view is filled from about x 10 to x 390.
        const auto row = juce::roundToInt (180.0f * zoom);
        const auto from = juce::roundToInt (40.0f * zoom), to = juce::roundToInt (360.0f * zoom);
        int seams = 0;

        for (int x = from; x < to; ++x)
            seams += isRed (image.getPixelAt (x, row)) && image.getPixelAt (x, row).getRed() > 250 ? 0 : 1;

        EXPECT_EQ (seams, 0) << "row " << row;
    }
}

TEST (TableWidget, UpdateRereadsTablesAndHoldsOtherChanges)
{
    TableDocument doc;
    ASSERT_NE (doc.view(), nullptr);
    const auto widgetTree = LoadingTest::findWidget (doc.processor->getWidgetTree(), doc.widget->getName());
    ASSERT_TRUE (widgetTree.isValid());

    doc.processor->sendScoreLine ("i 2 0 0.01");
    EngineTest::runSilentBlocks (*doc.processor, 2, 32);
    EXPECT_EQ (doc.peakOfTable(), 0);

    WidgetData::setProperty (widgetTree, VorristIdentifierIds::update, 1);
    const auto reread = doc.view()->getPoints();
    ASSERT_EQ (reread.size(), 1024);
    EXPECT_FLOAT_EQ (reread[0], 1.0f);
    EXPECT_NEAR (reread[512], 0.5f, 1e-6);
    // The ramp's two breakpoints.
    EXPECT_EQ (doc.view()->getHandleViewer().getNumHandles(), 2);

    const auto colour = doc.view()->tableColour;
    WidgetData::setProperty (widgetTree, VorristIdentifierIds::tablecolour, juce::Array<juce::var> { "ff0000ff" });
    EXPECT_EQ (doc.view()->tableColour, colour);

    WidgetData::setProperty (widgetTree, VorristIdentifierIds::update, 0);
    EXPECT_EQ (doc.view()->tableColour, juce::Colour (0xff0000ff));
}

TEST (TableWidget, ASoundFileIsShownInFrontOfTheTables)
{
    const EditorTest::LoadedDocument loaded (
        "form size(400, 240)\n"
        "gentable bounds(0, 0, 400, 200) tableNumber(1) file(\"tone.wav\") channel(\"sound\") "
        "tableColour:0(255, 0, 0) tableColour:1(0, 0, 255)\n"
        "gentable bounds(0, 0, 400, 200) tableNumber(1) file(\"missing.wav\") channel(\"none\") "
        "tableColour:0(255, 0, 0) tableColour:1(0, 0, 255)",
        "gi1 ftgen 1, 0, 1024, 10, 1\ninstr 1\nendin");
    SoundTest::writeRampWav (loaded.folder.folder.getChildFile ("tone.wav"), 2, 4000, 48000.0);
    const TestSupport::LogCapture log;
    auto editor = loaded.openStandardEditor();

    juce::Array<VorristGenTable*> widgets;

    for (auto* built : editor->getWidgets())
        if (auto* table = dynamic_cast<VorristGenTable*> (built))
            widgets.add (table);

    ASSERT_EQ (widgets.size(), 2);

    for (auto* widget : widgets)
    {
        auto& stack = widget->getTableManager();
        ASSERT_EQ (stack.tables.size(), 2);
        auto* sound = stack.findView (0);
        ASSERT_NE (sound, nullptr);
        EXPECT_TRUE (sound->isSampleView());
        EXPECT_GT (stack.getChildren().indexOf (sound), stack.getChildren().indexOf (stack.findView (1)));
        EXPECT_FALSE (stack.findView (1)->drawGrid && stack.findView (1)->gridColour.getAlpha() > 0);
        EXPECT_EQ (static_cast<int> (stack.tableLayout[0]), 0);
    }

    // The file takes the first colour, the table the second, at once as
    // after a later change of the colours.
    for (auto* widget : widgets)
    {
        auto& stack = widget->getTableManager();
        EXPECT_EQ (stack.findView (0)->tableColour, juce::Colour (0xffff0000));
        EXPECT_EQ (stack.findView (1)->tableColour, juce::Colour (0xff0000ff));
    }

    loaded.setWidgetProperty (widgets[0]->getName(), VorristIdentifierIds::tablecolour,
                              juce::Array<juce::var> { "ffff0000", "ff0000ff", "ff00ff00" });
    EXPECT_EQ (widgets[0]->getTableManager().findView (1)->tableColour, juce::Colour (0xff0000ff));

    const auto* thumbnail = widgets[0]->getTableManager().findView (0)->getThumbnail();
    ASSERT_NE (thumbnail, nullptr);
    EXPECT_EQ (thumbnail->getNumSamplesFinished(), 4000);
    EXPECT_EQ (widgets[1]->getTableManager().findView (0)->getTableSize(), 0);
    EXPECT_TRUE (log.text().contains ("missing.wav")) << log.text();
}

TEST (TableWidgetThreads, LargePointTablesLandWholeBesideTheAudioThread)
{
    const EditorTest::LoadedDocument loaded ("form size(100, 100)", "gi3 ftgen 3, 0, 4096, -2, 0\ninstr 1\nendin");
    auto editor = loaded.openEditor();

    VorristPluginEditor::FunctionTableEdit edit;
    edit.tableNumber = 3;
    edit.tableSize = 4096;
    edit.genRoutine = -2;
    std::optional<juce::Array<float>> last;
    int round = 0;

    EngineTest::runBlocksOnAudioThread (*loaded.processor, 200, 32, [&]
                                        {
                                            edit.pfields.clearQuick();

                                            for (int i = 0; i < 4096; ++i)
                                                edit.pfields.add (((i + round) % 100) / 100.0);

                                            last = editor->updatefTableData (edit);
                                            ++round;
                                        });

    ASSERT_TRUE (last.has_value());
    const auto table = editor->getTableFloats (3);
    ASSERT_EQ (table.size(), 4096);

    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (table[i], (*last)[i]) << "point " << i;

    EXPECT_EQ (table[4095], static_cast<float> (((4095 + round - 1) % 100) / 100.0));
}
