/*
 * Ties a popup plant's window to the `visible` property: one function applies the property to the
 * window, the other clears it.
 */
#include "VorristPopupPlant.h"

namespace VorristPopupPlant
{
Window* followVisibility (juce::Component& widget, const juce::ValueTree& widgetTree)
{
    // Only the direct parent counts, so a widget nested deeper in a window leaves that window
    // alone.
    auto* window = dynamic_cast<Window*> (widget.getParentComponent());

    if (window == nullptr)
        return nullptr;

    if (WidgetBase::getIntProp (widgetTree, VorristIdentifierIds::visible) == 1)
    {
        window->setVisible (true);
        window->toFront (true);
    }
    else
    {
        window->setVisible (false);
    }

    return window;
}

void hide (WidgetHost* editor, juce::ValueTree widgetTree)
{
    // Without an editor there is no tree lock of its to take, so the tree is written directly.
    if (editor == nullptr)
    {
        WidgetData::setNumProp (widgetTree, VorristIdentifierIds::visible, 0.0f);
        return;
    }

    editor->writeWidgetProperty (widgetTree, VorristIdentifierIds::visible, 0.0);
}
} // namespace VorristPopupPlant
