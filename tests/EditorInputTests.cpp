// The editor's input channels: pointer, buttons, wheel, current widget,
// keys and modifier keys, and what a document that did not compile gets.

#include "EditorTestHelpers.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;
using EditorTest::makeMouseEvent;

// The form is 400 by 300 so that it fills an 800 by 600 window at twice the size, and "first"
// covers the point (50, 50) that is pressed through the window.
const juce::String twoSliders = "form size(400, 300)\n"
                                "rslider bounds(10, 10, 100, 100) channel(\"first\")\n"
                                "rslider bounds(200, 10, 100, 100) channel(\"second\")";

// An orchestra that does not compile: the engine exists, the document not.
const juce::String brokenInstrument = "instr 1\nthis is no opcode\nendin";

juce::Component& widgetOf (const LoadedDocument& loaded, const VorristPluginEditor& editor, const juce::String& channel)
{
    // Goes from channel to widget name to component, because the editor's components are known by
    // name.
    auto* widget = EditorTest::findTestWidget (editor, W::getStringProp (loaded.findWidget (channel), ids::name));
    EXPECT_NE (widget, nullptr) << channel;
    return *widget;
}
} // namespace

TEST (EditorInput, MouseButtonsWriteTheFirstButtonHeld)
{
    const LoadedDocument loaded (twoSliders);
    auto editor = loaded.openEditor();
    auto& widget = widgetOf (loaded, *editor, "first");

    struct Case
    {
        juce::ModifierKeys::Flags buttons;
        const char* channel;
    };

    const Case cases[] {
        { juce::ModifierKeys::leftButtonModifier, "MOUSE_DOWN_LEFT" },
        { juce::ModifierKeys::Flags (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier),
          "MOUSE_DOWN_LEFT" },
        { juce::ModifierKeys::Flags (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::middleButtonModifier),
          "MOUSE_DOWN_RIGHT" },
        { juce::ModifierKeys::middleButtonModifier, "MOUSE_DOWN_MIDDLE" },
    };

    for (const auto& c : cases)
    {
        // Clears all three channels before each press, so nothing left from the last case can pass
        // for a result of this one.
        for (const auto* channel : { "MOUSE_DOWN_LEFT", "MOUSE_DOWN_RIGHT", "MOUSE_DOWN_MIDDLE" })
            loaded.processor->writeWidgetChannel (channel, 0.0);

        // One channel is written however many buttons are held, with left before right before
        // middle. Right and middle together give 1 for MOUSE_DOWN_RIGHT and leave the other two at
        // 0.
        editor->mouseDown (makeMouseEvent (widget, { 5.0f, 5.0f }, c.buttons));

        for (const auto* channel : { "MOUSE_DOWN_LEFT", "MOUSE_DOWN_RIGHT", "MOUSE_DOWN_MIDDLE" })
            EXPECT_EQ (loaded.getControl (channel), juce::String (channel) == c.channel ? 1.0 : 0.0)
                << c.channel << " pressed, " << channel << " read";

        // A release carries the button released.
        editor->mouseUp (makeMouseEvent (widget, { 5.0f, 5.0f }, c.buttons));
        EXPECT_EQ (loaded.getControl (c.channel), 0.0);
    }
}

TEST (EditorInput, MouseAndKeysReachTheEditorThroughTheWindow)
{
    const LoadedDocument loaded (twoSliders);
    auto editor = loaded.openEditor();
    // On the desktop the editor gets a native window, its peer. The events below enter there and
    // travel the way real ones do.
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // A press over a widget, through the window.
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f },
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now);
    EXPECT_EQ (loaded.getControl ("MOUSE_DOWN_LEFT"), 1.0);

    // The same position with no button held is a release; the later time keeps the events in
    // order.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f }, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 10);
    EXPECT_EQ (loaded.getControl ("MOUSE_DOWN_LEFT"), 0.0);

    // A key typed while a part of the form has the focus reaches the form,
    // whose key listener the editor is.
    auto& widget = widgetOf (loaded, *editor, "first");
    // A component refuses the keyboard focus unless it asks for it, and the key below has to start
    // from a part of the form.
    widget.setWantsKeyboardFocus (true);
    widget.grabKeyboardFocus();

    ASSERT_TRUE (widget.hasKeyboardFocus (false));
    peer->handleKeyPress (juce::KeyPress ('k'));
    EXPECT_EQ (loaded.getControl ("KEY_PRESSED"), static_cast<double> ('k'));

    // Keys that reach the form go on after the editor wrote them.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a'), &editor->getMainForm()));
    EXPECT_EQ (loaded.getControl ("KEY_PRESSED"), static_cast<double> ('a'));
    // False means the key is not used up, so whoever comes next still gets it.
    EXPECT_FALSE (editor->keyStateChanged (true, &editor->getMainForm()));
    EXPECT_EQ (loaded.getControl ("KEY_DOWN"), 1.0);
    EXPECT_FALSE (editor->keyStateChanged (false, &editor->getMainForm()));
    EXPECT_EQ (loaded.getControl ("KEY_DOWN"), 0.0);

    editor->removeFromDesktop();
}

