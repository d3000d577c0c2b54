/*
 * Checks how widget lines that name files, folders, images, value affixes and SVG markup end up as
 * properties of a widget tree. Most tests hand rows to expectCases: a widget type, properties set
 * beforehand, the line to parse and the expected description of the tree. There, quotes mark text,
 * i and d mark integer and floating-point numbers, and void marks a property without a value.
 * Properties appear in the order they were first set, so an expected string also pins the order of
 * writes.
 */
#include "WidgetLineTestHelpers.h"

using namespace WidgetLineTest;
namespace ids = VorristIdentifierIds;

TEST (WidgetLineFiles, PrefixesAndFolders)
{
    // The popup affixes turn the two characters \n or \t into a real newline or tab, the value
    // affixes drop them, and other escapes such as \x and \N stay as written. A piece after a
    // comma keeps the blank that follows the comma, so " Mine" arrives with two.
    expectCases ({
        { "hslider", {}, R"(valuePostfix(" Hz"))", "valuePostfix=[' Hz']" },
        { "hslider", {}, R"(popupPrefix("a\nb"))", "popupPrefix=['a\nb']" },
        { "hslider", {}, R"(valuePrefix("a\nb"))", "valuePrefix=['ab']" },
        { "hslider", {}, R"(popupPostfix("a\tb"))", "popupPostfix=['a\tb']" },
        { "hslider", {}, R"(valuePostfix("a\tb"))", "valuePostfix=['ab']" },
        { "hslider", {}, R"(valuePrefix("a\xb", "c\N"))", R"(valuePrefix=['a\xb', ' c\N'])" },
        { "hslider", {}, "valuePrefix()", "valuePrefix=void" },
        { "presetbutton", {}, R"(userFolder("Presets", " Mine") factoryFolder("Factory"))",
          "userFolder=['Presets', '  Mine']; factoryFolder=['Factory']" },
        { "presetbutton", {}, "userFolder()", "userFolder=void" },
    });
}

TEST (WidgetLineFiles, Populate)
{
    const Presets listPresets { { "currentDir", "Old" }, { "ignoreLastOpenedDir", 0 }, { "text", array ({ "a" }) } };

    // A combobox given a file pattern has its text emptied, while a listbox keeps it; a blank
    // pattern or an empty call leaves the combobox text alone. Folder and flag are written when
    // their piece is present, so populate("*.wav") keeps the currentDir and flag set beforehand.
    expectCases ({
        { "combobox", { { "text", array ({ "a", "b" }) } }, R"(populate("*.wav", "Samples", 1))",
          "text=''; populate=['*.wav', 'Samples', '1']; fileType='*.wav'; currentDir='Samples'; ignoreLastOpenedDir=i1" },
        { "listbox", listPresets, R"(populate("*.wav", "Samples", 1))",
          "currentDir='Samples'; ignoreLastOpenedDir=i1; text=['a']; populate=['*.wav', 'Samples', '1']; fileType='*.wav'" },
        { "listbox", listPresets, R"(populate("*.wav"))",
          "currentDir='Old'; ignoreLastOpenedDir=i0; text=['a']; populate=['*.wav']; fileType='*.wav'" },
        { "combobox", { { "text", array ({ "a" }) } }, R"(populate(" ", "Samples"))",
          "text=['a']; populate=['', 'Samples']; fileType=''; currentDir='Samples'" },
        { "combobox", {}, R"(populate("*.wav;*.aif"))", "populate=['*.wav;*.aif']; fileType='*.wav;*.aif'; text=''" },
        { "combobox", {}, "populate()", "populate=void; fileType=''" },
    });
}

