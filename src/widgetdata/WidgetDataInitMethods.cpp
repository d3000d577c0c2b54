/*
 * Gives a widget's property tree its starting values, with a method for each widget type or pair
 * of close types. A method keeps its table in a function-local static, built on the first call and
 * reused afterwards, and hands it to apply together with the tree and the line number. The
 * keyboard and meter methods hold two tables from one helper and also pass the word for the type.
 * Item handlers later overwrite single properties, and several read type or a present list back,
 * so the defaults have to be in the tree before a line's items are handled.
 */
#include "WidgetDefaults.h"

// The default sets of the widget types, one table each, written in order:
// the position of a property in the tree is that of its first write, and a
// few writes read back what an earlier one wrote. Whole numbers are ints
// unless written as doubles (1.0); widened(...) marks a single-precision
// constant stored widened to double.

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using namespace WidgetDefaults;

// `type` copies `name`, which then gets the line number appended.
Write typeFromName() { return copyOf (ids::type, ids::name); }

// Brightening black by 0.3 gives 255 - 255 / 1.3, which is cut to 58 for red, green and blue: a
// dark grey that is still opaque.
juce::String outlineColour() { return colourText (juce::Colours::black.brighter (0.3f)); }
} // namespace

//==============================================================================
void WidgetData::setHSliderProperties (juce::ValueTree tree, int lineNumber)
{
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 150 }, { ids::height, 50 },
        numberedList (ids::channel, { "hslider" }),
        { ids::min, 0 }, { ids::max, 1 }, { ids::value, 0 }, { ids::text, "" }, { ids::valuetextbox, 0.0 }, { ids::caption, "" },
        { ids::channeltype, "number" }, { ids::colour, colourText (juce::Colours::white) }, { ids::gapmarkers, 0 },
        { ids::trackercolour, "ff93d200" }, { ids::trackerbgcolour, colourText (juce::Colours::black) },
        { ids::fontcolour, "ffa0a0a0" }, { ids::textcolour, "ffa0a0a0" },
        { ids::sliderskew, 1 }, { ids::increment, 0.001 }, { ids::velocity, 0 }, { ids::midichan, -99 }, { ids::midictrl, -99 },
        { ids::name, "hslider" }, typeFromName(), numberedName(),
        { ids::kind, "horizontal" }, { ids::decimalplaces, 1 }, { ids::identchannel, "" }, { ids::trackerthickness, 0.1 },
        { ids::visible, 1 }, { ids::gradient, 1 }, { ids::imgslider, "" }, { ids::imgsliderbg, "" }, { ids::style, "flat" },
        { ids::automatable, 1.0 }, { ids::valueprefix, "" }, { ids::valuepostfix, "" },
        { ids::trackerstart, widened (0.1f) }, { ids::trackerend, widened (0.9f) }, { ids::trackercentre, widened (0.1f) },
    };

    // The line number comes in here and not in the table, because the static table is shared by
    // widgets on different lines.
    apply (defaults, tree, lineNumber);
}

// Differs from the horizontal slider in its size, its names and its kind, and has no gradient
// property. trackerthickness and identchannel also stand in the opposite order, which gives them
// other positions in the tree.
void WidgetData::setVSliderProperties (juce::ValueTree tree, int lineNumber)
{
    // A range item with three numbers, such as range(0, 10, 5), replaces min, max and value, sets
    // decimalplaces to 2 and adds range as 10, while sliderskew 1 and increment 0.001 stay as this
    // table gives them.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 50 }, { ids::height, 150 },
        numberedList (ids::channel, { "vslider" }),
        { ids::min, 0 }, { ids::max, 1 }, { ids::value, 0 }, { ids::text, "" }, { ids::valuetextbox, 0.0 }, { ids::caption, "" },
        { ids::channeltype, "number" }, { ids::colour, colourText (juce::Colours::white) }, { ids::gapmarkers, 0 },
        { ids::trackercolour, "ff93d200" }, { ids::trackerbgcolour, colourText (juce::Colours::black) },
        { ids::fontcolour, "ffa0a0a0" }, { ids::textcolour, "ffa0a0a0" },
        { ids::sliderskew, 1 }, { ids::increment, 0.001 }, { ids::velocity, 0 }, { ids::midichan, -99 }, { ids::midictrl, -99 },
        { ids::name, "vslider" }, typeFromName(), numberedName(),
        { ids::kind, "vertical" }, { ids::decimalplaces, 1 }, { ids::trackerthickness, 0.1 }, { ids::identchannel, "" },
        { ids::visible, 1 }, { ids::imgslider, "" }, { ids::imgsliderbg, "" }, { ids::style, "flat" },
        { ids::automatable, 1.0 }, { ids::valueprefix, "" }, { ids::valuepostfix, "" },
        { ids::trackerstart, widened (0.1f) }, { ids::trackerend, widened (0.9f) }, { ids::trackercentre, widened (0.1f) },
    };

    apply (defaults, tree, lineNumber);
}

