#include "WidgetValueSlots.h"

#include "WidgetData.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;
using Slot = WidgetValueSlot;
using Kind = WidgetValueSlot::Kind;

Slot makeSlot (const juce::String& channel, const juce::Identifier& property, Kind kind)
{
    Slot slot;
    slot.channel = channel;
    slot.property = property;
    slot.kind = kind;
    return slot;
}

void setRange (Slot& slot, float minimum, float maximum, float increment, float skew)
{
    slot.minimum = minimum;
    slot.maximum = maximum;
    slot.increment = increment;
    slot.skew = skew;
}
} // namespace

bool WidgetValueSlots::isControlType (const juce::String& type)
{
    static const juce::StringArray controlTypes { "hslider", "eventsequencer", "hslider2", "hslider3", "rslider",
                                                  "vslider", "vslider2", "hrange", "vrange", "vslider3",
                                                  "optionbutton", "combobox", "checkbox", "encoder", "xypad",
                                                  "button", "nslider" };
    return controlTypes.contains (type);
}

bool WidgetValueSlots::isPresetList (const juce::ValueTree& widget)
{
    const auto type = W::getStringProp (widget, ids::type);
    const auto fileType = W::getStringProp (widget, ids::filetype);
    return (type == types::combobox || type == types::listbox) && (fileType.contains ("snaps") || fileType == "preset");
}

juce::Identifier WidgetValueSlots::freeTextProperty (const juce::ValueTree& widget)
{
    if (W::getStringProp (widget, ids::type) != types::texteditor || W::getStringProp (widget, ids::channel).isEmpty())
        return {};

    return ids::text;
}

std::vector<WidgetValueSlot> WidgetValueSlots::describe (const juce::ValueTree& widget)
{
    std::vector<Slot> slots;
    const auto type = W::getStringProp (widget, ids::type);
    const auto channel = W::getStringProp (widget, ids::channel);
    const auto number = [&widget] (const juce::Identifier& property) { return W::getNumProp (widget, property); };
    const auto isControl = isControlType (type);

    if (type == types::xypad || type.contains ("range"))
    {
        const auto isPad = type == types::xypad;
        const auto* names = W::getProperty (widget, ids::channel).getArray();

        if (names == nullptr || names->size() < 2)
        {
            // One channel carries the first value alone, and no parameter.
            if (channel.isNotEmpty())
            {
                slots.push_back (makeSlot (channel, isPad ? ids::valuex : ids::minvalue, Kind::other));
                slots.back().inChannel = false;
            }

            return slots;
        }

        for (int part = 0; part < 2; ++part)
        {
            auto slot = makeSlot (names->getReference (part).toString(),
                                  isPad ? (part == 0 ? ids::valuex : ids::valuey)
                                        : (part == 0 ? ids::minvalue : ids::maxvalue),
                                  Kind::number);
            slot.suffix = isPad ? (part == 0 ? "_x" : "_y") : (part == 0 ? "_min" : "_max");
            slot.pairIndex = part;
            slot.isControlType = isControl;
            slot.hasParameter = isControl;

            if (isPad)
                setRange (slot, number (part == 0 ? ids::minx : ids::miny), number (part == 0 ? ids::maxx : ids::maxy),
                          number (ids::increment), 1.0f);
            else
                setRange (slot, number (ids::min), number (ids::max), number (ids::increment), number (ids::sliderskew));

            if (slot.channel.isNotEmpty())
                slots.push_back (slot);
        }

        return slots;
    }

    if (channel.isEmpty())
        return slots;

    const auto isList = type == types::combobox || type == types::listbox || type == types::optionbutton;
    const auto sendsText = W::getStringProp (widget, ids::channeltype) == "string";

    if (const auto textProperty = freeTextProperty (widget); textProperty.isValid())
    {
        slots.push_back (makeSlot (channel, textProperty, Kind::text));
    }
    else if (type == types::filebutton)
    {
        slots.push_back (W::getStringProp (widget, ids::filetype).contains ("snaps")
                             ? makeSlot (channel, ids::value, Kind::other)
                             : makeSlot (channel, ids::file, Kind::path));
    }
    else if (type == types::presetbutton)
    {
        slots.push_back (makeSlot (channel, ids::value, Kind::presetName));
    }
    else if (isList)
    {
        // Every list has a wrapper: the host sees those of combo boxes and
        // option buttons; list boxes' wrappers only carry their values.
        auto slot = makeSlot (channel, ids::value, Kind::item);

        if (isPresetList (widget))
            slot.kind = Kind::presetName;
        else if (sendsText && type != types::optionbutton)
            slot.kind = Kind::itemText;

        slot.hasParameter = true;

        // A preset box sends the name of the preset it recalls: no value of
        // the host's chooses one, and its wrapper is the host's to none.
        slot.isControlType = isControl && slot.kind != Kind::presetName;

        // Items count from 1, one position per item: a list box's and a
        // text list's are counted when they are listed, a combo box of
        // numbers has `comborange` of them. An option button steps from
        // its `min`.
        if (type == types::listbox || slot.kind == Kind::itemText)
            setRange (slot, 1.0f, 1.0f, 1.0f, 1.0f);
        else if (type == types::combobox)
            setRange (slot, 1.0f, juce::jmax (1.0f, number (ids::comborange)), 1.0f, 1.0f);
        else
            setRange (slot, number (ids::min), number (ids::comborange), 1.0f, 1.0f);

        slots.push_back (slot);
    }
    else if (type == types::encoder)
    {
        // The encoder steps from wherever it stands: its parameter moves
        // freely over its range (0 to 1 when it has none).
        auto slot = makeSlot (channel, ids::value, Kind::number);
        const auto hasRange = number (ids::max) > number (ids::min);
        setRange (slot, hasRange ? number (ids::min) : 0.0f, hasRange ? number (ids::max) : 1.0f, 0.0f, 1.0f);
        slot.hasParameter = slot.isControlType = true;
        slots.push_back (slot);
    }
    else if (isControl && type.contains ("slider"))
    {
        auto slot = makeSlot (channel, ids::value, Kind::number);
        setRange (slot, number (ids::min), number (ids::max), number (ids::increment), number (ids::sliderskew));
        slot.hasParameter = slot.isControlType = true;
        slots.push_back (slot);
    }
    else if (isControl)
    {
        // Buttons, check boxes and the event sequencer: 0 to 1.
        auto slot = makeSlot (channel, ids::value, Kind::number);
        setRange (slot, 0.0f, 1.0f, 1.0f, 1.0f);
        slot.hasParameter = slot.isControlType = true;
        slots.push_back (slot);
    }
    else
    {
        slots.push_back (makeSlot (channel, ids::value, Kind::other));
    }

    return slots;
}

