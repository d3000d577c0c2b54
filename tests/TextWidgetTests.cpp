// The text box and the text editor: files read from the document's folder
// and refused when they are not small regular files, the history the arrow
// keys walk, and what a send writes into the tree and the string channel.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "TextHistory.h"
#include "VorristTextBox.h"
#include "ShownText.h"
#include "VorristTextEditor.h"
#include "WindowInput.h"

#include <sys/stat.h>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

// Puts the process in another working folder while it exists.
struct ScopedWorkingFolder
{
    explicit ScopedWorkingFolder (const juce::File& folder) { folder.setAsCurrentWorkingDirectory(); }
    ~ScopedWorkingFolder() { before.setAsCurrentWorkingDirectory(); }

    const juce::File before { juce::File::getCurrentWorkingDirectory() };
};

// Counts the `text` writes a tree's listeners hear.
struct TextWrites : juce::ValueTree::Listener
{
    explicit TextWrites (juce::ValueTree watched) : tree (std::move (watched)) { tree.addListener (this); }
    ~TextWrites() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override
    {
        if (identifier == ids::text)
            ++count;
    }

    juce::ValueTree tree;
    int count = 0;
};

// A key as the window system delivers it: key listeners first, then the
// field; then the messages the field posts (its Return report).
void press (VorristTextEditor& widget, const juce::KeyPress& key)
{
    widget.keyPressed (key, &widget.getField());
    widget.getField().keyPressed (key);
    EditorTest::dispatchPendingMessages();
}

void type (VorristTextEditor& widget, const juce::String& text)
{
    widget.getField().setText (text);
    widget.getField().moveCaretToEnd();
}

// A FIFO "pipe" and a 20 MB "huge.txt" in the folder: files that would
// block or stall the message thread.
bool writeRefusedFiles (const juce::File& folder)
{
    {
        juce::FileOutputStream huge (folder.getChildFile ("huge.txt"));
        const juce::String line (juce::String::repeatedString ("x", 1023) + "\n");

        for (int i = 0; i < 20 * 1024; ++i)
            huge << line;
    }

    return ::mkfifo (folder.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600) == 0;
}

const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress upKey (juce::KeyPress::upKey);
const juce::KeyPress downKey (juce::KeyPress::downKey);
} // namespace

