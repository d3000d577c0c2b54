#pragma once

// Helpers for the editor and widget tests: a processor loaded from a short
// document the way the plug-in loads it, its editor built with a factory of
// plain test widgets or with the plug-in's own widget classes, tree changes
// made as the orchestra makes them, and that plain widget, which follows the
// common widget protocol. The tests that open editors run under Xvfb.

#include "EngineTestHelpers.h"
#include "LoadingTestHelpers.h"
#include "VorristPluginEditor.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace EditorTest
{
// Runs the messages posted so far (a button's click, asynchronous updates).
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

using TestSupport::ScratchFolder;

// The smallest widget: a component that paints the tree's `colour`, with
// the common base, listening to its tree as every widget class does.
class TestWidget : public juce::Component,
                   public WidgetBase
{
public:
    TestWidget (juce::ValueTree widgetTree, VorristPluginEditor* editor)
        : WidgetBase (widgetTree, editor), tree (std::move (widgetTree))
    {
        initialiseCommonAttributes (this, tree);
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override
    {
        handleCommonUpdates (this, tree, false, identifier);
    }

    void broughtToFront() override { ++timesFronted; }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour::fromString (WidgetData::getStringProp (tree, VorristIdentifierIds::colour)));
    }

    juce::ValueTree tree;
    int timesFronted = 0;
};

// Builds a TestWidget for each of the type words.
inline WidgetFactory makeFactory (const juce::StringArray& typeWords = { "rslider", "hslider", "image", "groupbox",
                                                                               "label", "keyboard", "csoundoutput",
                                                                               "eventsequencer" })
{
    WidgetFactory factory;
    factory.add (typeWords, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 { return std::make_unique<TestWidget> (tree, &editor); });
    return factory;
}

// A document with the widget lines and a small orchestra, loaded through the
// processor's own loading (widget tree, compile, channels, host parameters).
struct LoadedDocument
{
    explicit LoadedDocument (const juce::String& widgetLines, const juce::String& instrument = "instr 1\nendin")
        : document (folder.write ("Test.csd", LoadingTest::makeDocument (widgetLines, instrument))),
          processor (LoadingTest::makeProcessor (document))
    {
        processor->setEditorFactory (&VorristPluginEditor::create);
        processor->createCsound (document, true);
    }

    // Popup plants put windows on the desktop, which needs the host's X
    // error handler.
    std::unique_ptr<VorristPluginEditor> openEditor (const WidgetFactory& factory = makeFactory()) const
    {
        TestSupport::ignoreXErrors();
        return std::make_unique<VorristPluginEditor> (*processor, factory);
    }

    // The editor with the plug-in's own widget classes.
    std::unique_ptr<VorristPluginEditor> openStandardEditor() const
    {
        return openEditor (WidgetFactory::createStandard());
    }

    // Changes a widget's tree as the orchestra's updates and the channel
    // sync do: on the message thread, holding the callback lock.
    void setWidgetProperty (const juce::String& name, const juce::Identifier& identifier, const juce::var& value) const
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        WidgetData::setProperty (findWidget (name), identifier, value);
    }

    double getControl (const char* name) const { return EngineTest::getControl (*processor, name); }
    juce::String getString (const char* name) const { return EngineTest::getString (*processor, name); }

    juce::ValueTree findWidget (const juce::String& name) const
    {
        return LoadingTest::findWidget (processor->getWidgetTree(), name);
    }

    ScratchFolder folder;
    juce::File document;
    std::unique_ptr<VorristPluginProcessor> processor;
};

// A framework control as a widget: it bears the widget's name and bounds,
// as the control inside a widget does.
template <typename Control>
struct ControlWidget : Control,
                       WidgetBase
{
    ControlWidget (const juce::ValueTree& widgetTree, VorristPluginEditor& editor)
        : WidgetBase (widgetTree, &editor)
    {
        initialiseCommonAttributes (this, widgetTree);
    }
};

// A mouse event of a left-button drag on a component: at a point of its own,
// for a press made at pressPosition, the press having that many clicks.
inline juce::MouseEvent makeDragEvent (juce::Component& component, juce::Point<float> position,
                                       juce::Point<float> pressPosition, int clicks = 1,
                                       juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             pressPosition,
             now,
             clicks,
             position != pressPosition };
}

