/*
 * Keeps a toggle button in step with its widget tree. The constructor reads text, tooltip, radio
 * group, looks and starting state; later, valueTreePropertyChanged moves the toggle for a value
 * change and refreshes looks and texts for other properties. Neither path tells listeners of a
 * toggle state that came from the tree.
 */
#include "VorristCheckbox.h"

#include "VorristButton.h"
#include "WidgetFiles.h"

#include <functional>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

VorristCheckbox::VorristCheckbox (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    buttonText = W::getStringProp (widgetData, ids::text);

    setButtonText (buttonText);
    tooltipText = W::getStringProp (widgetData, ids::popuptext);
    setTooltip (tooltipText);
    setRadioGroupId (ButtonFamily::radioGroupIdFor (owner, widgetData));
    setWantsKeyboardFocus (false);

    // Its own look-and-feel whatever the form style.
    if (owner != nullptr)
    {
        mainLookAndFeel.customFont = owner->getCustomFont();
        mainLookAndFeel.setPictureSource (owner->pictureLog (widgetData), &owner->getPictureStore());
    }

    setLookAndFeel (&mainLookAndFeel);
    applyColoursAndShape (widgetData);

    initialiseCommonAttributes (this, widgetData);

    for (const auto* kind : { "buttonon", "buttonoff" })
        setImgProperties (*this, widgetData, kind);

    // Exact match: 0.95 starts the box off, though the same value arriving later switches it on.
    setToggleState (std::equal_to<float>() (floatValue, 1.0f), juce::dontSendNotification);
}

VorristCheckbox::~VorristCheckbox()
{
    // The look-and-feel is a member, destroyed before the button base, so it must be detached
    // first.
    setLookAndFeel (nullptr);
}

void VorristCheckbox::applyColoursAndShape (const juce::ValueTree& tree)
{
    ButtonFamily::applyColours (*this, tree);
    // True for "square" in any letter case, false for anything else, including no shape.
    getProperties().set ("shape", W::getStringProp (tree, ids::shape).equalsIgnoreCase ("square"));
    getProperties().set ("corners", static_cast<double> (W::getNumProp (tree, ids::corners)));
}

void VorristCheckbox::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier)
{
    if (identifier == ids::value)
    {
        ButtonFamily::showValueState (*this, owner, W::getNumProp (tree, ids::value) > 0.9f);
        repaint();
        return;
    }

    handleCommonUpdates (this, tree, false, identifier);
    applyColoursAndShape (tree);

    const auto shownText = getCurrentText (tree);

    if (shownText != getButtonText())
        setButtonText (shownText);

    // getTooltip() returns this field, so setTooltip alone would leave the old text showing.
    tooltipText = getCurrentPopupText (tree);
    setTooltip (tooltipText);
    repaint();
}
