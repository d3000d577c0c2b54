/*
 * Turns the kind and colour texts of a widget tree into settings of a keyboard component.
 */
#include "KeyboardColours.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace KeyboardColours
{
namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using Keys = juce::MidiKeyboardComponent;
using Buttons = juce::KeyboardComponentBase;
} // namespace

bool isHorizontal (juce::ValueTree tree)
{
    return W::getStringProp (tree, ids::kind) == "horizontal";
}

void apply (juce::Component& keyboard, juce::ValueTree tree)
{
    // The table refers to the identifiers without copying them. Setting a changed colour calls the
    // keyboard's colourChanged, where MidiKeyboardDisplay renews its opacity.
    const std::pair<const juce::Identifier&, int> colours[] {
        { ids::whitenotecolour, Keys::whiteNoteColourId },
        { ids::blacknotecolour, Keys::blackNoteColourId },
        { ids::arrowcolour, Buttons::upDownButtonArrowColourId },
        { ids::arrowbackgroundcolour, Buttons::upDownButtonBackgroundColourId },
        { ids::keyseparatorcolour, Keys::keySeparatorLineColourId },
        { ids::mouseoverkeycolour, Keys::mouseOverKeyOverlayColourId },
        { ids::keydowncolour, Keys::keyDownOverlayColourId },
    };

    for (const auto& [identifier, colourId] : colours)
        keyboard.setColour (colourId, juce::Colour::fromString (W::getStringProp (tree, identifier)));
}

// A width of 0.4 gives 1. NaN gives 1 as well, because the comparison is false for it.
float usableKeyWidth (float width)
{
    // The framework keyboard asserts on a width that is not positive, and
    // a zero width stacks every key on one spot.
    return width >= 1.0f ? width : 1.0f;
}
} // namespace KeyboardColours
