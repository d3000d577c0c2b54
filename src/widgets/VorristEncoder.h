#pragma once

#include "WidgetBase.h"

#include <juce_gui_extra/juce_gui_extra.h>

// The "encoder" widget: an endless rotary control. Each vertical drag event
// steps the value by `increment` (up raises it), as does each wheel step; a
// dial whose indicator turns a fixed angle per step shows that it is being
// worked. An editable value label takes typed values, a caption shows
// `text`, and a bubble shows the value while the encoder is worked. Every
// user change sets the host parameter that carries its value, one gesture
// from a press to its release; a `value` from the tree only updates the
// display.
//
// Drags pass `min` and `max` unless `minenabled` / `maxenabled` are 1; the
// wheel and typed values always stay within them. A double click restores
// the value the encoder was built with, limited to min..max. A click on the
// value box opens it for typing (digits in `fontColour` on black); a value
// arriving meanwhile leaves it open. The value box writes three decimals
// (more for a finer increment), fewer where the encoder is too narrow for
// them, but never fewer than the increment has.
class VorristEncoder : public juce::Component,
                                              public WidgetBase,
                       public juce::Label::Listener
{
public:
    VorristEncoder (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristEncoder() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    // The value box is measured in the font of the look-and-feel it gets
    // from the editor.
    void parentHierarchyChanged() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    void labelTextChanged (juce::Label* label) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void handleCommandMessage (int commandId) override;

    // Shows the value bubble for that long, unless the bubble is off.
    void showPopup (int milliseconds);

    float getCurrentValue() const noexcept { return currentValue; }
    float getRotation() const noexcept { return rotation; }
    juce::Rectangle<float> getDialArea() const noexcept { return dialArea; }
    juce::Label& getCaptionLabel() noexcept { return captionLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    bool isBubbleEnabled() const noexcept { return bubbleEnabled; }
    const juce::String& getBubbleText() const noexcept { return bubbleText; }
    juce::BubbleMessageComponent& getBubble() noexcept { return bubble; }

private:
    bool isActive() const;
    juce::String valueText();
    void writeChannel();
    // The value box's colours, shown and while typing.
    void applyValueColours();
    // The value text, in a box wide enough for it.
    void showValue();
    // The label, the dial, the channel and the bubble after a user change.
    void valueChangedByUser();

    bool hovered = false;
    bool bubbleEnabled = true;
    juce::Rectangle<float> dialArea;
    juce::Label captionLabel;
    juce::Label valueLabel;
    float increment = 0.0f;
    float resetValue = 0.0f;
    float rotation = 0.0f;
    float currentValue = 0.0f;
    float maximum = 0.0f;
    float minimum = 0.0f;
    int lastDragOffset = 0;
    bool changeOpen = false;
    int valueBoxMode = 0;
    int bubblePlaces = 0;
    juce::String bodyColour;
    juce::String trackerColour;
    juce::String captionText;
    juce::String bubbleText;
    juce::BubbleMessageComponent bubble { 250 };
    bool flatStyle = false;
    juce::String valuePostfix;
    juce::String popupPrefix;
    juce::String popupPostfix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristEncoder)
};
