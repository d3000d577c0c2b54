#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "WidgetTreeWriter.h"
#include "WidgetValueSlots.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>

class VorristPluginProcessor;

// The host's view of one control widget value: a float parameter bound to one
// Csound channel of the widget. Whatever sets it (host automation, the editor,
// state and preset restores) ends in setValue, which turns the host's 0..1
// value into the widget's own units and writes it into the channel.
//
// The host may call getValue, setValue, getText and getValueForText on any
// thread, its audio thread included: none of them waits for a lock, allocates
// (except the texts) or posts a message. A channel write that cannot take the
// processor's callback lock at once, and the widget-tree write of the "queue"
// GUI mode, are left as pending values that the processor applies (before its
// next block, or on its timer).
//
// The framework's own stored value (`get()`) is not used: read getValue or
// getCurrentValue.
class HostParameter : public juce::AudioParameterFloat
{
public:
    // The range must be usable (end above start, skew above 0, interval not
    // negative): the wrapper that builds the parameter sees to that.
    HostParameter (VorristPluginProcessor& processor,
                          juce::ValueTree widgetTree,
                          const juce::String& channel,
                          const juce::String& parameterId,
                          juce::NormalisableRange<float> range,
                          float widgetValue,
                          const juce::String& prefix,
                          const juce::String& postfix,
                          bool isCombo);

    float getValue() const override;

    // The host's value: brought onto the widget's steps within its range
    // (WidgetValueSlot::bringIntoRange), so that one host value gives one
    // value in the orchestra, in every plug-in format. A host value off the
    // steps is told back to the host, from the message thread, as the value
    // taken (takeHostCorrection).
    void setValue (float normalised) override;

    // An item number (a combo box's, a text list's) steps through its items:
    // hosts show and automate it in whole steps.
    bool isDiscrete() const override { return isCombo || hasChoices; }

    int getNumSteps() const override
    {
        return isDiscrete() ? juce::roundToInt (range.end - range.start) + 1 : juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    // What setValue does with a value in the widget's own units, without the
    // rounding of a trip through 0..1: brought onto the steps within the
    // range.
    void setWidgetValue (float widgetValue);

    // The same for a proportion of the range (0 to 1) that the plug-in
    // itself sets: nothing is told back to the host.
    void setProportion (float proportion) { setWidgetValue (range.convertFrom0to1 (proportion)); }

    // The same for a value that a control may take past the range (an
    // encoder's drag): the channel gets it on the steps; the host sees the
    // range's end.
    void setValueBeyondRange (float widgetValue);

    // A value in the widget's units as setWidgetValue takes it: within the
    // range and on the widget's steps (a whole number for an item).
    float limit (float widgetValue) const;

    // Whether a host value was taken off its steps since the last call: the
    // host is then to be told the value taken. Clears the mark.
    bool takeHostCorrection() noexcept { return hostCorrection.exchange (false); }

    // The value as "prefix" + fixed notation with three decimals + "postfix";
    // with a maximumLength too short for the affixes, the number alone. An
    // item's value is the text of its item, where it has one.
    juce::String getText (float normalised, int maximumLength) const override;

    // Reads the number of a text from getText or typed by the user: a leading
    // prefix and a trailing postfix are dropped where the text carries them.
    // An item's text gives that item.
    float getValueForText (const juce::String& text) const override;

    // The texts of the items, first item first, that the host shows for an
    // item's value. Set once, before the parameter is published.
    void setItemLabels (const juce::StringArray& labels) { itemLabels = labels; }

    // The last value in the widget's own units.
    float getCurrentValue() const noexcept { return currentValue.load(); }

    // Takes a value that the orchestra already holds in the channel (the GUI
    // sync reporting an orchestra change): nothing is written to the channel
    // or the widget tree, and the value is not clamped to the range.
    void holdEngineValue (float widgetValue) noexcept { currentValue.store (widgetValue); }

    // A value left for the processor: posted from any thread, taken by the
    // processor. A take gives the latest value posted since the last take,
    // with the low 32 bits of the ticket it was posted with (the order of
    // the engine's writes, EngineWriteRing::takeTicket). Value and ticket
    // are one atomic word: a take never pairs one post's value with
    // another's ticket.
    class PendingValue
    {
    public:
        void post (float widgetValue, std::uint64_t ticket = 0) noexcept { state.store (pack (widgetValue, ticket)); }

        bool isPending() const noexcept { return state.load() != empty; }

        bool take (float& widgetValue) noexcept
        {
            std::uint32_t ticket = 0;
            return take (widgetValue, ticket);
        }

        bool take (float& widgetValue, std::uint32_t& ticket) noexcept
        {
            const auto taken = state.exchange (empty);

            if (taken == empty)
                return false;

            const auto bits = static_cast<std::uint32_t> (taken);
            std::memcpy (&widgetValue, &bits, sizeof (bits));
            ticket = static_cast<std::uint32_t> (taken >> 32);
            return true;
        }

        // Gives a taken value back, unless a newer one was posted since.
        void putBack (float widgetValue, std::uint32_t ticket) noexcept
        {
            auto expected = empty;
            state.compare_exchange_strong (expected, pack (widgetValue, ticket));
        }

    private:
        // No finite value packs into it.
        static constexpr std::uint64_t empty = ~std::uint64_t (0);

        static std::uint64_t pack (float widgetValue, std::uint64_t ticket) noexcept
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &widgetValue, sizeof (bits));
            return (ticket << 32) | bits;
        }

