// The preset button: its menu as data (ids, sub-folders, patterns, folder
// loops and depth), how the menu is drawn, what each menu choice does
// through a recording preset store and scripted dialogs, the folder shown
// without a shell, and the editor driven with the mouse and keys.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "PresetMenu.h"
#include "ScriptedDialogs.h"
#include "VorristLabel.h"
#include "VorristPresetButton.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;
using DirAndExt = PresetMenu::DirAndExt;
using EditorTest::ClosesMenus;

// The menu's presets: "--" opens each section, then "id name" for its own
// items and "folder/id name" for the items of its sub-menus.
juce::StringArray listed (const PresetMenu& menu)
{
    // The result is flat: a folder inside a sub-folder shows up under its own name only, so the
    // preset in user/more/deep reads "deep/7 d" and not "more/deep/7 d".
    juce::StringArray lines;

    for (const auto& section : menu.sections)
    {
        // Added even for a section without presets, so a test can tell a section that is on but
        // empty (one "--") from one that is off (no line at all).
        lines.add ("--");

        for (const auto& item : section.items)
            lines.add (juce::String (item.id) + " " + item.text);

        for (const auto& subMenu : section.subMenus)
            for (const auto& item : subMenu.items)
                lines.add (subMenu.name + "/" + juce::String (item.id) + " " + item.text);
    }

    return lines;
}

// Every item id of a framework menu, sub-menus included, top to bottom.
juce::Array<int> itemIds (const juce::PopupMenu& menu)
{
    juce::Array<int> found;

    // The second argument makes the iterator descend into sub-menus. Separators and the entries
    // that open a sub-menu carry id 0 and are skipped, which leaves the choices a user can make.
    for (juce::PopupMenu::MenuItemIterator item (menu, true); item.next();)
        if (item.getItem().itemID != 0)
            found.add (item.getItem().itemID);

    return found;
}

DirAndExt section (const juce::File& folder, const juce::String& pattern = PresetMenu::defaultPattern)
{
    return { folder.getFullPathName(), pattern };
}

juce::String presetText (const juce::String& name, double knob)
{
    // The text is joined without escaping, so `name` must hold no quotes or backslashes. ("b",
    // 0.3) gives {"b": {"knob": 0.3}}; the inner key has to match the channel of the slider a test
    // wants to see move.
    return "{\"" + name + "\": {\"knob\": " + juce::String (knob) + "}}";
}

// A recording preset store in place of the processor's.
struct StoreCalls
{
    void installOn (VorristPresetButton& button)
    {
        // Both functions keep a pointer to this object, so it must stay where it is and outlive
        // any save or recall through the button. They report success without touching a file or a
        // widget: a test that installs them checks which calls are made, not their effect.
        button.setPresetStore ({ [this] (const juce::String& name, const juce::String& path)
                                 {
                                     // Name first, then the full path, with one space between. The
                                     // expected lists in the tests are put together the same way,
                                     // as in "b " + path.
                                     saves.add (name + " " + path);
                                     return juce::Result::ok();
                                 },
                                 [this] (const juce::String& name, const juce::String& path)
                                 {
                                     recalls.add (name + " " + path);
                                     return juce::Result::ok();
                                 } });
    }

    juce::StringArray saves;
    juce::StringArray recalls;
};

// Scripted dialogs in place of the editor's.
ScriptedDialogs& scriptDialogs (VorristPluginEditor& editor)
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Taken before the move, because `dialogs` is null afterwards. The object itself does not
    // move, so the reference holds for as long as the editor keeps these dialogs.
    auto& scripted = *dialogs;
    editor.setDialogs (std::move (dialogs));
    return scripted;
}

// A press and release on a component, as the mouse gives them.
void clickOn (VorristPluginEditor& editor, juce::Component& component)
{
    // The centre is in the component's own coordinates and is converted to the editor's for the
    // press, while the release below uses it unconverted because it goes straight to the
    // component.
    const auto centre = component.getLocalBounds().getCentre();
    auto* hit = EditorTest::clickAt (editor, editor.getLocalPoint (&component, centre));
    // Fails when something else lies over the component's centre. An ASSERT leaves only this
    // helper, so the calling test runs on and has to check for itself that the click had its
    // effect.
    ASSERT_EQ (hit, &component);
    component.mouseUp (EditorTest::makeMouseEvent (component, centre.toFloat()));
    // Lets whatever the click posted run before returning, so that callers can look for the open
    // menu straight away.
    EditorTest::dispatchPendingMessages();
}

struct PresetFolders
{
    PresetFolders()
    {
        // The names are picked for the rules under test. "b" and "A" tell an order that ignores
        // case from a plain one, where "A" and "b" also differ in case, and "pads.v2" shows that a
        // sub-menu's name stops at the dot ("pads").
        folders.write ("user/b.snaps", "{}");
        folders.write ("user/A.snaps", "{}");
        folders.write ("user/more/c.snaps", "{}");
        folders.write ("user/more/deep/d.snaps", "{}");
        folders.write ("user/pads.v2/e.snaps", "{}");
        // The two text files, one with its extension in capitals, are seen only by a pattern that
        // asks for them. With the default pattern the folder "empty" therefore adds no line to the
        // listing.
        folders.write ("user/notes.txt", "notes");
        folders.write ("user/empty/readme.TXT", "read me");
        folders.write ("factory/f.snaps", "{}");
        folders.write ("factory/g/h.snaps", "{}");
    }

    juce::File user() const { return folders.folder.getChildFile ("user"); }
    juce::File factory() const { return folders.folder.getChildFile ("factory"); }

    TestSupport::ScratchFolder folders;
};
} // namespace

