#pragma once

#include "WidgetBase.h"


// The "csoundoutput" widget: a multi-line text box that shows what the
// engine prints. Every 100 ms it asks the editor for the output since the
// last poll and inserts it at the caret (normally the end, so the box
// follows the newest output). The user may type, select and copy in it.
//
// The box keeps the last maxLines lines and at most maxCharacters
// characters: older text goes, so that an orchestra printing on every
// control period costs neither memory nor layout time. Each poll's output is
// one undo step of its own. `style` containing "monospaced" switches all
// text to the default monospaced font, and back when it no longer does.
// Message thread only.
class VorristCsoundConsole : public juce::TextEditor,
                             public juce::Timer,
                                                          public WidgetBase
{
public:
    VorristCsoundConsole (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristCsoundConsole() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;

    // Switches the font by the tree's `style`.
    void setMonospaced (const juce::ValueTree& tree);

    // Inserts engine output at the caret, then drops the oldest text beyond
    // the limits.
    void insertOutput (const juce::String& text);

    bool isMonospacedFont() const noexcept { return isMonospaced; }
    const juce::Font& getMonospacedFont() const noexcept { return monospacedFont; }

    // The number of leading characters to drop from text so that at most
    // maxLines lines and maxCharacters characters remain; a cut for the
    // character limit moves on to the start of the next line when there is
    // one.
    static int getLengthToDrop (const juce::String& text, int maxLines, int maxCharacters);

    static constexpr int pollIntervalMs = 100;
    static constexpr int maxLines = 2000;
    static constexpr int maxCharacters = 200000;

private:
    void dropOldestText();

    // Whether this console opened the host's store of what Csound prints.
    bool readsOutput = false;
    bool isMonospaced = false;
    juce::Font monospacedFont;
    juce::Font defaultFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristCsoundConsole)
};
