/*
 * Polls the host for engine output on a timer and inserts what it gets into a text editor,
 * trimming the front once the limits are passed. The constructor styles the box from the widget
 * tree, opens the host's output store and starts the timer; the destructor undoes the last two in
 * reverse order. In between, timerCallback hands text to insertOutput, which calls dropOldestText,
 * and getLengthToDrop works out how much goes. Tree changes arrive separately and restyle the box.
 */
#include "VorristCsoundConsole.h"


namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return juce::Colour::fromString (W::getStringProp (tree, property));
}

} // namespace

VorristCsoundConsole::VorristCsoundConsole (juce::ValueTree widgetTree, WidgetHost* editor)
    : juce::TextEditor (juce::String(), static_cast<juce::juce_wchar> (0)),
      WidgetBase (widgetTree, editor)
{
    // Named first: the common set-up below changes the tree, and the change
    // already applies the font that `style` asks for.
    monospacedFont.setTypefaceName (juce::Font::getDefaultMonospacedFontName());
    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    setMultiLine (true, false);
    setScrollbarsShown (true);

    const auto fontColour = colourOf (widgetData, ids::fontcolour);
    setColour (textColourId, fontColour);
    setColour (backgroundColourId, colourOf (widgetData, ids::colour));
    setColour (outlineColourId, juce::Colours::transparentBlack);
    setColour (focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (highlightColourId, fontColour.contrasting (0.5f));

    if (owner != nullptr)
    {
        owner->openConsoleOutput();
        readsOutput = true;
    }

    startTimer (pollIntervalMs);
    // Has no effect when the set-up above already switched the font, since setMonospaced compares
    // with isMonospaced first.
    setMonospaced (widgetData);
}

VorristCsoundConsole::~VorristCsoundConsole()
{
    // Polling ends before the store it reads is closed. readsOutput is set just for a non-null
    // owner, so the close needs no check of its own.
    stopTimer();

    if (readsOutput)
        owner->closeConsoleOutput();

}

void VorristCsoundConsole::timerCallback()
{
    if (owner == nullptr)
        return;

    const auto text = owner->getConsoleText();

    if (text.isNotEmpty())
        insertOutput (text);
}

void VorristCsoundConsole::insertOutput (const juce::String& text)
{
    // One undo step of its own, apart from what the user types: the
    // framework's undo history keeps a bounded number of steps.
    newTransaction();
    insertTextAtCaret (text);
    dropOldestText();
    newTransaction();
}

void VorristCsoundConsole::dropOldestText()
{
    const auto drop = getLengthToDrop (getText(), maxLines, maxCharacters);

    if (drop <= 0)
        return;

    // The caret and selection stay on the text they were on.
    const auto keptSelection = getHighlightedRegion();
    const auto keptCaret = getCaretPosition();

    // Inserting an empty string over the selected range deletes it. With drop 10 a caret at 25
    // returns to 15, and one at 4 goes to 0.
    setHighlightedRegion ({ 0, drop });
    insertTextAtCaret ({});

    if (keptSelection.isEmpty())
        setCaretPosition (juce::jmax (0, keptCaret - drop));
    else
        setHighlightedRegion ({ juce::jmax (0, keptSelection.getStart() - drop), juce::jmax (0, keptSelection.getEnd() - drop) });
}

int VorristCsoundConsole::getLengthToDrop (const juce::String& text, int maxLinesToKeep, int maxCharactersToKeep)
{
    // Line starts, in characters, and the number of characters.
    juce::Array<int> lineStarts { 0 };
    // Three one-letter lines, each ended by a break, give starts 0, 2, 4, 6 and length 6. The
    // start at 6 is removed again, so a limit of two lines drops 2 characters.
    int length = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++length)
        if (p.getAndAdvance() == '\n')
            lineStarts.add (length + 1);

    // A final line break ends the last line: no empty line follows it.
    if (lineStarts.getLast() == length && lineStarts.size() > 1)
        lineStarts.removeLast();

    auto drop = lineStarts.size() > maxLinesToKeep ? lineStarts[lineStarts.size() - maxLinesToKeep] : 0;

    if (length - drop > maxCharactersToKeep)
    {
        // With 10 characters, a limit of 4 and starts 0, 3, 8, cut is 6 and moves on to 8, which
        // keeps 2 characters. A single long line has no later start and is cut at 6 itself.
        const auto cut = length - maxCharactersToKeep;
        const auto* next = std::lower_bound (lineStarts.begin(), lineStarts.end(), cut);
        drop = next != lineStarts.end() ? *next : cut;
    }

    return drop;
}

//==============================================================================
void VorristCsoundConsole::setMonospaced (const juce::ValueTree& tree)
{
    const auto mono = W::getStringProp (tree, ids::style).contains ("monospaced");

    if (mono == isMonospaced)
        return;

    isMonospaced = mono;
    applyFontToAllText (mono ? monospacedFont : defaultFont);
}

void VorristCsoundConsole::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    setColour (textColourId, colourOf (tree, ids::fontcolour));
    setColour (backgroundColourId, colourOf (tree, ids::colour));
    setMonospaced (tree);
    lookAndFeelChanged();
    repaint();
    handleCommonUpdates (this, tree, false, property);
}
