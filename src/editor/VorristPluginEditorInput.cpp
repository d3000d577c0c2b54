// The editor's input channels: the mouse over the form and the widgets, the
// wheel, the keys and the modifier keys, written into reserved channels; and
// where the keys go.

#include "VorristPluginEditor.h"

#include "VorristPluginProcessor.h"

#include <iterator>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

const juce::String keyPressedChannel { "KEY_PRESSED" };
const juce::String keyDownChannel { "KEY_DOWN" };
const juce::String keyModifiersChannel { "KEY_MODIFIERS" };

// A distance in unscaled editor pixels, held as the orchestra gets it.
double unscale (double value, float zoomFactor)
{
    return static_cast<float> (value / zoomFactor);
}

// The channel of the mouse button an event carries: left before right
// before middle; empty for none.
juce::String getMouseButtonChannel (const juce::ModifierKeys& mods)
{
    if (mods.isLeftButtonDown())
        return ids::mousedownleft;

    if (mods.isRightButtonDown())
        return ids::mousedownright;

    if (mods.isMiddleButtonDown())
        return ids::mousedownlmiddle;

    return {};
}

// The framework's keyboard traversal within the editor, with no part that
// takes the keys by default: a click on a part that takes none does not hand
// them to the first field.
struct EditorFocusTraverser : juce::KeyboardFocusTraverser
{
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};
} // namespace

float VorristPluginEditor::getZoomFactor() const
{
    const auto id = vorristProcessor.getCurrentZoomId();
    return id >= 1 && id <= static_cast<int> (std::size (zoomFactors)) ? zoomFactors[id - 1] : 1.0f;
}

void VorristPluginEditor::mouseMove (const juce::MouseEvent& e)
{
    handleMouseMovement (e);
}

void VorristPluginEditor::mouseDrag (const juce::MouseEvent& e)
{
    handleMouseMovement (e);
}

void VorristPluginEditor::handleMouseMovement (const juce::MouseEvent& e)
{
    const auto name = e.eventComponent != nullptr ? e.eventComponent->getName() : juce::String();

    if (name.isNotEmpty())
        vorristProcessor.writeWidgetStringChannel (ids::currentWidgetChannel.toString(),
                                                   W::getStringProp (getValueTreeForComponent (name), ids::channel));

    // Where the pointer is now, in the outermost component's space: the
    // host's window holding the scaled editor.
    auto* topLevel = e.eventComponent != nullptr ? e.eventComponent->getTopLevelComponent() : this;
    const auto position = topLevel->getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    const auto zoom = getZoomFactor();

    vorristProcessor.writeWidgetChannel (ids::mousex, unscale (position.x, zoom));
    vorristProcessor.writeWidgetChannel (ids::mousey, unscale (position.y, zoom));
}

void VorristPluginEditor::mouseDown (const juce::MouseEvent& e)
{
    vorristProcessor.writeWidgetChannel (getMouseButtonChannel (e.mods), 1.0);

    // The part pressed took the keys before its own handling of the press
    // (and the window heard of it then); a part that hands them on to
    // another (an event sequencer's grid to a cell) is told of here. A part
    // that took them itself is left alone while the button is held (a
    // keyboard ends its notes when it loses the keys).
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && e.eventComponent != nullptr && ! focused->isParentOf (e.eventComponent)
        && focused != e.eventComponent)
        tellWindowOfFocusedPart();
}

void VorristPluginEditor::mouseUp (const juce::MouseEvent& e)
{
    // A release still carries the flag of the button released.
    vorristProcessor.writeWidgetChannel (getMouseButtonChannel (e.mods), 0.0);

    // A part may take the keys on a release (a value box opens for typing).
    tellWindowOfFocusedPart();
}

void VorristPluginEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto zoom = getZoomFactor();
    vorristProcessor.writeWidgetChannel (ids::mousewheeldeltax, unscale (wheel.deltaX, zoom));
    vorristProcessor.writeWidgetChannel (ids::mousewheeldeltay, unscale (wheel.deltaY, zoom));
}

void VorristPluginEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    juce::StringArray words;

    if (modifiers.isCommandDown())
        words.add ("Command");

    if (modifiers.isShiftDown())
        words.add ("Shift");

    if (modifiers.isCtrlDown())
        words.add ("Ctrl");

    if (modifiers.isAltDown())
        words.add ("Alt");

    vorristProcessor.writeWidgetStringChannel (keyModifiersChannel, words.joinIntoString (" "), false);
}

bool VorristPluginEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    vorristProcessor.writeWidgetChannel (keyPressedChannel, key.getKeyCode(), false);
    return false;
}

bool VorristPluginEditor::keyStateChanged (bool isKeyDown, juce::Component*)
{
    vorristProcessor.writeWidgetChannel (keyDownChannel, isKeyDown ? 1.0 : 0.0, false);
    return false;
}

//==============================================================================
std::unique_ptr<juce::ComponentTraverser> VorristPluginEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<EditorFocusTraverser>();
}

void VorristPluginEditor::focusOfChildComponentChanged (FocusChangeType)
{
    tellWindowOfFocusedPart();
}

void VorristPluginEditor::tellWindowOfFocusedPart()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* window = getPeer();

    if (tellingWindowOfFocus || focused == nullptr || window == nullptr || ! isParentOf (focused))
        return;

    // Only a part that the window would give the keys to in place of the
    // focused one matters (one that was hidden or takes no keys is passed
    // over).
    auto* last = window->getLastFocusedSubcomponent();

    if (last == focused || last == &window->getComponent() || ! last->getWantsKeyboardFocus())
        return;

    // A loss and a gain of the window's focus: the window takes the part
    // now focused as the one to give the keys back to, and gives them to it
    // at once. The part hears a loss and a gain of the focus.
    const juce::ScopedValueSetter<bool> telling (tellingWindowOfFocus, true);
    window->handleFocusLoss();
    window->handleFocusGain();
}