//==============================================================================
TEST (TextHistory, ArrowsWalkTheSentTextsAndRepeatsKeepTheirFirstPlace)
{
    struct Case
    {
        const char* name;
        juce::StringArray sent;
        const char* keys; // u = up, d = down
        juce::StringArray shown;
        juce::StringArray kept;
    };

    const Case cases[] {
        { "three sent, four ups, four downs", { "A", "B", "C" }, "uuuudddd",
          { "C", "B", "A", "A", "A", "B", "C", "C" }, { "A", "B", "C" } },
        { "a repeat keeps its first place", { "A", "B", "A" }, "u", { "B" }, { "A", "B" } },
        { "letter case makes different entries", { "a", "A" }, "uu", { "A", "a" }, { "a", "A" } },
        { "an empty history shows the empty text", {}, "udu", { "", "", "" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TextHistory history;

        for (const auto& text : c.sent)
            history.add (text);

        juce::StringArray shown;

        for (const auto* key = c.keys; *key != 0; ++key)
            shown.add (*key == 'u' ? history.up() : history.down());

        EXPECT_EQ (shown, c.shown);
        EXPECT_EQ (history.getEntries(), c.kept);
    }
}

//==============================================================================
TEST (TextBox, ShowsItsFileFromTheDocumentFolderOrSaysItCannot)
{
    const LoadedDocument loaded ("form size(300, 200)\n"
                                 "textbox bounds(0, 0, 100, 50) file(\"notes.txt\")\n"
                                 "textbox bounds(0, 50, 100, 50) file(\"missing.txt\")\n"
                                 "textbox bounds(0, 100, 100, 50)\n"
                                 "textbox bounds(0, 150, 100, 50) file(\"sub\")\n"
                                 "textbox bounds(100, 0, 100, 50) file(\"pipe\")\n"
                                 "textbox bounds(100, 50, 100, 50) file(\"huge.txt\")\n"
                                 "textbox bounds(100, 100, 100, 50) file(\"ABSOLUTE\")");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    loaded.folder.write ("notes.txt", "first line, long enough to run past the edge of the box\nsecond");
    loaded.folder.folder.getChildFile ("sub").createDirectory();
    ASSERT_TRUE (writeRefusedFiles (loaded.folder.folder));

    // The absolute name is given after loading: it lies in another folder.
    const TestSupport::ScratchFolder elsewhere;
    const auto absolute = elsewhere.write ("abs.txt", "from a full path");
    auto trees = loaded.processor->getWidgetTree();
    W::setProperty (trees.getChild (7), ids::file, absolute.getFullPathName());

    // Relative names must not follow the process's working folder.
    elsewhere.write ("notes.txt", "the working folder's notes");
    const ScopedWorkingFolder working (elsewhere.folder);

    auto editor = loaded.openStandardEditor();
    const auto textOf = [&] (int child)
    {
        auto* box = EditorTest::findWidgetOf<VorristTextBox> (*editor, W::getStringProp (trees.getChild (child), ids::name));
        return box != nullptr ? box->getText() : juce::String ("(no text box)");
    };

    EXPECT_EQ (textOf (1), "first line, long enough to run past the edge of the box\nsecond");
    EXPECT_EQ (textOf (2), "Could not open file: missing.txt");
    EXPECT_EQ (textOf (3), "Could not open file: ");
    EXPECT_EQ (textOf (4), "Could not open file: sub");
    EXPECT_EQ (textOf (5), "Could not open file: pipe");
    EXPECT_EQ (textOf (6), "Could not open file: huge.txt");
    EXPECT_EQ (textOf (7), "from a full path");
}

TEST (TextBox, PropertyChangesRecolourWithoutReadingTheFileAgain)
{
    const LoadedDocument loaded ("form size(200, 100) colour(0, 0, 0)\n"
                                 "textbox bounds(0, 0, 200, 100) file(\"notes.txt\") colour(0, 0, 255) "
                                 "fontColour(255, 255, 255)");
    loaded.folder.write ("notes.txt", "notes");
    auto editor = loaded.openStandardEditor();
    const auto name = W::getStringProp (loaded.processor->getWidgetTree().getChild (1), ids::name);
    auto* box = EditorTest::findWidgetOf<VorristTextBox> (*editor, name);
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->isReadOnly());
    EXPECT_TRUE (box->isMultiLine());

    loaded.folder.write ("notes.txt", "changed on disk");
    box->insertTextAtCaret ("typed ");
    loaded.setWidgetProperty (name, ids::file, "other.txt");
    loaded.setWidgetProperty (name, ids::colour, "ffff0000");
    EditorTest::runPendingWork (*editor);

    EXPECT_EQ (box->getText(), "typed notes");
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffff0000));

    const auto snapshot = EditorTest::snapshotOf (*editor);
    EXPECT_TRUE (DrawingTest::isMostlyRed (snapshot.getPixelAt (190, 90)));
    EXPECT_GT (DrawingTest::countPixels (snapshot, [] (juce::Colour c) { return c.getBrightness() > 0.9f; }), 20)
        << "the white text is drawn";
}

//==============================================================================
namespace
{
struct EditorOnForm
{
    explicit EditorOnForm (const juce::String& attributes, const juce::String& instrument = "instr 1\nendin")
        : loaded ("form size(300, 100)\ntexteditor bounds(10, 10, 280, 80) channel(\"msg\") " + attributes,
                  instrument)
    {
        editor = loaded.openStandardEditor();
        tree = loaded.processor->getWidgetTree().getChild (1);
        widget = EditorTest::findWidgetOf<VorristTextEditor> (*editor, W::getStringProp (tree, ids::name));
    }

    juce::String treeText() const { return W::getStringProp (tree, ids::text); }
    void set (const juce::Identifier& identifier, const juce::var& value) const
    {
        loaded.setWidgetProperty (widget->getName(), identifier, value);
    }

    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
    juce::ValueTree tree;
    VorristTextEditor* widget = nullptr;
};
} // namespace