namespace
{
// The decimals a number is written with, at most 7; none (-1) for one
// that needs more.
int decimalsOf (double number) noexcept
{
    auto scale = 1.0;

    for (int decimals = 0; decimals <= 7; ++decimals, scale *= 10.0)
    {
        const auto scaled = number * scale;

        if (std::abs (scaled - std::round (scaled)) <= std::abs (scaled) * 1.0e-6 + 1.0e-9)
            return decimals;
    }

    return -1;
}
} // namespace

float WidgetValueSlot::onSteps (float value) const noexcept
{
    if (! std::isfinite (value))
        return value;

    if (kind == Kind::item)
        return std::nearbyint (value);

    if (kind != Kind::number || ! (increment > 0.0f) || ! std::isfinite (increment))
        return value;

    // Counted in double from the minimum, so that the steps gather no error.
    const auto origin = static_cast<double> (minimum);
    const auto step = static_cast<double> (increment);
    auto stepped = origin + std::floor ((static_cast<double> (value) - origin) / step + 0.5) * step;

    // The decimal number the steps stand for: a step of 0.01 is the float
    // 0.0099999998, and 33 of them are to be the float nearest 0.33.
    const auto stepDecimals = decimalsOf (step);
    const auto originDecimals = decimalsOf (origin);

    if (stepDecimals >= 0 && originDecimals >= 0)
    {
        const auto scale = std::pow (10.0, juce::jmax (stepDecimals, originDecimals));

        if (std::abs (stepped * scale) < 1.0e15)
            stepped = std::round (stepped * scale) / scale;
    }

    const auto result = static_cast<float> (stepped);
    return std::isfinite (result) ? result : value;
}

std::optional<float> WidgetValueSlot::bringIntoRange (float value) const
{
    if (! std::isfinite (value) || ! isNumber())
        return std::nullopt;

    if (kind == Kind::other)
        return value;

    // A range that is empty reaches one step above its minimum, as the
    // parameter's does.
    const auto top = maximum > minimum ? maximum : minimum + 1.0f;

    if (kind == Kind::item)
        return juce::jlimit (std::round (minimum), std::floor (top), std::nearbyint (value));

    // A step that lands past an end of the range goes back to the step
    // inside it, where there is one.
    auto stepped = onSteps (juce::jlimit (minimum, top, value));

    if (stepped > top && onSteps (stepped - increment) >= minimum)
        stepped = onSteps (stepped - increment);
    else if (stepped < minimum && onSteps (stepped + increment) <= top)
        stepped = onSteps (stepped + increment);

    return juce::jlimit (minimum, top, stepped);
}
