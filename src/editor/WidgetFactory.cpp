#include "WidgetFactory.h"

#include "VorristButton.h"
#include "VorristCheckbox.h"
#include "VorristComboBox.h"
#include "VorristCsoundConsole.h"
#include "VorristEncoder.h"
#include "VorristEventSequencer.h"
#include "VorristFileButton.h"
#include "VorristGenTable.h"
#include "VorristGroupBox.h"
#include "VorristImage.h"
#include "VorristInfoButton.h"
#include "VorristKeyboard.h"
#include "VorristKeyboardDisplay.h"
#include "VorristLabel.h"
#include "VorristListBox.h"
#include "VorristMeter.h"
#include "VorristNumberSlider.h"
#include "VorristOptionButton.h"
#include "VorristPath.h"
#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"
#include "VorristPresetButton.h"
#include "VorristRackWidgets.h"
#include "VorristRangeSlider.h"
#include "VorristSignalDisplay.h"
#include "VorristSlider.h"
#include "VorristSoundfiler.h"
#include "VorristTextBox.h"
#include "VorristTextEditor.h"
#include "VorristXYPad.h"

namespace
{
// The build step of a widget class that takes (tree, editor) and needs none
// of the editor's listeners.
template <typename Widget>
std::unique_ptr<juce::Component> makeWidget (const juce::ValueTree& tree, VorristPluginEditor& editor)
{
    return std::make_unique<Widget> (tree, &editor);
}

// The build step of a widget class whose inner slider the editor listens to.
template <typename Widget>
std::unique_ptr<juce::Component> makeSliderWidget (const juce::ValueTree& tree, VorristPluginEditor& editor)
{
    auto widget = std::make_unique<Widget> (tree, &editor);
    widget->getSlider().addListener (&editor);
    return widget;
}

// The build step of a button whose clicks the editor hears.
template <typename Widget>
std::unique_ptr<juce::Component> makeListenedButton (const juce::ValueTree& tree, VorristPluginEditor& editor)
{
    auto button = std::make_unique<Widget> (tree, &editor);
    button->addListener (&editor);
    return button;
}

// The build step of an XY pad: the editor listens to both hidden sliders.
std::unique_ptr<juce::Component> makeXYPad (const juce::ValueTree& tree, VorristPluginEditor& editor)
{
    auto pad = std::make_unique<VorristXYPad> (tree, &editor);
    pad->getXSlider().addListener (&editor);
    pad->getYSlider().addListener (&editor);
    return pad;
}

// Once placed, the pad gets the processor's automator of its name.
void attachXYAutomator (juce::Component& widget, const juce::ValueTree& tree, VorristPluginEditor& editor)
{
    editor.vorristProcessor.addXYAutomator (dynamic_cast<VorristXYPad*> (&widget), tree);
}
} // namespace

WidgetFactory WidgetFactory::createStandard()
{
    WidgetFactory factory;

    // One add per widget class. A class whose control the editor listens to
    // registers the editor in its build step, for example:
    //   factory.add ({ "rslider", "hslider", "vslider" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
    //   {
    //       auto slider = std::make_unique<VorristSlider> (tree, &editor);
    //       slider->getSlider().addListener (&editor);
    //       return slider;
    //   });
    // Type words without a class here ("table", "popupmenu", "json" ...)
    // build nothing.
    factory.add ({ "image" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 { return std::make_unique<VorristImage> (tree, &editor, false); });
    factory.add ({ "line" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 { return std::make_unique<VorristImage> (tree, &editor, true); });
    factory.add ({ "label" }, makeWidget<VorristLabel>);
    factory.add ({ "groupbox" }, makeWidget<VorristGroupBox>);
    factory.add ({ "path" }, makeWidget<VorristPath>);
    factory.add ({ "screw" }, makeWidget<VorristScrew>);
    factory.add ({ "cvinput", "cvoutput" }, makeWidget<VorristPort>);
    factory.add ({ "light" }, makeWidget<VorristLight>);
    factory.add ({ "textbox" }, makeWidget<VorristTextBox>);
    factory.add ({ "texteditor" }, makeWidget<VorristTextEditor>);
    factory.add ({ "nslider" }, makeSliderWidget<VorristNumberSlider>);
    // A range slider tells the host of its thumbs itself, one gesture each.
    factory.add ({ "hrange", "vrange" }, makeWidget<VorristRangeSlider>);
    factory.add ({ "encoder" }, makeWidget<VorristEncoder>);
    factory.add ({ "rslider", "hslider", "vslider" }, makeSliderWidget<VorristSlider>);
    factory.add ({ "button" }, makeListenedButton<VorristButton>);
    factory.add ({ "checkbox" }, makeListenedButton<VorristCheckbox>);
    factory.add ({ "optionbutton" }, makeListenedButton<VorristOptionButton>);
    factory.add ({ "xypad" }, makeXYPad, attachXYAutomator);
    factory.add ({ "infobutton" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 { return std::make_unique<VorristInfoButton> (tree, &editor, editor.formStyle); });
    factory.add ({ "keyboard" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 { return std::make_unique<VorristKeyboard> (tree, &editor, editor.vorristProcessor.getKeyboardState()); });
    factory.add ({ "keyboarddisplay" }, makeWidget<VorristKeyboardDisplay>);
    factory.add ({ "gentable" }, makeWidget<VorristGenTable>);
    factory.add ({ "combobox" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 {
                     auto box = std::make_unique<VorristComboBox> (tree, &editor);

                     if (box->isHeardByEditor())
                         box->addListener (&editor);

                     return box;
                 });
    factory.add ({ "eventsequencer" }, makeWidget<VorristEventSequencer>);
    factory.add ({ "hmeter", "vmeter" }, makeWidget<VorristMeter>);
    factory.add ({ "csoundoutput" }, makeWidget<VorristCsoundConsole>);
    factory.add ({ "signaldisplay" }, makeWidget<VorristSignalDisplay>);
    factory.add ({ "soundfiler" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 { return std::make_unique<VorristSoundfiler> (tree, &editor, VorristSoundfiler::hostRateOf (editor)); });
    factory.add ({ "presetbutton" }, makeWidget<VorristPresetButton>);
    factory.add ({ "listbox" }, makeWidget<VorristListBox>);
    factory.add ({ "filebutton" }, makeWidget<VorristFileButton>);

    return factory;
}

void WidgetFactory::add (const juce::StringArray& typeWords, Build build, Placed placed)
{
    const auto kind = std::make_shared<const Kind> (Kind { std::move (build), std::move (placed) });

    for (const auto& word : typeWords)
        if (find (word) == nullptr)
            kinds.emplace_back (word, kind);
}

const WidgetFactory::Kind* WidgetFactory::find (const juce::String& typeWord) const
{
    for (const auto& [word, kind] : kinds)
        if (word == typeWord)
            return kind.get();

    return nullptr;
}