TEST (TextEditor, ReturnSendsTheTypedTextWithItsLineBreaksToTreeAndChannel)
{
    EditorOnForm shown ("text(\"start\")");
    ASSERT_NE (shown.widget, nullptr);
    ASSERT_EQ (shown.loaded.processor->inspect().compileResult(), 0);

    // Built: the field shows `text`, nothing has been sent.
    EXPECT_EQ (shown.widget->getField().getText(), "start");
    EXPECT_TRUE (shown.widget->getHistory().getEntries().isEmpty());
    EXPECT_EQ (shown.loaded.getString ("msg"), "start");

    TextWrites writes (shown.tree);
    type (*shown.widget, "a\\nb");
    press (*shown.widget, returnKey);

    EXPECT_EQ (shown.treeText(), "a\nb");
    EXPECT_EQ (shown.loaded.getString ("msg"), "a\nb");
    EXPECT_EQ (shown.widget->getHistory().getEntries(), juce::StringArray ("a\\nb"));
    EXPECT_EQ (writes.count, 1);

    // The arrows walk what was sent.
    type (*shown.widget, "second");
    press (*shown.widget, returnKey);
    press (*shown.widget, upKey);
    EXPECT_EQ (shown.widget->getField().getText(), "second");
    press (*shown.widget, upKey);
    EXPECT_EQ (shown.widget->getField().getText(), "a\\nb");

    // Menu "Send text" sends too.
    type (*shown.widget, "from the menu");
    shown.widget->getField().performPopupMenuAction (5);
    EXPECT_EQ (shown.loaded.getString ("msg"), "from the menu");

    const auto snapshot = EditorTest::snapshotOf (*shown.editor);
    EXPECT_FALSE (DrawingTest::isBlank (snapshot));
    EXPECT_GT (DrawingTest::countPixels (snapshot, [] (juce::Colour c) { return c.getBrightness() < 0.2f; }), 20)
        << "the text is drawn";
}

TEST (TextEditor, AFailedCompileChangesOnlyTreeAndHistory)
{
    EditorOnForm shown ("text(\"start\")", "instr 1\n no_such_opcode_here 1\nendin");
    ASSERT_NE (shown.widget, nullptr);
    ASSERT_NE (shown.loaded.processor->inspect().compileResult(), 0);
    const auto channelBefore = shown.loaded.getString ("msg");

    type (*shown.widget, "sent");
    press (*shown.widget, returnKey);

    EXPECT_EQ (shown.treeText(), "sent");
    EXPECT_EQ (shown.widget->getHistory().getEntries(), juce::StringArray ("sent"));
    EXPECT_EQ (shown.loaded.getString ("msg"), channelBefore);
}

