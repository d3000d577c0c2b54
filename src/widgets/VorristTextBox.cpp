/*
 * Shows a text file in a scrolling editor. The constructor has the host read the file, passes the
 * result through ShownText, which may cut it to suit the font height, and logs any cut; later tree
 * changes go through valueTreePropertyChanged and leave the text alone.
 */
#include "VorristTextBox.h"

#include "ShownText.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

VorristTextBox::VorristTextBox (juce::ValueTree widgetTree, WidgetHost* editor)
    : juce::TextEditor ({}, 0),
      WidgetBase (widgetTree, editor)
{
    fileName = W::getStringProp (widgetData, ids::file);

    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    setMultiLine (true, false);
    setScrollbarsShown (true);

    // Runs while the box is still empty: applyColourToAllText, given true, also sets the colour
    // for text inserted later, so setText below picks it up.
    applyColours();
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightColourId,
               juce::Colour::fromString (W::getStringProp (widgetData, ids::fontcolour)).contrasting (0.5f));

    std::optional<juce::String> contents;

    // Without a host contents stays unset, and the box shows the same message as for a file that
    // could not be read.
    if (owner != nullptr)
        contents = owner->readText (fileName, widgetData);

    const auto shown = ShownText::of (contents.has_value() ? *contents : "Could not open file: " + fileName,
                                      getFont().getHeight());
    // False keeps the editor from telling listeners of a text change.
    setText (shown.text, false);

    if (shown.isCut && owner != nullptr)
        owner->logMessage ("The widget " + getName() + " shows " + shown.describeCut (getFont().getHeight()));
}

VorristTextBox::~VorristTextBox()
{
}

void VorristTextBox::applyColours()
{
    // Text already in the box keeps the colour it was typed in unless it is
    // recoloured as a whole.
    applyColourToAllText (juce::Colour::fromString (W::getStringProp (widgetData, ids::fontcolour)), true);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour::fromString (W::getStringProp (widgetData, ids::colour)));
}

void VorristTextBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    applyColours();
    lookAndFeelChanged();
    repaint();
    handleCommonUpdates (this, widgetData, false, identifier);
}
