#pragma once

#include "WidgetData.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the playable keyboard and the keyboard display read alike from their
// widget trees.
namespace KeyboardColours
{
// The keyboard is horizontal only for the exact word "horizontal".
bool isHorizontal (juce::ValueTree tree);

// Sets the seven key and scroll-button colours of the tree on the keyboard
// component, under the framework keyboard's colour ids (`whiteNoteColour`,
// `blackNoteColour`, `arrowColour`, `arrowBackgroundColour`,
// `keySeparatorColour`, `mouseOverKeyColour`, `keyDownColour`).
void apply (juce::Component& keyboard, juce::ValueTree tree);

// A white-key width the framework accepts: at least one pixel.
float usableKeyWidth (float width);
} // namespace KeyboardColours
