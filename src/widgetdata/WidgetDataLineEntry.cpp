/*
 * Fills a widget's tree from one line of widget text, in layers where a later one can override an
 * earlier one. setWidgetState lays down the common defaults, cuts the type word off the line, lets
 * applyTypeDefaults pick the setter for that word, and last hands the whole line to
 * setCustomWidgetState. Values written on the line therefore win over the type's defaults, and
 * those win over the common ones. Nothing is carried from one call to the next except two constant
 * tables.
 */
#include "WidgetDefaults.h"

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

// The properties every widget tree starts with, in this order.
void setCommonDefaults (juce::ValueTree tree, int lineNumber)
{
    // Built once, on the first call, and shared by all later ones. The line number differs per
    // widget, so it cannot be stored here as a value: lineNumberIn only marks which property takes
    // it, and apply receives the number with each call.
    static const WidgetDefaults::DefaultSet defaults {
        { ids::scalex, 1 }, { ids::scaley, 1 }, { ids::resize, 0 }, { ids::presetignore, 0 },
        { ids::guimode, ids::polling.toString() }, { ids::automation, 0 }, { ids::active, 1 }, { ids::isparent, 0 },
        { ids::automatable, 0 }, { ids::parentdir, "" }, { ids::manufacturer, "VorristAudio" }, { ids::imgdebug, 0 },
        { ids::allowboundsupdate, 0 }, { ids::identchannelmessage, "" }, { ids::popuptext, "" }, { ids::alpha, 1 },
        { ids::visible, 1 }, { ids::rotate, 0.0 }, { ids::pivotx, 0.0 }, { ids::movebehind, "" }, { ids::pivoty, 0.0 },
        WidgetDefaults::lineNumberIn (ids::linenumber),
        { ids::decimalplaces, 0 }, { ids::update, 0 }, { ids::arraysize, 0 }, { ids::plant, "" }, { ids::basechannel, "" },
        { ids::typeface, "" }, { ids::mouseinteraction, 1 }, { ids::surrogatelinenumber, -99 },
        { ids::valueprefix, "" }, { ids::valuepostfix, "" },
        { ids::filmstripimage, "" }, { ids::filmstripframes, 31 }, { ids::filmStripRemoveFrom1, 0 },
        { ids::filmStripRemoveFrom2, 0 },
        { ids::opcodedir, "" }, { ids::opcode6dir64, "" }, { ids::openGL, 0 },
    };

    WidgetDefaults::apply (defaults, tree, lineNumber);
}

// Applies the defaults of the type word; false when the word has none.
bool applyTypeDefaults (juce::ValueTree tree, const juce::String& word, int lineNumber)
{
    using Set = void (*) (juce::ValueTree, int);

    // Type words whose defaults take only the tree and the line number. The
    // words are all different, so the order decides nothing.
    static const std::pair<const juce::String*, Set> plainSets[] {
        { &types::hslider, W::setHSliderProperties },
        { &types::vslider, W::setVSliderProperties },
        { &types::rslider, W::setRSliderProperties },
        { &types::groupbox, W::setGroupBoxProperties },
        { &types::csoundoutput, W::setConsoleProperties },
        { &types::form, W::setFormProperties },
        { &types::textbox, W::setTextBoxProperties },
        { &types::checkbox, W::setCheckBoxProperties },
        { &types::nslider, W::setNumberSliderProperties },
        { &types::combobox, W::setComboBoxProperties },
        { &types::label, W::setLabelProperties },
        { &types::listbox, W::setListBoxProperties },
        { &types::texteditor, W::setTextEditorProperties },
        { &types::image, W::setImageProperties },
        { &types::encoder, W::setEncoderProperties },
        { &types::path, W::setPathProperties },
        { &types::button, W::setButtonProperties },
        { &types::optionbutton, W::setOptionButtonProperties },
        { &types::soundfiler, W::setSoundfilerProperties },
        { &types::filebutton, W::setFileButtonProperties },
        { &types::infobutton, W::setInfoButtonProperties },
        { &types::presetbutton, W::setPresetButtonProperties },
        { &types::line, W::setLineProperties },
        { &types::screw, W::setScrewProperties },
        { &types::light, W::setLightProperties },
        { &types::sourcebutton, W::setLoadButtonProperties },
        { &types::loadbutton, W::setLoadButtonProperties },
        { &types::signaldisplay, W::setSignalDisplayProperties },
        { &types::fftdisplay, W::setSignalDisplayProperties },
        { &types::xypad, W::setXYPadProperties },
        { &types::gentable, W::setGenTableProperties },
        { &types::hrange, W::setHRangeSliderProperties },
        { &types::vrange, W::setVRangeSliderProperties },
        { &types::eventsequencer, W::setEventSequencerProperties },
        { &types::table, W::setTableProperties },
    };

    // The table holds addresses of the type words, so each comparison reads the word itself, not a
    // copy made when the table was built. A match returns at once, and only words without a plain
    // setter reach the chain below.
    for (const auto& [typeWord, set] : plainSets)
    {
        if (word == *typeWord)
        {
            set (tree, lineNumber);
            return true;
        }
    }

    // These setters serve several words and need to know which one was written. The comparison
    // passed along tells them: keyboard gives false and keyboarddisplay true, hmeter gives false
    // and vmeter true. Port and host data setters get the word itself.
    if (word == types::keyboard || word == types::keyboarddisplay)
        W::setKeyboardProperties (tree, lineNumber, word != types::keyboard);
    else if (word == types::hmeter || word == types::vmeter)
        W::setMeterProperties (tree, lineNumber, word == types::vmeter);
    else if (word == types::cvoutput || word == types::cvinput)
        W::setPortProperties (tree, lineNumber, word);
    else if (word == types::stepper)
        W::setStepperProperties (tree, lineNumber);
    else if (types::hostData.contains (word))
        W::setHostDataProperties (tree, word);
    else
        return false;

    return true;
}
} // namespace

void WidgetData::setWidgetState (juce::ValueTree tree, juce::String line, int lineNumber)
{
    setCommonDefaults (tree, lineNumber);

    // The first blank-separated word, quotes kept together; the rest of the
    // line is the parser's.
    const auto start = line.getCharPointer();
    // Only a space outside double quotes ends the word, so "rslider bounds(0, 0, 50, 50)" gives
    // "rslider", and a line that starts with a space gives an empty word.
    const auto wordEnd = juce::CharacterFunctions::findEndOfToken (start, juce::StringRef (" ").text, juce::StringRef ("\"").text);
    const auto typeWord = juce::String (start, wordEnd).trim();

    if (line.isNotEmpty())
        setProperty (tree, ids::type, typeWord);

    setProperty (tree, ids::widgetarray, "");

    // The type is written again only when no setter took the word, so a type that a setter put in
    // the tree stays. For an empty line this is where the type gets written, as an empty string.
    if (! applyTypeDefaults (tree, typeWord, lineNumber))
        setProperty (tree, ids::type, typeWord);

    // Must stay last: run before the defaults, the values read from the line would be overwritten
    // by them.
    setCustomWidgetState (tree, line);
}
