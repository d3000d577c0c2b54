#include "VorristWidgetDefaults.h"

namespace
{
namespace ids = VorristIdentifierIds;
using VorristWidgetDefaults::appendLineNumberToName;
using VorristWidgetDefaults::setTypeNumberChannel;
using VorristWidgetDefaults::stringArray;
using VorristWidgetDefaults::withLineNumber;

// Several defaults are single-precision constants; they are stored widened.
double widenedFloat (float value) { return static_cast<double> (value); }

juce::String readBackText (juce::ValueTree tree, const juce::Identifier& name)
{
    return WidgetData::getProperty (tree, name).toString();
}

// `name` holds the type word first, `type` copies it, and `name` then gets the
// line number appended: a second call cannot append it twice.
void writeTypeFromName (juce::ValueTree tree, const juce::String& typeWord, int lineNumber)
{
    WidgetData::setProperty (tree, ids::name, typeWord);
    WidgetData::setProperty (tree, ids::type, readBackText (tree, ids::name));
    appendLineNumberToName (tree, lineNumber);
}

juce::String outlineColourText() { return WidgetData::getColourText (juce::Colours::black.brighter (0.3f)); }

// "Item 1" ... "Item n": the placeholder entries of the list widgets.
juce::var placeholderItems (int count)
{
    juce::var list;

    for (int i = 1; i <= count; ++i)
        list.append ("Item " + juce::String (i));

    return list;
}
} // namespace

//==============================================================================
void WidgetData::setHSliderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 150);
    setProperty (tree, ids::height, 50);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("hslider", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, getColourText (juce::Colours::white));
    setProperty (tree, ids::gapmarkers, 0);
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::trackerbgcolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::velocity, 0);
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "hslider", lineNumber);
    setProperty (tree, ids::kind, "horizontal");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::trackerthickness, 0.1);
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::gradient, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    setProperty (tree, ids::trackerstart, widenedFloat (0.1f));
    setProperty (tree, ids::trackerend, widenedFloat (0.9f));
    setProperty (tree, ids::trackercentre, widenedFloat (0.1f));
}

void WidgetData::setVSliderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 50);
    setProperty (tree, ids::height, 150);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("vslider", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, getColourText (juce::Colours::white));
    setProperty (tree, ids::gapmarkers, 0);
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::trackerbgcolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::velocity, 0);
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "vslider", lineNumber);
    setProperty (tree, ids::kind, "vertical");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::trackerthickness, 0.1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    setProperty (tree, ids::trackerstart, widenedFloat (0.1f));
    setProperty (tree, ids::trackerend, widenedFloat (0.9f));
    setProperty (tree, ids::trackercentre, widenedFloat (0.1f));
}

void WidgetData::setRSliderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 60);
    setProperty (tree, ids::height, 60);
    setProperty (tree, ids::textboxoutlinecolour, "b2808080");
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("rslider", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::textboxcolour, getColourText (juce::Colours::transparentBlack));
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, getColourText (juce::Colours::whitesmoke));
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::trackerbgcolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::markercolour, "ff505050");
    setProperty (tree, ids::markerthickness, 1.0);
    setProperty (tree, ids::markerstart, 0.5);
    setProperty (tree, ids::markerend, widenedFloat (0.9f));
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::outlinecolour, outlineColourText());
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "rslider", lineNumber);
    setProperty (tree, ids::kind, "rotary");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::velocity, 0);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::trackerthickness, 1.0);
    setProperty (tree, ids::trackerinsideradius, widenedFloat (0.7f));
    setProperty (tree, ids::trackeroutsideradius, 1.0);
    setProperty (tree, ids::trackerstart, widenedFloat (0.1f));
    setProperty (tree, ids::trackerend, widenedFloat (0.9f));
    setProperty (tree, ids::trackercentre, widenedFloat (0.1f));
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    setProperty (tree, ids::valuetextboxbounds, juce::var());
    setProperty (tree, ids::sliderbounds, juce::var());
}

