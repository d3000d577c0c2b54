/*
 * Paints the form's background, reports dropped files and text to the orchestra's channels, and
 * follows changes of the form's latency and OpenGL properties. Drops and property changes go
 * through the owning editor, which must not be null by then. The last latency and OpenGL mode are
 * remembered, so that a repeated value has no effect.
 */
#include "VorristForm.h"

#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"

namespace
{
namespace ids = VorristIdentifierIds;
} // namespace

VorristForm::VorristForm (VorristPluginEditor* owningEditor)
    : VorristWidgetBase ({}, owningEditor), editor (owningEditor)
{
    // Lets JUCE paint what lies behind, which a translucent fillColour leaves visible.
    setOpaque (false);
}

VorristForm::~VorristForm() = default;

void VorristForm::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
}

// Every drag is accepted, whatever it carries; nothing is reported until the drop.
bool VorristForm::isInterestedInFileDrag (const juce::StringArray&) { return true; }
void VorristForm::fileDragEnter (const juce::StringArray&, int, int) {}
void VorristForm::fileDragMove (const juce::StringArray&, int, int) {}
void VorristForm::fileDragExit (const juce::StringArray&) {}

bool VorristForm::isInterestedInTextDrag (const juce::String&) { return true; }
void VorristForm::textDragEnter (const juce::String&, int, int) {}
void VorristForm::textDragMove (const juce::String&, int, int) {}
void VorristForm::textDragExit (const juce::String&) {}

void VorristForm::writeDropPosition (int x, int y)
{
    auto& processor = editor->vorristProcessor;
    processor.writeWidgetChannel (ids::mousex, static_cast<float> (x));
    processor.writeWidgetChannel (ids::mousey, static_cast<float> (y));
}

// Only the first file of a drop is reported.
void VorristForm::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The position goes first, so it is already written when the file's name arrives.
    writeDropPosition (x, y);
    editor->vorristProcessor.writeWidgetStringChannel (ids::lastFileDropped, files[0]);
}

void VorristForm::textDropped (const juce::String& text, int x, int y)
{
    writeDropPosition (x, y);
    editor->vorristProcessor.writeWidgetStringChannel (ids::lastTextDropped, text);
}

void VorristForm::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier)
{
    if (identifier == ids::latency)
    {
        const auto latency = getIntProp (tree, ids::latency);

        if (latency != latencySamples)
        {
            editor->vorristProcessor.setPreferredLatency (latency);
            latencySamples = latency;
        }
    }

    // Read on a change of any property, not just this one. Only 1 turns OpenGL on: going from 1 to
    // 2 turns it off.
    const auto mode = getIntProp (tree, ids::openGL);

    if (mode == openGLMode)
        return;

    if (mode == 1)
        editor->enableOpenGL();
    else
        editor->disableOpenGL();

    openGLMode = mode;
}
