// The editor's listeners of the framework controls inside widgets: every
// user change becomes a change of the host parameter named like the control.

#include "VorristPluginEditor.h"

#include "VorristPluginProcessor.h"

#include <iterator>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

// The widget's `text` entries: the elements of a list, or a single text.
juce::StringArray getTextEntries (const juce::ValueTree& widgetTree)
{
    const auto text = W::getProperty (widgetTree, ids::text);
    juce::StringArray entries;

    if (const auto* elements = text.getArray())
    {
        for (const auto& element : *elements)
            entries.add (element.toString());
    }
    else if (text.toString().isNotEmpty())
    {
        entries.add (text.toString());
    }

    return entries;
}

// A button shows its first text when off and its second when on (empty when
// it has only one).
void showButtonText (juce::Button& button, const juce::ValueTree& widgetTree, bool on)
{
    const auto entries = getTextEntries (widgetTree);

    if (entries.isEmpty())
        return;

    const auto label = entries[on ? 1 : 0];

    if (label != button.getButtonText())
        button.setButtonText (label);
}
} // namespace

//==============================================================================
void VorristPluginEditor::beginParameterChange (PluginParameter& wrapper)
{
    wrapper.isChanging = true;

    if (wrapper.tellsHost())
        beginParameterGesture (wrapper.parameterId);
}

void VorristPluginEditor::endParameterChange (PluginParameter& wrapper)
{
    wrapper.isChanging = false;

    if (wrapper.tellsHost())
        endParameterGesture (wrapper.parameterId);
}

void VorristPluginEditor::setHostParameter (PluginParameter& wrapper, float widgetValue)
{
    // In the widget's units, without a trip through 0..1: the value lands
    // on the widget's steps as it is, and the host hears of what was taken.
    auto* parameter = wrapper.hostParameter;
    parameter->setWidgetValue (widgetValue);

    if (wrapper.tellsHost())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
WidgetHost::ControlBinding& VorristPluginEditor::bindControl (const juce::String& parameterId)
{
    auto& binding = controlBindings[parameterId];

    if (binding == nullptr)
        binding = std::make_unique<EditorControlBinding> (*this, vorristProcessor.findVorristParameter (parameterId));

    return *binding;
}

void VorristPluginEditor::EditorControlBinding::beginChange()
{
    if (wrapper != nullptr && depth++ == 0)
        editor.beginParameterChange (*wrapper);
}

void VorristPluginEditor::EditorControlBinding::endChange()
{
    if (wrapper != nullptr && depth > 0 && --depth == 0)
        editor.endParameterChange (*wrapper);
}

void VorristPluginEditor::EditorControlBinding::endAll()
{
    if (wrapper != nullptr && depth > 0)
    {
        depth = 0;
        editor.endParameterChange (*wrapper);
    }
}

void VorristPluginEditor::EditorControlBinding::setValue (float widgetValue, bool withinRange)
{
    if (wrapper == nullptr)
        return;

    if (withinRange || wrapper->hostParameter->limit (widgetValue) == widgetValue)
    {
        setHostParameter (*wrapper, widgetValue);
        return;
    }

    wrapper->hostParameter->setValueBeyondRange (widgetValue);

    if (wrapper->tellsHost())
        wrapper->hostParameter->sendValueChangedMessageToListeners (wrapper->hostParameter->getValue());
}

void VorristPluginEditor::EditorControlBinding::showValue (float widgetValue)
{
    if (wrapper == nullptr)
        return;

    wrapper->hostParameter->holdEngineValue (widgetValue);

    if (wrapper->tellsHost())
        wrapper->hostParameter->sendValueChangedMessageToListeners (wrapper->hostParameter->getValue());
}

//==============================================================================
void VorristPluginEditor::toggleButtonState (juce::Button* button, bool on)
{
    // Buttons and check boxes have the range 0 to 1.
    bindControl (button->getName()).change (on ? 1.0f : 0.0f);
}

void VorristPluginEditor::buttonStateChanged (juce::Button* button)
{
    const auto widgetTree = getValueTreeForComponent (button->getName());

    // A momentary button is on while the mouse button holds it down.
    if (W::getStringProp (widgetTree, ids::type) == types::button
        && WidgetBase::getIntProp (widgetTree, ids::latched) == 0)
        toggleButtonState (button, button->isDown());
}

void VorristPluginEditor::buttonClicked (juce::Button* button)
{
    const auto widgetTree = getValueTreeForComponent (button->getName());
    const auto type = W::getStringProp (widgetTree, ids::type);
    const auto on = button->getToggleState();

    if (type == types::button)
    {
        showButtonText (*button, widgetTree, on);

        if (WidgetBase::getIntProp (widgetTree, ids::latched) == 1)
            toggleButtonState (button, on);
    }
    else if (type == types::checkbox)
    {
        // A check box's label does not depend on its state.
        toggleButtonState (button, on);
    }
    else if (type == types::optionbutton)
    {
        // The next text, back to the first after the last; the widget shows
        // it when the new value reaches its tree.
        const auto value = WidgetBase::getIntProp (widgetTree, ids::value);
        const auto text = W::getProperty (widgetTree, ids::text);
        const auto numTexts = text.isArray() ? text.size() : 0;
        const auto next = value < numTexts - 1 ? value + 1 : 0;
        bindControl (button->getName()).change (static_cast<float> (next));
    }
}

void VorristPluginEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    const auto widgetTree = getValueTreeForComponent (comboBox->getName());
    const auto index = comboBox->getSelectedItemIndex();

    // A box that shows no item has chosen none.
    if (index < 0)
        return;

    if (W::getStringProp (widgetTree, ids::mode) != "resize")
    {
        const auto range = WidgetBase::getIntProp (widgetTree, ids::comborange);
        bindControl (comboBox->getName()).change (static_cast<float> (index < range ? index + 1 : range));
        return;
    }

    // The zoom combo box changes the editor's scale, no host parameter.
    writeWidgetProperty (widgetTree, ids::value, static_cast<double> (static_cast<float> (index + 1)));

    vorristProcessor.setCurrentZoomId (comboBox->getSelectedId());
    applyZoom();
}

//==============================================================================
// The sliders of single values (range sliders tell the host of their
// thumbs themselves).
void VorristPluginEditor::sliderValueChanged (juce::Slider* slider)
{
    bindControl (slider->getName()).setValue (static_cast<float> (slider->getValue()));
}

void VorristPluginEditor::sliderDragStarted (juce::Slider* slider)
{
    auto& binding = static_cast<EditorControlBinding&> (bindControl (slider->getName()));

    // Under Live the previous drag's gesture is still open: it ends here.
    if (hostIsAbletonLive)
        binding.endAll();

    binding.beginChange();
}

void VorristPluginEditor::sliderDragEnded (juce::Slider* slider)
{
    // A drag always ends what its start began, with or without an engine:
    // a gesture left open holds the host's control.
    if (! hostIsAbletonLive)
        bindControl (slider->getName()).endChange();
}