// The type "rslider" contains "slider", so handleImageFile puts an image of a background kind into
// imgsliderbg and one of another kind into imgslider. The horizontal and vertical sliders work the
// same way.
void WidgetData::setRSliderProperties (juce::ValueTree tree, int lineNumber)
{
    // valuetextboxbounds and sliderbounds are written as void: the properties take their place in
    // the tree but hold no box yet. widened (0.9f) is stored as about 0.89999998 and so does not
    // equal the double 0.9, whereas the markerstart of 0.5 is exact in both precisions. Replacing
    // a widened constant by a plain double therefore changes the stored value.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 60 }, { ids::height, 60 },
        { ids::textboxoutlinecolour, "b2808080" },
        numberedList (ids::channel, { "rslider" }),
        { ids::min, 0 }, { ids::channeltype, "number" }, { ids::max, 1 }, { ids::value, 0 }, { ids::sliderskew, 1 },
        { ids::increment, 0.001 }, { ids::text, "" }, { ids::valuetextbox, 0.0 },
        { ids::textboxcolour, colourText (juce::Colours::transparentBlack) }, { ids::caption, "" },
        { ids::colour, colourText (juce::Colours::whitesmoke) }, { ids::trackercolour, "ff93d200" },
        { ids::trackerbgcolour, colourText (juce::Colours::black) },
        { ids::markercolour, "ff505050" }, { ids::markerthickness, 1.0 }, { ids::markerstart, 0.5 },
        { ids::markerend, widened (0.9f) },
        { ids::fontcolour, "ffa0a0a0" }, { ids::textcolour, "ffa0a0a0" }, { ids::outlinecolour, outlineColour() },
        { ids::midichan, -99 }, { ids::midictrl, -99 },
        { ids::name, "rslider" }, typeFromName(), numberedName(),
        { ids::kind, "rotary" }, { ids::decimalplaces, 1 }, { ids::velocity, 0 }, { ids::identchannel, "" },
        { ids::trackerthickness, 1.0 }, { ids::trackerinsideradius, widened (0.7f) }, { ids::trackeroutsideradius, 1.0 },
        { ids::trackerstart, widened (0.1f) }, { ids::trackerend, widened (0.9f) }, { ids::trackercentre, widened (0.1f) },
        { ids::visible, 1 }, { ids::imgslider, "" }, { ids::imgsliderbg, "" }, { ids::style, "flat" },
        { ids::automatable, 1.0 }, { ids::valueprefix, "" }, { ids::valuepostfix, "" },
        { ids::valuetextboxbounds, {} }, { ids::sliderbounds, {} },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setHRangeSliderProperties (juce::ValueTree tree, int lineNumber)
{
    // Two channel names are listed, one for each end of the range. The table holds a single value;
    // a range item whose third argument is a pair, such as 0.2:0.8, adds minvalue 0.2 and maxvalue
    // 0.8 and leaves value alone. A channel item with two names also writes xchannel and ychannel,
    // and it replaces the numbered name by the first channel.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 250 }, { ids::height, 40 },
        { ids::textboxoutlinecolour, "b2808080" }, { ids::channeltype, "number" },
        numberedList (ids::channel, { "rangesliderMin", "rangesliderMax" }),
        { ids::min, 0 }, { ids::max, 1 }, { ids::value, 0 }, { ids::text, "" }, { ids::valuetextbox, 0.0 },
        { ids::textboxcolour, colourText (juce::Colours::transparentBlack) }, { ids::caption, "" },
        { ids::colour, colourText (juce::Colours::white) }, { ids::trackercolour, "ff93d200" },
        { ids::trackerbgcolour, colourText (juce::Colours::black) },
        { ids::fontcolour, "ffa0a0a0" }, { ids::textcolour, "ffa0a0a0" },
        { ids::sliderskew, 1 }, { ids::increment, 0.001 }, { ids::midichan, -99 }, { ids::midictrl, -99 },
        { ids::name, "hrange" }, typeFromName(), numberedName(),
        { ids::kind, "horizontal" }, { ids::decimalplaces, 1 }, { ids::trackerthickness, 0.1 }, { ids::identchannel, "" },
        { ids::visible, 1 }, { ids::imgslider, "" }, { ids::imgsliderbg, "" }, { ids::style, "flat" },
        { ids::automatable, 1.0 }, { ids::valueprefix, "" }, { ids::valuepostfix, "" },
        { ids::valuetextboxbounds, {} }, { ids::sliderbounds, {} },
    };

    apply (defaults, tree, lineNumber);
}

