#include "VorristWidgetDefaults.h"

// Default sets of the console, form, text box, sound-file viewer, rack
// decorations, load button, table, stepper and host-data widgets.

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using VorristWidgetDefaults::appendLineNumberToName;
using VorristWidgetDefaults::setTypeNumberChannel;

void setBoundsDefaults (juce::ValueTree tree, int width, int height)
{
    W::setProperty (tree, ids::top, 10);
    W::setProperty (tree, ids::left, 10);
    W::setProperty (tree, ids::width, width);
    W::setProperty (tree, ids::height, height);
}
} // namespace

//==============================================================================
void WidgetData::setConsoleProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 400);
    setProperty (tree, ids::text, "Csound output");
    setProperty (tree, ids::height, 200);
    setProperty (tree, ids::colour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, getColourText (juce::Colours::cornflowerblue));
    setProperty (tree, ids::name, "csoundoutput");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::wrap, 0);
    setProperty (tree, ids::type, "csoundoutput");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

void WidgetData::setFormProperties (juce::ValueTree tree, int)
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
    setProperty (tree, ids::titlebargradient, static_cast<double> (0.15f));
    setProperty (tree, ids::style, "");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::sidechain, 0);
    setProperty (tree, ids::fontcolour, "");
    setProperty (tree, ids::colour, "ff0295cf");
}

void WidgetData::setTextBoxProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 400);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::height, 200);
    setProperty (tree, ids::colour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, getColourText (juce::Colours::white));
    setProperty (tree, ids::name, "textbox");
    setProperty (tree, ids::type, "textbox");
    setProperty (tree, ids::wrap, 0);
    setProperty (tree, ids::file, "");
    setProperty (tree, ids::channeltype, "number");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

void WidgetData::setSoundfilerProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 300, 200);
    setProperty (tree, ids::channel, {});
    setProperty (tree, ids::colour, "ffa0a0a0");
    setProperty (tree, ids::tablebackgroundcolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::type, "soundfiler");
    setProperty (tree, ids::name, "soundfiler");
    setProperty (tree, ids::file, "");
    appendLineNumberToName (tree, lineNumber);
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
void WidgetData::setLineProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 160, 2);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, getColourText (juce::Colours::white));
    setProperty (tree, ids::type, "line");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

void WidgetData::setPortProperties (juce::ValueTree tree, int lineNumber, const juce::String& typeWord)
{
    setBoundsDefaults (tree, 30, 30);
    setProperty (tree, ids::type, typeWord);
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::visible, 1);
}

void WidgetData::setScrewProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 30, 30);
    setProperty (tree, ids::type, "screw");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::visible, 1);
}

void WidgetData::setLightProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 30, 30);
    setProperty (tree, ids::colour, getColourText (juce::Colours::lime));
    setProperty (tree, ids::type, "light");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::visible, 1);
}

void WidgetData::setLoadButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 80, 40);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, getColourText (juce::Colours::black));
    setProperty (tree, ids::fontcolour, getColourText (juce::Colours::white));
    setProperty (tree, ids::oncolour, getColourText (juce::Colours::black));
    setProperty (tree, ids::onfontcolour, getColourText (juce::Colours::white));
    setProperty (tree, ids::type, "loadbutton");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::name, "loadbutton");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setTypeNumberChannel (tree, lineNumber);
    setProperty (tree, ids::automatable, 0.0);
}

void WidgetData::setTableProperties (juce::ValueTree tree, int lineNumber)
{
    const auto tableColours = VorristWidgetDefaults::stringArray ({ "white", "cornflowerblue", "yellow", "lime", "green", "pink" });

    setBoundsDefaults (tree, 400, 200);
    setProperty (tree, ids::tablenumber, 1);
    setProperty (tree, ids::drawmode, -1);
    setProperty (tree, ids::resizemode, 0);
    setProperty (tree, ids::readonly, 0);
    setProperty (tree, ids::tablecolour, tableColours);
    setProperty (tree, ids::amprange, 0);
    setProperty (tree, ids::type, "table");
    setProperty (tree, ids::stack, 0);
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
}

void WidgetData::setStepperProperties (juce::ValueTree tree, int lineNumber)
{
    setBoundsDefaults (tree, 160, 2);
    setProperty (tree, ids::colour, getColourText (juce::Colours::white));
    setProperty (tree, ids::type, "stepper");
    setProperty (tree, ids::name, "stepper");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
}

void WidgetData::setHostDataProperties (juce::ValueTree tree, const juce::String& typeWord)
{
    setProperty (tree, ids::name, typeWord);
    setProperty (tree, ids::type, typeWord);
}
