// What every widget class built by the plug-in's factory shares: its place
// in front when built last, `toFront` written back to 0, `active` turning it
// off and on, a `value` from the tree that goes no further than the display,
// property changes reaching the common handling, and trees that outlive the
// editor. Run under the AddressSanitizer build too: a widget that leaves a
// listener behind is a use after free there.

#include "EditorTestHelpers.h"
#include "VorristEncoder.h"
#include "VorristFileButton.h"
#include "VorristGenTable.h"
#include "VorristButton.h"
#include "VorristCheckbox.h"
#include "VorristComboBox.h"
#include "VorristCsoundConsole.h"
#include "VorristEventSequencer.h"
#include "VorristGroupBox.h"
#include "VorristImage.h"
#include "VorristInfoButton.h"
#include "VorristKeyboardDisplay.h"
#include "VorristLabel.h"
#include "VorristListBox.h"
#include "VorristMeter.h"
#include "VorristNumberSlider.h"
#include "VorristOptionButton.h"
#include "VorristPath.h"
#include "VorristPresetButton.h"
#include "VorristRackWidgets.h"
#include "VorristRangeSlider.h"
#include "VorristSignalDisplay.h"
#include "VorristSlider.h"
#include "VorristSoundfiler.h"
#include "VorristTextBox.h"
#include "VorristTextEditor.h"
#include "VorristXYPad.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

template <typename Widget>
bool builtAs (const juce::Component* widget)
{
    return dynamic_cast<const Widget*> (widget) != nullptr;
}

// The rows fall into groups, each run by a test of its own.
enum class Kind
{
    decorationsAndTexts,
    continuousControls,
    buttonsAndChoices,
    engineDisplays,
    presetsListsAndFiles
};

struct ProtocolRow
{
    Kind kind;
    // A widget line without bounds or channel: the test adds them.
    const char* line;
    bool (*isExpectedClass) (const juce::Component*);
    // The widget's channel holds text.
    bool stringChannel = false;
    // `active(0)` leaves it usable.
    bool alwaysEnabled = false;
    // An editor builds only the first of its type.
    bool onePerEditor = false;
};

// One row per widget class (per type word where several share a class).
const ProtocolRow rows[] {
    { Kind::decorationsAndTexts, "path points(0, 0, 30, 30) colour(255, 0, 0)", builtAs<VorristPath> },
    { Kind::decorationsAndTexts, "screw", builtAs<VorristScrew> },
    { Kind::decorationsAndTexts, "cvinput", builtAs<VorristPort> },
    { Kind::decorationsAndTexts, "cvoutput", builtAs<VorristPort> },
    { Kind::decorationsAndTexts, "light colour(255, 0, 0)", builtAs<VorristLight> },
    { Kind::decorationsAndTexts, "label text(\"Label\")", builtAs<VorristLabel> },
    { Kind::decorationsAndTexts, "groupbox text(\"Group\")", builtAs<VorristGroupBox> },
    { Kind::decorationsAndTexts, "image colour(255, 0, 0)", builtAs<VorristImage> },
    { Kind::decorationsAndTexts, "line colour(255, 0, 0)", builtAs<VorristImage> },
    { Kind::decorationsAndTexts, "textbox colour(255, 0, 0)", builtAs<VorristTextBox> },
    { Kind::continuousControls, "texteditor text(\"kept\")", builtAs<VorristTextEditor>, true },
    { Kind::continuousControls, "nslider range(0, 1, 0.5)", builtAs<VorristNumberSlider> },
    { Kind::continuousControls, "encoder range(0, 1, 0.1, 1, 0.2)", builtAs<VorristEncoder> },
    { Kind::continuousControls, "hrange range(0, 1, 0.2:0.6)", builtAs<VorristRangeSlider> },
    { Kind::continuousControls, "vrange range(0, 1, 0.2:0.6)", builtAs<VorristRangeSlider> },
    { Kind::continuousControls, "rslider range(0, 1, 0.5)", builtAs<VorristSlider> },
    { Kind::continuousControls, "hslider range(0, 1, 0.5)", builtAs<VorristSlider> },
    { Kind::continuousControls, "vslider range(0, 1, 0.5)", builtAs<VorristSlider> },
    { Kind::buttonsAndChoices, "button text(\"Off\", \"On\")", builtAs<VorristButton> },
    { Kind::buttonsAndChoices, "checkbox text(\"Box\")", builtAs<VorristCheckbox> },
    { Kind::buttonsAndChoices, "optionbutton text(\"A\", \"B\")", builtAs<VorristOptionButton> },
    { Kind::buttonsAndChoices, "infobutton text(\"Help\") file(\"help.html\")", builtAs<VorristInfoButton> },
    // The playable keyboard has no row: an editor builds one keyboard only.
    { Kind::buttonsAndChoices, "keyboarddisplay keyPressed(60)", builtAs<VorristKeyboardDisplay> },
    // update(0): a value from the tree only shows (with 1 the host hears it).
    { Kind::buttonsAndChoices, "combobox text(\"a\", \"b\") update(0)", builtAs<VorristComboBox> },
    { Kind::continuousControls, "xypad rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)", builtAs<VorristXYPad> },
    { Kind::engineDisplays, "eventsequencer matrixSize(4, 2)", builtAs<VorristEventSequencer>, false, true },
    { Kind::engineDisplays, "hmeter", builtAs<VorristMeter> },
    { Kind::engineDisplays, "vmeter", builtAs<VorristMeter> },
    { Kind::engineDisplays, "csoundoutput", builtAs<VorristCsoundConsole>, false, false, true },
    { Kind::engineDisplays, "signaldisplay signalVariable(\"asig\") displayType(\"waveform\")", builtAs<VorristSignalDisplay> },
    { Kind::engineDisplays, "soundfiler", builtAs<VorristSoundfiler> },
    { Kind::presetsListsAndFiles, "presetbutton text(\"Presets\")", builtAs<VorristPresetButton>, true },
    { Kind::presetsListsAndFiles, "listbox text(\"a\", \"b\")", builtAs<VorristListBox> },
    // A button of the file modes sends its `file` on every change of its tree.
    { Kind::presetsListsAndFiles, "filebutton mode(\"snapshot\")", builtAs<VorristFileButton>, true },
    { Kind::engineDisplays, "gentable tableNumber(1) active(1)", builtAs<VorristGenTable> },
};