TEST (WidgetLineFiles, FilmStripsAndImages)
{
    // Missing filmstrip numbers become empty text, not zero. For a checkbox "OnOff" selects the
    // off image, and a button accepts "on" in lower case. The last three types store nothing.
    expectCases ({
        { "rslider", {}, R"(filmstrip("knob.png"))",
          "filmStripImage='knob.png'; filmStripFrames=''; filmStripRemoveFrom1=''; filmStripRemoveFrom2=''" },
        { "rslider", {}, R"(filmstrip("knob.png", 64, 1, 2))",
          "filmStripImage='knob.png'; filmStripFrames='64'; filmStripRemoveFrom1='1'; filmStripRemoveFrom2='2'" },
        { "rslider", {}, R"(imgFile("Background", "bg.png"))", "imgsliderbg='bg.png'" },
        { "hslider", {}, R"(imgFile("Slider", "thumb.png"))", "imgslider='thumb.png'" },
        { "checkbox", {}, R"(imgFile("On", "on.png"))", "imgbuttonon='on.png'" },
        { "checkbox", {}, R"(imgFile("Off", "off.png"))", "imgbuttonoff='off.png'" },
        { "checkbox", {}, R"(imgFile("Over", "over.png"))", "imgbuttonover='over.png'" },
        { "checkbox", {}, R"(imgFile("OnOff", "x.png"))", "imgbuttonoff='x.png'" },
        { "button", {}, R"(imgFile("on", "on.png"))", "imgbuttonon='on.png'" },
        { "groupbox", {}, R"(imgFile("Background", "panel.png"))", "imggroupbox='panel.png'" },
        { "groupbox", {}, R"(imgFile("panel.png"))", "imggroupbox='panel.png'" },
        { "label", {}, R"(imgFile("Background", "bg.png"))", "" },
        { "image", {}, R"(imgFile("Background", "bg.png"))", "" },
        { "combobox", {}, R"(imgFile("Background", "bg.png"))", "" },
    });
}

TEST (WidgetLineFiles, ImportsAndBundles)
{
    expectCases ({
        { "form", {}, R"(import("a.plant", " b.plant "))", "importfiles=['a.plant', 'b.plant']" },
        { "form", {}, R"(bundle("a.plant", " b.plant "))", "bundle=['a.plant', 'b.plant']" },
        { "form", {}, "import()", "importfiles=void" },
    });

    auto tree = makeWidget ("form");
    // Called directly with a name that is neither import nor bundle, addFiles writes nothing.
    WidgetData::addFiles ({ "x" }, tree, "other");
    EXPECT_EQ (describeProperties (tree), "");
}

TEST (WidgetLineFiles, SvgMarkupSurvivesTheParser)
{
    // The markup holds commas, parentheses, a semicolon and its own double quotes. Counted one by
    // one from the outer quote, those quotes would leave rotate(45) and the semicolon outside
    // quoted text, where they could end the item or start a comment.
    const juce::String path (R"svg(<path d="M 0,0 L 10,10 C 20,20 30,30 40,40" transform="rotate(45)" style="fill:red;stroke:blue" />)svg");

    struct Case
    {
        juce::String line;
        juce::String expected;
    };

    const Case cases[] = {
        { "image svgElement(\"" + path + "\") channel(\"pic\")", "svgElement='" + path + "'; channel=['pic']; name='pic'" },
        { "image channel(\"pic\") svgElement(" + path + ")", "channel=['pic']; name='pic'; svgElement='" + path + "'" },
        { "image svgElement( \"<g>a, b</g>\" )", "svgElement='<g>a, b</g>'" },
    };

    for (const auto& c : cases)
    {
        auto tree = makeWidget ("image");
        WidgetData::setCustomWidgetState (tree, c.line);
        EXPECT_EQ (describeProperties (tree), c.expected) << c.line;
    }

    // The raw text must equal the markup exactly, and the channel item after it must still be
    // found.
    const auto items = WidgetData::getSetofIdentifiersAndParameters ("svgElement(\"" + path + "\") channel(\"pic\")");
    EXPECT_EQ (items.names, juce::StringArray ({ "svgElement", "channel" }));
    EXPECT_EQ (items.rawArgumentTexts[0], path);
}