TEST (TextEditor, MultiLineReturnBreaksTheLineAndCtrlReturnSends)
{
    EditorOnForm shown ("wrap(1)");
    ASSERT_NE (shown.widget, nullptr);

    type (*shown.widget, "one");
    press (*shown.widget, returnKey);
    shown.widget->getField().insertTextAtCaret ("two");
    EXPECT_EQ (shown.widget->getField().getText(), "one\ntwo");
    EXPECT_EQ (shown.treeText(), "");

    // The arrows move the caret only.
    press (*shown.widget, upKey);
    EXPECT_EQ (shown.widget->getField().getText(), "one\ntwo");

    press (*shown.widget, juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (shown.treeText(), "one\ntwo");
    EXPECT_EQ (shown.loaded.getString ("msg"), "one\ntwo");
    EXPECT_EQ (shown.widget->getField().getText(), "one\ntwo");
}

TEST (TextEditor, ReadOnlyOnlyAtOneAndDoubleClickTogglesUntilTheNextChange)
{
    struct Case
    {
        const char* attributes;
        bool readOnly;
    };

    for (const auto& c : { Case { "readOnly(0)", false }, Case { "readOnly(1)", true }, Case { "readOnly(2)", false } })
    {
        SCOPED_TRACE (c.attributes);
        EditorOnForm shown (c.attributes);
        ASSERT_NE (shown.widget, nullptr);
        EXPECT_EQ (shown.widget->getField().isReadOnly(), c.readOnly);
    }

    EditorOnForm shown ("doubleClickTogglesEdit(1)");
    ASSERT_NE (shown.widget, nullptr);
    auto& field = shown.widget->getField();
    field.setText ("word");
    const auto click = EditorTest::makeMouseEvent (field, { 5.0f, 5.0f });

    field.mouseDoubleClick (click);
    EXPECT_TRUE (field.isReadOnly());
    EXPECT_TRUE (field.getHighlightedText().isEmpty()) << "no word selection";
    field.mouseDoubleClick (click);
    EXPECT_FALSE (field.isReadOnly());
    field.mouseDoubleClick (click);
    shown.set (ids::colour, "ff00ff00");
    EXPECT_FALSE (field.isReadOnly()) << "the tree's setting is back";

    EditorOnForm plain ("");
    ASSERT_NE (plain.widget, nullptr);
    plain.widget->getField().mouseDoubleClick (click);
    EXPECT_FALSE (plain.widget->getField().isReadOnly());
}

// A text longer than a field draws is shown cut and read-only (a double
// click does not unlock it), and sent whole; a text that fits again is
// shown whole and can be edited.
TEST (TextEditor, ATextTooLongToDrawIsShownCutAndSentWhole)
{
    const auto whole = juce::String::repeatedString ("a", ShownText::maxLineLength + 500) + "\nend";
    EditorOnForm shown ("doubleClickTogglesEdit(1)");
    ASSERT_NE (shown.widget, nullptr);
    TestSupport::LogCapture log;

    // The orchestra's text, shown (never sent back).
    shown.set (ids::text, whole);
    auto& field = shown.widget->getField();
    EXPECT_TRUE (shown.widget->isShowingCutText());
    EXPECT_TRUE (field.getText().startsWith (juce::String::repeatedString ("a", ShownText::maxLineLength)
                                             + juce::String::fromUTF8 ("\xe2\x80\xa6\nend")));
    EXPECT_TRUE (field.isReadOnly());
    EXPECT_EQ (shown.loaded.getString ("msg"), "");
    EXPECT_TRUE (log.text().contains ("The widget " + shown.widget->getName() + " shows its text of 2503 characters in 2 "
                                      "lines cut to what a text field draws"))
        << log.text();

    field.mouseDoubleClick (EditorTest::makeMouseEvent (field, { 5.0f, 5.0f }));
    EXPECT_TRUE (field.isReadOnly());

    // The user's send sends it whole.
    shown.widget->getField().performPopupMenuAction (5);
    EXPECT_EQ (shown.treeText(), whole);
    EXPECT_EQ (shown.loaded.getString ("msg"), whole) << "sent whole as it came";
    EXPECT_EQ (shown.widget->getHistory().getEntries(), juce::StringArray (whole));

    shown.set (ids::text, "short");
    EXPECT_FALSE (shown.widget->isShowingCutText());
    EXPECT_EQ (field.getText(), "short");
    EXPECT_FALSE (field.isReadOnly());
    EXPECT_EQ (shown.loaded.getString ("msg"), whole);
}

TEST (TextEditor, FontSizeIsKeptWithinItsLimits)
{
    for (const auto& [attributes, height] : { std::pair { "fontSize(0)", 0.1f }, std::pair { "fontSize(-5)", 0.1f },
                                             std::pair { "fontSize(24)", 24.0f },
                                             std::pair { "fontSize(20000)", 10000.0f } })
    {
        SCOPED_TRACE (attributes);
        EditorOnForm shown (attributes);
        ASSERT_NE (shown.widget, nullptr);
        EXPECT_FLOAT_EQ (shown.widget->getFont().getHeight(), height);
    }
}

TEST (TextEditor, TheFileIsReadAtLoadAndTheTypedTextIsWhatIsSent)
{
    EditorOnForm shown ("file(\"message.txt\") text(\"from the tree\")");
    // The document loaded before the file existed: the field shows `text`.
    ASSERT_NE (shown.widget, nullptr);
    EXPECT_EQ (shown.widget->getField().getText(), "from the tree");

    // An editor opened again shows what the orchestra reads, not a file
    // written since the load.
    shown.loaded.folder.write ("message.txt", "from the file");
    const auto name = shown.widget->getName();
    shown.editor.reset();
    shown.editor = shown.loaded.openStandardEditor();
    shown.widget = EditorTest::findWidgetOf<VorristTextEditor> (*shown.editor, name);
    ASSERT_NE (shown.widget, nullptr);
    EXPECT_EQ (shown.widget->getField().getText(), "from the tree");
    EXPECT_EQ (shown.loaded.getString ("msg"), "from the tree") << "nothing sent while building";

    TextWrites writes (shown.tree);
    type (*shown.widget, "typed");
    press (*shown.widget, returnKey);
    EXPECT_EQ (writes.count, 1);

    // Orchestra colours and the sync's writes of other properties.
    shown.set (ids::colour, "ff112233");
    shown.set (ids::fontcolour, "ff445566");
    shown.set (ids::value, 1);
    shown.loaded.folder.write ("message.txt", "changed file");
    EditorTest::runPendingWork (*shown.editor);

    EXPECT_EQ (shown.widget->getField().getText(), "typed");
    EXPECT_EQ (shown.loaded.getString ("msg"), "typed");
    EXPECT_EQ (shown.treeText(), "typed");
    EXPECT_EQ (shown.widget->getHistory().getEntries(), juce::StringArray ("typed"));
    EXPECT_EQ (writes.count, 1);
    EXPECT_EQ (shown.widget->getField().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff112233));

    type (*shown.widget, "again");
    press (*shown.widget, returnKey);
    EXPECT_EQ (writes.count, 2);

    // A `text` from outside is shown, never sent back.
    shown.set (ids::text, "from the orchestra");
    EXPECT_EQ (shown.widget->getField().getText(), "from the orchestra");
    EXPECT_EQ (shown.loaded.getString ("msg"), "again");
    EXPECT_EQ (shown.widget->getHistory().getEntries(), juce::StringArray ({ "typed", "again" }));
    EXPECT_EQ (writes.count, 3);

    // A new `file` is read after the change has been handled, shown and sent.
    shown.loaded.folder.write ("other.txt", "another file");
    shown.set (ids::file, "other.txt");
    EditorTest::runPendingWork (*shown.editor);
    EXPECT_EQ (shown.widget->getField().getText(), "another file");
    EXPECT_EQ (shown.treeText(), "another file");
    EXPECT_EQ (shown.loaded.getString ("msg"), "another file");
}