//==============================================================================
void WidgetData::setHRangeSliderProperties (juce::ValueTree tree, int lineNumber)
{
    const juce::var noBounds;

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 250);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::textboxoutlinecolour, "b2808080");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("rangesliderMin", lineNumber),
                                                    withLineNumber ("rangesliderMax", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::textboxcolour, getColourText (juce::Colours::transparentBlack));
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, getColourText (juce::Colours::white));
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::trackerbgcolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "hrange", lineNumber);
    setProperty (tree, ids::kind, "horizontal");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::trackerthickness, 0.1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    setProperty (tree, ids::valuetextboxbounds, noBounds);
    setProperty (tree, ids::sliderbounds, noBounds);
}

void WidgetData::setVRangeSliderProperties (juce::ValueTree tree, int lineNumber)
{
    const juce::var noBounds;

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 50);
    setProperty (tree, ids::height, 150);
    setProperty (tree, ids::textboxoutlinecolour, "b2808080");
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("rangesliderMin", lineNumber),
                                                    withLineNumber ("rangesliderMax", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, getColourText (juce::Colours::white));
    setProperty (tree, ids::textboxcolour, getColourText (juce::Colours::transparentBlack));
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::trackerbgcolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "vrange", lineNumber);
    setProperty (tree, ids::kind, "vertical");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::trackerthickness, 0.1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    setProperty (tree, ids::valuetextboxbounds, noBounds);
    setProperty (tree, ids::sliderbounds, noBounds);
}

//==============================================================================
void WidgetData::setEncoderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 60);
    setProperty (tree, ids::height, 60);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("encoder", lineNumber) }));
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::increment, 1);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, getColourText (juce::Colours::whitesmoke));
    setProperty (tree, ids::trackercolour, "ff007626");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::outlinecolour, outlineColourText());
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "encoder", lineNumber);
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::trackerthickness, 0.05);
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::minenabled, 0);
    setProperty (tree, ids::maxenabled, 0);
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
}

void WidgetData::setNumberSliderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 100);
    setProperty (tree, ids::height, 22);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("nslider", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 100);
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.01);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::fontsize, -1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::type, "nslider");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, "ff030a0e");
    setProperty (tree, ids::fontcolour, getColourText (juce::Colours::whitesmoke));
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::name, "nslider");
    setProperty (tree, ids::align, "above");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::velocity, 50);
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
}

//==============================================================================
void WidgetData::setXYPadProperties (juce::ValueTree tree, int lineNumber)
{
    const auto channels = stringArray ({ withLineNumber ("xChan", lineNumber), withLineNumber ("yChan", lineNumber) });

    setProperty (tree, ids::xyautoindex, 0);
    setProperty (tree, ids::channel, channels);
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::width, 200);
    setProperty (tree, ids::height, 200);
    setProperty (tree, ids::minx, 0);
    setProperty (tree, ids::maxx, 1);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::miny, 0);
    setProperty (tree, ids::maxy, 1);
    setProperty (tree, ids::valuex, 0);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::valuey, 0);
    setProperty (tree, ids::ballcolour, getColourText (juce::Colours::lime));
    setProperty (tree, ids::fontcolour, getColourText (juce::Colours::cornflowerblue));
    setProperty (tree, ids::textcolour, getColourText (juce::Colours::cornflowerblue));
    setProperty (tree, ids::backgroundcolour, "644b555a");
    setProperty (tree, ids::colour, "644b555a");
    setProperty (tree, ids::type, "xypad");
    setProperty (tree, ids::name, "xypad");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
}

//==============================================================================
void WidgetData::setButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("button", lineNumber) }));
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::text, stringArray ({ "Push me", "Push me" }));
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, getColourText (juce::Colours::white));
    setProperty (tree, ids::oncolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::onfontcolour, getColourText (juce::Colours::white));
    setProperty (tree, ids::latched, 1);
    setProperty (tree, ids::type, "button");
    setProperty (tree, ids::popuptext, "");
    setProperty (tree, ids::name, "button");
    setProperty (tree, ids::channeltype, "number");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::radiogroup, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::corners, 2.0);
}

