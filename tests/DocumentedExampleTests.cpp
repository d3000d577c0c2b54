// The examples of docs/widgets.md (its fenced blocks), each copied into a
// document of its own and opened in the editor: they look and behave as the
// text around them says. Every example has its check here, found by the
// heading of the section that holds it.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"

#include "VorristButton.h"
#include "VorristCheckbox.h"
#include "VorristInfoButton.h"
#include "VorristRangeSlider.h"
#include "VorristSignalDisplay.h"
#include "VorristSlider.h"

#include <cmath>
#include <functional>
#include <map>

namespace
{
namespace ids = VorristIdentifierIds;
using EditorTest::LoadedDocument;

struct Example
{
    juce::String section; // the heading above it, without the #s
    juce::String lines;
};

// The fenced blocks of the page, with the heading each stands under; lines
// indented under a list item lose that indentation.
std::vector<Example> examplesOf (const juce::File& page)
{
    std::vector<Example> examples;
    juce::String section;
    bool inside = false;

    for (const auto& line : juce::StringArray::fromLines (page.loadFileAsString()))
    {
        const auto trimmed = line.trim();

        if (! inside && line.startsWithChar ('#'))
            section = line.trimCharactersAtStart ("#").trim();
        else if (trimmed.startsWith ("```"))
        {
            inside = ! inside;

            if (inside)
                examples.push_back ({ section, {} });
        }
        else if (inside)
            examples.back().lines << trimmed << "\n";
    }

    return examples;
}

// The contrast ratio of two opaque colours, 1 to 21.
double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const auto v = channel / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

template <typename Widget>
Widget* widgetNamed (const VorristPluginEditor& editor, const juce::String& name)
{
    for (auto* widget : editor.getWidgets())
        if (widget->getName() == name)
            return dynamic_cast<Widget*> (widget);

    return nullptr;
}

juce::Colour colourOf (const LoadedDocument& loaded, const juce::String& name, const juce::Identifier& property)
{
    return juce::Colour::fromString (WidgetData::getStringProp (loaded.findWidget (name), property));
}

// A document of the example's lines and the instrument, with its editor
// open. A fragment goes under a form coloured as the first example's.
struct Opened
{
    Opened (const Example& example, const juce::String& instrument)
        : loaded ((example.lines.startsWith ("form") ? juce::String() : juce::String ("form size(400, 200) colour(40, 44, 52)\n")) + example.lines,
                  instrument),
          editor (loaded.openStandardEditor())
    {
    }

    juce::Image snapshot (const juce::String& name) const
    {
        auto image = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, "documented-" + name);
        return image;
    }

    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
};

const juce::String silentInstrument { "instr 1\nendin" };

// The page's first example: a knob captioned "Amount", readable on its
// form, that sets the channel "amount" and turns when the orchestra writes
// 0.8 into it.
void checkTheKnob (const Example& example)
{
    Opened opened (example, "instr 1\nkAmount init 0.8\nif chnget:k(\"write\") == 1 then\nchnset kAmount, \"amount\"\nendif\nendin");
    ASSERT_EQ (opened.loaded.processor->inspect().compileResult(), 0);
    auto* knob = widgetNamed<VorristSlider> (*opened.editor, "amount");
    ASSERT_NE (knob, nullptr);

    // The caption is drawn in its colour below the knob, which stands out
    // from the form.
    const auto image = opened.snapshot ("knob");
    const auto form = image.getPixelAt (image.getWidth() - 5, image.getHeight() - 5);
    const auto caption = colourOf (opened.loaded, "amount", ids::textcolour);
    const auto band = knob->getBounds().withTop (knob->getBottom() - 18);
    EXPECT_GE (DrawingTest::countPixels (image.getClippedImage (band),
                                         [caption] (juce::Colour c) { return DrawingTest::near (c, caption, 16); }),
               10)
        << "the caption in " << DrawingTest::describe (caption);
    EXPECT_GE (contrastRatio (caption, form), 4.5) << DrawingTest::describe (caption) << " on " << DrawingTest::describe (form);

    // Turned in the editor: the orchestra reads it.
    knob->getSlider().setValue (0.3, juce::sendNotificationSync);
    EditorTest::dispatchPendingMessages();
    EXPECT_NEAR (opened.loaded.getControl ("amount"), 0.3, 1e-6);

    // Written by the orchestra: the knob turns.
    opened.loaded.processor->prepareToPlay (44100.0, 256);
    opened.loaded.processor->inspect().engine()->SetControlChannel ("write", 1.0);
    EngineTest::runSilentBlocks (*opened.loaded.processor, 20, 256);
    opened.loaded.processor->getChannelDataFromCsound();
    EditorTest::dispatchPendingMessages();
    EXPECT_NEAR (knob->getSlider().getValue(), 0.8, 1e-6);
}

// Range sliders: with a postfix the bubble names both values, with a popup
// text it shows that text; valueTextBox(1) shows no value boxes.
void checkTheRangeSliders (const Example& example)
{
    Opened opened (example, silentInstrument);
    const std::map<juce::String, juce::String> bubbles { { "low", "low: 200.00 Hz\nhigh: 800.00 Hz" }, { "from", "Band" } };

    for (const auto& [name, text] : bubbles)
    {
        auto* range = widgetNamed<VorristRangeSlider> (*opened.editor, name);
        ASSERT_NE (range, nullptr) << name;
        auto& slider = range->getSlider();
        slider.mouseEnter (EditorTest::makeMouseEvent (slider, slider.getLocalBounds().getCentre().toFloat()));
        EXPECT_EQ (range->getBubbleText(), text) << name;
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox) << name;
    }

    opened.snapshot ("range");
}