// Holds the same properties as the horizontal range slider, but not in the same order:
// channeltype, for example, comes after min here. Copying one table over the other would move
// properties in the tree.
void WidgetData::setVRangeSliderProperties (juce::ValueTree tree, int lineNumber)
{
    // Unlike the sliders with one value, neither range slider has velocity, trackerstart,
    // trackerend or trackercentre, so code that reads those has to cope with their absence.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 50 }, { ids::height, 150 },
        { ids::textboxoutlinecolour, "b2808080" },
        numberedList (ids::channel, { "rangesliderMin", "rangesliderMax" }),
        { ids::min, 0 }, { ids::channeltype, "number" }, { ids::max, 1 }, { ids::value, 0 }, { ids::text, "" },
        { ids::valuetextbox, 0.0 }, { ids::caption, "" }, { ids::colour, colourText (juce::Colours::white) },
        { ids::textboxcolour, colourText (juce::Colours::transparentBlack) }, { ids::trackercolour, "ff93d200" },
        { ids::trackerbgcolour, colourText (juce::Colours::black) },
        { ids::fontcolour, "ffa0a0a0" }, { ids::textcolour, "ffa0a0a0" },
        { ids::sliderskew, 1 }, { ids::increment, 0.001 }, { ids::midichan, -99 }, { ids::midictrl, -99 },
        { ids::name, "vrange" }, typeFromName(), numberedName(),
        { ids::kind, "vertical" }, { ids::decimalplaces, 1 }, { ids::trackerthickness, 0.1 }, { ids::identchannel, "" },
        { ids::visible, 1 }, { ids::imgslider, "" }, { ids::imgsliderbg, "" }, { ids::style, "flat" },
        { ids::automatable, 1.0 }, { ids::valueprefix, "" }, { ids::valuepostfix, "" },
        { ids::valuetextboxbounds, {} }, { ids::sliderbounds, {} },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setEncoderProperties (juce::ValueTree tree, int lineNumber)
{
    // No min or max is set, and minenabled and maxenabled start at 0; handleMinimum and
    // handleMaximum write a limit together with its flag. While the other limit is absent it reads
    // as 0, so a minimum of -5 has its width checked from -5 to 0. The increment is a whole 1, not
    // the 0.001 of the sliders above.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 60 }, { ids::height, 60 },
        numberedList (ids::channel, { "encoder" }),
        { ids::value, 0 }, { ids::increment, 1 }, { ids::channeltype, "number" }, { ids::text, "" }, { ids::valuetextbox, 0.0 },
        { ids::caption, "" }, { ids::colour, colourText (juce::Colours::whitesmoke) }, { ids::trackercolour, "ff007626" },
        { ids::fontcolour, "ffa0a0a0" }, { ids::textcolour, "ffa0a0a0" }, { ids::outlinecolour, outlineColour() },
        { ids::midichan, -99 }, { ids::midictrl, -99 },
        { ids::name, "encoder" }, typeFromName(), numberedName(),
        { ids::decimalplaces, 1 }, { ids::identchannel, "" }, { ids::trackerthickness, 0.05 }, { ids::visible, 1 },
        { ids::minenabled, 0 }, { ids::maxenabled, 0 },
        { ids::automatable, 1.0 }, { ids::valueprefix, "" }, { ids::valuepostfix, "" },
    };

    apply (defaults, tree, lineNumber);
}