void WidgetData::setOptionButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::text, stringArray ({ "Item 1", "Item 2", "Item 3" }));
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::popuptext, "");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, getColourText (juce::Colours::white));
    setProperty (tree, ids::oncolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::onfontcolour, getColourText (juce::Colours::white));
    setProperty (tree, ids::type, "optionbutton");
    setProperty (tree, ids::name, "optionbutton");
    appendLineNumberToName (tree, lineNumber);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::comborange, 3);
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::corners, 2.0);
}

void WidgetData::setCheckBoxProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 100);
    setProperty (tree, ids::height, 30);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("check", lineNumber) }));
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::shape, "square");
    setProperty (tree, ids::channeltype, "number");

    // A tenth of the height, taken in single precision.
    const auto height = static_cast<float> (static_cast<double> (getProperty (tree, ids::height)));
    setProperty (tree, ids::corners, widenedFloat (height * 0.1f));

    setProperty (tree, ids::type, "checkbox");
    setProperty (tree, ids::oncolour, getColourText (juce::Colours::lime));
    setProperty (tree, ids::colour, getColourText (juce::Colours::black));
    setProperty (tree, ids::onfontcolour, "ffa0a0a0");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::name, "checkbox");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::radiogroup, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::automatable, 1.0);
}

//==============================================================================
void WidgetData::setFileButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::channel, stringArray ({ "filebutton" + juce::String (lineNumber) }));
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, stringArray ({ "Open file", "Open file" }));
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::popuptext, "");
    setProperty (tree, ids::colour, "ff000000");
    setProperty (tree, ids::fontcolour, "ffffffff");
    setProperty (tree, ids::oncolour, "ff000000");
    setProperty (tree, ids::onfontcolour, "ffffffff");
    setProperty (tree, ids::type, "filebutton");
    setProperty (tree, ids::name, "filebutton");
    setProperty (tree, ids::channeltype, "string");
    setProperty (tree, ids::mode, "file");
    setProperty (tree, ids::identchannel, "");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::populate, stringArray ({ "", "" }));
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::filetype, "*");
    setProperty (tree, ids::ignorelastdir, 0);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::corners, 2.0);
}

void WidgetData::setPresetButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::channel, stringArray ({ "presetbutton" + juce::String (lineNumber) }));
    setProperty (tree, ids::text, stringArray ({ "Preset" }));
    setProperty (tree, ids::value, "");
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::popuptext, "");
    setProperty (tree, ids::colour, "ff000000");
    setProperty (tree, ids::fontcolour, "ffffffff");
    setProperty (tree, ids::oncolour, "ff000000");
    setProperty (tree, ids::onfontcolour, "ffffffff");
    setProperty (tree, ids::backgroundcolour, "ff222222");
    setProperty (tree, ids::textcolour, "ff646464");
    setProperty (tree, ids::highlightedtextcolour, "ffffffff");
    setProperty (tree, ids::highlighteditemcolour, "ff404040");
    setProperty (tree, ids::type, "presetbutton");
    setProperty (tree, ids::name, "presetbutton");
    setProperty (tree, ids::presetignore, 1);
    setProperty (tree, ids::presetnameastext, 0);
    setProperty (tree, ids::channeltype, "string");
    setProperty (tree, ids::mode, "file");
    setProperty (tree, ids::identchannel, "");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::populate, stringArray ({ "", "" }));
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::filetype, "*");
    setProperty (tree, ids::ignorelastdir, 0);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::corners, 2.0);
}

void WidgetData::setInfoButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::popuptext, "");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, "ff000000");
    setProperty (tree, ids::fontcolour, "ffffffff");
    setProperty (tree, ids::oncolour, "ff000000");
    setProperty (tree, ids::onfontcolour, "ffffffff");
    setProperty (tree, ids::type, "infobutton");
    setProperty (tree, ids::name, "infobutton");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::style, "flat");
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
    setProperty (tree, ids::corners, 2.0);
}

