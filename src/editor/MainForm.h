#pragma once

#include "WidgetBase.h"

class VorristPluginEditor;

// The editor's main surface: paints the form colour, holds every widget
// without a parent, reports files and text dropped on it to the orchestra
// ("MOUSE_X", "MOUSE_Y", "LAST_FILE_DROPPED", "LAST_TEXT_DROPPED"), and
// follows the form tree's `latency` and `openGL` while the editor is open.
// Drops are ignored while the document is not compiled.
class MainForm : public WidgetBase,
                    public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public juce::TextDragAndDropTarget
{
public:
    explicit MainForm (VorristPluginEditor* editor);
    ~MainForm() override;

    void paint (juce::Graphics& g) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInTextDrag (const juce::String& text) override;
    void textDragEnter (const juce::String& text, int x, int y) override;
    void textDragMove (const juce::String& text, int x, int y) override;
    void textDragExit (const juce::String& text) override;
    void textDropped (const juce::String& text, int x, int y) override;

    // A new `latency` is reported to the host once; any change of the tree
    // switches OpenGL rendering when `openGL` differs from the mode applied.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier) override;

    juce::Colour fillColour;
    VorristPluginEditor* const editor;
    int latencySamples = 32;
    int openGLMode = 0;

private:
    void writeDropPosition (int x, int y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainForm)
};
