/*
 * Shows on a button the text entry that the current value picks, following the widget's tree.
 * Clicks are not handled here: a changed value comes in through the tree and swaps the caption,
 * while a change of another property refreshes colours, texts and tooltip together.
 */
#include "VorristOptionButton.h"

#include "VorristButton.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

VorristOptionButton::VorristOptionButton (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    initialiseCommonAttributes (this, widgetData);

    setButtonText (ButtonFamily::textAt (textArray, value));
    tooltipText = W::getStringProp (widgetData, ids::popuptext);

    if (tooltipText.isNotEmpty())
        setTooltip (tooltipText);

    for (const auto* kind : { "buttonon", "buttonoff", "buttonover" })
        setImgProperties (*this, widgetData, kind);

    setLookAndFeelColours (widgetData);
    ButtonFamily::applyOutline (*this, widgetData);

    const auto formStyle = owner != nullptr ? owner->getFormStyle() : juce::String();

    // In a legacy form, or when the button is not a flat case, the look-and-feel already in force
    // stays.
    if (formStyle != "legacy" && ButtonFamily::isFlatCase (widgetData))
    {
        flatLookAndFeel.customFont = ButtonFamily::styledEditorFont (owner, widgetData);
        setLookAndFeel (&flatLookAndFeel);
    }
}

VorristOptionButton::~VorristOptionButton()
{
    // flatLookAndFeel is destroyed before the button's base class, which must not be left pointing
    // at it.
    setLookAndFeel (nullptr);
}

void VorristOptionButton::setLookAndFeelColours (juce::ValueTree tree)
{
    ButtonFamily::applyColours (*this, tree);
}

void VorristOptionButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier)
{
    if (identifier == ids::value)
    {
        value = getIntProp (tree, ids::value);
        setButtonText (ButtonFamily::textAt (textArray, value));
        return;
    }

    setLookAndFeelColours (tree);
    handleCommonUpdates (this, tree, false, identifier);
    // The texts are read again before the lookup, so the kept value picks from the new list.
    populateTextArrays (tree);
    setButtonText (ButtonFamily::textAt (textArray, value));
    setTooltip (getCurrentPopupText (tree));
}