TEST (PresetMenu, PresetsAndSubFoldersNumberedDownBothSections)
{
    const PresetFolders files;
    // Ids 1 to 3 belong to the commands, so presets start at 4. A section numbers its own files
    // first, then those of its sub-folders, parent before child: A 4, b 5, c 6, d 7, e 8. The next
    // section carries on at 9 instead of starting again.
    const struct
    {
        const char* what;
        // A default-constructed entry is a section that is off: it gives no separator and uses up
        // no ids, so with only the factory folder on, f gets 4. A folder that is on but missing
        // still gives its separator.
        std::vector<DirAndExt> sections;
        juce::StringArray presets;
    } cases[] {
        { "user and factory",
          { section (files.user()), section (files.factory()) },
          { "--", "4 A", "5 b", "more/6 c", "deep/7 d", "pads/8 e", "--", "9 f", "g/10 h" } },
        { "no sections", { DirAndExt(), DirAndExt() }, {} },
        { "factory only", { DirAndExt(), section (files.factory()) }, { "--", "4 f", "g/5 h" } },
        { "several patterns, case ignored",
          { section (files.user(), "*.TXT; *.snaps") },
          { "--", "4 A", "5 b", "6 notes", "empty/7 readme", "more/8 c", "deep/9 d", "pads/10 e" } },
        { "a missing folder: its separator only", { section (files.user().getChildFile ("gone")) }, { "--" } },
        { "an empty pattern matches nothing", { section (files.user(), " ") }, { "--" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto menu = PresetMenu::build (c.sections);
        // The whole listing is streamed as well, since a wrong id usually shifts all those after
        // it and is easier to see in one line.
        EXPECT_EQ (listed (menu), c.presets) << listed (menu).joinIntoString (", ");

        // The framework menu: the three commands, then the presets' ids in
        // order, each standing for its file.
        juce::Array<int> expectedIds { 1, 2, 3 };

        // Seven files give the ids 4 to 10; without files the loop does not run and the three
        // commands remain.
        for (int id = PresetMenu::firstPresetId; id < PresetMenu::firstPresetId + menu.presetFiles.size(); ++id)
            expectedIds.add (id);

        // Compared in order, so this also shows that no id is repeated and that the sub-menus
        // stand where their numbers say.
        EXPECT_EQ (itemIds (menu.toPopupMenu()), expectedIds);
    }

    // Ids 4 to 10 stand for the seven files here. 5 and 7 are a file of the section itself and one
    // two folders down, 10 is the last. 3 is a command and 11 is one past the end, and both give
    // an empty File.
    const auto menu = PresetMenu::build ({ section (files.user()), section (files.factory()) });
    EXPECT_EQ (menu.getFile (5), files.user().getChildFile ("b.snaps"));
    EXPECT_EQ (menu.getFile (7), files.user().getChildFile ("more/deep/d.snaps"));
    EXPECT_EQ (menu.getFile (10), files.factory().getChildFile ("g/h.snaps"));
    EXPECT_EQ (menu.getFile (3), juce::File());
    EXPECT_EQ (menu.getFile (11), juce::File());
}

TEST (PresetMenu, FolderScanEndsInLinkLoopsAndEightLevelsDown)
{
    const TestSupport::ScratchFolder files;
    const auto user = files.folder.getChildFile ("user");
    juce::String nested = "user";

    // Builds one chain of folders, user/n1/n2 and so on down to n20, with a preset at each level
    // so that no level is left out for being empty. Twenty is well past the limit of eight, so a
    // scan that went too deep would show up as extra names.
    for (int level = 1; level <= 20; ++level)
    {
        nested += "/n" + juce::String (level);
        files.write (nested + "/p" + juce::String (level) + ".snaps", "{}");
    }

    files.write ("user/x/x.snaps", "{}");
    files.write ("user/.old/o.snaps", "{}");
    files.write ("elsewhere/s.snaps", "{}");
    // Link targets are relative to the folder the link is in: "loop" leads back to user itself,
    // "x/up" from x to user, and "shared" to a folder outside user. The first two would make a
    // scan without a check run in circles; the third is a folder not seen before and has to be
    // listed. An empty File means the link could not be made, and the test stops.
    ASSERT_NE (TestSupport::makeLink (user.getChildFile ("loop"), "."), juce::File());
    ASSERT_NE (TestSupport::makeLink (user.getChildFile ("x/up"), ".."), juce::File());
    ASSERT_NE (TestSupport::makeLink (user.getChildFile ("shared"), "../elsewhere"), juce::File());

    const auto menu = PresetMenu::build ({ section (user) });
    // Has to stop the test, because sections[0] is read below.
    ASSERT_EQ (menu.sections.size(), 1u);
    juce::StringArray subMenus;

    for (const auto& subMenu : menu.sections[0].subMenus)
        subMenus.add (subMenu.name);

    // Hidden folders too; every folder once; n9 and deeper are not read.
    EXPECT_EQ (subMenus, (juce::StringArray { ".old", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "shared", "x" }));
    // A depth of 1 gives the direct sub-folders only. "loop" is not among them, as it leads to the
    // folder being scanned.
    EXPECT_EQ (PresetMenu::findSubFolders (user, 1).size(), 4); // .old, n1, shared, x
}

TEST (PresetMenuLook, SeparatorsItemsAndColumns)
{
    // All four colours are set here, so the expected pixels below do not depend on the look's own
    // defaults.
    VorristPresetButton::PopupMenuLookAndFeel look;
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff112233));
    look.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff202080));
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    // Background: the menu colour, no outline.
    const auto background = DrawingTest::drawInto (
        20, 20, [&] (juce::Graphics& g) { look.drawPopupMenuBackgroundWithOptions (g, 20, 20, {}); });
    // The corner is where an outline would show; the middle pixel shows that the fill is the same
    // colour.
    EXPECT_EQ (background.getPixelAt (0, 0).getARGB(), 0xff112233u);
    EXPECT_EQ (background.getPixelAt (10, 10).getARGB(), 0xff112233u);

    // A 10-pixel separator: dark row 4, light row 5, 5 pixels in at either end.
    const auto separator = DrawingTest::drawInto (60, 10, [&] (juce::Graphics& g)
                                                  { look.drawPopupMenuItem (g, { 0, 0, 60, 10 }, true, true, false, false,
                                                                            false, {}, {}, nullptr, nullptr); });
    // Black at 0x33 (20 %) over a transparent image. With a width of 60 and 5 pixels left free at
    // either end, the line runs from x = 5 to x = 54.
    EXPECT_EQ (separator.getPixelAt (5, 4).getARGB(), 0x33000000u);
    EXPECT_EQ (separator.getPixelAt (54, 4).getARGB(), 0x33000000u);
    EXPECT_EQ (separator.getPixelAt (5, 5).getARGB(), 0x66ffffffu);
    EXPECT_EQ (separator.getPixelAt (54, 5).getARGB(), 0x66ffffffu);

    // The pixels just outside the lines: one to the left of the dark row, one to the right of the
    // light row, and the rows right above and below the pair.
    for (const auto& blank : { juce::Point<int> (4, 4), juce::Point<int> (55, 5), juce::Point<int> (30, 3),
                               juce::Point<int> (30, 6) })
        EXPECT_EQ (separator.getPixelAt (blank.x, blank.y).getAlpha(), 0) << blank.toString();

    // Items: the highlight fill is opaque whether or not the item is active;
    // an inactive item's text is drawn at 0.3.
    const auto drawItem = [&] (bool active, bool highlighted, bool ticked, bool subMenu, const juce::Colour* colour)
    {
        // Wide letters with solid strokes, so that some pixels take the full text colour and not
        // just a softened edge of it. The brightness limits below rely on that.
        return DrawingTest::drawInto (140, 24, [&] (juce::Graphics& g)
                                      { look.drawPopupMenuItem (g, { 0, 0, 140, 24 }, false, active, highlighted,
                                                                ticked, subMenu, "MMMW", {}, nullptr, colour); });
    };
    // Lies between the icon column, which ends at x = 17, and the arrow column, which starts at
    // 125, so neither a tick nor an arrow is measured as text.
    const auto textArea = juce::Rectangle<int> (18, 1, 100, 22);
    const auto brightest = [&] (const juce::Image& image)
    {
        // Red alone serves as the brightness: the highlight fill has 0x20 of it and white text
        // 0xff, so the largest value found belongs to the text.
        int most = 0;

        for (int y = textArea.getY(); y < textArea.getBottom(); ++y)
            for (int x = textArea.getX(); x < textArea.getRight(); ++x)
                most = juce::jmax (most, static_cast<int> (image.getPixelAt (x, y).getRed()));

        return most;
    };

    const auto activeHighlighted = drawItem (true, true, false, false, nullptr);
    const auto inactiveHighlighted = drawItem (false, true, false, false, nullptr);
    DrawingTest::keepSnapshot (inactiveHighlighted, "preset-menu-inactive-item");
    EXPECT_EQ (activeHighlighted.getPixelAt (1, 1).getARGB(), 0xff202080u);
    EXPECT_EQ (inactiveHighlighted.getPixelAt (1, 1).getARGB(), 0xff202080u);
    EXPECT_EQ (inactiveHighlighted.getPixelAt (0, 0).getAlpha(), 0); // one pixel in
    EXPECT_GT (brightest (activeHighlighted), 230);
    // White at 0.3 over 0x20: about 0x62 at most.
    EXPECT_GT (brightest (inactiveHighlighted), 0x40);
    // 0.3 x 255 + 0.7 x 32 is about 99, or roughly 0x62. The lower limit of 0x40 rules out text
    // that has vanished into the fill (0x20), and this upper one rules out text drawn at full
    // strength, which passes 230 above.
    EXPECT_LT (brightest (inactiveHighlighted), 0x6a);

    // A given text colour draws unhighlighted items only.
    const auto red = juce::Colour (0xffff0000);
    // The same red is given to both items. With the highlight on, the text has to fall back to the
    // highlighted text colour, so no red may be left.
    const auto ownColour = drawItem (true, false, false, false, &red);
    const auto ownColourHighlighted = drawItem (true, true, false, false, &red);
    EXPECT_GT (DrawingTest::countPixels (ownColour, DrawingTest::isMostlyRed), 0);
    EXPECT_EQ (DrawingTest::countPixels (ownColourHighlighted, DrawingTest::isMostlyRed), 0);

    // The icon column is kept: the text starts at the same x with a tick.
    const auto seen = [] (juce::Colour c) { return c.getAlpha() > 100; };
    // The two items differ only in the tick, so any difference in where their text begins must
    // come from the icon column.
    const auto plain = drawItem (true, false, false, false, nullptr);
    const auto ticked = drawItem (true, false, true, false, nullptr);
    const auto iconColumn = juce::Rectangle<int> (0, 0, 17, 24);
    EXPECT_TRUE (DrawingTest::areaWhere (plain, iconColumn, seen).isEmpty());
    EXPECT_FALSE (DrawingTest::areaWhere (ticked, iconColumn, seen).isEmpty());
    // areaWhere gives the bounds of the visible pixels, so its x is the left edge of the first
    // letter as drawn.
    EXPECT_EQ (DrawingTest::areaWhere (plain, textArea, seen).getX(), DrawingTest::areaWhere (ticked, textArea, seen).getX());
    EXPECT_GE (DrawingTest::areaWhere (plain, textArea, seen).getX(), iconColumn.getRight());

    // A sub-menu's arrow at the right end.
    const auto arrowColumn = juce::Rectangle<int> (125, 0, 15, 24);
    EXPECT_TRUE (DrawingTest::areaWhere (plain, arrowColumn, seen).isEmpty());
    // Same item as `plain` apart from the sub-menu flag, so whatever appears in these last 15
    // pixels is the arrow.
    EXPECT_FALSE (DrawingTest::areaWhere (drawItem (true, false, false, true, nullptr), arrowColumn, seen).isEmpty());

    // Columns: 10 pixels apart; a dashed green line only in menus shown for
    // a target component, which the preset menu never names.
    juce::Component target;
    // The options hold only a pointer to `target`, which must therefore outlive them. It is never
    // shown; naming it is enough to switch the line on.
    const auto forTarget = juce::PopupMenu::Options().withTargetComponent (&target);
    EXPECT_EQ (look.getPopupMenuColumnSeparatorWidthWithOptions ({}), 10);
    EXPECT_EQ (look.getPopupMenuColumnSeparatorWidthWithOptions (forTarget), 10);
    // Ten pixels wide, the same as the column gap checked above, and tall enough for several
    // dashes.
    const auto drawColumns = [&] (const juce::PopupMenu::Options& options)
    {
        return DrawingTest::drawInto (10, 40, [&] (juce::Graphics& g)
                                      { look.drawPopupMenuColumnSeparatorWithOptions (g, { 0, 0, 10, 40 }, options); });
    };
    EXPECT_TRUE (DrawingTest::isBlank (drawColumns ({})));
    const auto dashed = drawColumns (forTarget);
    // Rows 2 and 12 fall on dashes and row 7 in the gap between them. x = 5 is the middle of the
    // gap between columns, while x = 1 shows that the line does not fill it.
    EXPECT_EQ (dashed.getPixelAt (5, 2).getARGB(), 0xff48a448u);
    EXPECT_EQ (dashed.getPixelAt (5, 7).getAlpha(), 0);
    EXPECT_EQ (dashed.getPixelAt (5, 12).getARGB(), 0xff48a448u);
    EXPECT_EQ (dashed.getPixelAt (1, 2).getAlpha(), 0);
}

