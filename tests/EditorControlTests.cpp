// The editor's control listeners: buttons, check boxes, option buttons,
// combo boxes (the zoom combo box too), sliders, range sliders and XY pads
// setting their host parameters, with the host's gestures.

#include "EditorTestHelpers.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::ControlWidget;
using EditorTest::LoadedDocument;

// What the host sees of one parameter.
struct HostView : juce::AudioProcessorParameter::Listener
{
    // Registers for as long as the view lives. Declare it after the LoadedDocument it watches:
    // locals are destroyed in reverse order, and the destructor still reaches the parameter
    // through the wrapper.
    explicit HostView (PluginParameter& w) : wrapper (w) { wrapper.hostParameter->addListener (this); }
    ~HostView() override { wrapper.hostParameter->removeListener (this); }

    void parameterValueChanged (int, float) override { ++notified; }
    // The conditional picks the counter itself: true adds to begun, false to ended. Equal counts
    // therefore mean that no gesture is open.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    float value() const { return wrapper.hostParameter->getCurrentValue(); }

    PluginParameter& wrapper;
    int notified = 0;
    int begun = 0;
    int ended = 0;
};

// Framework controls standing in for the widgets, registered as the widget
// classes register the editor.
WidgetFactory makeControlFactory()
{
    WidgetFactory factory;

    // Three widget types share this creator, so the type is read from the tree again to tell them
    // apart.
    factory.add ({ "button", "checkbox", "optionbutton" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 {
                     auto button = std::make_unique<ControlWidget<juce::TextButton>> (tree, editor);
                     const auto type = W::getStringProp (tree, ids::type);
                     // A check box toggles on every click, a button when latched is exactly 1.
                     // With latched(0), latched(2) or an option button the framework leaves the
                     // toggle state alone, and what a click does is up to the editor.
                     button->setClickingTogglesState (type == "checkbox"
                                                      || (type == "button" && WidgetBase::getIntProp (tree, ids::latched) == 1));
                     button->addListener (&editor);
                     return button;
                 });

    factory.add ({ "combobox" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 {
                     auto comboBox = std::make_unique<ControlWidget<juce::ComboBox>> (tree, editor);

                     // Ids start at 1 because JUCE keeps 0 for "nothing selected", so an item's
                     // index is its id less one. Seven items cover the zoom ids 1 to 7 as well as
                     // the six texts of "choice".
                     for (int id = 1; id <= 7; ++id)
                         comboBox->addItem ("item " + juce::String (id), id);

                     comboBox->addListener (&editor);
                     return comboBox;
                 });

    factory.add ({ "hslider" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 {
                     auto slider = std::make_unique<ControlWidget<juce::Slider>> (tree, editor);
                     slider->setSliderStyle (juce::Slider::LinearHorizontal);
                     // Without a text box the track has the whole width, so a mouse position maps
                     // almost directly to a value in the drag test.
                     slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
                     slider->setRange (W::getNumProp (tree, ids::min), W::getNumProp (tree, ids::max));
                     slider->addListener (&editor);
                     return slider;
                 });

    // An XY pad moves two hidden sliders named after it, and owns them.
    struct Pad : ControlWidget<juce::Component>
    {
        using ControlWidget::ControlWidget;
        // A JUCE parent does not delete its children, so this array owns them. As a member of the
        // derived class it goes before the Component base, while the sliders can still leave their
        // parent.
        juce::OwnedArray<juce::Slider> axes;
    };

    factory.add ({ "xypad" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 {
                     auto pad = std::make_unique<Pad> (tree, editor);

                     // The order counts: the x slider becomes child 0 and the y slider child 1,
                     // which is how XYPadSlidersSetBothParameters finds them.
                     for (const auto* suffix : { "_x", "_y" })
                     {
                         // The slider's name is also the id of its parameter, the pad's name with
                         // _x or _y added. The pad must therefore have its name before this loop
                         // runs.
                         auto* axis = pad->axes.add (new juce::Slider (pad->getName() + suffix));
                         axis->setRange (0.0, 1.0);
                         axis->addListener (&editor);
                         // Adds the slider without making it visible. It still tells its listeners
                         // of new values.
                         pad->addChildComponent (axis);
                     }

                     return pad;
                 });

    return factory;
}

// One document serves all the tests here. The latched values 1, 0 and 2 give a toggling button, a
// momentary one and one that sets nothing; "gain" starts at 5 of 0 to 10, "option" on the last of
// its three texts. Changing a range, a size or a start value changes numbers the tests expect.
const juce::String controls =
    "form size(600, 400)\n"
    "hslider bounds(10, 10, 200, 30) channel(\"gain\") range(0, 10, 5)\n"
    "button bounds(10, 50, 80, 30) channel(\"play\") text(\"Off\", \"On\") latched(1)\n"
    "button bounds(100, 50, 80, 30) channel(\"single\") text(\"Only\") latched(1)\n"
    "button bounds(190, 50, 80, 30) channel(\"hold\") latched(0)\n"
    "button bounds(280, 50, 80, 30) channel(\"odd\") latched(2)\n"
    "checkbox bounds(370, 50, 80, 30) channel(\"check\") text(\"No\", \"Yes\")\n"
    "optionbutton bounds(10, 90, 80, 30) channel(\"option\") text(\"a\", \"b\", \"c\") value(2)\n"
    "combobox bounds(100, 90, 80, 30) channel(\"choice\") text(\"1\", \"2\", \"3\", \"4\", \"5\", \"6\")\n"
    "combobox bounds(190, 90, 80, 30) mode(\"resize\") value(3)\n"
    "xypad bounds(10, 170, 100, 100) channel(\"padX\", \"padY\") rangeX(0, 1, 0) rangeY(0, 1, 0)\n"
    "hslider bounds(220, 10, 200, 30) channel(\"quiet\") range(0, 1, 0) automatable(0)";

// The control of the widget on that channel.
template <typename Control>
Control& controlOf (const LoadedDocument& loaded, const VorristPluginEditor& editor, const juce::String& channel)
{
    // Components are known by name and not by channel, so the channel is first turned into a name
    // through the widget tree.
    const auto name = W::getStringProp (LoadingTest::findWidget (loaded.processor->getWidgetTree(), channel), ids::name);

    for (auto* widget : editor.getWidgets())
        if (widget->getName() == name)
            if (auto* control = dynamic_cast<Control*> (widget))
                return *control;

    // ADD_FAILURE notes the failure but does not leave the function, and a reference has to be
    // returned. The static control gives the caller something to work on until the test ends as
    // failed.
    ADD_FAILURE() << "no control for " << channel;
    static Control none;
    return none;
}

PluginParameter& wrapperOf (const LoadedDocument& loaded, const juce::String& parameterId)
{
    // For a widget with one channel the id is its name, as nameOf returns it; an XY pad has two
    // ids, its name with _x and with _y.
    auto* wrapper = loaded.processor->findVorristParameter (parameterId);
    EXPECT_NE (wrapper, nullptr) << parameterId;
    return *wrapper;
}

juce::String nameOf (const LoadedDocument& loaded, const juce::String& channel)
{
    return W::getStringProp (loaded.findWidget (channel), ids::name);
}

// The "gain" slider of an editor of the controls, and what the host sees of it.
struct GainSlider
{
    // The body runs after the members are initialised, so the editor is already open when it is
    // told whether its host is Live.
    explicit GainSlider (bool live)
    {
        editor->hostIsAbletonLive = live;
    }

    // The member order matters three times. Each member is built from those before it; the host
    // view is destroyed first, then the editor, then the document; and the tests unpack the struct
    // with structured bindings, which take the members in this order.
    const LoadedDocument loaded { controls };
    std::unique_ptr<VorristPluginEditor> editor { loaded.openEditor (makeControlFactory()) };
    // Refers into the editor, so it must not be used once a test has reset the editor. The host
    // view stays usable, as its parameter belongs to the processor.
    juce::Slider& slider { controlOf<juce::Slider> (loaded, *editor, "gain") };
    HostView host { wrapperOf (loaded, nameOf (loaded, "gain")) };
};

// Clicks a button as the framework does.
void click (juce::Button& button)
{
    // triggerClick only posts a message. Without the dispatch after it the expectations would run
    // before the click arrived.
    button.triggerClick();
    EditorTest::dispatchPendingMessages();
}
} // namespace

TEST (EditorControls, ButtonsShowTheirTextAndSetTheirParameterInOneGesture)
{
    const LoadedDocument loaded (controls);
    auto editor = loaded.openEditor (makeControlFactory());

    auto& play = controlOf<juce::TextButton> (loaded, *editor, "play");
    HostView host (wrapperOf (loaded, nameOf (loaded, "play")));

    // Each click is one gesture: on, then off again.
    for (const auto on : { true, false })
    {
        // The counters run on through both passes, so each click is judged by what it adds: one
        // gesture begun, one ended, at least one notification.
        const auto gestures = host.begun;
        const auto notified = host.notified;
        click (play);
        EXPECT_EQ (play.getButtonText(), on ? "On" : "Off");
        EXPECT_EQ (host.value(), on ? 1.0f : 0.0f);
        // The value has to reach two places, the host's parameter above and the orchestra's
        // channel here.
        EXPECT_EQ (loaded.getControl ("play"), on ? 1.0 : 0.0);
        EXPECT_EQ (host.begun, gestures + 1);
        EXPECT_EQ (host.ended, host.begun);
        EXPECT_GT (host.notified, notified);
        EXPECT_FALSE (host.wrapper.isChanging);
    }

    // One text: on shows nothing, off the text.
    auto& single = controlOf<juce::TextButton> (loaded, *editor, "single");
    W::setProperty (loaded.findWidget ("single"), ids::text, "Only");
    // The editor hears of each change twice, from the button as its listener and from the direct
    // call below. The text is read after both.
    single.setToggleState (true, juce::sendNotificationSync);
    editor->buttonClicked (&single);
    EXPECT_EQ (single.getButtonText(), "");
    single.setToggleState (false, juce::sendNotificationSync);
    editor->buttonClicked (&single);
    EXPECT_EQ (single.getButtonText(), "Only");

    // A check box sets its parameter on every click; its label does not
    // depend on its state.
    auto& check = controlOf<juce::TextButton> (loaded, *editor, "check");
    // The factory sets no text, so the off text is put on by hand. An editor that wrote the on
    // text "Yes" after the click would then be noticed.
    check.setButtonText ("No");
    click (check);
    EXPECT_EQ (check.getButtonText(), "No");
    EXPECT_EQ (loaded.getControl ("check"), 1.0);

    // A `latched` other than 0 or 1 never sets its parameter.
    auto& odd = controlOf<juce::TextButton> (loaded, *editor, "odd");
    // Switched on without a notification, then passed to both listener methods by hand. Because
    // the button is on, a write by either would show as 1 instead of 0.
    odd.setToggleState (true, juce::dontSendNotification);
    editor->buttonClicked (&odd);
    editor->buttonStateChanged (&odd);
    EXPECT_EQ (loaded.getControl ("odd"), 0.0);
}

TEST (EditorControls, MomentaryButtonIsOnWhileHeld)
{
    const LoadedDocument loaded (controls);
    auto editor = loaded.openEditor (makeControlFactory());
    auto& hold = controlOf<juce::TextButton> (loaded, *editor, "hold");
    HostView host (wrapperOf (loaded, nameOf (loaded, "hold")));
    const auto centre = hold.getLocalBounds().getCentre().toFloat();

    // juce::Button makes its mouse methods protected; through the Component base they are public
    // and still reach the button's own versions.
    auto& component = static_cast<juce::Component&> (hold);
    component.mouseDown (EditorTest::makeMouseEvent (hold, centre));
    EXPECT_TRUE (hold.isDown());
    EXPECT_EQ (loaded.getControl ("hold"), 1.0);
    // How many gestures a press makes is left open, but each must be closed while the button is
    // still held: the gesture covers the write and not the hold.
    const auto pressGestures = host.begun;
    EXPECT_GE (pressGestures, 1);
    EXPECT_EQ (host.begun, host.ended);

    // The empty modifiers mean that no mouse button is held any more, and the position inside the
    // button makes this an ordinary release.
    component.mouseUp (EditorTest::makeMouseEvent (hold, centre, {}));
    EXPECT_EQ (loaded.getControl ("hold"), 0.0);
    EXPECT_GT (host.begun, pressGestures);
    EXPECT_EQ (host.begun, host.ended);
}

TEST (EditorControls, OptionButtonStepsThroughItsTexts)
{
    const LoadedDocument loaded (controls);
    auto editor = loaded.openEditor (makeControlFactory());
    auto& option = controlOf<juce::TextButton> (loaded, *editor, "option");
    HostView host (wrapperOf (loaded, nameOf (loaded, "option")));
    const auto tree = loaded.findWidget ("option");

    struct Case
    {
        float value;
        double next;
    };

    // Three texts give the values 0 to 2, and a click goes one further, wrapping at the end: 2 to
    // 0, 0 to 1, 1 to 2.
    for (const auto& c : { Case { 2.0f, 0.0 }, Case { 0.0f, 1.0 }, Case { 1.0f, 2.0 } })
    {
        // Each case sets its own start value on the widget, so it does not depend on what the
        // click before it left there.
        W::setNumProp (tree, ids::value, c.value);
        const auto begun = host.begun;
        click (option);
        EXPECT_EQ (loaded.getControl ("option"), c.next) << "from " << c.value;
        EXPECT_EQ (host.begun, begun + 1);
        EXPECT_EQ (host.ended, host.begun);
    }

    // The editor leaves the button's own display alone.
    EXPECT_EQ (option.getButtonText(), juce::String());
}

TEST (EditorControls, ComboBoxSetsItsIndexUpToItsRange)
{
    const LoadedDocument loaded (controls);
    auto editor = loaded.openEditor (makeControlFactory());
    auto& choice = controlOf<juce::ComboBox> (loaded, *editor, "choice");
    HostView host (wrapperOf (loaded, nameOf (loaded, "choice")));

    // Six items, of which the widget counts three.
    W::setProperty (loaded.findWidget ("choice"), ids::comborange, 3);

    struct Case
    {
        int index;
        double value;
    };

    // The value is the index plus one, held to the range of 3: index 1 gives 2, index 2 gives 3,
    // index 4 would give 5 and becomes 3, index 0 gives 1.
    for (const auto& c : { Case { 1, 2.0 }, Case { 2, 3.0 }, Case { 4, 3.0 }, Case { 0, 1.0 } })
    {
        choice.setSelectedItemIndex (c.index, juce::sendNotificationSync);
        EXPECT_EQ (loaded.getControl ("choice"), c.value) << "index " << c.index;
    }

    // Each case selects another index than the one before, so there are four changes and four
    // gestures, even though index 4 after index 2 leaves the value at 3.
    EXPECT_EQ (host.begun, 4);
    EXPECT_EQ (host.ended, 4);
}

TEST (EditorControls, ZoomComboBoxScalesTheEditorAndNoParameter)
{
    const LoadedDocument loaded (controls);
    auto editor = loaded.openEditor (makeControlFactory());
    juce::ValueTree zoomTree;

    // The zoom box has no channel in the document, so it is found by its mode. The channel name
    // expected below is given to it by the program.
    for (const auto& widget : loaded.processor->getWidgetTree())
        if (W::getStringProp (widget, ids::mode) == "resize")
            zoomTree = widget;

    ASSERT_EQ (W::getStringProp (zoomTree, ids::channel), "PluginResizerCombBox");
    auto* zoomWidget = editor->getWidgets().getFirst();

    for (auto* widget : editor->getWidgets())
        if (widget->getName() == W::getStringProp (zoomTree, ids::name))
            zoomWidget = widget;

    // A cast to a reference throws std::bad_cast if the widget found is no combo box, which fails
    // the test at this point.
    auto& zoom = dynamic_cast<juce::ComboBox&> (*zoomWidget);

    std::vector<float> before;

    // Takes every parameter's value before the zoom changes; the loop below compares them by
    // position in the same list.
    for (auto* wrapper : loaded.processor->inspect().vorristParameters())
        before.push_back (wrapper->hostParameter->getCurrentValue());

    // This is an id and not an index. Id 4 stands for the scale 1.25, which the processor, the
    // editor's transform and the widget's value must all reflect.
    zoom.setSelectedId (4, juce::sendNotificationSync);

    EXPECT_EQ (loaded.processor->inspect().currentZoomId(), 4);
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 1.25f);
    EXPECT_EQ (W::getNumProp (zoomTree, ids::value), 4.0f);

    for (int i = 0; i < loaded.processor->inspect().vorristParameters().size(); ++i)
        EXPECT_EQ (loaded.processor->inspect().vorristParameters()[i]->hostParameter->getCurrentValue(), before[(size_t) i])
            << loaded.processor->inspect().vorristParameters()[i]->parameterId;

    // A new editor takes the same zoom.
    editor.reset();
    // The zoom id is held by the processor, so it outlasts the editor that set it.
    editor = loaded.openEditor (makeControlFactory());
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 1.25f);
}

TEST (EditorControls, SliderDragIsOneGestureOutsideLive)
{
    GainSlider drag (false);
    auto& [loaded, editor, gain, host] = drag;

    // The document makes the slider 200 wide for 0 to 10, so x = 150 lies near 7.5, above the 5
    // that the last expectation compares with.
    const auto y = static_cast<float> (gain.getHeight() / 2);
    gain.mouseDown (EditorTest::makeMouseEvent (gain, { 20.0f, y }));
    gain.mouseDrag (EditorTest::makeMouseEvent (gain, { 150.0f, y }));
    EXPECT_TRUE (host.wrapper.isChanging);
    gain.mouseUp (EditorTest::makeMouseEvent (gain, { 150.0f, y }, {}));

    EXPECT_EQ (host.begun, 1);
    EXPECT_EQ (host.ended, 1);
    EXPECT_FALSE (host.wrapper.isChanging);
    EXPECT_GT (host.notified, 0);
    // The slider's value on the widget's steps.
    EXPECT_EQ (loaded.getControl ("gain"), host.wrapper.hostParameter->limit (static_cast<float> (gain.getValue())));
    // The tolerance allows for rounding to the parameter's steps and to float.
    EXPECT_NEAR (loaded.getControl ("gain"), gain.getValue(), 1e-3);
    EXPECT_GT (gain.getValue(), 5.0);
}

TEST (EditorControls, SliderGestureStaysOpenUntilTheNextDragInLive)
{
    GainSlider drag (true);
    auto& [loaded, editor, gain, host] = drag;

    // The listener methods are called directly, without a mouse, so no value changes and the
    // gesture counts stand alone.
    editor->sliderDragStarted (&gain);
    editor->sliderDragEnded (&gain);
    EXPECT_EQ (host.begun, 1);
    EXPECT_EQ (host.ended, 0);
    EXPECT_TRUE (host.wrapper.isChanging);

    // A new drag first ends the gesture left open and then begins its own: two begun, one ended.
    editor->sliderDragStarted (&gain);
    EXPECT_EQ (host.begun, 2);
    EXPECT_EQ (host.ended, 1);

    // Closing the editor ends the gesture left open.
    editor.reset();
    EXPECT_EQ (host.ended, 2);
}

TEST (EditorControls, DragEndClosesTheGestureWithoutAnEngine)
{
    GainSlider drag (false);
    auto& [loaded, editor, gain, host] = drag;

    editor->sliderDragStarted (&gain);

    {
        // Audio blocks run under the callback lock, so the engine is taken away while holding it.
        // The block ends before the drag does, so sliderDragEnded runs with the lock free.
        const juce::ScopedLock lock (loaded.processor->getCallbackLock());
        loaded.processor->inspect().removeEngine();
    }

    editor->sliderDragEnded (&gain);
    EXPECT_EQ (host.ended, 1);
    EXPECT_FALSE (host.wrapper.isChanging);
    // The editor keeps its own record of open gestures; it has to agree with the wrapper's flag
    // and the host's count.
    EXPECT_FALSE (editor->isGestureOpen (host.wrapper.parameterId));
}

// (A range slider tells the host of its thumbs itself: RangeSliderWidget.)
TEST (EditorControls, XYPadSlidersSetBothParameters)
{
    const LoadedDocument loaded (controls);
    auto editor = loaded.openEditor (makeControlFactory());
    // In Live a drag would leave its gesture open, so a gesture made by mistake would show in the
    // counts below.
    editor->hostIsAbletonLive = true;

    // The pad's hidden sliders set their values without gestures.
    auto& pad = controlOf<juce::Component> (loaded, *editor, "padX");
    HostView x (wrapperOf (loaded, pad.getName() + "_x"));
    // setValue calls the value listener without a drag start or end, so the editor has to write
    // the parameter outside any gesture.
    dynamic_cast<juce::Slider*> (pad.getChildComponent (0))->setValue (0.25, juce::sendNotificationSync);
    dynamic_cast<juce::Slider*> (pad.getChildComponent (1))->setValue (0.75, juce::sendNotificationSync);

    EXPECT_NEAR (loaded.getControl ("padX"), 0.25, 1e-6);
    EXPECT_NEAR (loaded.getControl ("padY"), 0.75, 1e-6);
    EXPECT_EQ (x.begun, 0);
    EXPECT_GE (x.notified, 1);
}

TEST (EditorControls, NonAutomatableControlsSetTheirChannelWithoutTellingTheHost)
{
    const LoadedDocument loaded (controls);
    auto editor = loaded.openEditor (makeControlFactory());
    auto& quiet = controlOf<juce::Slider> (loaded, *editor, "quiet");
    auto& wrapper = wrapperOf (loaded, quiet.getName());
    // The test rests on this: for a parameter that does tell the host, the expectations below
    // would prove nothing about automatable(0).
    ASSERT_FALSE (wrapper.tellsHost());

    // A whole drag, so that start, change and end all pass through a parameter the host is not
    // told about.
    editor->sliderDragStarted (&quiet);
    quiet.setValue (0.5, juce::sendNotificationSync);
    editor->sliderDragEnded (&quiet);

    EXPECT_EQ (loaded.getControl ("quiet"), 0.5);
    EXPECT_FALSE (editor->isGestureOpen (wrapper.parameterId));
}
