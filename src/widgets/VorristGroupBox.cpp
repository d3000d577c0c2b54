/*
 * Builds a titled frame from its widget tree and keeps it in step with later changes. Each change
 * runs applySettings() in full, whichever property it was. Once a change finds a popup window to
 * follow, the box also listens to the editor, whose broadcasts then hide that window.
 */
#include "VorristGroupBox.h"

#include "VorristLabel.h"
#include "VorristPopupPlant.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

// The name is read from widgetTree because GroupComponent is built before WidgetBase, so
// widgetData is not ready yet.
VorristGroupBox::VorristGroupBox (juce::ValueTree widgetTree, WidgetHost* editor)
    : juce::GroupComponent (W::getStringProp (widgetTree, ids::name), {}),
      WidgetBase (widgetTree, editor)
{
    initialiseCommonAttributes (this, widgetData);

    applySettings();
    setWantsKeyboardFocus (false);
    setImgProperties (*this, widgetData, "groupbox");

    if (owner != nullptr)
    {
        lookAndFeel.customFont = owner->getCustomFont();
        lookAndFeel.setPictureSource (owner->pictureLog (widgetData), &owner->getPictureStore());
    }

    setLookAndFeel (&lookAndFeel);
}

VorristGroupBox::~VorristGroupBox()
{

    if (listensToEditor && owner != nullptr)
        owner->getChangeBroadcaster().removeChangeListener (this);

    // The lookAndFeel member is destroyed before the component base, so the component must let go
    // of it here.
    setLookAndFeel (nullptr);
}

void VorristGroupBox::applySettings()
{
    setColour (juce::TextButton::buttonColourId, juce::Colour::fromString (W::getStringProp (widgetData, ids::colour)));
    setColour (juce::GroupComponent::textColourId,
               juce::Colour::fromString (W::getStringProp (widgetData, ids::fontcolour)));
    setColour (juce::GroupComponent::outlineColourId,
               juce::Colour::fromString (W::getStringProp (widgetData, ids::outlinecolour)));

    setText (W::getStringProp (widgetData, ids::text));
    setTextLabelPosition (VorristLabel::justificationFor (W::getStringProp (widgetData, ids::align)));

    auto& settings = getProperties();
    settings.set ("cornersize", getIntProp (widgetData, ids::corners));
    settings.set ("outlinethickness", getIntProp (widgetData, ids::outlinethickness));
    settings.set ("linethickness", getIntProp (widgetData, ids::linethickness));
}

void VorristGroupBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    // followVisibility() stands first in the test, so it runs on each change; the flag prevents a
    // second registration and tells the destructor whether there is one to remove.
    if (VorristPopupPlant::followVisibility (*this, widgetData) && ! listensToEditor && owner != nullptr)
    {
        owner->getChangeBroadcaster().addChangeListener (this);
        listensToEditor = true;
    }

    applySettings();
    handleCommonUpdates (this, widgetData, false, identifier);
}

void VorristGroupBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    VorristPopupPlant::hide (owner, widgetData);
}