TEST (PresetButtonWidget, FoldersAndCaptionFromTheLine)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // " *.fxp " loses its outer spaces, and a pattern that is not given becomes "*.snaps". Giving
    // an identifier is what turns a section on: factoryFolder with an empty folder means the
    // document's own folder ("."), while leaving factoryFolder out keeps it undefined.
    const struct
    {
        const char* identifiers;
        juce::String userDir; // relative to the document's folder unless absolute; "" off
        juce::String userExt;
        juce::String factoryDir;
        juce::String factoryExt;
    } cases[] {
        { "", "", "*.snaps", "", "*.snaps" },
        { "userFolder(\"presets\")", "presets", "*.snaps", "", "*.snaps" },
        { "userFolder(\"../up\", \" *.fxp \") factoryFolder(\"/opt/presets\", \"*.a;*.b\")", "../up", "*.fxp",
          "/opt/presets", "*.a;*.b" },
        { "userFolder(\"#USER_HOME_DIRECTORY/mine\")", home.getChildFile ("mine").getFullPathName(), "*.snaps", "",
          "*.snaps" },
        { "factoryFolder(\"\", \"*.x\")", "", "*.snaps", ".", "*.x" },
    };

    // The same expectations hold for both kinds of form, so a legacy form must not read its
    // folders in another way.
    for (const auto* formStyle : { "", " style(\"legacy\")" })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.identifiers) + formStyle);
            const LoadedDocument loaded ("form size(200, 100)" + juce::String (formStyle)
                                         + "\npresetbutton bounds(10, 10, 80, 30) channel(\"pb\") "
                                         + c.identifiers);
            auto editor = loaded.openStandardEditor();
            auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
            ASSERT_NE (button, nullptr);

            const auto expectedDir = [&] (const juce::String& dir)
            {
                // getChildFile returns an absolute path as it is and resolves ".." in a relative
                // one, so one expression covers "presets", "../up" and "/opt/presets".
                return dir.isEmpty() ? PresetMenu::undefinedFolder
                                     : loaded.folder.folder.getChildFile (dir).getFullPathName();
            };
            EXPECT_EQ (button->getUserFolder().dir, expectedDir (c.userDir));
            EXPECT_EQ (button->getUserFolder().ext, c.userExt);
            EXPECT_EQ (button->getFactoryFolder().dir, expectedDir (c.factoryDir));
            EXPECT_EQ (button->getFactoryFolder().ext, c.factoryExt);
        }
    }

    // The tree keeps the folder with its macro expanded.
    const LoadedDocument loaded ("presetbutton bounds(10, 10, 80, 30) channel(\"pb\") "
                                 "userFolder(\"#USER_HOME_DIRECTORY/mine\", \"*.snaps\")");
    auto editor = loaded.openStandardEditor();
    // The property is an array with the folder as its first element. Only the macro is replaced
    // there.
    EXPECT_EQ (W::getProperty (loaded.findWidget ("pb"), ids::userFolder)[0].toString(),
               home.getFullPathName() + "/mine");

    // The caption: `text` (its "\n" escapes broken), the name of the preset
    // file `value` names, or the value itself. Nothing is recalled.
    const struct
    {
        const char* value;
        const char* caption;
    } captions[] {
        { "", "Two\nlines" },
        { "Keys.snaps", "Keys" },
        { "presets/Pad.snaps", "Pad" },
        { "missing.snaps", "missing.snaps" },
        { "just words", "just words" },
    };

    for (const auto& c : captions)
    {
        SCOPED_TRACE (c.value);
        const LoadedDocument withValue ("rslider bounds(100, 10, 60, 60) channel(\"knob\") range(0, 1, 0.5)\n"
                                        "presetbutton bounds(10, 10, 80, 30) channel(\"pb\") text(\"Two\\nlines\") value(\""
                                        + juce::String (c.value) + "\")");
        // Both files are written before the editor opens, since the caption depends on whether the
        // file is there.
        withValue.folder.write ("Keys.snaps", presetText ("Keys", 0.1));
        withValue.folder.write ("presets/Pad.snaps", presetText ("Pad", 0.1));
        auto built = withValue.openStandardEditor();
        auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*built, "pb");
        ASSERT_NE (button, nullptr);
        // A recall would come as deferred work. Without this call the check on the knob would pass
        // even if a recall were still waiting.
        EditorTest::runPendingWork (*built);
        EXPECT_EQ (button->getButtonText(), c.caption);
        // Both presets hold 0.1, so a knob still at 0.5 proves that neither was applied.
        EXPECT_FLOAT_EQ (W::getNumProp (withValue.findWidget ("knob"), ids::value), 0.5f);
    }
}