//==============================================================================
void WidgetData::setComboBoxProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 20);
    setProperty (tree, ids::channel, stringArray ({ "combo" + juce::String (lineNumber) }));
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::text, placeholderItems (7));
    setProperty (tree, ids::align, "left");
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::update, 1);
    setProperty (tree, ids::currenttext, "");
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, "ff000000");
    setProperty (tree, ids::fontcolour, "ffffffff");
    setProperty (tree, ids::menucolour, "fff5f5f5");
    setProperty (tree, ids::type, "combobox");
    setProperty (tree, ids::comborange, 7);
    setProperty (tree, ids::file, "");
    setProperty (tree, ids::sort, 0);
    setProperty (tree, ids::protecteditems, 0);
    setProperty (tree, ids::populate, juce::var());
    setProperty (tree, ids::ignorelastdir, 0);
    setProperty (tree, ids::name, "combobox");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::currentdir, "");
    setProperty (tree, ids::refreshfiles, 0);
    setProperty (tree, ids::automatable, 1.0);
}

void WidgetData::setListBoxProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 180);
    setProperty (tree, ids::height, 60);
    setProperty (tree, ids::channel, stringArray ({ "listbox" + juce::String (lineNumber) }));
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::text, placeholderItems (4));
    setProperty (tree, ids::align, "left");
    setProperty (tree, ids::value, 1);
    setProperty (tree, ids::numberofclicks, 1);
    setProperty (tree, ids::update, 1);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, "ff000000");
    setProperty (tree, ids::fontcolour, "ffffffff");
    setProperty (tree, ids::highlightcolour, "ff646464");
    setProperty (tree, ids::type, "listbox");
    setProperty (tree, ids::comborange, 4);
    setProperty (tree, ids::file, "");
    setProperty (tree, ids::populate, juce::var());
    setProperty (tree, ids::ignorelastdir, 0);
    setProperty (tree, ids::name, "listbox");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::currentdir, "");
}

//==============================================================================
void WidgetData::setKeyboardProperties (juce::ValueTree tree, int lineNumber, bool display)
{
    const juce::String typeWord (display ? "keyboarddisplay" : "keyboard");

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 400);
    setProperty (tree, ids::height, 100);
    setProperty (tree, ids::value, 60);
    setProperty (tree, ids::middlec, 3);
    setProperty (tree, ids::linethickness, 1);
    setProperty (tree, ids::keypressbaseoctave, 3);
    setProperty (tree, ids::fontcolour, "ff000000");
    setProperty (tree, ids::type, typeWord);
    setProperty (tree, ids::name, typeWord);

    if (display)
    {
        setProperty (tree, ids::keypressed, juce::var());
        setProperty (tree, ids::keyreleased, juce::var());
    }

    setProperty (tree, ids::kind, "horizontal");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::whitenotecolour, "fff5f5f5");
    setProperty (tree, ids::blacknotecolour, "ff000000");
    setProperty (tree, ids::keyseparatorcolour, "66000000");
    setProperty (tree, ids::arrowbackgroundcolour, "ffd3d3d3");
    setProperty (tree, ids::mouseoverkeycolour, "ffffff00");
    setProperty (tree, ids::keydowncolour, "80ffff00");
    setProperty (tree, ids::arrowcolour, "ff000000");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::keywidth, 16);
    setProperty (tree, ids::keywidthscale, -1);
    setProperty (tree, ids::blacknotelength, 0.7);
    setProperty (tree, ids::blacknotewidth, 0.7);
    setProperty (tree, ids::scrollbars, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

//==============================================================================
void WidgetData::setLabelProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 16);
    setProperty (tree, ids::text, "hello");
    setProperty (tree, ids::min, 1);
    setProperty (tree, ids::name, "label");
    setProperty (tree, ids::type, "label");
    setProperty (tree, ids::channeltype, "number");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::colour, "0");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::align, "centre");
    setProperty (tree, ids::fontstyle, 1);
    setProperty (tree, ids::fontsize, 0);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::corners, 3);
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::mouseinteraction, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