// A mouse event on a component at a point of its own, with those buttons
// and keys held.
inline juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return makeDragEvent (component, position, position, 1, mods);
}

// The widget of that name and class in the editor, or null.
template <typename Widget>
Widget* findWidgetOf (const VorristPluginEditor& editor, const juce::String& name)
{
    for (auto* widget : editor.getWidgets())
        if (widget->getName() == name)
            return dynamic_cast<Widget*> (widget);

    return nullptr;
}

inline TestWidget* findTestWidget (const VorristPluginEditor& editor, const juce::String& name)
{
    return findWidgetOf<TestWidget> (editor, name);
}

// A mouse press at a point of the editor (its own coordinates), delivered
// to the component that the point hits as the window system would: hidden
// components and those that let clicks through are passed over. The
// component that took the press, or null.
inline juce::Component* clickAt (VorristPluginEditor& editor, juce::Point<int> position,
                                 juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    // An editor the host has not shown yet hits nothing.
    editor.setVisible (true);
    auto* target = editor.getComponentAt (position);

    if (target == nullptr)
        return nullptr;

    const auto local = target->getLocalPoint (&editor, position).toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), local, modifiers,
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, target, target, now, local, now, 1, false);
    target->mouseDown (press);
    return target;
}

// Does now what widgets put off until after a tree change (reading their
// files), as the message loop would do next.
inline void runPendingWork (const VorristPluginEditor& editor)
{
    for (auto* widget : editor.getWidgets())
        if (auto* pending = dynamic_cast<juce::AsyncUpdater*> (widget))
            pending->handleUpdateNowIfNeeded();
}

// Shows a component in a window of its own, as a host shows an editor. Only
// then does it answer which of its points are covered (reallyContains), as
// keyboards ask to find the key under the mouse.
inline void showOnDesktop (juce::Component& component)
{
    TestSupport::ignoreXErrors();
    component.setVisible (true);
    component.addToDesktop (0);
}

// While it lives, a window of the test's own holds the keyboard focus, as
// the host's window does around an editor the user clicks on: an open popup
// menu's timer closes it at its next tick when no window of the process has
// the focus (as under a bare X server), so a test that hands out messages
// while its menu is open would see it close whenever the machine is slow
// enough for a tick to come first. When it goes, it closes the menus a test
// left open and runs what their closing set off.
struct ClosesMenus
{
    ClosesMenus()
    {
        TestSupport::ignoreXErrors();

        // The X pointer, where a test that clicked through the server left
        // it, highlights the menu item it lies on: it goes to the screen's
        // far corner, away from any menu a test opens.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));

        focusHolder.setSize (8, 8);
        focusHolder.setWantsKeyboardFocus (true);
        focusHolder.addToDesktop (0);
        focusHolder.setVisible (true);
        focusHolder.grabKeyboardFocus();
        dispatchPendingMessages();
    }

    ~ClosesMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        dispatchPendingMessages();
    }

    juce::Component focusHolder;
};

// A snapshot of the popup menu that `open` shows, with its first item
// highlighted by the Down key. A menu closed before its snapshot is opened
// again, a few times at most.
inline std::optional<juce::Image> snapshotOfHighlightedMenu (const std::function<juce::Component*()>& open)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        juce::Component::SafePointer<juce::Component> menu (open());

        if (menu != nullptr)
        {
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            dispatchPendingMessages();
        }

        if (menu != nullptr)
            return menu->createComponentSnapshot (menu->getLocalBounds());

        juce::PopupMenu::dismissAllActiveMenus();
        dispatchPendingMessages();
    }

    return std::nullopt;
}

// What the editor shows, widgets and form together, at its own size.
inline juce::Image snapshotOf (VorristPluginEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
// The widget of that name and class in the editor; throws when there is none.
template <typename Widget>
Widget& widgetOf (VorristPluginEditor& editor, const juce::String& name)
{
    auto* widget = findWidgetOf<Widget> (editor, name);

    if (widget == nullptr)
        throw std::runtime_error (("no widget " + name).toStdString());

    return *widget;
}

} // namespace EditorTest
