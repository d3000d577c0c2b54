/*
 * Turns drops and changes of the form's tree into calls on the editor and its processor. A drop
 * writes its position and then its text or file path to widget channels, while hovering does
 * nothing. Tree changes are compared with the values last applied, so that only a difference is
 * passed on.
 */
#include "MainForm.h"

#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"

namespace
{
namespace ids = VorristIdentifierIds;
} // namespace

// `owningEditor` is used unchecked later, so it must not be null.
MainForm::MainForm (VorristPluginEditor* owningEditor)
    : WidgetBase ({}, owningEditor), editor (owningEditor)
{
    // The fill colour may be translucent, so what lies behind must be painted too.
    setOpaque (false);
}

MainForm::~MainForm() = default;

void MainForm::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
}

bool MainForm::isInterestedInFileDrag (const juce::StringArray&) { return true; }
void MainForm::fileDragEnter (const juce::StringArray&, int, int) {}
void MainForm::fileDragMove (const juce::StringArray&, int, int) {}
void MainForm::fileDragExit (const juce::StringArray&) {}

bool MainForm::isInterestedInTextDrag (const juce::String&) { return true; }
void MainForm::textDragEnter (const juce::String&, int, int) {}
void MainForm::textDragMove (const juce::String&, int, int) {}
void MainForm::textDragExit (const juce::String&) {}

void MainForm::writeDropPosition (int x, int y)
{
    auto& processor = editor->vorristProcessor;
    processor.writeWidgetChannel (ids::mousex, static_cast<float> (x));
    processor.writeWidgetChannel (ids::mousey, static_cast<float> (y));
}

// Only the first file of a drop is reported.
void MainForm::filesDropped (const juce::StringArray& files, int x, int y)
{
    writeDropPosition (x, y);
    editor->vorristProcessor.writeWidgetStringChannel (ids::lastFileDropped, files[0]);
}

void MainForm::textDropped (const juce::String& text, int x, int y)
{
    writeDropPosition (x, y);
    editor->vorristProcessor.writeWidgetStringChannel (ids::lastTextDropped, text);
}

void MainForm::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier)
{
    if (identifier == ids::latency)
    {
        const auto latency = getIntProp (tree, ids::latency);

        // The stored value starts at 32, so a first latency of 32 is not reported.
        if (latency != latencySamples)
        {
            editor->vorristProcessor.setPreferredLatency (latency);
            latencySamples = latency;
        }
    }

    const auto mode = getIntProp (tree, ids::openGL);

    if (mode == openGLMode)
        return;

    // Any value but 1 means off: going from 0 to 2 calls disableOpenGL once.
    if (mode == 1)
        editor->enableOpenGL();
    else
        editor->disableOpenGL();

    openGLMode = mode;
}