void WidgetData::setImageProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 160);
    setProperty (tree, ids::height, 120);
    setProperty (tree, ids::cropx, 0);
    setProperty (tree, ids::cropy, 0);
    setProperty (tree, ids::cropwidth, 0);
    setProperty (tree, ids::cropheight, 0);
    setProperty (tree, ids::shape, "square");
    setProperty (tree, ids::corners, 0);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, "ffffffff");
    setProperty (tree, ids::outlinecolour, "ffffffff");
    setProperty (tree, ids::outlinethickness, 0);
    setProperty (tree, ids::popup, 0);
    setProperty (tree, ids::plant, "");
    setProperty (tree, ids::type, "image");
    setProperty (tree, ids::file, "");
    setProperty (tree, ids::name, "image");
    setProperty (tree, ids::svgElement, "");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

void WidgetData::setGroupBoxProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 180);
    setProperty (tree, ids::height, 122);
    setProperty (tree, ids::corners, 5);
    setProperty (tree, ids::colour, "ff232323");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::outlinecolour, "ffa0a0a0");
    setProperty (tree, ids::popup, 0);
    setProperty (tree, ids::plant, "");
    setProperty (tree, ids::child, 0);
    setProperty (tree, ids::outlinethickness, 1);
    setProperty (tree, ids::linethickness, 1);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::align, "centre");
    setProperty (tree, ids::type, "groupbox");
    setProperty (tree, ids::name, "groupbox");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imggroupbox, "");
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

//==============================================================================
void WidgetData::setPathProperties (juce::ValueTree tree, int lineNumber)
{
    juce::var points;
    points.append (0);
    points.append (0);

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 100);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::height, 30);
    setProperty (tree, ids::points, points);
    setProperty (tree, ids::colour, "ffffffff");
    setProperty (tree, ids::outlinecolour, "0");
    setProperty (tree, ids::name, "path");
    setProperty (tree, ids::type, "path");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::readonly, 0);
    setProperty (tree, ids::doubleclicktogglesedit, 0);
    setProperty (tree, ids::channel, "Path" + juce::String (lineNumber));
    setProperty (tree, ids::automatable, 0.0);
}

void WidgetData::setTextEditorProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 100);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::height, 30);
    setProperty (tree, ids::colour, "ffffffff");
    setProperty (tree, ids::caretcolour, "ff000000");
    setProperty (tree, ids::fontcolour, "ff000000");
    setProperty (tree, ids::outlinecolour, "0");
    setProperty (tree, ids::name, "texteditor");
    setProperty (tree, ids::type, "texteditor");
    setProperty (tree, ids::channeltype, "string");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::readonly, 0);
    setProperty (tree, ids::fontsize, 16);
    setProperty (tree, ids::doubleclicktogglesedit, 0);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

//==============================================================================
void WidgetData::setMeterProperties (juce::ValueTree tree, int lineNumber, bool vertical)
{
    const auto meterColours = stringArray ({ "ff00ff00" });

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 16);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::name, vertical ? "vmeter" : "hmeter");
    setProperty (tree, ids::orientation, vertical ? "vertical" : "horizontal");
    setProperty (tree, ids::type, getProperty (tree, ids::name).toString());
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::overlaycolour, "0");
    setProperty (tree, ids::metercolour, meterColours);
    setProperty (tree, ids::outlinecolour, "ffffffff");
    setProperty (tree, ids::outlinethickness, 1);
    setProperty (tree, ids::value, 0.0);
    setProperty (tree, ids::corners, 3);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    // Built from the numbered name, so the line number appears twice.
    setProperty (tree, ids::channel, withLineNumber (readBackText (tree, ids::name), lineNumber));
    setProperty (tree, ids::automatable, 0.0);
}

