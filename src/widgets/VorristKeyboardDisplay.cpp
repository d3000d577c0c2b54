#include "VorristKeyboardDisplay.h"

#include "KeyboardColours.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

VorristKeyboardDisplay::VorristKeyboardDisplay (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    scrollbars = getIntProp (widgetData, ids::scrollbars);
    keyWidth = W::getNumProp (widgetData, ids::keywidth);
    applyOrientation();
    setName (W::getStringProp (widgetData, ids::name));

    // Listening first: the common set-up's write of `toFront` comes back
    // through valueTreePropertyChanged while this constructor runs.
    initialiseCommonAttributes (this, widgetData);

    // The bounds are set now, so `value` is limited by the layout with the
    // default key width, before `keyWidth` applies.
    setLowestVisibleNote (static_cast<float> (getIntProp (widgetData, ids::value)));
    setMiddleCOctave (getIntProp (widgetData, ids::middlec));
    setWhiteKeyWidth (KeyboardColours::usableKeyWidth (keyWidth));
    setScrollButtonsShown (scrollbars == 1);

    // The key the layout left first is shown whole beside the scroll-down
    // button, as on the keyboard.
    showWholeFromNote (static_cast<int> (getLowestVisibleNote()));
    updateColours (widgetData);
    colourPressedNotes (widgetData);
}

VorristKeyboardDisplay::~VorristKeyboardDisplay()
{
}

void VorristKeyboardDisplay::applyOrientation()
{
    setKeyboardOrientation (KeyboardColours::isHorizontal (widgetData) ? Orientation::horizontal
                                                                       : Orientation::vertical);
}

void VorristKeyboardDisplay::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    applyOrientation();
    updateColours (widgetData);
    handleCommonUpdates (this, widgetData, false, identifier);
    colourPressedNotes (widgetData);
}

void VorristKeyboardDisplay::updateColours (juce::ValueTree& tree)
{
    KeyboardColours::apply (*this, tree);
}

void VorristKeyboardDisplay::colourPressedNotes (juce::ValueTree tree)
{
    const auto pressed = W::getProperty (tree, ids::keypressed);

    // An empty list keeps the lit notes as they are.
    if (const auto* notes = pressed.getArray())
    {
        if (! notes->isEmpty())
        {
            litNotes.clearQuick();

            for (const auto& note : *notes)
                litNotes.addIfNotAlreadyThere (static_cast<int> (note));
        }
    }
    else
    {
        litNotes.clearQuick();
        litNotes.add (static_cast<int> (pressed));
    }

    for (int note = getLowestNote(); note <= getHighestNote(); ++note)
    {
        const auto lit = litNotes.contains (note);

        if (lit != drawnLit.test (static_cast<size_t> (note)))
        {
            drawnLit.set (static_cast<size_t> (note), lit);
            repaintNote (note);
        }
    }
}