// type is written as a constant, and before name, so numberedName() cannot put the line number
// into it and no copy from name is needed.
void WidgetData::setNumberSliderProperties (juce::ValueTree tree, int lineNumber)
{
    // decimalplaces is not in this table and appears once a range item is read. For range(0, 5, 1,
    // 1, 0.125) the increment has three fraction digits, so decimalplaces becomes 3; without the
    // fifth argument it becomes 2 and the increment of 0.01 stays.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 100 }, { ids::height, 22 },
        numberedList (ids::channel, { "nslider" }),
        { ids::min, 0 }, { ids::max, 100 }, { ids::sliderskew, 1 }, { ids::increment, 0.01 }, { ids::text, "" },
        { ids::fontsize, -1 }, { ids::value, 0 }, { ids::caption, "" }, { ids::type, "nslider" }, { ids::channeltype, "number" },
        { ids::colour, "ff030a0e" }, { ids::fontcolour, colourText (juce::Colours::whitesmoke) }, { ids::textcolour, "ffa0a0a0" },
        { ids::name, "nslider" }, { ids::align, "above" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 }, { ids::velocity, 50 },
        { ids::automatable, 1.0 }, { ids::valueprefix, "" }, { ids::valuepostfix, "" },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setXYPadProperties (juce::ValueTree tree, int lineNumber)
{
    // Each axis has its own minimum, maximum and value. The rangeX and rangeY items overwrite
    // these and add rangex and rangey, but both write the one decimalplaces property, so the item
    // handled last decides it. In the channel list the x name comes first: a channel item with two
    // names copies them in that order to xchannel and ychannel, which are not in this table.
    static const DefaultSet defaults {
        { ids::xyautoindex, 0 },
        numberedList (ids::channel, { "xChan", "yChan" }),
        { ids::top, 10 }, { ids::left, 10 }, { ids::caption, "" }, { ids::width, 200 }, { ids::height, 200 },
        { ids::minx, 0 }, { ids::maxx, 1 }, { ids::text, "" }, { ids::miny, 0 }, { ids::maxy, 1 }, { ids::valuex, 0 },
        { ids::channeltype, "number" }, { ids::valuey, 0 },
        { ids::ballcolour, colourText (juce::Colours::lime) }, { ids::fontcolour, colourText (juce::Colours::cornflowerblue) },
        { ids::textcolour, colourText (juce::Colours::cornflowerblue) },
        { ids::backgroundcolour, "644b555a" }, { ids::colour, "644b555a" },
        { ids::type, "xypad" }, { ids::name, "xypad" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 },
        { ids::automatable, 1.0 }, { ids::valueprefix, "" }, { ids::valuepostfix, "" },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setButtonProperties (juce::ValueTree tree, int lineNumber)
{
    // text holds one entry per button state, both the same. A text item with a single entry is
    // doubled by handleItemList for this type, so the list keeps two. The on and off colours are
    // equal too, so the default colours do not show the state. imgbuttonover has no default and
    // comes into the tree when handleImageFile writes it.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 40 },
        numberedList (ids::channel, { "button" }),
        { ids::value, 0 }, { ids::min, 0 }, { ids::max, 1 }, { ids::text, juce::StringArray { "Push me", "Push me" } },
        { ids::caption, "" },
        { ids::colour, colourText (juce::Colours::black) }, { ids::fontcolour, colourText (juce::Colours::white) },
        { ids::oncolour, colourText (juce::Colours::black) }, { ids::onfontcolour, colourText (juce::Colours::white) },
        { ids::latched, 1 }, { ids::type, "button" }, { ids::popuptext, "" }, { ids::name, "button" },
        { ids::channeltype, "number" }, numberedName(),
        { ids::identchannel, "" }, { ids::radiogroup, "" }, { ids::visible, 1 },
        { ids::imgbuttonon, "" }, { ids::imgbuttonoff, "" }, { ids::style, "flat" },
        { ids::automatable, 1.0 }, { ids::corners, 2.0 },
    };

    apply (defaults, tree, lineNumber);
}

// No value is written here, unlike for the plain button; getNumProp reads a missing property as 0,
// which agrees with that button's default.
void WidgetData::setOptionButtonProperties (juce::ValueTree tree, int lineNumber)
{
    // comborange has to equal the number of entries in text, here 3. handleItemList writes the two
    // together from one argument list, but nothing ties the two constants in this table, so change
    // them as a pair. typeNumberChannel() stands below the write of type in each set that uses it;
    // keep that order when moving entries.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 40 },
        { ids::text, juce::StringArray { "Item 1", "Item 2", "Item 3" } }, { ids::caption, "" }, { ids::popuptext, "" },
        { ids::channeltype, "number" },
        { ids::colour, colourText (juce::Colours::black) }, { ids::fontcolour, colourText (juce::Colours::white) },
        { ids::oncolour, colourText (juce::Colours::black) }, { ids::onfontcolour, colourText (juce::Colours::white) },
        { ids::type, "optionbutton" }, { ids::name, "optionbutton" }, numberedName(), typeNumberChannel(),
        { ids::identchannel, "" }, { ids::visible, 1 },
        { ids::imgbuttonon, "" }, { ids::comborange, 3 }, { ids::imgbuttonoff, "" },
        { ids::automatable, 1.0 }, { ids::style, "flat" }, { ids::corners, 2.0 },
    };

    apply (defaults, tree, lineNumber);
}

// The type counts as two-state, so a bare colour item replaces the lime of oncolour, and
// "colour:0" replaces the black of colour.
void WidgetData::setCheckBoxProperties (juce::ValueTree tree, int lineNumber)
{
    // corners is taken from the height already written, a tenth of 30, so tenthOf() must stay
    // below height. It is worked out once, when the defaults are applied: a later bounds or size
    // item changes height but not corners. The shape "rounded" sets corners to 5 whatever the
    // height.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 100 }, { ids::height, 30 },
        numberedList (ids::channel, { "check" }),
        { ids::text, "" }, { ids::value, 0 }, { ids::min, 0 }, { ids::max, 1 }, { ids::caption, "" }, { ids::shape, "square" },
        { ids::channeltype, "number" },
        tenthOf (ids::corners, ids::height),
        { ids::type, "checkbox" },
        { ids::oncolour, colourText (juce::Colours::lime) }, { ids::colour, colourText (juce::Colours::black) },
        { ids::onfontcolour, "ffa0a0a0" }, { ids::fontcolour, "ffa0a0a0" },
        { ids::name, "checkbox" }, numberedName(),
        { ids::identchannel, "" }, { ids::radiogroup, "" }, { ids::visible, 1 },
        { ids::imgbuttonon, "" }, { ids::imgbuttonoff, "" }, { ids::automatable, 1.0 },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setFileButtonProperties (juce::ValueTree tree, int lineNumber)
{
    // filetype and ignorelastdir are separate copies of what a populate item carries.
    // populate("*.wav", "samples") replaces the list of two empty strings, sets filetype to
    // "*.wav", adds currentdir and leaves ignorelastdir at 0. As for the plain button, a single
    // text is doubled, so text keeps an entry for each state.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 40 },
        numberedList (ids::channel, { "filebutton" }),
        { ids::value, 0 }, { ids::text, juce::StringArray { "Open file", "Open file" } }, { ids::caption, "" },
        { ids::popuptext, "" },
        { ids::colour, "ff000000" }, { ids::fontcolour, "ffffffff" }, { ids::oncolour, "ff000000" }, { ids::onfontcolour, "ffffffff" },
        { ids::type, "filebutton" }, { ids::name, "filebutton" }, { ids::channeltype, "string" }, { ids::mode, "file" },
        { ids::identchannel, "" }, numberedName(),
        { ids::populate, juce::StringArray { "", "" } }, { ids::visible, 1 }, { ids::filetype, "*" }, { ids::ignorelastdir, 0 },
        { ids::imgbuttonon, "" }, { ids::imgbuttonoff, "" }, { ids::style, "flat" }, { ids::corners, 2.0 },
    };

    // No automatable property is written for this type, and getNumProp reads its absence as 0.
    apply (defaults, tree, lineNumber);
}

// value is an empty string and not the number 0, in keeping with the channeltype of "string".
void WidgetData::setPresetButtonProperties (juce::ValueTree tree, int lineNumber)
{
    // text is a list with one entry. handleItemList doubles a single text just for button and
    // filebutton, so a single text stays single here. backgroundcolour, textcolour and the two
    // highlighted colours are out of reach of setColourByNumber; handleNamedColour can write them,
    // because it uses the item name itself as the property name.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 40 },
        numberedList (ids::channel, { "presetbutton" }),
        { ids::text, juce::StringArray { "Preset" } }, { ids::value, "" }, { ids::caption, "" }, { ids::popuptext, "" },
        { ids::colour, "ff000000" }, { ids::fontcolour, "ffffffff" }, { ids::oncolour, "ff000000" }, { ids::onfontcolour, "ffffffff" },
        { ids::backgroundcolour, "ff222222" }, { ids::textcolour, "ff646464" },
        { ids::highlightedtextcolour, "ffffffff" }, { ids::highlighteditemcolour, "ff404040" },
        { ids::type, "presetbutton" }, { ids::name, "presetbutton" }, { ids::presetignore, 1 }, { ids::presetnameastext, 0 },
        { ids::channeltype, "string" }, { ids::mode, "file" }, { ids::identchannel, "" }, numberedName(),
        { ids::populate, juce::StringArray { "", "" } }, { ids::visible, 1 }, { ids::filetype, "*" }, { ids::ignorelastdir, 0 },
        { ids::imgbuttonon, "" }, { ids::imgbuttonoff, "" }, { ids::style, "flat" }, { ids::corners, 2.0 },
    };

    apply (defaults, tree, lineNumber);
}

