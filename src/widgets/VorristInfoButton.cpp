/*
 * Opens a help file or web address when its text button is clicked. The constructor reads the
 * target into fileName and registers the button as its own listener, so a click arrives in
 * buttonClicked; tree changes go through valueTreePropertyChanged, which refreshes colours, common
 * attributes and text but leaves fileName alone.
 */
#include "VorristInfoButton.h"

#include "VorristButton.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

VorristInfoButton::VorristInfoButton (juce::ValueTree widgetTree, WidgetHost* editor, juce::String formStyle)
    : WidgetBase (widgetTree, editor)
{
    initialiseCommonAttributes (this, widgetData);

    setLookAndFeelColours (widgetData);
    showText (widgetData);
    fileName = W::getStringProp (widgetData, ids::file);

    for (const auto* kind : { "buttonon", "buttonoff" })
        setImgProperties (*this, widgetData, kind);

    addListener (this);

    // Flat with the look-and-feel's own font: `fontStyle` plays no part.
    if (formStyle != "legacy" && ButtonFamily::isFlatCase (widgetData))
        setLookAndFeel (&flatLookAndFeel);
}

VorristInfoButton::~VorristInfoButton()
{
    removeListener (this);
    // flatLookAndFeel is a member and is destroyed before the button base class, so the button
    // must let go of it here first.
    setLookAndFeel (nullptr);
}

void VorristInfoButton::setLookAndFeelColours (juce::ValueTree tree)
{
    ButtonFamily::applyColours (*this, tree);
}

void VorristInfoButton::showText (const juce::ValueTree& tree)
{
    // A backslash followed by n in the tree's text becomes a real line break, so one property can
    // hold several lines.
    setButtonText (getCurrentText (tree).replace ("\\n", "\n"));
}

void VorristInfoButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier)
{
    setLookAndFeelColours (tree);
    handleCommonUpdates (this, tree, false, identifier);
    showText (tree);
}

void VorristInfoButton::buttonClicked (juce::Button*)
{
    // A file in the document's folder first, else a web address; never
    // anything else, and never through a shell.
    const auto documentFolder = juce::File::isAbsolutePath (csdFile) ? juce::File (csdFile).getParentDirectory() : juce::File();

    // The web address is tried only when openLocalFile returns false.
    if (! launcher.openLocalFile (fileName, documentFolder))
        launcher.openWebAddress (fileName);
}