TEST (PresetButtonWidget, MenuChoicesThroughTheStoreAndTheDialogs)
{
    const LoadedDocument loaded ("rslider bounds(100, 10, 60, 60) channel(\"knob\") range(0, 1, 0.5)\n"
                                 "presetbutton bounds(10, 10, 80, 30) channel(\"pb\") userFolder(\"presets\", \"*.snaps\")");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    loaded.folder.write ("presets/A.snaps", presetText ("A", 0.1));
    const auto b = loaded.folder.write ("presets/b.snaps", presetText ("b", 0.3)).getFullPathName();
    // Saved onto a preset file that is there already.
    const auto saved = loaded.folder.write ("presets/new.snaps", "{}").getFullPathName();
    auto editor = loaded.openStandardEditor();
    auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
    ASSERT_NE (button, nullptr);
    auto& scripted = scriptDialogs (*editor);
    StoreCalls store;
    store.installOn (*button);
    // Read afresh at each call, because the value changes several times in this test.
    const auto value = [&] { return W::getStringProp (loaded.findWidget ("pb"), ids::value); };

    // Fixes the ids used below: 5 is b. "new" is listed too, since its file exists before anything
    // is saved to it.
    ASSERT_EQ (listed (button->listPresets()), (juce::StringArray { "--", "4 A", "5 b", "6 new" }));

    // "Save" before any preset was chosen stores nothing.
    button->handleMenuResult (PresetMenu::saveId);
    // Without a chosen preset there is no file to save to, so neither the store nor the channel
    // may be touched.
    EXPECT_TRUE (store.saves.isEmpty());
    EXPECT_EQ (loaded.getString ("pb"), "");

    // A preset chosen: sent, set as `value` and recalled once (its own
    // `value` does not recall it a second time, over what the host may have
    // set since); chosen again, the value stays and it is recalled once more.
    button->handleMenuResult (5);
    // Checked before any deferred work has run: a menu choice sends the path, sets the value and
    // recalls the preset within the call itself.
    EXPECT_EQ (loaded.getString ("pb"), b);
    EXPECT_EQ (value(), b);
    EXPECT_EQ (store.recalls, (juce::StringArray { "b " + b }));
    // The choice also changed `value` in the tree, and a changed value is normally answered by a
    // deferred recall. This gives that recall the chance to happen, so the unchanged list shows
    // that the button recognises its own change.
    EditorTest::runPendingWork (*editor);
    EXPECT_EQ (store.recalls, (juce::StringArray { "b " + b }));
    EXPECT_EQ (button->getCurrentPresetFile().getFullPathName(), b);

    button->handleMenuResult (5);
    EditorTest::runPendingWork (*editor);
    // The value did not change this time, so the second recall comes from the choice itself and
    // not from the tree.
    EXPECT_EQ (store.recalls.size(), 2);

    // Dismissed: nothing.
    button->handleMenuResult (0);
    EditorTest::runPendingWork (*editor);
    EXPECT_EQ (store.recalls.size(), 2);
    EXPECT_TRUE (store.saves.isEmpty());
    EXPECT_TRUE (scripted.calls.empty());

    // "Save" stores in the file last chosen.
    loaded.processor->writeWidgetStringChannel ("pb", "");
    button->handleMenuResult (PresetMenu::saveId);
    EXPECT_EQ (store.saves, (juce::StringArray { "b " + b }));
    EXPECT_EQ (loaded.getString ("pb"), b);

    // "Save As": a save dialog in the user's folder; the file saved is sent,
    // becomes `value` and so is recalled; "Save" still goes to b.
    scripted.answers.push_back (ScriptedDialogs::choose (saved));
    // The dialog is answered while this call runs, so the scripted answer has to be queued
    // beforehand.
    button->handleMenuResult (PresetMenu::saveAsId);
    // One dialog and no more, although the chosen file already exists.
    ASSERT_EQ (scripted.calls.size(), 1u);
    EXPECT_EQ (scripted.calls[0].kind, "chooseFile");
    EXPECT_EQ (scripted.calls[0].title, "Save as");
    EXPECT_EQ (scripted.calls[0].request.flags, 134);
    EXPECT_EQ (scripted.calls[0].request.startFolder, loaded.folder.folder.getChildFile ("presets"));
    EXPECT_EQ (scripted.calls[0].request.patterns, "*.snaps");
    EXPECT_EQ (store.saves, (juce::StringArray { "b " + b, "new " + saved }));
    EXPECT_EQ (loaded.getString ("pb"), saved);
    EXPECT_EQ (value(), saved);
    // After "Save As" the recall goes by way of the changed `value` and is deferred, unlike a
    // choice from the menu, which recalls at once.
    EditorTest::runPendingWork (*editor);
    EXPECT_EQ (store.recalls.getReference (store.recalls.size() - 1), "new " + saved);

    // "Save As" does not alter which preset counts as chosen. That is still b, although `value`
    // now names the new file.
    button->handleMenuResult (PresetMenu::saveId);
    EXPECT_EQ (store.saves.getReference (store.saves.size() - 1), "b " + b);

    // A cancelled dialog changes nothing.
    const auto savesBefore = store.saves.size();
    scripted.answers.push_back (ScriptedDialogs::cancel());
    button->handleMenuResult (PresetMenu::saveAsId);
    EXPECT_EQ (store.saves.size(), savesBefore);
    EXPECT_EQ (value(), saved);
}