void WidgetData::setSignalDisplayProperties (juce::ValueTree tree, int lineNumber)
{
    const auto signalVariables = stringArray ({ "" });

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 260);
    setProperty (tree, ids::height, 100);
    setProperty (tree, ids::tablecolour, "ff00ff00");
    setProperty (tree, ids::colour, "ffffffff");
    setProperty (tree, ids::fontcolour, "ffffffff");
    setProperty (tree, ids::tablebackgroundcolour, "ff1e1e26");
    setProperty (tree, ids::type, "signaldisplay");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::name, "signaldisplay");
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::skew, 1);
    setProperty (tree, ids::max, 2048);
    setProperty (tree, juce::Identifier (ids::updaterate), 100);
    setProperty (tree, ids::signalvariable, signalVariables);
    setProperty (tree, ids::outlinethickness, 1);
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::displaytype, "spectroscope");
    setProperty (tree, ids::zoom, 0);
    setProperty (tree, ids::visible, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

//==============================================================================
void WidgetData::setGenTableProperties (juce::ValueTree tree, int lineNumber)
{
    const auto tableColours = stringArray ({ "ff00ff00" });

    // Minimum, maximum, table number, quantisation step.
    juce::var ampRange;
    ampRange.append (-1);
    ampRange.append (1);
    ampRange.append (-1);
    ampRange.append (0.01);

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 300);
    setProperty (tree, ids::height, 200);
    setProperty (tree, ids::colour, "ffa0a0a0");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::type, "gentable");
    setProperty (tree, ids::tablecolour, tableColours);
    setProperty (tree, ids::name, "gentable");
    setProperty (tree, ids::amprange, ampRange);
    setProperty (tree, ids::tablenumber, 0);
    setProperty (tree, ids::amprange_max, 1);
    setProperty (tree, ids::amprange_min, -1);
    setProperty (tree, ids::amprange_tablenumber, -1);
    setProperty (tree, ids::amprange_quantise, 0.01);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::startpos, 0);
    setProperty (tree, ids::endpos, -1);
    setProperty (tree, ids::fill, 1);
    setProperty (tree, ids::drawmode, -1);
    setProperty (tree, ids::file, "");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::channel, "gentable" + juce::String (lineNumber));
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::active, 0);

    // Sample position, then the table it refers to.
    juce::var scrubber;
    scrubber.append (0);
    scrubber.append (-1);

    setProperty (tree, ids::scrubberposition, scrubber);
    setProperty (tree, ids::zoom, -1);
    setProperty (tree, ids::outlinethickness, 1.0);
    setProperty (tree, ids::tablebackgroundcolour, "ff0f0f0f");
    setProperty (tree, ids::tablegridcolour, "ff2d2d2d");
}

void WidgetData::setEventSequencerProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 160);
    setProperty (tree, ids::height, 2);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, "ffffffff");
    setProperty (tree, ids::type, "eventsequencer");
    setProperty (tree, ids::backgroundcolour, "ffffffff");
    setProperty (tree, ids::activecellcolour, "ffffffff");
    setProperty (tree, ids::highlightcolour, "ff6495ed");
    setProperty (tree, ids::fontcolour, "ff000000");
    setProperty (tree, ids::textcolour, "ff000000");
    // Nothing writes a bare name first: a fresh tree gets the line number
    // alone, and every further call appends it again.
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::orientation, "vertical");
    setProperty (tree, ids::matrixcols, 2);
    setProperty (tree, ids::matrixrows, 8);
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::value, 1);
    setProperty (tree, juce::Identifier (ids::numberofsteps), 16);
    setProperty (tree, ids::bpm, 60);
    setProperty (tree, juce::Identifier (ids::cellwidth), 0);
    setProperty (tree, juce::Identifier (ids::cellheight), 0);
}
