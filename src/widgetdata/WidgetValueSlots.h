#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

// Where a widget keeps its value: one slot per value it carries (one for
// most widgets, two for an XY pad or a range slider). Every path that moves
// a value (host parameters, the channel plan, the GUI sync, the state, the
// presets and the editor's controls) finds the channel, the tree property
// and the parameter of a value here, so that they all agree.
struct WidgetValueSlot
{
    enum class Kind
    {
        number,     // a number in a range (sliders, buttons, XY pads, ...)
        item,       // a whole item number from 1 (combo boxes and list boxes of numbers)
        itemText,   // a text chosen from the widget's items (`channelType("string")` lists)
        text,       // free text (a text editor's `text`)
        path,       // a file path (a file button's `file`)
        presetName, // the name of a preset (preset boxes and lists, the preset button)
        other       // a number the widget shows but no control sets (labels, meters ...)
    };

    juce::String channel;
    juce::Identifier property;

    // What the host parameter's identifier adds to the widget's name.
    juce::String suffix;

    Kind kind = Kind::number;

    // A host parameter wrapper carries this value; the host sees it only
    // when the widget is automatable and the type is a control type.
    bool hasParameter = false;
    bool isControlType = false;

    // The range of a number or an item (items run from minimum to maximum;
    // a list whose items are read from files gets its maximum when they
    // are listed). Not checked: the parameter makes an unusable one usable.
    float minimum = 0.0f;
    float maximum = 1.0f;
    float increment = 0.0f;
    float skew = 1.0f;

    // 0 or 1 for the first or second value of a pair; -1 for a single value.
    int pairIndex = -1;

    // Whether the channel holds this value: not for an XY pad or range
    // slider given one channel, whose first value the tree alone keeps.
    bool inChannel = true;

    bool isNumber() const noexcept { return kind == Kind::number || kind == Kind::item || kind == Kind::other; }
    bool isPairPart() const noexcept { return pairIndex >= 0; }

    // A stored, recalled or host's number brought into the slot's range and
    // onto its steps (onSteps); none for a value that is not a finite number
    // or a slot that holds no number. Values of `other` slots are kept.
    std::optional<float> bringIntoRange (float value) const;

    // A number on the slot's steps, within the range or not: an item's is a
    // whole number (halves to even), a number's with an increment the
    // nearest step from the minimum (halves up). Whole steps give whole
    // numbers, and steps of a few decimals the float nearest to the decimal
    // number, however the value was reached (a trip through 0 to 1, steps
    // added up one by one). Other values are kept.
    float onSteps (float value) const noexcept;
};

namespace WidgetValueSlots
{
// The value slots of one widget tree, in the order the widget's channels
// name them; none for a widget without a channel.
std::vector<WidgetValueSlot> describe (const juce::ValueTree& widget);

// The control widget types whose values the host can see as parameters
// (exact, case-sensitive), as the widget-creation opcode lists them too.
bool isControlType (const juce::String& type);

// Whether the tree is a preset list (a combo box or list box of presets).
bool isPresetList (const juce::ValueTree& widget);

// Where a widget keeps a free text that its channel carries (a text
// editor's `text`), as describe gives it; a null identifier for any other
// widget. Cheaper than describe, for paths that walk every widget often.
juce::Identifier freeTextProperty (const juce::ValueTree& widget);
} // namespace WidgetValueSlots