TEST (PresetButtonWidget, SaveAsWithTheProcessorsStore)
{
    const LoadedDocument loaded ("rslider bounds(100, 10, 60, 60) channel(\"knob\") range(0, 1, 0.5)\n"
                                 "presetbutton bounds(10, 10, 80, 30) channel(\"pb\") userFolder(\"presets\")");
    // An existing file whose content is not a preset file. The text must come through the refused
    // save unchanged.
    const auto notes = loaded.folder.write ("presets/notes.txt", "my notes");
    auto editor = loaded.openStandardEditor();
    auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
    ASSERT_NE (button, nullptr);
    auto& scripted = scriptDialogs (*editor);

    // Onto a file that holds no presets: the store refuses, the file stays
    // as it was, the user is told once, `value` is kept.
    scripted.answers.push_back (ScriptedDialogs::choose (notes.getFullPathName()));
    // A second answer, for the message that follows the file dialog.
    scripted.answers.push_back (ScriptedDialogs::yes());
    button->handleMenuResult (PresetMenu::saveAsId);
    EditorTest::runPendingWork (*editor);
    EXPECT_EQ (notes.loadFileAsString(), "my notes");
    // The file dialog and one message. The message is read by index below, so the test has to stop
    // if it is not there.
    ASSERT_EQ (scripted.calls.size(), 2u);
    EXPECT_EQ (scripted.calls[1].kind, "tell");
    EXPECT_TRUE (scripted.calls[1].message.contains ("not saved")) << scripted.calls[1].message;
    // A refused save sets neither `value` nor the channel, so nothing points at a file that holds
    // no preset.
    EXPECT_EQ (W::getStringProp (loaded.findWidget ("pb"), ids::value), "");
    EXPECT_EQ (loaded.getString ("pb"), "");

    // Onto a new file: the widget values are stored under the file's name;
    // chosen later from the menu, they come back.
    ASSERT_TRUE (loaded.processor->writeWidgetChannel ("knob", 0.25));
    const auto mine = loaded.folder.folder.getChildFile ("presets/Mine.snaps");
    scripted.answers.push_back (ScriptedDialogs::choose (mine.getFullPathName()));
    button->handleMenuResult (PresetMenu::saveAsId);
    EditorTest::runPendingWork (*editor);
    ASSERT_TRUE (mine.existsAsFile());
    // The preset is named after the file without folder or extension: presets/Mine.snaps holds
    // "Mine".
    EXPECT_EQ (VorristPluginProcessor::getPresetNames (mine), (juce::StringArray { "Mine" }));
    // Two calls from the refused save and one file dialog now; a fourth would mean that this save
    // was reported as failed.
    EXPECT_EQ (scripted.calls.size(), 3u);

    // The knob is moved away in the channel and in the tree, so the 0.25 expected below can only
    // come from the stored file.
    ASSERT_TRUE (loaded.processor->writeWidgetChannel ("knob", 0.9));
    loaded.setWidgetProperty ("knob", ids::value, 0.9);
    // notes.txt lies in the same folder but does not match the default pattern, so the new preset
    // gets the first id.
    ASSERT_EQ (listed (button->listPresets()), (juce::StringArray { "--", "4 Mine" }));
    button->handleMenuResult (4);
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.25f);
    EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "Mine");
}