TEST (EditorInput, PointerIsInUnscaledPixelsOfTheWindow)
{
    const LoadedDocument loaded (twoSliders);
    // Id 7 stands for the factor 2. It is set before the editor opens, so the editor comes up at
    // that size.
    loaded.processor->inspect().currentZoomId() = 7;
    auto editor = loaded.openEditor();
    ASSERT_FLOAT_EQ (editor->getZoomFactor(), 2.0f);

    // The host's window holds the scaled editor.
    juce::Component window;
    // Twice the form's 400 by 300, placed at the origin so that window and screen positions agree.
    window.setBounds (0, 0, 800, 600);
    window.addAndMakeVisible (*editor);

    juce::Desktop::setMousePosition ({ 300, 120 });

    // Some displays do not let a program move the pointer. The positions below would then be
    // arbitrary, so the test is skipped and not failed.
    if (juce::Desktop::getMousePosition() != juce::Point<int> (300, 120))
        GTEST_SKIP() << "the display does not let the pointer be moved";

    // The event itself lies at (1, 1) of a widget, yet 300 / 2 = 150 and 120 / 2 = 60 are
    // expected: the channels take the real pointer's position and not the event's.
    editor->mouseMove (makeMouseEvent (widgetOf (loaded, *editor, "first"), { 1.0f, 1.0f }, {}));
    EXPECT_EQ (loaded.getControl ("MOUSE_X"), 150.0);
    EXPECT_EQ (loaded.getControl ("MOUSE_Y"), 60.0);

    // Wheel deltas are unscaled the same way.
    loaded.processor->inspect().currentZoomId() = 1;
    // The braces set every field to zero, so the fields not assigned below have defined values.
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = 0.0f;
    wheel.deltaY = 0.25f;
    editor->mouseWheelMove (makeMouseEvent (*editor, {}, {}), wheel);
    EXPECT_EQ (loaded.getControl ("MOUSEWHEEL_DELTA_X"), 0.0);
    // Id 1 is half size, and 0.25 / 0.5 = 0.5. The factor follows the id at once, without a new
    // editor.
    EXPECT_EQ (loaded.getControl ("MOUSEWHEEL_DELTA_Y"), 0.5);

    // A zoom id outside 1 to 7 counts as no zoom.
    loaded.processor->inspect().currentZoomId() = 9;
    EXPECT_EQ (editor->getZoomFactor(), 1.0f);
    editor->mouseDrag (makeMouseEvent (widgetOf (loaded, *editor, "first"), { 1.0f, 1.0f }, {}));
    // With the factor 1 the pointer's 300 is written as it is; a drag writes the position just as
    // a move does.
    EXPECT_EQ (loaded.getControl ("MOUSE_X"), 300.0);

    // The window merely shows the editor, which belongs to the unique_ptr.
    window.removeChildComponent (editor.get());
}

TEST (EditorInput, CurrentWidgetFollowsThePointer)
{
    const LoadedDocument loaded (twoSliders);
    auto editor = loaded.openEditor();

    // The position is left empty: the widget is told from the component the event belongs to.
    editor->mouseMove (makeMouseEvent (widgetOf (loaded, *editor, "first"), {}, {}));
    EXPECT_EQ (loaded.getString ("CURRENT_WIDGET"), "first");

    editor->mouseMove (makeMouseEvent (widgetOf (loaded, *editor, "second"), {}, {}));
    EXPECT_EQ (loaded.getString ("CURRENT_WIDGET"), "second");

    // A named part that is no widget clears it; a nameless one leaves it.
    juce::Component unnamed;
    editor->mouseMove (makeMouseEvent (unnamed, {}, {}));
    EXPECT_EQ (loaded.getString ("CURRENT_WIDGET"), "second");

    juce::Component part ("knob face");
    editor->mouseMove (makeMouseEvent (part, {}, {}));
    EXPECT_EQ (loaded.getString ("CURRENT_WIDGET"), "");
}

TEST (EditorInput, ModifierKeysAreWordsInAFixedOrder)
{
    const LoadedDocument loaded (twoSliders);
    auto editor = loaded.openEditor();

    struct Case
    {
        int flags;
        const char* words;
    };

    // On Linux the command key is Ctrl.
    const Case cases[] {
        { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier, "Command Shift Ctrl" },
        { juce::ModifierKeys::ctrlModifier, "Command Ctrl" },
        { juce::ModifierKeys::shiftModifier, "Shift" },
        { juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, "Shift Alt" },
        { 0, "" },
    };

    for (const auto& c : cases)
    {
        // Each call writes the whole list of words anew, so the last case, with no keys held,
        // leaves an empty string.
        editor->modifierKeysChanged (juce::ModifierKeys (c.flags));
        EXPECT_EQ (loaded.getString ("KEY_MODIFIERS"), c.words) << c.flags;
    }
}

TEST (EditorInput, DocumentThatDidNotCompileGetsKeysButNoMouse)
{
    const LoadedDocument loaded (twoSliders, brokenInstrument);
    // Both conditions matter: with an engine there are channels to read, so the empty results
    // below come from the failed compilation.
    ASSERT_TRUE (loaded.processor->hasEngine());
    ASSERT_FALSE (loaded.processor->isDocumentCompiled());
    auto editor = loaded.openEditor();
    auto& widget = widgetOf (loaded, *editor, "first");

    editor->mouseMove (makeMouseEvent (widget, {}, {}));
    editor->mouseDown (makeMouseEvent (widget, {}));
    // The wheel turns by a full step, so a write would show as something other than 0.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    editor->mouseWheelMove (makeMouseEvent (widget, {}, {}), wheel);

    EXPECT_EQ (loaded.getString ("CURRENT_WIDGET"), "");
    EXPECT_EQ (loaded.getControl ("MOUSE_DOWN_LEFT"), 0.0);
    EXPECT_EQ (loaded.getControl ("MOUSEWHEEL_DELTA_Y"), 0.0);

    // Keys and modifiers take another path than the mouse and are written even though the document
    // did not compile.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('q'), &editor->getMainForm()));
    EXPECT_EQ (loaded.getControl ("KEY_PRESSED"), static_cast<double> ('q'));
    editor->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (loaded.getString ("KEY_MODIFIERS"), "Shift");
}