// Has no value, min, max or latched, and automatable is 0.0 where button and optionbutton have
// 1.0. The type still contains "button", so the two-state rules for colours and images apply to
// it.
void WidgetData::setInfoButtonProperties (juce::ValueTree tree, int lineNumber)
{
    // text is a plain string here, not a list as for the other buttons. getStringProp returns the
    // same text for both forms, because it takes the first entry of a list.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 40 },
        { ids::text, "" }, { ids::caption, "" }, { ids::popuptext, "" }, { ids::channeltype, "number" },
        { ids::colour, "ff000000" }, { ids::fontcolour, "ffffffff" }, { ids::oncolour, "ff000000" }, { ids::onfontcolour, "ffffffff" },
        { ids::type, "infobutton" }, { ids::name, "infobutton" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 },
        { ids::imgbuttonon, "" }, { ids::imgbuttonoff, "" }, { ids::style, "flat" },
        typeNumberChannel(), { ids::automatable, 0.0 }, { ids::corners, 2.0 },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setComboBoxProperties (juce::ValueTree tree, int lineNumber)
{
    // The item count 7 is given twice, to placeholderItems() and as comborange, and the two must
    // agree. populate is void and filetype is absent until handlePopulate writes them. With a
    // non-empty file type that handler also replaces text by an empty string for this type, so the
    // placeholder items go; with an empty file type they stay.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 20 },
        numberedList (ids::channel, { "combo" }),
        { ids::channeltype, "number" }, { ids::text, placeholderItems (7) }, { ids::align, "left" }, { ids::value, 0 },
        { ids::update, 1 }, { ids::currenttext, "" }, { ids::caption, "" },
        { ids::colour, "ff000000" }, { ids::fontcolour, "ffffffff" }, { ids::menucolour, "fff5f5f5" },
        { ids::type, "combobox" }, { ids::comborange, 7 }, { ids::file, "" }, { ids::sort, 0 }, { ids::protecteditems, 0 },
        { ids::populate, {} }, { ids::ignorelastdir, 0 },
        { ids::name, "combobox" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 }, { ids::currentdir, "" }, { ids::refreshfiles, 0 },
        { ids::automatable, 1.0 },
    };

    apply (defaults, tree, lineNumber);
}