        std::atomic<std::uint64_t> state { empty };
    };

    // For the widget tree in "queue" GUI mode, and for the channel: the
    // processor writes it at the next drain of the engine's writes, in its
    // ticket's place among them.
    PendingValue pendingTreeValue;
    PendingValue pendingChannelValue;

    // The widget's value slot this parameter carries, with the parameter's
    // own range (a usable one, for a text list its items). Set once, before
    // the parameter is published.
    void setSlot (const WidgetValueSlot& valueSlot);
    const WidgetValueSlot& getSlot() const noexcept { return slot; }

    // The write that gives widgetTree the value: the slot's property
    // (`valueX`/`valueY` of an XY pad, `minValue`/`maxValue` of a range
    // slider, `value` otherwise), or a text list's chosen text; a write
    // without a tree when there is nothing to write. The caller holds the
    // processor's callback lock (it copies widgetTree) and makes the write
    // after releasing it.
    WidgetTreeWriter::Write treeWriteFor (float widgetValue) const;

    // The value a widget tree of this parameter's widget holds in that
    // property; none for a parameter of a string channel, or when the tree
    // lacks the property.
    std::optional<float> readValueFromTree (const juce::ValueTree& tree) const;

    // Makes this the parameter of a string channel: never written a number.
    // Its value is an item number (from 1, rounded and kept within the
    // texts) and the channel gets that item's text; without texts (a preset
    // box) nothing. Set once, before the parameter is published.
    void setChoices (const juce::StringArray& texts);
    bool sendsText() const noexcept { return hasChoices; }

    // The text of the item a value chooses; empty without items. The caller
    // holds the processor's callback lock.
    juce::String getChoice (float widgetValue) const;

    // The item number (from 1) whose text is this one; 0 for none.
    int findChoice (const juce::String& text) const { return choices.indexOf (text) + 1; }

    // The Csound channel that setValue writes (also the name the host shows).
    const juce::String channel;

    // Values set are rounded to whole numbers, halves to even.
    const bool isCombo;

    // The widget's own tree. Read and replaced only on the message thread
    // under the processor's callback lock.
    juce::ValueTree widgetTree;

private:
    VorristPluginProcessor& processor;
    const juce::String prefix;
    const juce::String postfix;

    std::atomic<float> currentValue;
    std::atomic<bool> hostCorrection { false };
    WidgetValueSlot slot;
    bool hasChoices = false;
    juce::StringArray choices;
    juce::StringArray itemLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostParameter)
};