// Counts what the processor would tell the host of its parameters.
struct ParameterChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++changes; }

    int changes = 0;
};

// Every property change of one tree other than those of `expected`.
struct TreeWrites : juce::ValueTree::Listener
{
    TreeWrites (juce::ValueTree watched, juce::Identifier expectedId) : tree (std::move (watched)), expected (expectedId)
    {
        tree.addListener (this);
    }

    ~TreeWrites() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override
    {
        if (identifier != expected)
            others.add (identifier.toString());
    }

    juce::ValueTree tree;
    juce::Identifier expected;
    juce::StringArray others;
};

juce::Array<float> parameterValues (juce::AudioProcessor& processor)
{
    juce::Array<float> values;

    for (auto* parameter : processor.getParameters())
        values.add (parameter->getValue());

    return values;
}
void checkEachWidgetClassOf (Kind kind)
{
    for (const auto& row : rows)
    {
        if (row.kind != kind)
            continue;

        SCOPED_TRACE (row.line);
        const juce::String line (row.line);
        // The knob gives the processor a host parameter of its own.
        const LoadedDocument loaded ("form size(200, 200)\n"
                                     "rslider bounds(150, 150, 40, 40) channel(\"knob\") range(0, 1, 0.3)\n"
                                     + line + " bounds(10, 10, 40, 40) channel(\"first\")\n"
                                     + line + " bounds(20, 20, 40, 40) channel(\"second\") active(0)");
        ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
        ASSERT_FALSE (loaded.processor->getParameters().isEmpty());
        const auto firstTree = loaded.processor->getWidgetTree().getChild (2);
        const auto secondTree = loaded.processor->getWidgetTree().getChild (3);

        auto editor = loaded.openStandardEditor();
        auto* first = EditorTest::findWidgetOf<juce::Component> (*editor, W::getStringProp (firstTree, ids::name));
        auto* second = EditorTest::findWidgetOf<juce::Component> (*editor, W::getStringProp (secondTree, ids::name));
        ASSERT_NE (first, nullptr);

        if (row.onePerEditor)
        {
            // The second gets no view; the first plays its part below.
            EXPECT_EQ (second, nullptr);
            second = first;
            loaded.setWidgetProperty (first->getName(), ids::active, 0);
        }

        ASSERT_NE (second, nullptr);

        EXPECT_TRUE (row.isExpectedClass (first));
        EXPECT_TRUE (row.isExpectedClass (second));

        // Built: `toFront` written back, the last one built in front.
        EXPECT_TRUE (firstTree.hasProperty (ids::tofront));
        EXPECT_EQ (W::getNumProp (firstTree, ids::tofront), 0.0f);
        EXPECT_EQ (W::getNumProp (secondTree, ids::tofront), 0.0f);
        auto* parent = first->getParentComponent();
        ASSERT_NE (parent, nullptr);
        EXPECT_EQ (parent->getIndexOfChildComponent (second), parent->getNumChildComponents() - 1);

        loaded.setWidgetProperty (first->getName(), ids::tofront, 1);
        EXPECT_EQ (parent->getIndexOfChildComponent (first), parent->getNumChildComponents() - 1);
        EXPECT_EQ (W::getNumProp (firstTree, ids::tofront), 0.0f);

        // `active(0)` builds it disabled; 1 enables it.
        if (! row.onePerEditor)
        {
            EXPECT_TRUE (first->isEnabled());
        }

        EXPECT_EQ (second->isEnabled(), row.alwaysEnabled);
        loaded.setWidgetProperty (second->getName(), ids::active, 1);
        EXPECT_TRUE (second->isEnabled());

        // Any other property runs the common handling: the stored bounds
        // come back, `bounds` moves the widget.
        first->setBounds (0, 0, 5, 5);
        loaded.setWidgetProperty (first->getName(), ids::popuptext, "moved back");
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (10, 10, 40, 40));
        loaded.setWidgetProperty (first->getName(), ids::bounds, juce::Array<juce::var> { 30, 35, 25, 15 });
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (30, 35, 25, 15));

        // A value from the tree goes no further than the widget's display:
        // no channel write, no parameter change, nothing written back.
        if (row.stringChannel)
            ASSERT_TRUE (loaded.processor->writeWidgetStringChannel ("first", "written"));
        else
            ASSERT_TRUE (loaded.processor->writeWidgetChannel ("first", 0.25));

        const auto parametersBefore = parameterValues (*loaded.processor);
        ParameterChanges hostSees;
        loaded.processor->addListener (&hostSees);

        {
            TreeWrites writes (firstTree, ids::value);

            for (const auto value : { 0.0, 0.73, 1.0 })
                loaded.setWidgetProperty (first->getName(), ids::value, value);

            EXPECT_TRUE (writes.others.isEmpty()) << writes.others.joinIntoString (", ");
        }

        loaded.processor->removeListener (&hostSees);
        if (row.stringChannel)
            EXPECT_EQ (loaded.getString ("first"), "written");
        else
            EXPECT_EQ (loaded.getControl ("first"), 0.25);
        EXPECT_EQ (hostSees.changes, 0);
        EXPECT_EQ (parameterValues (*loaded.processor), parametersBefore);

        // Once the editor is gone, tree changes reach no widget: nothing
        // writes `toFront` back any more.
        juce::StringArray names { first->getName(), second->getName() };
        names.removeDuplicates (false);
        editor.reset();

        for (const auto& name : names)
        {
            const auto tree = loaded.findWidget (name);
            loaded.setWidgetProperty (name, ids::tofront, 1);
            loaded.setWidgetProperty (name, ids::value, 0.5);
            loaded.setWidgetProperty (name, ids::visible, 0);
            loaded.setWidgetProperty (name, ids::colour, "ff00ff00");
            loaded.setWidgetProperty (name, ids::points, juce::Array<juce::var> { 1, 2, 3, 4 });
            loaded.setWidgetProperty (name, ids::bounds, juce::Array<juce::var> { 1, 2, 3, 4 });
            EXPECT_EQ (W::getNumProp (tree, ids::tofront), 1.0f);
        }
    }
}
} // namespace

TEST (WidgetProtocol, DecorationsAndTextsFollowTheCommonProtocol)
{
    checkEachWidgetClassOf (Kind::decorationsAndTexts);
}

TEST (WidgetProtocol, ContinuousControlsFollowTheCommonProtocol)
{
    checkEachWidgetClassOf (Kind::continuousControls);
}

TEST (WidgetProtocol, ButtonsAndChoicesFollowTheCommonProtocol)
{
    checkEachWidgetClassOf (Kind::buttonsAndChoices);
}

TEST (WidgetProtocol, EngineDisplaysFollowTheCommonProtocol)
{
    checkEachWidgetClassOf (Kind::engineDisplays);
}

TEST (WidgetProtocol, PresetsListsAndFilesFollowTheCommonProtocol)
{
    checkEachWidgetClassOf (Kind::presetsListsAndFiles);
}
