#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include "IdentifierHash.h"
#include "Identifiers.h"

#include <cstdint>
#include <functional>

// Static helpers around the widget trees: one ValueTree per widget, children
// of the processor's root tree. Never instantiated.
class WidgetData
{
public:
    WidgetData() = delete;

    //==========================================================================
    // Warnings of the parser and the code writer about input they had to cut
    // or change. While a sink lives, those given on its thread go to its
    // receiver instead of the framework's process-wide logger, so that the
    // instance that reads a document hears of that document's faults. Sinks
    // nest: the latest one on the thread receives.
    class ScopedLogSink
    {
    public:
        using Receiver = std::function<void (const juce::String&)>;

        explicit ScopedLogSink (Receiver receiver);
        ~ScopedLogSink();

        ScopedLogSink (const ScopedLogSink&) = delete;
        ScopedLogSink& operator= (const ScopedLogSink&) = delete;

        // Passes the message to the thread's latest sink, or to the
        // framework's logger when the thread has none.
        static void deliver (const juce::String& message);

    private:
        Receiver receiver;
        ScopedLogSink* previous;
    };

    //==========================================================================
    // Typed accessors. None of them takes a lock or an undo manager.

    // Writes one property. An invalid tree ignores the write; an array is
    // stored as a fresh copy; an equal value of the same kind changes nothing.
    static void setProperty (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value);

    // How many times, in this process, `channel` was changed in a widget
    // that is in a tree (one with a parent): an index of the channels of a
    // tree's widgets compares it to tell that it may be out of date. Every
    // write calls noteWrite before it is made (this class's setters do).
    static std::uint64_t getChannelWriteCount() noexcept;
    static void noteWrite (const juce::ValueTree& tree, const juce::Identifier& name, const juce::var& value) noexcept;

    static juce::var getProperty (juce::ValueTree tree, const juce::Identifier& name);

    // Text of the value, or of element 0 when the value is a non-empty array.
    static juce::String getStringProp (juce::ValueTree tree, const juce::Identifier& name);

    // Number of the value, or of element 0 when the value is a non-empty array.
    static float getNumProp (juce::ValueTree tree, const juce::Identifier& name);

    // Stores the float widened to a double.
    static void setNumProp (juce::ValueTree tree, const juce::Identifier& name, float value);

    static juce::Rectangle<int> getBounds (juce::ValueTree tree);
    static void setBounds (juce::ValueTree tree, juce::Rectangle<int> bounds);

    // Finds a direct child of root by name ("form" gives the first child) or
    // by first channel. A miss gives a new, detached tree of type "empty".
    static juce::ValueTree getValueTreeForComponent (juce::ValueTree root, const juce::String& name, bool byChannel);

    //==========================================================================
    // Widget-line entry and parser.

    // Fills the tree from one widget line: the common defaults, `type` from the
    // line's first word (blank-separated, quotes kept together), the defaults
    // of that type word (at most one set, chosen case-sensitively), then the
    // line's own items. lineNumber goes into `lineNumber` and into the default
    // names and channels. Nothing is cleared and nothing is reported.
    static void setWidgetState (juce::ValueTree tree, juce::String line, int lineNumber);

    // Default sets the entry applies itself (tables in
    // WidgetDataInlineDefaults.cpp). "Line-number name": the tree's current
    // `name` text followed by the line number; "type-number channel": the
    // `type` text followed by the line number, stored as a plain string.
    static void setConsoleProperties (juce::ValueTree tree, int lineNumber);
    static void setFormProperties (juce::ValueTree tree, int lineNumber);
    static void setTextBoxProperties (juce::ValueTree tree, int lineNumber);
    static void setSoundfilerProperties (juce::ValueTree tree, int lineNumber);
    static void setLineProperties (juce::ValueTree tree, int lineNumber);
    static void setPortProperties (juce::ValueTree tree, int lineNumber, const juce::String& typeWord);
    static void setScrewProperties (juce::ValueTree tree, int lineNumber);
    static void setLightProperties (juce::ValueTree tree, int lineNumber);
    static void setLoadButtonProperties (juce::ValueTree tree, int lineNumber);
    static void setTableProperties (juce::ValueTree tree, int lineNumber);
    static void setStepperProperties (juce::ValueTree tree, int lineNumber);
    static void setHostDataProperties (juce::ValueTree tree, const juce::String& typeWord);