// Close to the combo box, but without menucolour, currenttext, sort, protecteditems, refreshfiles
// and automatable, and with numberofclicks and highlightcolour added.
void WidgetData::setListBoxProperties (juce::ValueTree tree, int lineNumber)
{
    // value starts at 1, where the combo box starts at 0. The count 4 again stands in both
    // placeholderItems() and comborange. handlePopulate tests for the combo box type, so a
    // populate item leaves the text of a list box in place.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 180 }, { ids::height, 60 },
        numberedList (ids::channel, { "listbox" }),
        { ids::channeltype, "number" }, { ids::text, placeholderItems (4) }, { ids::align, "left" }, { ids::value, 1 },
        { ids::numberofclicks, 1 }, { ids::update, 1 }, { ids::caption, "" },
        { ids::colour, "ff000000" }, { ids::fontcolour, "ffffffff" }, { ids::highlightcolour, "ff646464" },
        { ids::type, "listbox" }, { ids::comborange, 4 }, { ids::file, "" }, { ids::populate, {} }, { ids::ignorelastdir, 0 },
        { ids::name, "listbox" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 }, { ids::currentdir, "" },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
namespace
{
// The display gets its key lists (void) after its name; the rest is shared.
DefaultSet keyboardDefaults (bool display)
{
    // typeWordIn() marks the places where the type word is still open, since one helper serves two
    // types; the word is the fourth argument of apply. Both type and name take it, and
    // numberedName() in the shared part further down then numbers name, so type keeps the plain
    // word.
    DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 400 }, { ids::height, 100 },
        { ids::value, 60 }, { ids::middlec, 3 }, { ids::linethickness, 1 }, { ids::keypressbaseoctave, 3 },
        { ids::fontcolour, "ff000000" },
        typeWordIn (ids::type), typeWordIn (ids::name),
    };

    // Inserted between the two shared parts because the table order decides the tree order. Adding
    // the lists after the last part would give the same properties at other positions.
    if (display)
        defaults.insert (defaults.end(), { { ids::keypressed, {} }, { ids::keyreleased, {} } });

    defaults.insert (defaults.end(), {
        { ids::kind, "horizontal" }, { ids::channeltype, "number" },
        { ids::whitenotecolour, "fff5f5f5" }, { ids::blacknotecolour, "ff000000" }, { ids::keyseparatorcolour, "66000000" },
        { ids::arrowbackgroundcolour, "ffd3d3d3" }, { ids::mouseoverkeycolour, "ffffff00" }, { ids::keydowncolour, "80ffff00" },
        { ids::arrowcolour, "ff000000" },
        numberedName(),
        { ids::visible, 1 }, { ids::keywidth, 16 }, { ids::keywidthscale, -1 },
        { ids::blacknotelength, 0.7 }, { ids::blacknotewidth, 0.7 }, { ids::scrollbars, 1 },
        typeNumberChannel(), { ids::automatable, 0.0 },
    });

    return defaults;
}
} // namespace

// The same flag has to choose both the table and the type word. A mismatch would give a plain
// keyboard the display's key lists, or a display without them.
void WidgetData::setKeyboardProperties (juce::ValueTree tree, int lineNumber, bool display)
{
    // Both tables are built on the first call, whichever is asked for. They have to be two
    // separate statics, because a single one would keep the variant of the first caller.
    static const DefaultSet keyboard = keyboardDefaults (false);
    static const DefaultSet keyboardDisplay = keyboardDefaults (true);

    apply (display ? keyboardDisplay : keyboard, tree, lineNumber, display ? types::keyboarddisplay : types::keyboard);
}

