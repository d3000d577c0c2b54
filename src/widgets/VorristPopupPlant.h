#pragma once

#include "WidgetBase.h"

// What the image and the group box share as popup plants: the editor puts a
// plant whose `popup` is 1 into a window of its own, and the plant's
// `visible` then shows or hides that window.
namespace VorristPopupPlant
{
// The editor's popup windows are document windows that broadcast a change
// when they ask their plant to close.
using Window = juce::DocumentWindow;

// When the widget lies in a popup window: shows the window in front, with
// the focus, when the tree's `visible` is 1, and hides it otherwise. The
// window, or null when the widget lies in none.
Window* followVisibility (juce::Component& widget, const juce::ValueTree& widgetTree);

// Sets the tree's `visible` to 0, under the tree lock of the editor.
void hide (WidgetHost* editor, juce::ValueTree widgetTree);
} // namespace VorristPopupPlant