TEST (PresetButtonWidget, ValueFromTheTreeRecallsOnlyPresetFiles)
{
    // The two effects are independent. A caption needs presetNameAsText to be exactly 1, as 0, 0.5
    // and 2 all leave "Preset". A recall needs a value that names an existing preset file, so "0"
    // with "@" recalls without changing the caption. A bare "b.snaps" is looked up in the
    // document's folder.
    const struct
    {
        const char* presetNameAsText;
        juce::String value; // "@" stands for the preset file's path
        const char* caption;
        bool recalled;
    } cases[] {
        { "1", "x", "x", false },
        { "1", "@", "b", true },
        { "1", "b.snaps", "b", true },
        { "1", "", "Preset", false }, // no change: nothing to tell
        { "0", "@", "Preset", true },
        { "0.5", "x", "Preset", false },
        { "2", "x", "Preset", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.presetNameAsText) + " " + c.value);
        const LoadedDocument loaded ("presetbutton bounds(10, 10, 80, 30) channel(\"pb\") presetNameAsText("
                                     + juce::String (c.presetNameAsText) + ")");
        const auto preset = loaded.folder.write ("b.snaps", presetText ("b", 0.3));
        auto editor = loaded.openStandardEditor();
        auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
        ASSERT_NE (button, nullptr);
        StoreCalls store;
        // Installed before the value changes, so that the recall is recorded and not carried out
        // by the processor.
        store.installOn (*button);

        // As the orchestra or a restored state sets it: under the lock, the
        // file read afterwards.
        loaded.setWidgetProperty ("pb", ids::value, c.value == "@" ? preset.getFullPathName() : c.value);
        // The change is only noted at this point; the file is looked at once the pending work
        // runs.
        EXPECT_TRUE (store.recalls.isEmpty());
        EditorTest::runPendingWork (*editor);

        EXPECT_EQ (button->getButtonText(), c.caption);
        EXPECT_EQ (store.recalls, c.recalled ? juce::StringArray { "b " + preset.getFullPathName() } : juce::StringArray());
        // A value that comes from the tree is not sent back to the channel, and it does not count
        // as a chosen preset either. Only a choice from the menu does both.
        EXPECT_EQ (loaded.getString ("pb"), "");
        EXPECT_EQ (button->getCurrentPresetFile(), juce::File());
    }
}

