/*
 * Fills a widget's property tree with its starting values. Each method holds one constant table
 * and hands it, with the caller's tree, to apply(). The tables are function-local statics, built
 * on the first call and shared by later ones, so they can hold nothing that belongs to a single
 * call. Whatever varies travels beside the table as an argument of apply(): the line number, and
 * for two methods the type word. juce::ValueTree is a reference-counted handle, so taking it by
 * value still changes the caller's node.
 */
#include "WidgetDefaults.h"

// Default sets of the console, form, text box, sound-file viewer, rack
// decorations, load button, table, stepper and host-data widgets: tables
// written in order, as those of WidgetDataInitMethods.cpp.

namespace
{
namespace ids = VorristIdentifierIds;
using namespace WidgetDefaults;
} // namespace

//==============================================================================
void WidgetData::setConsoleProperties (juce::ValueTree tree, int lineNumber)
{
    // Built once, so lineNumber must not be used inside the braces: the first widget's number
    // would be frozen in for later ones. numberedName() and typeNumberChannel() take no arguments
    // for that reason, and the number goes to apply() instead. Entries are written in order, so if
    // two set the same property the later one stays; keep numberedName() after the literal name.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 400 }, { ids::text, "Csound output" }, { ids::height, 200 },
        { ids::colour, colourText (juce::Colours::black) }, { ids::fontcolour, colourText (juce::Colours::cornflowerblue) },
        { ids::name, "csoundoutput" }, { ids::channeltype, "number" }, { ids::wrap, 0 }, { ids::type, "csoundoutput" },
        numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

// Uses neither numberedName() nor typeNumberChannel(): name and channel are the literal "form",
// the same whatever line the form stands on.
void WidgetData::setFormProperties (juce::ValueTree tree, int lineNumber)
{
    // The f suffix on 0.15f matters: the nearest float to 0.15 is about 0.150000006, so a plain
    // 0.15 would be a different double. The literal colours are hex text with alpha first, so both
    // start with ff, fully opaque.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 600 }, { ids::height, 300 },
        { ids::caption, "" }, { ids::name, "form" }, { ids::type, "form" }, { ids::guirefresh, 128 }, { ids::precycles, 0 },
        { ids::channel, "form" }, { ids::identchannel, "" }, { ids::automatable, 0.0 }, { ids::visible, 1 },
        { ids::scrollbars, 0 }, { ids::titlebarcolour, "ff39464c" }, { ids::titlebargradient, widened (0.15f) },
        { ids::style, "" }, { ids::channeltype, "number" }, { ids::sidechain, 0 }, { ids::fontcolour, "" },
        { ids::colour, "ff0295cf" },
    };

    apply (defaults, tree, lineNumber);
}

void WidgetData::setTextBoxProperties (juce::ValueTree tree, int lineNumber)
{
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 400 }, { ids::text, "" }, { ids::height, 200 },
        { ids::colour, colourText (juce::Colours::black) }, { ids::fontcolour, colourText (juce::Colours::white) },
        { ids::name, "textbox" }, { ids::type, "textbox" }, { ids::wrap, 0 }, { ids::file, "" }, { ids::channeltype, "number" },
        numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

void WidgetData::setSoundfilerProperties (juce::ValueTree tree, int lineNumber)
{
    // tablenumber starts at -1 here but at 1 in setTableProperties(), so the two defaults are not
    // interchangeable.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 300 }, { ids::height, 200 },
        { ids::channel, {} }, { ids::colour, "ffa0a0a0" }, { ids::tablebackgroundcolour, colourText (juce::Colours::black) },
        { ids::type, "soundfiler" }, { ids::name, "soundfiler" }, { ids::file, "" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 }, { ids::scrubberposition, 0 }, { ids::showscrubber, 1 },
        { ids::channeltype, "number" }, { ids::zoom, -1 }, { ids::startpos, 0 }, { ids::tablenumber, -1 },
        { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

//==============================================================================
void WidgetData::setLineProperties (juce::ValueTree tree, int lineNumber)
{
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 160 }, { ids::height, 2 },
        { ids::channeltype, "number" }, { ids::colour, colourText (juce::Colours::white) }, { ids::type, "line" },
        numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

// Serves more than one type word with a single table, so the type is not a literal as it is in
// setScrewProperties().
void WidgetData::setPortProperties (juce::ValueTree tree, int lineNumber, const juce::String& typeWord)
{
    // typeWordIn() receives only the property to fill, not the word. Were typeWord itself placed
    // here, a first call with "a" would leave "a" in the table for a later call with "b".
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 30 }, { ids::height, 30 },
        typeWordIn (ids::type), numberedName(), { ids::visible, 1 },
    };

    apply (defaults, tree, lineNumber, typeWord);
}