    // The items of a widget line in line order, three parallel arrays: names
    // with every blank removed; argument texts without any double quote; and
    // the arguments as written, with one enclosing pair of quotes removed.
    struct LineItems
    {
        juce::StringArray names;
        juce::StringArray argumentTexts;
        juce::StringArray rawArgumentTexts;
    };

    // Writes the properties of the line's identifier(arguments) items into the
    // tree, in line order, so a later item overrides an earlier one. A leading
    // type word is skipped; strings of items alone are parsed whole. Comments,
    // blank lines and the widget section's own tags write nothing.
    static void setCustomWidgetState (juce::ValueTree tree, juce::String line);

    // Splits a line without its type word into its items: at most
    // maxItemsPerLine of them, the rest is dropped and logged.
    static LineItems getSetofIdentifiersAndParameters (const juce::String& line);

    static constexpr int maxItemsPerLine = 1024;

    // `channel`/`channels` write the channel list (with `xChannel`/`yChannel`
    // for two channels, and `name`); `widgetArray`/`channelArray` describe one
    // widget per element, at most maxWidgetArraySize of them.
    static void setChannelArrays (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifier);

    static constexpr int maxWidgetArraySize = 1024;

    // Value prefixes and postfixes (isPopup false) lose the newlines and tabs
    // that their \n and \t escapes give; popup ones keep them.
    static void setPreAndPostfixes (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifier, bool isPopup);

    // kind "import" writes `importfiles`, "bundle" writes `bundle`.
    static void addFiles (juce::StringArray arguments, juce::ValueTree tree, const juce::String& kind);

    // identifierName "range": `min`, `max` (full precision), `value` or a
    // "lo:hi" pair, `sliderSkew`, `increment`, integer `decimalplaces` and
    // `range`. "rangeX"/"rangeY": the axis' minimum, maximum and value, its
    // span and a double `decimalplaces`. Fewer than three pieces, or any
    // other identifier, write nothing. The values are stored as written: a
    // maximum not above the minimum or a skew not above 0 is kept, so readers
    // that divide by the span or take the skew's logarithm must check them.
    static void setRange (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifierName);

    //==========================================================================
    // Colours.

    // "r, g, b" (opaque) or "r, g, b, a", each reduced to 8 bits; a single grey
    // level 1 to 255; "0" for white; otherwise a colour name (unknown names
    // give white). Two, or five and more, values give transparent black.
    static juce::Colour getColourFromText (const juce::String& text);

    // The stored form of a colour: ARGB in lower-case hexadecimal without
    // leading zeros ("ffff0000", "0").
    static juce::String getColourText (juce::Colour colour);

    // Stores the colour under the property the identifier selects: "colour:0"
    // gives `colour`; "colour:1" and "colour" give `onColour` on check boxes
    // and buttons, `colour` elsewhere; "fontColour", "fontColour:0" give
    // `fontColour`; "fontColour:1" gives `onFontColour`. Other names store nothing.
    static void setColourByNumber (const juce::String& colourText, juce::ValueTree tree, const juce::String& identifierName);

    // Sets element N of `tableColour` or `meterColour`, N being the number
    // after the identifier's colon (0 without one), at most maxColourListIndex;
    // a negative N is ignored. Missing elements before N are filled with "0".
    static void setColourArrays (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifierName, bool isTableColour);

    static constexpr int maxColourListIndex = 255;

    //==========================================================================
    // Per-type defaults: each writes the full default set of one widget type,
    // a table of ordered writes (WidgetDataInitMethods.cpp).
    static void setHSliderProperties (juce::ValueTree tree, int lineNumber);
    static void setVSliderProperties (juce::ValueTree tree, int lineNumber);
    static void setRSliderProperties (juce::ValueTree tree, int lineNumber);
    static void setNumberSliderProperties (juce::ValueTree tree, int lineNumber);
    static void setHRangeSliderProperties (juce::ValueTree tree, int lineNumber);
    static void setVRangeSliderProperties (juce::ValueTree tree, int lineNumber);
    static void setEncoderProperties (juce::ValueTree tree, int lineNumber);
    static void setXYPadProperties (juce::ValueTree tree, int lineNumber);
    static void setButtonProperties (juce::ValueTree tree, int lineNumber);
    static void setOptionButtonProperties (juce::ValueTree tree, int lineNumber);
    static void setCheckBoxProperties (juce::ValueTree tree, int lineNumber);