TEST (PresetButtonWidget, CaptionFollowsTextAndKeepsThePresetName)
{
    const LoadedDocument loaded ("presetbutton bounds(10, 10, 80, 30) channel(\"pb\") text(\"Presets\") "
                                 "presetNameAsText(1) userFolder(\"presets\")");
    loaded.folder.write ("presets/b.snaps", presetText ("b", 0.3));
    auto editor = loaded.openStandardEditor();
    auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
    ASSERT_NE (button, nullptr);
    ASSERT_EQ (listed (button->listPresets()), (juce::StringArray { "--", "4 b" }));

    button->handleMenuResult (4);
    // No pending work is run first: after a menu choice the caption changes within the call.
    EXPECT_EQ (button->getButtonText(), "b");

    // Another property leaves the preset's name shown; a new `text` shows at
    // once.
    loaded.setWidgetProperty ("pb", ids::colour, "ff00ff00");
    EXPECT_EQ (button->getButtonText(), "b");
    // Shows that the change really reached the button, so the caption was kept and not merely left
    // behind by an update that never came.
    EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff00ff00));
    // The tree holds a backslash and an "n" as two characters. They turn into a line break only
    // when the caption is shown.
    loaded.setWidgetProperty ("pb", ids::text, "Sounds\\nhere");
    EXPECT_EQ (button->getButtonText(), "Sounds\nhere");
}

TEST (PresetButtonWidget, PresetFolderShownWithoutAShell)
{
    // Each of the first two names is an ordinary folder name, but a shell would run the command
    // inside it and leave a file called "x". Only an existing user folder is opened: a missing
    // one, a factory folder or no folder at all starts nothing.
    const struct
    {
        const char* identifiers;
        const char* shown; // below the document's folder; nothing when null
    } cases[] {
        { "userFolder(\"$(touch x)\")", "$(touch x)" },
        { "userFolder(\"it's `touch x`\")", "it's `touch x`" },
        { "userFolder(\"missing\")", nullptr },
        { "factoryFolder(\"factory\")", nullptr },
        { "", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.identifiers);
        const LoadedDocument loaded ("presetbutton bounds(10, 10, 80, 30) channel(\"pb\") " + juce::String (c.identifiers));

        // All three folders are made in every case, so the factory folder is passed over although
        // it exists, and "missing" is the one name that has no folder.
        for (const auto* folder : { "$(touch x)", "it's `touch x`", "factory" })
            loaded.folder.folder.getChildFile (folder).createDirectory();

        auto editor = loaded.openStandardEditor();
        auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
        ASSERT_NE (button, nullptr);
        std::vector<juce::StringArray> started;
        // Records the program and its arguments instead of starting it, and returns true as a
        // successful start would. `started` is held by reference and must be there whenever the
        // launcher is used.
        button->getLauncher().setStartFunction ([&started] (const juce::String& program, const juce::StringArray& arguments)
                                                {
                                                    juce::StringArray argv { program };
                                                    argv.addArray (arguments);
                                                    started.push_back (argv);
                                                    return true;
                                                });

        button->handleMenuResult (PresetMenu::presetFolderId);

        if (c.shown == nullptr)
        {
            EXPECT_TRUE (started.empty());
        }
        else
        {
            ASSERT_EQ (started.size(), 1u);
            // The path has to arrive as one argument with its quotes, spaces and signs untouched;
            // two elements in all mean that it was neither split nor wrapped in a command line.
            EXPECT_EQ (started[0], (juce::StringArray { "xdg-open",
                                                        loaded.folder.folder.getChildFile (c.shown).getFullPathName() }));
        }

        // A command run from the name would leave "x" in its working folder, so both the
        // document's folder and the test's own are checked.
        EXPECT_FALSE (loaded.folder.folder.getChildFile ("x").exists());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
    }
}

// The acceptance document: a preset button and the knob its presets set.
TEST (PresetButtonWidget, EditorFromADocumentDrivenWithMouseAndKeys)
{
    const LoadedDocument loaded ("form size(300, 200)\n"
                                 "presetbutton bounds(10, 10, 100, 30) userFolder(\"presets\", \"*.snaps\") "
                                 "channel(\"pb\") text(\"Presets\") backgroundColour(20, 60, 20)\n"
                                 "rslider bounds(200, 10, 60, 60) channel(\"knob\") range(0, 1, 0.5)");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    const auto alpha = loaded.folder.write ("presets/Alpha.snaps", presetText ("Alpha", 0.2));
    loaded.folder.write ("presets/Beta.snaps", presetText ("Beta", 0.7));
    loaded.folder.write ("presets/more/Gamma.snaps", presetText ("Gamma", 0.9));
    // Declared before the editor, so it is destroyed after it.
    const ClosesMenus closesMenus;

    auto editor = loaded.openStandardEditor();
    auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Presets");
    DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "preset-button");

    // A click shows the menu, drawn in the line's menu colours.
    clickOn (*editor, *button);
    // The open menu is the modal component, which is how the test gets hold of a window the button
    // does not hand out.
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (button->isMenuOpen());
    const auto menuImage = menu->createComponentSnapshot (menu->getLocalBounds());
    DrawingTest::keepSnapshot (menuImage, "preset-button-menu");
    // 20, 60, 20 is 0x14, 0x3c, 0x14. The pixel lies near the lower left corner, clear of the
    // items' text.
    EXPECT_EQ (menuImage.getPixelAt (2, menuImage.getHeight() - 2).getARGB(), 0xff143c14u);

    // Four Downs pass Save, Save As and Preset Folder to the first preset.
    for (int i = 0; i < 4; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    // The first preset is Alpha, with id 4; the separator before it is not a stop for the Down
    // key. Return closes the menu, but the choice arrives as a message, so the messages are
    // dispatched first and the work they cause is run after that.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EditorTest::dispatchPendingMessages();
    EditorTest::runPendingWork (*editor);
    EXPECT_FALSE (button->isMenuOpen());
    EXPECT_EQ (loaded.getString ("pb"), alpha.getFullPathName());
    // 0.2 is Alpha's value. All three presets differ from each other and from the starting 0.5, so
    // a wrong choice would show here.
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.2f);
    EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "Alpha");

    // The editor closed while the menu is open: the menu goes, no choice
    // arrives.
    loaded.setWidgetProperty ("knob", ids::value, 0.6);
    clickOn (*editor, *button);
    // Fetched again, because the first menu is gone and the old pointer must not be used.
    menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    // Highlights an item, so the menu is closed with a choice half made.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // Destroys the button while its menu is open. From here on `button` and `menu` must not be
    // used; dispatching the messages afterwards would deliver a late result to the deleted button
    // if the menu still sent one.
    editor.reset();
    EditorTest::dispatchPendingMessages();
    // 0.6 is in none of the presets, so the knob would move if one were recalled.
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.6f);
}