// The button's faces off and on, and the info button's, in the colours
// given; text light on both.
void checkTheButtons (const Example& example)
{
    Opened opened (example, silentInstrument);
    auto* button = widgetNamed<VorristButton> (*opened.editor, "go");
    ASSERT_NE (button, nullptr);
    VorristInfoButton* info = nullptr;

    for (auto* widget : opened.editor->getWidgets())
        if (auto* found = dynamic_cast<VorristInfoButton*> (widget))
            info = found;

    ASSERT_NE (info, nullptr);

    const juce::Colour grey (50, 50, 60), red (200, 60, 60), light (230, 230, 230);
    const auto face = [] (const juce::Image& image, const juce::Component& widget)
    { return image.getPixelAt (widget.getX() + 5, widget.getBounds().getCentreY()); };
    const auto hasText = [] (const juce::Image& image, const juce::Component& widget, juce::Colour text)
    {
        return DrawingTest::countPixels (image.getClippedImage (widget.getBounds().reduced (4)),
                                         [text] (juce::Colour c) { return DrawingTest::near (c, text, 40); })
               > 5;
    };

    auto image = opened.snapshot ("buttons-off");
    EXPECT_TRUE (DrawingTest::near (face (image, *button), grey, 12)) << DrawingTest::describe (face (image, *button));
    EXPECT_TRUE (DrawingTest::near (face (image, *info), grey, 12)) << DrawingTest::describe (face (image, *info));
    EXPECT_TRUE (hasText (image, *button, light));
    EXPECT_TRUE (hasText (image, *info, light));

    button->triggerClick();
    EditorTest::dispatchPendingMessages();
    EXPECT_TRUE (button->getToggleState());
    image = opened.snapshot ("buttons-on");
    EXPECT_TRUE (DrawingTest::near (face (image, *button), red, 40)) << DrawingTest::describe (face (image, *button));
    EXPECT_TRUE (hasText (image, *button, juce::Colours::white));
}

// Two ticked check boxes: the default box is a rounded square, filled to
// near its corners; shape("circle") gives a round one, empty at its
// corners.
void checkTheCheckBoxes (const Example& example)
{
    Opened opened (example, silentInstrument);
    const auto image = opened.snapshot ("checkboxes");

    for (const auto& [name, square] : std::map<juce::String, bool> { { "on", true }, { "round", false } })
    {
        auto* box = widgetNamed<VorristCheckbox> (*opened.editor, name);
        ASSERT_NE (box, nullptr) << name;
        const auto area = box->getBounds().withWidth (box->getHeight());
        const auto green = [] (juce::Colour c) { return c.getGreen() > 120 && c.getRed() < 100 && c.getBlue() < 100; };
        EXPECT_TRUE (green (image.getPixelAt (area.getCentreX(), area.getCentreY()))) << name << " is ticked";
        EXPECT_EQ (green (image.getPixelAt (area.getX() + 3, area.getY() + 3)), square) << name << " at its corner";
    }
}

// A meter at 0.9 lights 81 of the 90 pixels inside its outline; its
// rounded frame shows at the empty end's corners.
void checkTheMeter (const Example& example)
{
    Opened opened (example, silentInstrument);
    auto* meter = widgetNamed<juce::Component> (*opened.editor, "level");
    ASSERT_NE (meter, nullptr);
    const auto image = opened.snapshot ("meter");
    const auto bounds = meter->getBounds();
    const auto lit = [] (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 60 && c.getBlue() < 60; };
    EXPECT_EQ (DrawingTest::countPixels (image.getClippedImage (bounds.withY (bounds.getCentreY()).withHeight (1)), lit), 81);

    const juce::Colour frame (90, 90, 90);
    const auto corner = image.getPixelAt (bounds.getRight() - 6, bounds.getY() + 5);
    EXPECT_TRUE (DrawingTest::near (corner, frame, 40)) << DrawingTest::describe (corner);
    EXPECT_TRUE (DrawingTest::near (image.getPixelAt (bounds.getRight() - 8, bounds.getCentreY()), juce::Colour (20, 20, 20), 12));
}

// An fftdisplay is a signal display with its zoom buttons.
void checkTheFftDisplay (const Example& example)
{
    Opened opened (example, silentInstrument);
    VorristSignalDisplay* display = nullptr;

    for (auto* widget : opened.editor->getWidgets())
        if (auto* found = dynamic_cast<VorristSignalDisplay*> (widget))
            display = found;

    ASSERT_NE (display, nullptr);
    EXPECT_TRUE (display->getZoomInButton().isVisible());
    EXPECT_TRUE (display->getZoomOutButton().isVisible());
    opened.snapshot ("fftdisplay");
}
} // namespace

TEST (DocumentedExamples, EachLooksAndBehavesAsThePageSays)
{
    const std::map<juce::String, std::function<void (const Example&)>> checks {
        { "Widget reference", checkTheKnob },
        { "hrange, vrange", checkTheRangeSliders },
        { "button", checkTheButtons },
        { "checkbox", checkTheCheckBoxes },
        { "signaldisplay", checkTheFftDisplay },
        { "hmeter, vmeter", checkTheMeter },
    };

    const auto examples = examplesOf (juce::File (VORRIST_SOURCE_DIR).getChildFile ("docs/widgets.md"));
    ASSERT_FALSE (examples.empty());

    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.section + ":\n" + example.lines);
        const auto check = checks.find (example.section);
        ASSERT_NE (check, checks.end()) << "an example without a check";
        check->second (example);
    }
}
