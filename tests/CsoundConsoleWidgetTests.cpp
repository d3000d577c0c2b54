// The Csound console: what a running orchestra prints, polled into the text
// box beside the audio thread; typing, the caret, the monospaced switch, and
// the bounded amount of text it keeps.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristCsoundConsole.h"

#include <algorithm>
#include <thread>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// The fixture prints "period N" on every control period (ksmps 32) and one
// line the console hides, in the editor's own window.
struct Window
{
    explicit Window (const juce::File& file = juce::File (VORRIST_TEST_FIXTURES).getChildFile ("displays/Console.csd"))
        : document (file),
          processor (LoadingTest::makeProcessor (document))
    {
        processor->createCsound (document, true);
        TestSupport::ignoreXErrors();
        editor = std::make_unique<VorristPluginEditor> (*processor);
        editor->addToDesktop (0);
        editor->setVisible (true);

        for (auto* widget : editor->getWidgets())
            if (console == nullptr)
                console = dynamic_cast<VorristCsoundConsole*> (widget);
    }

    ~Window()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    void runPeriods (int periods) const
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        EngineTest::runSilentBlocks (*processor, periods, 32);
    }

    void set (const juce::Identifier& property, const juce::var& value) const
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        W::setProperty (LoadingTest::findWidget (processor->getWidgetTree(), console->getName()), property, value);
    }

    void press (const juce::KeyPress& key) const
    {
        editor->getPeer()->handleKeyPress (key);
        EditorTest::dispatchPendingMessages();
    }

    juce::File document;
    std::unique_ptr<VorristPluginProcessor> processor;
    std::unique_ptr<VorristPluginEditor> editor;
    VorristCsoundConsole* console = nullptr;
};

int countLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text.trimEnd());
    return text.isEmpty() ? 0 : lines.size();
}

// N of the text's last line "period N".
int lastPeriod (const juce::String& text)
{
    return text.trimEnd().fromLastOccurrenceOf ("period ", false, false).getIntValue();
}

juce::KeyPress typed (char character)
{
    return juce::KeyPress (character, juce::ModifierKeys(), static_cast<juce::juce_wchar> (character));
}
} // namespace