TEST (PresetButtonWidget, TheHighlightedItemIsReadableInTheDefaultColours)
{
    const LoadedDocument loaded ("form size(300, 200)\n"
                                 "presetbutton bounds(10, 10, 100, 30) channel(\"pb\")");
    const ClosesMenus closesMenus;
    auto editor = loaded.openStandardEditor();
    auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
    ASSERT_NE (button, nullptr);

    // The function opens the menu and returns it, or null if none is open. The helper takes the
    // picture with an item highlighted and gives back nothing if that fails.
    const auto snapshot = EditorTest::snapshotOfHighlightedMenu ([&]
    {
        clickOn (*editor, *button);
        return juce::Component::getCurrentlyModalComponent();
    });
    ASSERT_TRUE (snapshot.has_value()) << "the menu did not open";
    const auto& image = *snapshot;
    DrawingTest::keepSnapshot (image, "preset-button-menu-highlight");
    // Read from the widget and not written out here, so the test follows the default highlight
    // colour if that changes.
    const auto highlight = juce::Colour::fromString (W::getStringProp (loaded.findWidget ("pb"), ids::highlighteditemcolour));
    EXPECT_GT (DrawingTest::countInkOn (image, highlight), 20) << "no readable text on the highlight";
}

TEST (PresetButtonWidget, FlatStyleAndLegacyForms)
{
    // `fontStyle` styles the button's own copy of the editor's font.
    {
        // In a block of its own, so this editor is gone before the legacy form below is opened.
        // The label comes after the button in the document and would turn bold if the button had
        // changed the shared font.
        const LoadedDocument loaded ("form size(200, 100)\n"
                                     "presetbutton bounds(10, 10, 80, 30) channel(\"pb\") style(\"flat\") fontStyle(\"bold\")\n"
                                     "label bounds(10, 50, 80, 20) channel(\"after\") text(\"after\") fontStyle(\"plain\")");
        auto editor = loaded.openStandardEditor();
        auto* button = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "pb");
        ASSERT_NE (button, nullptr);
        // Compared by address: the button must use its own flat look, not one that is merely
        // similar.
        EXPECT_EQ (&button->getLookAndFeel(), &button->getFlatLookAndFeel());
        EXPECT_TRUE (button->getFlatLookAndFeel().customFont.isBold());
        EXPECT_FALSE (editor->customFont.isBold());
        auto* label = EditorTest::findWidgetOf<VorristLabel> (*editor, "after");
        ASSERT_NE (label, nullptr);
        // Drawn before its font is read, so a font taken on while painting would be noticed too.
        label->createComponentSnapshot (label->getLocalBounds());
        EXPECT_FALSE (label->getFont().isBold());
        DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "preset-button-flat");
    }

    // A legacy form: the editor's drawing style, and folders read as in any
    // other form. Without folders the menu opens at once: no section is on,
    // so no folder (the working folder least of all) is listed.
    const LoadedDocument loaded ("form size(200, 100) style(\"legacy\")\n"
                                 "presetbutton bounds(10, 10, 80, 30) channel(\"plain\") style(\"flat\")\n"
                                 "presetbutton bounds(10, 50, 80, 30) channel(\"listed\") userFolder(\"presets\")");
    loaded.folder.write ("presets/One.snaps", presetText ("One", 0.1));
    const ClosesMenus closesMenus;
    auto editor = loaded.openStandardEditor();
    auto* plain = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "plain");
    auto* listed = EditorTest::findWidgetOf<VorristPresetButton> (*editor, "listed");
    ASSERT_TRUE (plain != nullptr && listed != nullptr);
    // style("flat") on the widget has no effect in a legacy form.
    EXPECT_NE (&plain->getLookAndFeel(), &plain->getFlatLookAndFeel());

    clickOn (*editor, *plain);
    ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE (plain->getMenu().sections.empty());
    EXPECT_TRUE (plain->getMenu().presetFiles.isEmpty());
    // The first menu has to be gone before the rest of the test; the dispatch lets its dismissal
    // finish.
    juce::PopupMenu::dismissAllActiveMenus();
    EditorTest::dispatchPendingMessages();

    // The local pointer `listed` hides the helper function of that name, so the function needs the
    // leading "::".
    EXPECT_EQ (::listed (listed->listPresets()), (juce::StringArray { "--", "4 One" }));
}
