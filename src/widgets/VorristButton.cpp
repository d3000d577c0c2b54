/*
 * Builds a toggle button from a widget's value tree and keeps it in line with later changes to
 * that tree. The helpers in ButtonFamily read the tree and set up a button without holding state
 * of their own. The constructor applies text, state, radio group, pictures and colours, then picks
 * a look and feel. After that, valueTreePropertyChanged does the updating: a new value changes
 * state and text, and any other property renews colours, texts and tooltip.
 */
#include "VorristButton.h"

#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

//==============================================================================
juce::String ButtonFamily::textAt (const juce::StringArray& textList, int index)
{
    // An index past the list gives no text, so a list with one entry shows nothing for value 1.
    return juce::isPositiveAndBelow (index, textList.size()) ? textList[index] : juce::String();
}

void ButtonFamily::applyColours (juce::Component& button, const juce::ValueTree& tree)
{
    button.setColour (juce::TextButton::textColourOffId, juce::Colour::fromString (W::getStringProp (tree, ids::fontcolour)));
    button.setColour (juce::TextButton::buttonColourId, juce::Colour::fromString (W::getStringProp (tree, ids::colour)));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour::fromString (W::getStringProp (tree, ids::onfontcolour)));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour::fromString (W::getStringProp (tree, ids::oncolour)));
}

void ButtonFamily::applyOutline (juce::Component& button, const juce::ValueTree& tree)
{
    // These go into the component's named properties, not into colour ids, so the drawing code has
    // to look them up under exactly these names.
    auto& properties = button.getProperties();
    properties.set ("outlinecolour", W::getStringProp (tree, ids::outlinecolour));
    properties.set ("outlinethickness", static_cast<double> (W::getNumProp (tree, ids::outlinethickness)));
    properties.set ("corners", static_cast<double> (W::getNumProp (tree, ids::corners)));
}

bool ButtonFamily::isFlatCase (const juce::ValueTree& tree)
{
    // One picture for any of the three states is enough to rule out the flat look.
    return W::getStringProp (tree, ids::style) == "flat" && W::getStringProp (tree, ids::imgbuttonoff).isEmpty()
           && W::getStringProp (tree, ids::imgbuttonon).isEmpty() && W::getStringProp (tree, ids::imgbuttonover).isEmpty();
}

int ButtonFamily::radioGroupIdFor (WidgetHost* editor, const juce::ValueTree& tree)
{
    const auto group = W::getStringProp (tree, ids::radiogroup);
    // Zero means no group to the framework, so a button without a group or an editor switches no
    // other button off.
    return editor == nullptr || group.isEmpty() ? 0 : editor->getRadioGroupId (group);
}

juce::Font ButtonFamily::styledEditorFont (WidgetHost* editor, const juce::ValueTree& tree)
{
    // Works on its own copy, so the editor's font keeps its style. The style flags from the tree
    // replace those the font came with.
    auto font = editor != nullptr ? editor->getCustomFont() : juce::Font (999.0f, juce::Font::plain);
    font.setStyleFlags (WidgetBase::getIntProp (tree, ids::fontstyle));
    return font;
}

void ButtonFamily::showValueState (juce::Button& button, WidgetHost* editor, bool on)
{
    // The members about to go off are noted first, since afterwards they can no longer be told
    // from those that were off already. If A is on and B is switched on, A is listed, goes off
    // silently, and the editor is then told that A shows 0. The safe pointers turn null if a
    // button is deleted in between.
    juce::Array<juce::Component::SafePointer<juce::Button>> switchedOff;
    const auto group = button.getRadioGroupId();

    if (on && group != 0 && ! button.getToggleState())
        if (auto* parent = button.getParentComponent())
            for (auto* sibling : parent->getChildren())
                if (auto* other = dynamic_cast<juce::Button*> (sibling))
                    if (other != &button && other->getRadioGroupId() == group && other->getToggleState())
                        switchedOff.add (other);

    // The framework switches the other members off, as silently.
    button.setToggleState (on, juce::dontSendNotification);

    if (editor == nullptr)
        return;

    for (auto& other : switchedOff)
        if (other != nullptr && ! other->getToggleState())
            editor->showParameterValue (other->getName(), 0.0f);
}

//==============================================================================
VorristButton::VorristButton (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    // Listening first: the common set-up's write of `toFront` comes back
    // through valueTreePropertyChanged while this constructor runs.
    initialiseCommonAttributes (this, widgetData);

    setButtonText (ButtonFamily::textAt (textArray, value));

    tooltipText = W::getStringProp (widgetData, ids::popuptext);

    if (tooltipText.isNotEmpty())
        setTooltip (tooltipText);

    setClickingTogglesState (true);
    // Set without notification, so building the button does not count as a click.
    setToggleState (value != 0, juce::dontSendNotification);
    setRadioGroupId (ButtonFamily::radioGroupIdFor (owner, widgetData));

    for (const auto* kind : { "buttonon", "buttonoff", "buttonover" })
        setImgProperties (*this, widgetData, kind);

    setLookAndFeelColours (widgetData);

    const auto formStyle = owner != nullptr ? owner->getFormStyle() : juce::String();

    if (owner != nullptr)
        mainLookAndFeel.setPictureSource (owner->pictureLog (widgetData), &owner->getPictureStore());

    // A "legacy" form keeps the look and feel the button already has. Without an owner the style
    // is empty, and one of the two own looks is still chosen.
    if (formStyle != "legacy")
    {
        if (ButtonFamily::isFlatCase (widgetData))
        {
            flatLookAndFeel.customFont = ButtonFamily::styledEditorFont (owner, widgetData);
            setLookAndFeel (&flatLookAndFeel);
        }
        else
        {
            if (owner != nullptr)
                mainLookAndFeel.customFont = owner->getCustomFont();

            setLookAndFeel (&mainLookAndFeel);
        }
    }
}

VorristButton::~VorristButton()
{
    // The look and feel objects are members and are destroyed before the button's base class, so
    // the button must let go of them first.
    setLookAndFeel (nullptr);
}

void VorristButton::setLookAndFeelColours (juce::ValueTree tree)
{
    ButtonFamily::applyColours (*this, tree);
    ButtonFamily::applyOutline (*this, tree);
    repaint();
}

void VorristButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier)
{
    if (identifier == ids::value)
    {
        // Only values above 0.9 count as on, so 0.5 shows the button off. The early return spares
        // a plain value change the renewal of colours and texts below.
        const auto on = W::getNumProp (tree, ids::value) > 0.9f;
        value = on ? 1 : 0;
        ButtonFamily::showValueState (*this, owner, on);
        setButtonText (ButtonFamily::textAt (textArray, value));
        return;
    }

    setLookAndFeelColours (tree);
    handleCommonUpdates (this, tree, false, identifier);
    // The texts are read again before the button text is set, because textAt picks from textArray.
    populateTextArrays (tree);
    setButtonText (ButtonFamily::textAt (textArray, value));
    setTooltip (getCurrentPopupText (tree));
}
