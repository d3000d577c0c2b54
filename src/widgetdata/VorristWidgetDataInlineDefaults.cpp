/*
 * Writes fixed starting properties into the caller's juce::ValueTree, which is a shared handle, so
 * changes show up in the caller's node. Small helpers cover what several sets have in common:
 * position and size, the numbered name and the numbered channel. The last two read name and type
 * back from the tree, so a set must store the word before it calls them if the result is to
 * contain it. Where a set here writes channel, it is a plain string or an empty value, not an
 * array of strings.
 */
#include "VorristWidgetData.h"

// Default sets of the console, form, text box, sound-file viewer, rack
// decorations, load button, table, stepper and host-data widgets.

namespace
{
namespace ids = VorristIdentifierIds;
using W = VorristWidgetData;

// Gives hex text with alpha first, for example "ff000000" for black, the same form as the colour
// literals written directly in the sets.
juce::String colourText (juce::Colour colour) { return colour.toString(); }

// `name` as it stands (empty when absent) followed by the line number.
void setLineNumberName (juce::ValueTree tree, int lineNumber)
{
    // Each call lengthens the name. A set that stores the bare word first gives the same result
    // when run again, for example "textbox12"; without that write, a second run would append the
    // number again.
    W::setProperty (tree, ids::name, W::getProperty (tree, ids::name).toString() + juce::String (lineNumber));
}

// `type` followed by the line number, as one plain string.
void setTypeNumberChannel (juce::ValueTree tree, int lineNumber)
{
    // Depends on type and not on name, so it can run before or after the name is numbered, but not
    // before type is stored.
    W::setProperty (tree, ids::channel, W::getProperty (tree, ids::type).toString() + juce::String (lineNumber));
}

// Places the widget at 10, 10 and leaves only the size to the caller. The sets that do not use
// this helper write the same corner themselves.
void setBoundsDefaults (juce::ValueTree tree, int width, int height)
{
    W::setProperty (tree, ids::top, 10);
    W::setProperty (tree, ids::left, 10);
    W::setProperty (tree, ids::width, width);
    W::setProperty (tree, ids::height, height);
}
} // namespace

//==============================================================================
void VorristWidgetData::setConsoleProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 400);
    setProperty (tree, ids::text, "Csound output");
    setProperty (tree, ids::height, 200);
    setProperty (tree, ids::colour, colourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, colourText (juce::Colours::cornflowerblue));
    setProperty (tree, ids::name, "csoundoutput");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::wrap, 0);
    setProperty (tree, ids::type, "csoundoutput");
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

// The line number is left unnamed because it is not used: name, type and channel are all the bare
// word "form". The parameter keeps the signature in line with the other sets.
void VorristWidgetData::setFormProperties (juce::ValueTree tree, int)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 600);
    setProperty (tree, ids::height, 300);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::name, "form");
    setProperty (tree, ids::type, "form");
    setProperty (tree, ids::guirefresh, 128);
    setProperty (tree, ids::precycles, 0);
    setProperty (tree, ids::channel, "form");
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::automatable, 0.0);
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::scrollbars, 0);
    setProperty (tree, ids::titlebarcolour, "ff39464c");
    // Widened from single precision, so the stored value is about 0.15000000596 and does not equal
    // the double 0.15.
    setProperty (tree, ids::titlebargradient, static_cast<double> (0.15f));
    setProperty (tree, ids::style, "");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::sidechain, 0);
    setProperty (tree, ids::fontcolour, "");
    setProperty (tree, ids::colour, "ff0295cf");
}

void VorristWidgetData::setTextBoxProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 400);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::height, 200);
    setProperty (tree, ids::colour, colourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, colourText (juce::Colours::white));
    setProperty (tree, ids::name, "textbox");
    setProperty (tree, ids::type, "textbox");
    setProperty (tree, ids::wrap, 0);
    setProperty (tree, ids::file, "");
    setProperty (tree, ids::channeltype, "number");
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

void VorristWidgetData::setSoundfilerProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 300, 200);
    // The braces pass an empty value, so no channel name is made up from the type and the line
    // number as in the text box set.
    setProperty (tree, ids::channel, {});
    setProperty (tree, ids::colour, "ffa0a0a0");
    setProperty (tree, ids::tablebackgroundcolour, colourText (juce::Colours::black));
    setProperty (tree, ids::type, "soundfiler");
    setProperty (tree, ids::name, "soundfiler");
    setProperty (tree, ids::file, "");
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::scrubberposition, 0);
    setProperty (tree, ids::showscrubber, 1);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::zoom, -1);
    setProperty (tree, ids::startpos, 0);
    setProperty (tree, ids::tablenumber, -1);
    setProperty (tree, ids::automatable, 0.0);
}

//==============================================================================
void VorristWidgetData::setLineProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 160, 2);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, colourText (juce::Colours::white));
    setProperty (tree, ids::type, "line");
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

// The type word comes from the caller, so one set can serve several type words. It writes no
// channel, identchannel or automatable entry, and the name gets only the number added to what was
// there.
void VorristWidgetData::setPortProperties (juce::ValueTree tree, int lineNumber, const juce::String& typeWord)
{
    setBoundsDefaults (tree, 30, 30);
    setProperty (tree, ids::type, typeWord);
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::visible, 1);
}

void VorristWidgetData::setScrewProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 30, 30);
    setProperty (tree, ids::type, "screw");
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::visible, 1);
}

void VorristWidgetData::setLightProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 30, 30);
    setProperty (tree, ids::colour, colourText (juce::Colours::lime));
    setProperty (tree, ids::type, "light");
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::visible, 1);
}

void VorristWidgetData::setLoadButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 80, 40);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, colourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, colourText (juce::Colours::white));
    setProperty (tree, ids::oncolour, colourText (juce::Colours::black));
    setProperty (tree, ids::onfontcolour, colourText (juce::Colours::white));
    setProperty (tree, ids::type, "loadbutton");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::name, "loadbutton");
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

void VorristWidgetData::setTableProperties (juce::ValueTree tree, int lineNumber)
{
    juce::Array<juce::var> tableColours;

    // Stores colour names as words, not the hex text that colourText produces, so whoever reads
    // tablecolour has to look names up. The order of the list is kept in the array.
    for (const auto* name : { "white", "cornflowerblue", "yellow", "lime", "green", "pink" })
        tableColours.add (juce::String (name));

    setBoundsDefaults (tree, 400, 200);
    setProperty (tree, ids::tablenumber, 1);
    setProperty (tree, ids::drawmode, -1);
    setProperty (tree, ids::resizemode, 0);
    setProperty (tree, ids::readonly, 0);
    setProperty (tree, ids::tablecolour, tableColours);
    setProperty (tree, ids::amprange, 0);
    setProperty (tree, ids::type, "table");
    setProperty (tree, ids::stack, 0);
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
}

void VorristWidgetData::setStepperProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 160, 2);
    setProperty (tree, ids::colour, colourText (juce::Colours::white));
    setProperty (tree, ids::type, "stepper");
    setProperty (tree, ids::name, "stepper");
    setLineNumberName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
}

// Writes nothing but these two keys: no bounds, channel or visibility. Without a line number, two
// entries with the same word also have the same name.
void VorristWidgetData::setHostDataProperties (juce::ValueTree tree, const juce::String& typeWord)
{
    setProperty (tree, ids::name, typeWord);
    setProperty (tree, ids::type, typeWord);
}