//==============================================================================
void WidgetData::setLabelProperties (juce::ValueTree tree, int lineNumber)
{
    // fontstyle 1 is the code handleFontStyle gives for "bold"; a style name it does not know
    // gives 0. The colour "0" is the hex text of the ARGB value 0, fully transparent, the same
    // text getColourText produces for it.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 16 },
        { ids::text, "hello" }, { ids::min, 1 }, { ids::name, "label" }, { ids::type, "label" }, { ids::channeltype, "number" },
        numberedName(),
        { ids::colour, "0" }, { ids::fontcolour, "ffa0a0a0" }, { ids::align, "centre" }, { ids::fontstyle, 1 }, { ids::fontsize, 0 },
        { ids::identchannel, "" }, { ids::corners, 3 }, { ids::visible, 1 }, { ids::mouseinteraction, 1 },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

// imagePropertyFor has no property for this type, so an item handled by handleImageFile leaves the
// tree of an image as it is. svgElement takes the raw argument text, so commas in the markup do
// not split it.
void WidgetData::setImageProperties (juce::ValueTree tree, int lineNumber)
{
    // The four crop values start at 0, and handleCrop replaces all four in one call. The shape
    // "sharp" writes "square" and leaves corners as they are, while "rounded" writes "square" and
    // sets corners to 5. A square shape alone therefore does not say whether the corners are
    // round.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 160 }, { ids::height, 120 },
        { ids::cropx, 0 }, { ids::cropy, 0 }, { ids::cropwidth, 0 }, { ids::cropheight, 0 },
        { ids::shape, "square" }, { ids::corners, 0 }, { ids::channeltype, "number" },
        { ids::colour, "ffffffff" }, { ids::outlinecolour, "ffffffff" }, { ids::outlinethickness, 0 },
        { ids::popup, 0 }, { ids::plant, "" }, { ids::type, "image" }, { ids::file, "" }, { ids::name, "image" },
        { ids::svgElement, "" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

// handleImageFile fills imggroupbox whichever kind is named, and takes a single argument as the
// file itself. outlinethickness and linethickness are two properties that both start at 1;
// changing one does not move the other.
void WidgetData::setGroupBoxProperties (juce::ValueTree tree, int lineNumber)
{
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 180 }, { ids::height, 122 },
        { ids::corners, 5 }, { ids::colour, "ff232323" }, { ids::fontcolour, "ffa0a0a0" }, { ids::outlinecolour, "ffa0a0a0" },
        { ids::popup, 0 }, { ids::plant, "" }, { ids::child, 0 }, { ids::outlinethickness, 1 }, { ids::linethickness, 1 },
        { ids::channeltype, "number" }, { ids::align, "centre" }, { ids::type, "groupbox" }, { ids::name, "groupbox" },
        numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 }, { ids::imggroupbox, "" },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setPathProperties (juce::ValueTree tree, int lineNumber)
{
    // channel is built from the word "Path" with a capital, while type and name use "path".
    // getValueTreeForComponent compares exactly, so a search by channel has to use the capital.
    // This set writes neither channeltype nor identchannel, and points starts as a list of two
    // zeros.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 100 }, { ids::text, "" }, { ids::height, 30 },
        { ids::points, list ({ 0, 0 }) }, { ids::colour, "ffffffff" }, { ids::outlinecolour, "0" },
        { ids::name, "path" }, { ids::type, "path" }, numberedName(),
        { ids::visible, 1 }, { ids::readonly, 0 }, { ids::doubleclicktogglesedit, 0 },
        numbered (ids::channel, "Path"), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

// channeltype is "string", yet no value property is written; the content starts as the empty text.
void WidgetData::setTextEditorProperties (juce::ValueTree tree, int lineNumber)
{
    // text stands between width and height, so in a new tree it takes the fourth position and
    // height the fifth. In most other sets the four bounds properties come first without a gap, so
    // do not rely on fixed positions for them.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 100 }, { ids::text, "" }, { ids::height, 30 },
        { ids::colour, "ffffffff" }, { ids::caretcolour, "ff000000" }, { ids::fontcolour, "ff000000" }, { ids::outlinecolour, "0" },
        { ids::name, "texteditor" }, { ids::type, "texteditor" }, { ids::channeltype, "string" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 }, { ids::readonly, 0 }, { ids::fontsize, 16 },
        { ids::doubleclicktogglesedit, 0 },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
namespace
{
DefaultSet meterDefaults (bool vertical)
{
    // metercolour is a list from the start. An index of 2 in setColourArrays extends it to
    // "ff00ff00", "0" and the new colour, so the element skipped over is fully transparent.
    return {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 16 },
        { ids::channeltype, "number" },
        typeWordIn (ids::name), { ids::orientation, vertical ? "vertical" : "horizontal" }, typeFromName(), numberedName(),
        { ids::overlaycolour, "0" }, { ids::metercolour, juce::StringArray { "ff00ff00" } }, { ids::outlinecolour, "ffffffff" },
        { ids::outlinethickness, 1 }, { ids::value, 0.0 }, { ids::corners, 3 },
        { ids::identchannel, "" }, { ids::visible, 1 },
        // Built from the numbered name, so the line number appears twice.
        numberedCopyOf (ids::channel, ids::name),
        { ids::automatable, 0.0 },
    };
}
} // namespace

// The table fixes the orientation, and the word fixes type, name and channel, so both choices must
// follow the same flag.
void WidgetData::setMeterProperties (juce::ValueTree tree, int lineNumber, bool vertical)
{
    static const DefaultSet horizontalMeter = meterDefaults (false);
    static const DefaultSet verticalMeter = meterDefaults (true);

    apply (vertical ? verticalMeter : horizontalMeter, tree, lineNumber, vertical ? types::vmeter : types::hmeter);
}

// tablecolour is a plain text here, where the gentable set has a list of one. After
// setColourArrays has written it, it is a list in either case, so a reader has to accept both
// forms, as getStringProp does.
void WidgetData::setSignalDisplayProperties (juce::ValueTree tree, int lineNumber)
{
    // A later minimum item is checked against this max of 2048 before it replaces min, and it also
    // adds minenabled. signalvariable is a list with one empty entry, not an empty list.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 260 }, { ids::height, 100 },
        { ids::tablecolour, "ff00ff00" }, { ids::colour, "ffffffff" }, { ids::fontcolour, "ffffffff" },
        { ids::tablebackgroundcolour, "ff1e1e26" },
        { ids::type, "signaldisplay" }, { ids::channeltype, "number" }, { ids::name, "signaldisplay" },
        { ids::min, 0 }, { ids::skew, 1 }, { ids::max, 2048 }, { juce::Identifier (ids::updaterate), 100 },
        { ids::signalvariable, juce::StringArray { "" } }, { ids::outlinethickness, 1 }, numberedName(),
        { ids::identchannel, "" }, { ids::displaytype, "spectroscope" }, { ids::zoom, 0 }, { ids::visible, 1 },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setGenTableProperties (juce::ValueTree tree, int lineNumber)
{
    // The four numbers of amprange are stored again in amprange_min, amprange_max,
    // amprange_tablenumber and amprange_quantise, so a change here needs both places.
    // handleAmpRange keeps them in step: the numbers 0, 2, 1 take the first three positions, the
    // 0.01 of this list stays as the fourth, and all four copies are rewritten. scrubberposition
    // has no copies in this table; handleScrubberPosition adds them for this type. endpos -1 is
    // also what handleSampleRange writes when the end is left out.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 300 }, { ids::height, 200 },
        { ids::colour, "ffa0a0a0" }, { ids::fontcolour, "ffa0a0a0" }, { ids::type, "gentable" },
        { ids::tablecolour, juce::StringArray { "ff00ff00" } }, { ids::name, "gentable" },
        // Minimum, maximum, table number, quantisation step.
        { ids::amprange, list ({ -1, 1, -1, 0.01 }) },
        { ids::tablenumber, 0 }, { ids::amprange_max, 1 }, { ids::amprange_min, -1 }, { ids::amprange_tablenumber, -1 },
        { ids::amprange_quantise, 0.01 }, { ids::channeltype, "number" },
        { ids::startpos, 0 }, { ids::endpos, -1 }, { ids::fill, 1 }, { ids::drawmode, -1 }, { ids::file, "" }, numberedName(),
        numbered (ids::channel, "gentable"), { ids::identchannel, "" }, { ids::visible, 1 }, { ids::active, 0 },
        // Sample position, then the table it refers to.
        { ids::scrubberposition, list ({ 0, -1 }) },
        { ids::zoom, -1 }, { ids::outlinethickness, 1.0 },
        { ids::tablebackgroundcolour, "ff0f0f0f" }, { ids::tablegridcolour, "ff2d2d2d" },
    };

    apply (defaults, tree, lineNumber);
}

// Writes no channel and no automatable property. A channel item supplies the channel and at the
// same time replaces the name by the first channel given.
void WidgetData::setEventSequencerProperties (juce::ValueTree tree, int lineNumber)
{
    // The 16 of numberofsteps is also 2 columns times 8 rows, but the three are separate
    // constants, so changing one leaves the others as they are. type is a constant and does not
    // depend on name, which matters here because name holds no word to copy.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 160 }, { ids::height, 2 },
        { ids::channeltype, "number" }, { ids::colour, "ffffffff" }, { ids::type, "eventsequencer" },
        { ids::backgroundcolour, "ffffffff" }, { ids::activecellcolour, "ffffffff" }, { ids::highlightcolour, "ff6495ed" },
        { ids::fontcolour, "ff000000" }, { ids::textcolour, "ff000000" },
        // Nothing writes a bare name first: a fresh tree gets the line number
        // alone, and every further call appends it again.
        numberedName(),
        { ids::identchannel, "" }, { ids::orientation, "vertical" }, { ids::matrixcols, 2 }, { ids::matrixrows, 8 },
        { ids::visible, 1 }, { ids::value, 1 }, { juce::Identifier (ids::numberofsteps), 16 }, { ids::bpm, 60 },
        { juce::Identifier (ids::cellwidth), 0 }, { juce::Identifier (ids::cellheight), 0 },
    };

    apply (defaults, tree, lineNumber);
}