TEST (TextEditor, RefusedFilesLeaveTheTreeText)
{
    const LoadedDocument loaded ("form size(300, 100)\n"
                                 "texteditor bounds(0, 0, 100, 30) channel(\"a\") file(\"pipe\") text(\"kept a\")\n"
                                 "texteditor bounds(0, 30, 100, 30) channel(\"b\") file(\"huge.txt\") text(\"kept b\")");
    ASSERT_TRUE (writeRefusedFiles (loaded.folder.folder));

    // The files are read as the document loads again.
    const TestSupport::LogCapture log;
    loaded.processor->createCsound (loaded.document, false);
    auto editor = loaded.openStandardEditor();

    for (const auto& [child, expected] : { std::pair { 1, "kept a" }, std::pair { 2, "kept b" } })
    {
        auto* widget = EditorTest::findWidgetOf<VorristTextEditor> (
            *editor, W::getStringProp (loaded.processor->getWidgetTree().getChild (child), ids::name));
        ASSERT_NE (widget, nullptr);
        EXPECT_EQ (widget->getField().getText(), expected);
    }

    EXPECT_TRUE (log.text().contains ("pipe")) << log.text();
    EXPECT_TRUE (log.text().contains ("huge.txt")) << log.text();
}

//==============================================================================
// Keys through the window on fields whose text must stay: read-only by the
// line, locked by a double click, and cut because it is too long to draw.
// The arrows never change them, and what the channel and the tree hold
// stays whole; on an editable field an empty history leaves the text.
TEST (TextEditor, ArrowKeysNeverChangeAReadOnlyLockedOrCutField)
{
    const auto tooLong = juce::String::repeatedString ("a", ShownText::maxLineLength + 500) + "\nend";

    struct Case
    {
        const char* name;
        const char* attributes;
        juce::String written; // by the orchestra after the build; empty: none
        bool lockByDoubleClick;
        bool readOnly;
    };

    const Case cases[] {
        { "read-only by the line", "readOnly(1) text(\"kept\")", {}, false, true },
        { "cut, too long to draw", "", tooLong, false, true },
        { "locked by a double click", "doubleClickTogglesEdit(1) text(\"kept\")", {}, true, true },
        { "editable, nothing sent yet", "text(\"kept\")", {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorOnForm shown (c.attributes);
        ASSERT_NE (shown.widget, nullptr);

        // The orchestra's text reaches the channel, and the tree as the sync
        // brings it.
        if (c.written.isNotEmpty())
        {
            ASSERT_TRUE (shown.loaded.processor->writeWidgetStringChannel ("msg", c.written));
            shown.set (ids::text, c.written);
        }

        const auto whole = shown.treeText();
        const auto fieldText = shown.widget->getField().getText();
        WindowInput window (*shown.editor);
        const auto field = window.centreOf (shown.widget->getField());

        if (c.lockByDoubleClick)
        {
            // A sent text first, so that the history has something to show.
            window.click (field);
            window.key (returnKey);
            window.doubleClick (field);
        }

        window.click (field);
        ASSERT_TRUE (shown.widget->getField().hasKeyboardFocus (false));
        ASSERT_EQ (shown.widget->getField().isReadOnly(), c.readOnly);

        for (const auto& key : { upKey, downKey, upKey, upKey })
        {
            window.key (key);
            EXPECT_EQ (shown.widget->getField().getText(), fieldText);
        }

        EXPECT_EQ (shown.widget->getField().isReadOnly(), c.readOnly) << "still locked";
        EXPECT_EQ (shown.widget->isShowingCutText(), c.written.isNotEmpty());

        if (! c.readOnly)
            continue;

        // Typing does nothing; Return sends nothing new.
        window.type ("abc");
        window.key (returnKey);
        EXPECT_EQ (shown.widget->getField().getText(), fieldText);
        EXPECT_EQ (shown.treeText(), whole);
        EXPECT_EQ (shown.loaded.getString ("msg"), whole);
        EXPECT_EQ (shown.widget->getText(), whole);
    }
}

// A text of many lines, from a file the document names, opens at its first
// line, in a single-line field as in a wrapping one; the wheel scrolls it
// without scroll bars and Ctrl+Home brings the first line back, also on a
// read-only field. A single-line field still sends on Return.
TEST (TextEditor, AManyLinedTextOpensAtItsStartAndScrolls)
{
    juce::String lines;

    for (int i = 1; i <= 300; ++i)
        lines << "line " << i << "\n";

    for (const auto* attributes : { "", "wrap(1)", "readOnly(1)", "scrollbars(1)" })
    {
        SCOPED_TRACE (attributes);
        const LoadedDocument loaded ("form size(300, 100)\ntexteditor bounds(10, 10, 280, 80) channel(\"msg\") "
                                     "file(\"long.txt\") "
                                     + juce::String (attributes));
        loaded.folder.folder.getChildFile ("long.txt").replaceWithText (lines, false, false, "\n");
        loaded.processor->createCsound (loaded.document, false);
        auto editor = loaded.openStandardEditor();
        const auto name = W::getStringProp (loaded.processor->getWidgetTree().getChild (1), ids::name);
        auto* widget = EditorTest::findWidgetOf<VorristTextEditor> (*editor, name);
        ASSERT_NE (widget, nullptr);
        auto& field = widget->getField();
        ASSERT_EQ (field.getText(), lines);

        WindowInput window (*editor);
        // The character at the field's top left corner.
        const auto topCharacter = [&field] { return field.getTextIndexAt (8, 8); };
        EXPECT_LT (topCharacter(), 7) << "opens at line 1";

        const auto snapshot = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (snapshot, juce::String ("texteditor-long-") + attributes);
        EXPECT_GT (DrawingTest::countPixels (snapshot.getClippedImage ({ 14, 12, 60, 20 }),
                                             [] (juce::Colour p) { return p.getBrightness() < 0.3f; }),
                   10)
            << "the first line is drawn at the top";

        // A single-line field moves its lines one at a time.
        const auto centre = window.centreOf (field);
        window.wheel (centre, -1.0f);
        window.wheel (centre, -1.0f);
        const auto scrolled = topCharacter();
        EXPECT_GT (scrolled, juce::String (attributes) == "wrap(1)" ? 70 : 13) << "two wheel steps scroll some lines down";
        window.wheel (centre, 0.5f);
        EXPECT_LT (topCharacter(), scrolled) << "and back up";

        window.wheel (centre, -1.0f);
        window.click (centre);
        ASSERT_TRUE (field.hasKeyboardFocus (false));
        window.key (juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys::ctrlModifier, 0));
        EXPECT_LT (topCharacter(), 7) << "Ctrl+Home shows line 1";
        EXPECT_EQ (field.getText(), lines);

        if (field.isReadOnly())
            continue;

        window.type ("x");
        window.key (returnKey);
        // Return breaks the line of a wrapping field; a single-line one sends.
        const auto sent = juce::String (attributes) == "wrap(1)" ? lines : "x" + lines;
        EXPECT_EQ (W::getStringProp (loaded.processor->getWidgetTree().getChild (1), ids::text), sent);
    }
}

// A single-line field that shows a text of several lines always shows one
// of its lines whole: a wheel step moves it by one line, never past the last
// line of text (a text ending in a line break has no empty line after it to
// show), and never to a place between two lines.
TEST (TextEditor, ASingleLineFieldAlwaysShowsAWholeLine)
{
    juce::String nine;

    for (int i = 1; i <= 9; ++i)
        nine << "lil " << i << "\n";

    const struct
    {
        const char* name;
        juce::String text;
        int lastLine;
    } cases[] { { "one-line-ending-in-a-break", "lil\n", 0 },
                { "nine-lines-ending-in-a-break", nine, 8 },
                { "nine-lines", nine.trimEnd(), 8 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The default height and font size.
        const LoadedDocument loaded ("form size(300, 100)\ntexteditor bounds(10, 10, 200, 30) channel(\"msg\") file(\"lines.txt\")");
        loaded.folder.folder.getChildFile ("lines.txt").replaceWithText (c.text, false, false, "\n");
        loaded.processor->createCsound (loaded.document, false);
        auto editor = loaded.openStandardEditor();
        auto* widget = EditorTest::findWidgetOf<VorristTextEditor> (
            *editor, W::getStringProp (loaded.processor->getWidgetTree().getChild (1), ids::name));
        ASSERT_NE (widget, nullptr);
        auto& field = widget->getField();
        ASSERT_EQ (field.getText(), c.text);

        WindowInput window (*editor);
        const auto centre = window.centreOf (field);
        const auto inside = editor->getLocalArea (&field, field.getLocalBounds()).reduced (1);

        for (int step = 0; step <= c.lastLine + 2; ++step)
        {
            SCOPED_TRACE ("wheel steps " + juce::String (step));

            if (step > 0)
                window.wheel (centre, -50.0f / 256.0f);

            // Rows of the field with ink in them: a band as high as the
            // letters, inside the field, not cut by its edges, is a line
            // shown whole.
            const auto image = EditorTest::snapshotOf (*editor);
            DrawingTest::keepSnapshot (image, "texteditor-" + juce::String (c.name) + "-step-" + juce::String (step));
            int wholeBand = 0, wholeBandMiddle = 0;

            for (int y = inside.getY(), start = -1; y <= inside.getBottom(); ++y)
            {
                const auto inked = y < inside.getBottom()
                                   && ! DrawingTest::areaWhere (image, { inside.getX(), y, inside.getWidth(), 1 },
                                                                [] (juce::Colour p) { return p.getBrightness() < 0.5f; })
                                            .isEmpty();

                if (inked && start < 0)
                    start = y;

                // A band that reaches the field's top or bottom is cut.
                if (! inked && start >= 0)
                {
                    if (start > inside.getY() && y < inside.getBottom() && y - start > wholeBand)
                    {
                        wholeBand = y - start;
                        wholeBandMiddle = (start + y) / 2;
                    }

                    start = -1;
                }
            }

            EXPECT_GE (wholeBand, 9) << "a whole line of text is shown";

            // It is the line a step further down, up to the last.
            const auto line = juce::jmin (step, c.lastLine);
            const auto index = field.getTextIndexAt (8, field.getLocalPoint (editor.get(), juce::Point<int> (0, wholeBandMiddle)).y);
            EXPECT_TRUE (index >= 6 * line && index < 6 * line + 5) << index;
        }
    }
}