    static void setFileButtonProperties (juce::ValueTree tree, int lineNumber);
    static void setPresetButtonProperties (juce::ValueTree tree, int lineNumber);
    static void setInfoButtonProperties (juce::ValueTree tree, int lineNumber);
    static void setComboBoxProperties (juce::ValueTree tree, int lineNumber);
    static void setListBoxProperties (juce::ValueTree tree, int lineNumber);
    static void setKeyboardProperties (juce::ValueTree tree, int lineNumber, bool display);
    static void setLabelProperties (juce::ValueTree tree, int lineNumber);
    static void setImageProperties (juce::ValueTree tree, int lineNumber);
    static void setGroupBoxProperties (juce::ValueTree tree, int lineNumber);
    static void setPathProperties (juce::ValueTree tree, int lineNumber);
    static void setTextEditorProperties (juce::ValueTree tree, int lineNumber);
    static void setMeterProperties (juce::ValueTree tree, int lineNumber, bool vertical);
    static void setSignalDisplayProperties (juce::ValueTree tree, int lineNumber);
    static void setGenTableProperties (juce::ValueTree tree, int lineNumber);
    static void setEventSequencerProperties (juce::ValueTree tree, int lineNumber);

    //==========================================================================
    // Code writer: widget trees back to widget lines (the line writer in
    // WidgetDataLineWriter.cpp, the emitters in WidgetDataTextMethods.cpp).
    //
    // "Defaults" below: the tree setWidgetState builds from the widget's type
    // word, one space and lineSuffix, with the tree's own lineNumber (-99 when
    // it has none). The writers only read the trees they are given.

    // The widget line of the tree, made by editing currentLine (the line the
    // tree was parsed from, or empty) so that it reads back to the tree:
    // leading white space and the line's own type word are kept; items the
    // writer does not know, items whose names begin with "_" and macro
    // references stay as written; known items whose values are back at their
    // defaults drop out; a changed item is rewritten where it stands, and its
    // repeats go, or, where the earlier ones give more than the later one
    // (a channel pair's xChannel and yChannel), the later one is rewritten;
    // what the line lacks is appended after its last item, before any
    // trailing text such as " {" or a comment. The bounds are always present.
    // A line that begins with no type word (a comment, items alone) comes back
    // unchanged. What no edit can give as the tree holds it stays as the line
    // says, with a warning. Never fails.
    static juce::String getVorristCodeFromIdentifiers (juce::ValueTree widgetTree, juce::String currentLine);

    // The widget-line text of one identifier spelling (exact letter case):
    // one item, several items separated by a space, or empty when the
    // spelling is unknown or its value equals the defaults. `bounds` is always
    // written; "type" gives the bare type word.
    static juce::String getVorristCodeForIdentifier (juce::ValueTree widgetTree, juce::String spelling);

    // The emitters behind getVorristCodeForIdentifier, by family. Numbers are
    // written as the shortest text that reads back to the stored value; texts
    // lose double quotes, line breaks and semicolons (which would break the
    // line), with a logged warning.
    static juce::String getNumericalValueTextAsVorristCode (juce::ValueTree widgetTree, juce::String spelling, juce::String lineSuffix);
    static juce::String getMultiItemTextAsVorristCode (juce::ValueTree widgetTree, juce::String spelling, juce::String lineSuffix);
    static juce::String getColoursTextAsVorristCode (juce::ValueTree widgetTree, juce::String spelling, juce::String lineSuffix);

    // Every image file that differs from the defaults, as imgFile items.
    static juce::String getImagesTextAsVorristCode (juce::ValueTree widgetTree, juce::String lineSuffix);
};