//==============================================================================
TEST (CsoundConsolePolling, OutputOfTheRunningOrchestraArrivesWithinAPoll)
{
    const Window window;
    ASSERT_EQ (window.processor->inspect().compileResult(), 0);
    ASSERT_NE (window.console, nullptr);
    auto& console = *window.console;
    EXPECT_TRUE (console.isTimerRunning());
    EXPECT_EQ (console.getTimerInterval(), 100);

    // The orchestra runs on the audio thread while the console polls (as
    // often as the machine lets the message thread in).
    EngineTest::runBlocksOnAudioThread (*window.processor, 100, 256,
                                        [&]
                                        {
                                            console.timerCallback();
                                            std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                        });
    console.timerCallback();

    const auto text = console.getText();
    EXPECT_TRUE (text.contains ("period 1\n")) << text.substring (0, 200);
    EXPECT_TRUE (text.contains ("period 800\n")) << text.getLastCharacters (200);
    EXPECT_FALSE (text.contains ("is muted"));
    EXPECT_LT (text.indexOf ("period 1\n"), text.indexOf ("period 800\n"));

    // Nothing new: nothing changes, the caret included.
    console.setCaretPosition (5);
    console.timerCallback();
    EXPECT_EQ (console.getText(), text);
    EXPECT_EQ (console.getCaretPosition(), 5);

    // The console's own timer brings the next output.
    console.moveCaretToEnd();
    const auto next = "period " + juce::String (lastPeriod (text) + 1) + "\n";
    window.runPeriods (1);

    for (int i = 0; i < 500 && ! console.getText().contains (next); ++i)
    {
        EditorTest::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    EXPECT_TRUE (console.getText().endsWith (next)) << console.getText().getLastCharacters (100);
}

TEST (CsoundConsolePolling, ErrorLinesReachTheLogOnceWithOrWithoutAConsole)
{
    // A note every tenth of a second reads a table that does not exist:
    // Csound ends each one with a performance error.
    const TestSupport::ScratchFolder folder;
    const auto document = folder.write ("Failing.csd", EngineTest::makeDocument (
                                                          "form size(420, 220)\ncsoundoutput bounds(10, 10, 400, 200)",
                                                          "ksmps = 32\nnchnls = 2\n0dbfs = 1\n"
                                                          "instr 1\n  kLevel tablekt 0, 99 + p4\n  outs a(kLevel), a(kLevel)\nendin",
                                                          "i 1 0 0.05 0\ni 1 0.1 0.05 1"));
    Window window (document);
    ASSERT_EQ (window.processor->inspect().compileResult(), 0);
    ASSERT_NE (window.console, nullptr);
    const EngineTest::LogCapture log;

    const auto countInLog = [&log] (const juce::String& text)
    {
        return std::count_if (log.lines.begin(), log.lines.end(), [&text] (const auto& line) { return line.contains (text); });
    };

    // The open console takes the first error and logs it with the rest of
    // the output; the processor's own service does not log it again.
    window.runPeriods (10);
    window.processor->serviceAudioThreadRequests();
    window.console->timerCallback();
    window.processor->serviceAudioThreadRequests();
    EXPECT_EQ (countInLog ("PERF ERROR in instr 1"), 1) << log.text();
    EXPECT_TRUE (window.console->getText().contains ("PERF ERROR in instr 1")) << window.console->getText();

    // With the editor closed the second error is logged all the same.
    window.editor->removeFromDesktop();
    window.editor.reset();
    window.runPeriods (200);
    window.processor->serviceAudioThreadRequests();
    window.processor->serviceAudioThreadRequests();
    EXPECT_EQ (countInLog ("PERF ERROR in instr 1"), 2) << log.text();
    EXPECT_EQ (countInLog ("tablekt 0"), 0) << "only error lines go to the log: " << log.text();
}

//==============================================================================
TEST (CsoundConsoleWidget, TypedTextStaysAndOutputGoesToTheCaret)
{
    const Window window;
    ASSERT_NE (window.console, nullptr);
    auto& console = *window.console;
    window.runPeriods (2);
    console.timerCallback();
    const auto first = console.getText();
    ASSERT_TRUE (first.endsWith ("\n")) << first;
    const auto n = lastPeriod (first);
    ASSERT_GT (n, 0) << first;
    const auto line = [n] (int after) { return "period " + juce::String (n + after) + "\n"; };

    console.grabKeyboardFocus();
    ASSERT_TRUE (console.hasKeyboardFocus (false));
    console.moveCaretToEnd();
    window.press (typed ('a'));
    window.press (typed ('b'));
    EXPECT_EQ (console.getText(), first + "ab");

    // At the end of the text output follows what was typed.
    window.runPeriods (1);
    console.timerCallback();
    EXPECT_EQ (console.getText(), first + "ab" + line (1));

    // With the caret in the middle, output goes there and the caret follows it.
    const auto middle = first.length() - line (0).length();
    console.setCaretPosition (middle);
    window.runPeriods (1);
    console.timerCallback();
    EXPECT_EQ (console.getText(), first.dropLastCharacters (line (0).length()) + line (2) + line (0) + "ab" + line (1));
    EXPECT_EQ (console.getCaretPosition(), middle + line (2).length());

    // Undo takes back what the user typed after the output, and only that.
    console.moveCaretToEnd();
    window.press (typed ('c'));
    window.press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (console.getText(), first.dropLastCharacters (line (0).length()) + line (2) + line (0) + "ab" + line (1));

    const auto image = EditorTest::snapshotOf (*window.editor);
    DrawingTest::keepSnapshot (image, "console-output");

    // Black ground, no frame; blue text (the default colours).
    EXPECT_TRUE (DrawingTest::near (image.getPixelAt (370, 150), juce::Colours::black, 2));
    EXPECT_TRUE (DrawingTest::near (image.getPixelAt (10, 10), juce::Colours::black, 2));
    EXPECT_GT (DrawingTest::countPixels (image.getClippedImage ({ 10, 10, 200, 60 }),
                                         [] (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 150; }),
               20);
}

TEST (CsoundConsoleWidget, StyleSwitchesAllTextToTheMonospacedFontAndBack)
{
    struct Case
    {
        const char* style;
        bool monospaced;
    };

    const Case cases[] {
        { "monospaced", true },  { "legacy", false },         { "bold monospaced text", true },
        { "Monospaced", false }, { "monospacedmonospaced", true }, { "", false },
    };

    const Window window;
    ASSERT_NE (window.console, nullptr);
    auto& console = *window.console;
    const auto defaultName = console.getFont().getTypefaceName();
    EXPECT_NE (console.getMonospacedFont().getTypefaceName(), defaultName);
    EXPECT_EQ (console.getMonospacedFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        window.runPeriods (1);
        console.timerCallback();
        window.set (ids::style, c.style);
        EXPECT_EQ (console.isMonospacedFont(), c.monospaced);
        EXPECT_EQ (console.getFont().getTypefaceName(),
                   c.monospaced ? juce::Font::getDefaultMonospacedFontName() : defaultName);

        // Text that comes afterwards takes the same font: one section of it.
        window.runPeriods (1);
        console.timerCallback();
        EXPECT_EQ (console.getFont().getTypefaceName(),
                   c.monospaced ? juce::Font::getDefaultMonospacedFontName() : defaultName);
    }

    // Colours follow the tree; the font colour colours text from now on.
    window.set (ids::colour, "ff202020");
    EXPECT_EQ (console.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff202020));
    window.set (ids::fontcolour, "ffff0000");
    EXPECT_EQ (console.findColour (juce::TextEditor::textColourId), juce::Colour (0xffff0000));
}

