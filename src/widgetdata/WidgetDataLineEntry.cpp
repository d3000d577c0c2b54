#include "WidgetData.h"

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

// The properties every widget tree starts with, in this order.
void setCommonDefaults (juce::ValueTree tree, int lineNumber)
{
    W::setProperty (tree, ids::scalex, 1);
    W::setProperty (tree, ids::scaley, 1);
    W::setProperty (tree, ids::resize, 0);
    W::setProperty (tree, ids::presetignore, 0);
    W::setProperty (tree, ids::guimode, ids::polling.toString());
    W::setProperty (tree, ids::automation, 0);
    W::setProperty (tree, ids::active, 1);
    W::setProperty (tree, ids::isparent, 0);
    W::setProperty (tree, ids::automatable, 0);
    W::setProperty (tree, ids::parentdir, "");
    W::setProperty (tree, ids::manufacturer, "VorristAudio");
    W::setProperty (tree, ids::imgdebug, 0);
    W::setProperty (tree, ids::allowboundsupdate, 0);
    W::setProperty (tree, ids::identchannelmessage, "");
    W::setProperty (tree, ids::popuptext, "");
    W::setProperty (tree, ids::alpha, 1);
    W::setProperty (tree, ids::visible, 1);
    W::setProperty (tree, ids::rotate, 0.0);
    W::setProperty (tree, ids::pivotx, 0.0);
    W::setProperty (tree, ids::movebehind, "");
    W::setProperty (tree, ids::pivoty, 0.0);
    W::setProperty (tree, ids::linenumber, lineNumber);
    W::setProperty (tree, ids::decimalplaces, 0);
    W::setProperty (tree, ids::update, 0);
    W::setProperty (tree, ids::arraysize, 0);
    W::setProperty (tree, ids::plant, "");
    W::setProperty (tree, ids::basechannel, "");
    W::setProperty (tree, ids::typeface, "");
    W::setProperty (tree, ids::mouseinteraction, 1);
    W::setProperty (tree, ids::surrogatelinenumber, -99);
    W::setProperty (tree, ids::valueprefix, "");
    W::setProperty (tree, ids::valuepostfix, "");
    W::setProperty (tree, ids::filmstripimage, "");
    W::setProperty (tree, ids::filmstripframes, 31);
    W::setProperty (tree, ids::filmStripRemoveFrom1, 0);
    W::setProperty (tree, ids::filmStripRemoveFrom2, 0);
    W::setProperty (tree, ids::opcodedir, "");
    W::setProperty (tree, ids::opcode6dir64, "");
    W::setProperty (tree, ids::openGL, 0);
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

    for (const auto& [typeWord, set] : plainSets)
    {
        if (word == *typeWord)
        {
            set (tree, lineNumber);
            return true;
        }
    }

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
    const auto wordEnd = juce::CharacterFunctions::findEndOfToken (start, juce::StringRef (" ").text, juce::StringRef ("\"").text);
    const auto typeWord = juce::String (start, wordEnd).trim();

    if (line.isNotEmpty())
        setProperty (tree, ids::type, typeWord);

    setProperty (tree, ids::widgetarray, "");

    if (! applyTypeDefaults (tree, typeWord, lineNumber))
        setProperty (tree, ids::type, typeWord);

    setCustomWidgetState (tree, line);
}