// Like the port and light tables, this one has no identchannel, channeltype or automatable entry,
// so code reading those from such a tree must cope with their absence.
void WidgetData::setScrewProperties (juce::ValueTree tree, int lineNumber)
{
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 30 }, { ids::height, 30 },
        { ids::type, "screw" }, numberedName(), { ids::visible, 1 },
    };

    apply (defaults, tree, lineNumber);
}

void WidgetData::setLightProperties (juce::ValueTree tree, int lineNumber)
{
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 30 }, { ids::height, 30 },
        { ids::colour, colourText (juce::Colours::lime) }, { ids::type, "light" }, numberedName(), { ids::visible, 1 },
    };

    apply (defaults, tree, lineNumber);
}

void WidgetData::setLoadButtonProperties (juce::ValueTree tree, int lineNumber)
{
    // The on colours are entries of their own that merely start equal to the plain ones, black
    // with white text. Changing colour in the tree afterwards leaves oncolour black.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 80 }, { ids::height, 40 },
        { ids::text, "" }, { ids::caption, "" },
        { ids::colour, colourText (juce::Colours::black) }, { ids::fontcolour, colourText (juce::Colours::white) },
        { ids::oncolour, colourText (juce::Colours::black) }, { ids::onfontcolour, colourText (juce::Colours::white) },
        { ids::type, "loadbutton" }, { ids::channeltype, "number" }, { ids::name, "loadbutton" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 }, { ids::imgbuttonon, "" }, { ids::imgbuttonoff, "" },
        typeNumberChannel(), { ids::automatable, 0.0 },
    };

    apply (defaults, tree, lineNumber);
}

void WidgetData::setTableProperties (juce::ValueTree tree, int lineNumber)
{
    // tablecolour is a list of six colour names held in one property, unlike the single colour
    // text used for colour elsewhere, so a reader must treat it as an array.
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 400 }, { ids::height, 200 },
        { ids::tablenumber, 1 }, { ids::drawmode, -1 }, { ids::resizemode, 0 }, { ids::readonly, 0 },
        { ids::tablecolour, juce::StringArray { "white", "cornflowerblue", "yellow", "lime", "green", "pink" } },
        { ids::amprange, 0 }, { ids::type, "table" }, { ids::stack, 0 }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 },
    };

    apply (defaults, tree, lineNumber);
}

void WidgetData::setStepperProperties (juce::ValueTree tree, int lineNumber)
{
    static const DefaultSet defaults {
        { ids::top, 10 }, { ids::left, 10 }, { ids::width, 160 }, { ids::height, 2 },
        { ids::colour, colourText (juce::Colours::white) }, { ids::type, "stepper" }, { ids::name, "stepper" }, numberedName(),
        { ids::identchannel, "" }, { ids::visible, 1 },
    };

    apply (defaults, tree, lineNumber);
}

// Sets no position, size or visibility, unlike the other methods here; only name and type are
// filled, both from the same word.
void WidgetData::setHostDataProperties (juce::ValueTree tree, const juce::String& typeWord)
{
    static const DefaultSet defaults { typeWordIn (ids::name), typeWordIn (ids::type) };

    // There is no line number to pass, and the table has no numberedName() entry that would need
    // one, so 0 merely fills the argument. Adding such an entry would give host-data widgets the
    // same number.
    apply (defaults, tree, 0, typeWord);
}