TEST (CsoundConsoleWidget, KeepsTheNewestLinesAndCharactersOnly)
{
    const Window window;
    ASSERT_NE (window.console, nullptr);
    auto& console = *window.console;

    // 100,000 lines of the running orchestra, a thousand per poll.
    for (int poll = 0; poll < 100; ++poll)
    {
        window.runPeriods (1000);
        console.timerCallback();
    }

    auto text = console.getText();
    const auto last = lastPeriod (text);
    EXPECT_GE (last, 100000);
    EXPECT_EQ (countLines (text), VorristCsoundConsole::maxLines);
    EXPECT_TRUE (text.startsWith ("period " + juce::String (last - VorristCsoundConsole::maxLines + 1) + "\n"))
        << text.substring (0, 40);
    EXPECT_EQ (console.getCaretPosition(), console.getTotalNumChars());

    struct Case
    {
        juce::String output;
        int length;
        juce::String start;
    };

    const juce::String longLine = juce::String::repeatedString ("y", 199) + "\n";
    const Case cases[] {
        // One endless line: its last characters.
        { juce::String::repeatedString ("word ", 60000), 200000, "" },
        // Whole lines only while a line ends inside the limit.
        { juce::String::repeatedString (longLine, 1500), 200000, "yyy" },
        { "last line\n", 199810, "yyy" },
        // A text without a final line break counts its last line.
        { juce::String::repeatedString ("z\n", 2100) + "open", 1999 * 2 + 4, "z\nz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output.substring (0, 12));
        console.moveCaretToEnd();
        console.insertOutput (c.output);
        text = console.getText();
        EXPECT_EQ (text.length(), c.length);
        EXPECT_TRUE (text.startsWith (c.start)) << text.substring (0, 20);
        EXPECT_TRUE (text.endsWith (c.output.getLastCharacters (10)));
        EXPECT_LE (countLines (text), VorristCsoundConsole::maxLines);
        EXPECT_EQ (console.getCaretPosition(), console.getTotalNumChars());
    }

    // A caret placed by the user stays on its text while the oldest goes.
    console.setText (juce::String::repeatedString ("a\n", 1999) + "mark\n", false);
    console.setCaretPosition (console.getText().indexOf ("mark") + 2);
    console.insertOutput ("new\n");
    EXPECT_EQ (countLines (console.getText()), VorristCsoundConsole::maxLines);
    EXPECT_EQ (console.getText().substring (console.getCaretPosition()), "rk\n");
    EXPECT_TRUE (console.getText().endsWith ("a\nmanew\nrk\n"));
}

// What the console draws: in the monospaced style a line of narrow letters
// is as long as one of wide letters; in the default font it is far shorter.
TEST (CsoundConsoleWidget, MonospacedStyleDrawsEqualWidths)
{
    struct Case
    {
        const char* style;
        bool monospaced;
    };

    for (const auto& c : { Case { "monospaced", true }, Case { "", false } })
    {
        SCOPED_TRACE (c.style);
        const EditorTest::LoadedDocument loaded (
            "form size(320, 120)\ncsoundoutput bounds(10, 10, 300, 100) colour(0, 0, 0) fontColour(255, 255, 255) style(\""
            + juce::String (c.style) + "\")");
        auto editor = loaded.openStandardEditor();
        VorristCsoundConsole* console = nullptr;

        for (auto* widget : editor->getWidgets())
            if (console == nullptr)
                console = dynamic_cast<VorristCsoundConsole*> (widget);

        ASSERT_NE (console, nullptr);
        const auto inkWidth = [console] (const juce::String& line)
        {
            console->setText ({});
            console->insertOutput (line);
            const auto drawn = DrawingTest::render (*console);
            DrawingTest::keepSnapshot (drawn, juce::String ("console-") + (console->isMonospacedFont() ? "mono-" : "plain-")
                                                  + line.substring (0, 1));
            return DrawingTest::areaWhere (drawn, drawn.getBounds().reduced (2),
                                           [] (juce::Colour p) { return p.getBrightness() > 0.5f; })
                .getWidth();
        };

        const auto narrow = inkWidth ("iiiiiiiiiiiiiiii");
        const auto wide = inkWidth ("WWWWWWWWWWWWWWWW");
        ASSERT_GT (wide, 50);
        const auto ratio = static_cast<float> (narrow) / static_cast<float> (wide);

        if (c.monospaced)
            EXPECT_GT (ratio, 0.85f) << narrow << " / " << wide;
        else
            EXPECT_LT (ratio, 0.5f) << narrow << " / " << wide;
    }
}
