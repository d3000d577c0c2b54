// The plug-in state the host keeps with its project: the exact blob, what
// each kind of widget saves and gets back, names that are no XML names, and
// blobs that are short, foreign, cut or corrupt.

#include "EngineTestHelpers.h"
#include "HostRecorder.h"
#include "LoadingTestHelpers.h"

#include <cstring>

using namespace LoadingTest;
using HostTest::HostRecorder;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
juce::MemoryBlock saveState (VorristPluginProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void restoreState (VorristPluginProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// The XML text of a blob: what lies between its header and its final 0.
juce::String textOf (const juce::MemoryBlock& state)
{
    // Nine bytes is the smallest blob that has the form at all: 4 of magic, 4 of length and the
    // final 0. The text's size comes from the blob and not from the length field, so a wrong
    // length does not show here.
    if (state.getSize() < 9)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, static_cast<int> (state.getSize()) - 9);
}

// A blob in the plug-in's form around any bytes, with a length field of its own.
juce::MemoryBlock makeBlob (const std::string& bytes, juce::int32 length, juce::uint32 magic = 0x21324356)
{
    // The layout is magic, length, bytes, 0, and writeInt stores the low byte first. length is
    // written as given and need not match bytes, so a test can make a blob whose field is negative
    // or too large.
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (static_cast<int> (magic));
    out.writeInt (length);
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    // flush trims the block to the bytes written; the stream's destructor would do so after the
    // return value has been made.
    out.flush();
    return blob;
}

juce::MemoryBlock makeBlob (const std::string& bytes)
{
    return makeBlob (bytes, static_cast<juce::int32> (bytes.size()));
}

juce::var property (VorristPluginProcessor& processor, const juce::String& channel, const juce::Identifier& name)
{
    // A pair is one widget found under its first channel, so both of its values are read with that
    // name: "lo" with minvalue and "lo" with maxvalue.
    return W::getProperty (W::getValueTreeForComponent (processor.getWidgetTree(), channel, true), name);
}

float hostValue (VorristPluginProcessor& processor, const juce::String& parameterId)
{
    // The id must name an existing parameter. The tests ask for parameters with a range of 0 to 1,
    // where the host's scale and the widget's are the same.
    return processor.findVorristParameter (parameterId)->hostParameter->getCurrentValue();
}

double channelValue (VorristPluginProcessor& processor, const juce::String& channel)
{
    return processor.inspect().engine()->GetControlChannel (channel.toRawUTF8());
}

// The order counts: the pair stands between gain and tone, which lets the tests ask whether a
// value that follows "lo" is taken for the pair's second one or left to the next widget.
const juce::String sliders = "form size(400, 300)\n"
                             "rslider channel(\"gain\") range(0, 1, 0.5)\n"
                             "hrange channel(\"lo\", \"hi\") range(0, 1, 0.25:0.75)\n"
                             "rslider channel(\"tone\") range(0, 1, 0.5)";
} // namespace

TEST (PluginState, OneSliderGivesTheExactBlob)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, "rslider channel(\"gain\") range(0, 1, 0.5)");

    const auto state = saveState (*processor);
    const auto* bytes = static_cast<const juce::uint8*> (state.getData());
    // The document has no form line and the state no form attribute. A space, not a line break,
    // separates declaration and element.
    const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VORRIST_PRESETS gain=\"0.5\"/>");

    // An ASSERT, because the lines below read at offsets that depend on this size. Here the text
    // has 68 bytes and the blob 77: 8 of header, the text and the final 0.
    ASSERT_EQ (state.getSize(), static_cast<size_t> (text.getNumBytesAsUTF8()) + 9);
    EXPECT_EQ (std::vector<int> (bytes, bytes + 4), (std::vector<int> { 0x56, 0x43, 0x32, 0x21 }));
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), state.getSize() - 9);
    EXPECT_EQ (textOf (state), text);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);

    // Saving changes nothing, and gives the same blob again.
    EXPECT_EQ (saveState (*processor), state);
}

// Sets values in one processor, saves it, and restores the blob into a second one built from the
// same document. The slider and pair values set by hand differ from the document's starting ones,
// so a value that was not restored shows up.
TEST (PluginState, WidgetValuesRoundTripIntoANewInstance)
{
    ScratchFolder folder;
    LogCapture quiet;
    folder.write ("kick.wav", "RIFF");
    // Some channel names are awkward: "1gain" and "my gain" are no XML names, "vorristJSONData" is
    // also the name of the attribute for the orchestra's data, and "x2" belongs to two widgets.
    const auto document = "form size(400, 300)\n"
                          "texteditor channel(\"words\")\n"
                          "filebutton channel(\"sample\") file(\"kick.wav\") mode(\"file\")\n"
                          "hrange channel(\"lo\", \"hi\") range(0, 1, 0.25:0.75)\n"
                          "xypad channel(\"x\", \"y\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)\n"
                          "combobox mode(\"resize\") text(\"50%\", \"75%\", \"100%\")\n"
                          "combobox channel(\"presets\") fileType(\"*.snaps\")\n"
                          "rslider channel(\"1gain\") range(0, 1, 0.5)\n"
                          "rslider channel(\"my gain\") range(0, 1, 0.5)\n"
                          "rslider channel(\"vorristJSONData\") range(0, 1, 0.5)\n"
                          "checkbox channel(\"x2\") value(0)\n"
                          "rslider channel(\"x2\") range(0, 1, 0.5)";

    auto saved = loadWidgets (folder, document);
    const auto widget = [&saved] (const juce::String& channel)
    { return W::getValueTreeForComponent (saved->getWidgetTree(), channel, true); };

    const auto words = juce::String::fromUTF8 ("a \"quoted\" <tag> & caf\xc3\xa9\nsecond line");
    const std::string json = R"({"a":"<b> \"c\" & d","n":[1,2]})";

    // As the text editor sets its text: into its tree and its channel.
    W::setProperty (widget ("words"), ids::text, words);
    ASSERT_TRUE (saved->writeWidgetStringChannel ("words", words));

    // As a widget sets a number: into its tree and its channel.
    const auto show = [&] (const juce::String& widgetChannel, const juce::Identifier& property,
                           const juce::String& channel, float value)
    {
        // The first argument finds the widget and the third names the channel: for "hi" the pair
        // is found as "lo", its maxvalue is set and the number goes to "hi". Both places are
        // needed, because a save can carry channel values into the widgets and would then bring
        // back the old number.
        W::setNumProp (widget (widgetChannel), property, value);
        saved->writeWidgetChannel (channel, value);
    };

    show ("lo", ids::minvalue, "lo", 0.2f);
    show ("lo", ids::maxvalue, "hi", 0.8f);
    show ("x", ids::valuex, "x", 0.1f);
    show ("x", ids::valuey, "y", 0.9f);
    show ("PluginResizerCombBox", ids::value, "PluginResizerCombBox", 3.0f);
    show ("1gain", ids::value, "1gain", 0.125f);
    show ("my gain", ids::value, "my gain", 0.375f);
    show ("vorristJSONData", ids::value, "vorristJSONData", 0.625f);
    show ("x2", ids::value, "x2", 0.75f);
    // The preset name goes to the processor and not to the "presets" widget; that the restored
    // widget holds "Soft" shows the save takes it from here.
    saved->inspect().currentPresetName() = "Soft";
    saved->inspect().orchestraStateData().set (json);

    const auto state = saveState (*saved);
    const auto text = textOf (state);

    // The text is XML every reader takes, and the two widgets on "x2" give
    // one attribute with the later one's value.
    const auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr) << text;
    EXPECT_EQ (element->getStringAttribute ("sample"), folder.folder.getChildFile ("kick.wav").getFullPathName());
    // Equal first and last positions mean there is no second occurrence, which matters because XML
    // forbids two attributes of the same name on one element. The next check rules out that there
    // is none.
    EXPECT_EQ (text.indexOf ("x2="), text.lastIndexOf ("x2="));
    EXPECT_EQ (element->getStringAttribute ("x2"), "0.75");
    // The plain attribute belongs to the orchestra's data. The slider of the same name is stored
    // apart, as the loop below shows, so neither overwrites the other.
    EXPECT_EQ (element->getStringAttribute ("vorristJSONData"), juce::String (json));

    // Such a name is stored as the value of a name attribute, on a child element that the test of
    // the earlier form spells out: CHANNEL with name and value.
    for (const auto* name : { "1gain", "my gain", "vorristJSONData" })
        EXPECT_NE (text.indexOf (juce::String ("name=\"") + name + "\""), -1) << name;

    auto restored = loadWidgets (folder, document);
    restoreState (*restored, state);

    struct Case
    {
        const char* channel;
        juce::Identifier property;
        juce::var expected;
    };

    const Case cases[] = {
        { "words", ids::text, words },
        { "sample", ids::file, folder.folder.getChildFile ("kick.wav").getFullPathName() },
        { "lo", ids::minvalue, 0.2f },
        { "lo", ids::maxvalue, 0.8f },
        { "x", ids::valuex, 0.1f },
        { "x", ids::valuey, 0.9f },
        { "PluginResizerCombBox", ids::value, 3.0f },
        { "presets", ids::value, "Soft" },
        { "1gain", ids::value, 0.125f },
        { "my gain", ids::value, 0.375f },
        { "vorristJSONData", ids::value, 0.625f },
        { "x2", ids::value, 1.0f }, // the check box takes it on its steps
    };

    for (const auto& c : cases)
    {
        const auto value = property (*restored, c.channel, c.property);

        // Text is compared as text and numbers as floats, since a var that passed through XML need
        // not hold the same number type as the expected one.
        if (c.expected.isString())
            EXPECT_EQ (value.toString(), c.expected.toString()) << c.channel;
        else
            EXPECT_FLOAT_EQ (static_cast<float> (value), static_cast<float> (c.expected)) << c.channel;
    }

    EXPECT_EQ (restored->inspect().orchestraStateData().get(), json);
    EXPECT_EQ (restored->inspect().currentZoomId(), 3);
    EXPECT_EQ (restored->inspect().currentPresetName(), "Soft");

    // Channels and host parameters follow, the pairs' included.
    for (const auto& [channel, parameterId, value] : { std::tuple { "lo", "lo_min", 0.2f }, { "hi", "lo_max", 0.8f },
                                                       { "x", "x_x", 0.1f }, { "y", "x_y", 0.9f },
                                                       { "1gain", "1gain", 0.125f }, { "my gain", "my gain", 0.375f } })
    {
        // A pair has two channels and two host parameters, and the parameter ids come from the
        // first channel: "hi" goes with "lo_max", "y" with "x_y".
        EXPECT_FLOAT_EQ (static_cast<float> (channelValue (*restored, channel)), value) << channel;
        EXPECT_FLOAT_EQ (hostValue (*restored, parameterId), value) << parameterId;
    }

    EXPECT_EQ (EngineTest::getString (*restored, "words"), words);

    // What was restored saves as it was saved.
    EXPECT_EQ (textOf (saveState (*restored)), text);
}

TEST (PluginState, ZoomIsTheWholeNumberTheTextStartsWith)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, "form size(400, 300)\ncombobox mode(\"resize\") text(\"50%\", \"100%\")");

    for (const auto& [text, zoom] : { std::pair { "3.0", 3 }, { "x", 0 }, { "5 and more", 5 } })
    {
        const auto element = juce::parseXML (juce::String ("<VORRIST_PRESETS PluginResizerCombBox=\"") + text + "\"/>");
        // Starts below the blob level, with the element itself. One processor serves all three
        // texts, so the 0 for "x" also shows that text without a number replaces the earlier 3.
        // The 5 is kept although the box has two items.
        processor->setParametersFromXml (element.get());
        EXPECT_EQ (processor->inspect().currentZoomId(), zoom) << text;
    }
}

TEST (PluginState, PairsFindTheirSecondValueByItsChannel)
{
    ScratchFolder folder;
    LogCapture quiet;

    // Each row holds a state and the values expected after it, a mix of restored and starting
    // ones. In the first row "hi" stands before "lo", so it can be found by its name but not as
    // the value that follows.
    struct Case
    {
        const char* xml;
        float low, high, gain, tone;
    };

    // Starting values: lo 0.25, hi 0.75, gain 0.5, tone 0.5.
    const Case cases[] = {
        { R"(<S gain="0.9" hi="0.6" lo="0.3"/>)", 0.3f, 0.6f, 0.9f, 0.5f },
        // No "hi": the widget after it keeps its own value.
        { R"(<S lo="0.3" gain="0.9"/>)", 0.3f, 0.75f, 0.9f, 0.5f },
        { R"(<S lo="0.3"/>)", 0.3f, 0.75f, 0.5f, 0.5f },
        // Saved before the second channel was renamed: the next value belongs
        // to no widget, so it is the pair's.
        { R"(<S lo="0.3" oldhi="0.6" tone="0.1"/>)", 0.3f, 0.6f, 0.5f, 0.1f },
    };

    for (const auto& c : cases)
    {
        // A new processor per row, because values a state leaves out have to be the starting ones.
        auto processor = loadWidgets (folder, sliders);
        // The root is named S in these rows and is still accepted, so the restore goes by the
        // attributes.
        const auto element = juce::parseXML (c.xml);
        processor->setParametersFromXml (element.get());

        EXPECT_FLOAT_EQ (property (*processor, "lo", ids::minvalue), c.low) << c.xml;
        EXPECT_FLOAT_EQ (property (*processor, "lo", ids::maxvalue), c.high) << c.xml;
        EXPECT_FLOAT_EQ (property (*processor, "gain", ids::value), c.gain) << c.xml;
        EXPECT_FLOAT_EQ (property (*processor, "tone", ids::value), c.tone) << c.xml;
        EXPECT_FLOAT_EQ (hostValue (*processor, "gain"), c.gain) << c.xml;
        EXPECT_FLOAT_EQ (hostValue (*processor, "lo_max"), c.high) << c.xml;
    }
}

TEST (PluginState, BlobsThatAreNotWholeStatesNeverHalfApplyGarbage)
{
    ScratchFolder folder;

    const std::string good = R"(<?xml version="1.0" encoding="UTF-8"?> <VORRIST_PRESETS gain="0.9" tone="0.1"/>)";

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        float gain, tone;
        // Text the log must contain, or null where the log is not looked at.
        const char* logged;
    };

    // 0xff and 0xfe occur in no UTF-8 text. They sit in "words", between gain and tone, so the row
    // shows that the values on both sides of them come through.
    std::string badUtf8 = R"(<S gain="0.9" words="a)";
    badUtf8 += "\xff\xfe";
    badUtf8 += R"(" tone="0.1"/>)";
    std::string deep (5000, ' ');

    // Repeats "<a>" over 5000 characters: 1666 open elements and a last "<a". The text is not
    // whole XML either, but the nesting has to be what the log names.
    for (size_t i = 0; i < deep.size(); ++i)
        deep[i] = "<a>"[i % 3];

    auto eightBytes = makeBlob (good);
    eightBytes.setSize (8);
    auto wrongMagic = makeBlob (good);
    // Turns the first byte from 0x56 into 0x57; length, text and final 0 stay as they should be,
    // so the magic number alone decides.
    static_cast<char*> (wrongMagic.getData())[0] = 0x57;

    // For "cut short" 16 characters go, which takes tone away and ends the text at gain="0, inside
    // the value. gain must stay 0.5 and not become 0. For "length beyond the data" the field says
    // 1 << 30, and the text is read as far as the bytes go.
    const Case cases[] = {
        { "empty", {}, 0.5f, 0.5f, "too short" },
        { "eight bytes", eightBytes, 0.5f, 0.5f, "too short" },
        { "wrong magic", wrongMagic, 0.5f, 0.5f, "not in the plug-in's format" },
        { "length 0", makeBlob (good, 0), 0.5f, 0.5f, "holds no text" },
        { "negative length", makeBlob (good, -5), 0.5f, 0.5f, "holds no text" },
        { "length beyond the data", makeBlob (good, 1 << 30), 0.9f, 0.1f, nullptr },
        { "cut short", makeBlob (good.substr (0, good.size() - 16)), 0.5f, 0.5f, "not XML" },
        { "not UTF-8", makeBlob (badUtf8), 0.9f, 0.1f, nullptr },
        { "nested too deeply", makeBlob (deep), 0.5f, 0.5f, "nests more than" },
        { "not XML", makeBlob ("just text"), 0.5f, 0.5f, "not XML" },
    };

    for (const auto& c : cases)
    {
        LogCapture log;
        auto processor = loadWidgets (folder, sliders + "\ntexteditor channel(\"words\")");
        restoreState (*processor, c.blob);

        EXPECT_FLOAT_EQ (property (*processor, "gain", ids::value), c.gain) << c.what;
        EXPECT_FLOAT_EQ (property (*processor, "tone", ids::value), c.tone) << c.what;

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (log.text().contains ("The saved state is ignored: ") && log.text().contains (c.logged))
                << c.what << "\n" << log.text();
        }
    }
}

TEST (PluginState, HostParametersHearTheRestoreInGesturesAfterTheLockIsReleased)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "rslider channel(\"gain\") range(0, 10, 5)\n"
                                          "rslider channel(\"quiet\") range(0, 1, 0.5) automatable(0)");
    HostRecorder host (*processor, "gain");

    const auto element = juce::parseXML (R"(<VORRIST_PRESETS gain="2.5" quiet="0.25"/>)");
    processor->setParametersFromXml (element.get());

    // 2.5 in a range of 0 to 10 reaches the host as 0.25. The list is compared whole, so a second
    // value or a value outside begin and end fails.
    EXPECT_EQ (host.events, juce::StringArray ({ "begin", "value 0.250", "end" }));
    // automatable(0) does not keep a value from being restored: the parameter and the channel both
    // get it.
    EXPECT_FLOAT_EQ (hostValue (*processor, "quiet"), 0.25f);
    EXPECT_FLOAT_EQ (static_cast<float> (channelValue (*processor, "quiet")), 0.25f);
    EXPECT_FALSE (processor->findVorristParameter ("gain")->isChanging);
}

TEST (PluginState, StringChannelsAreSavedWholeAsUtf8)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, "form size(400, 300)\ncombobox channel(\"file\") channelType(\"string\")");

    // 5 + 2000 * 5 = 10,005 characters in 10,006 bytes, as the accented letter takes two. The
    // whole must come back, down to the space at the end.
    const auto text = juce::String::fromUTF8 ("caf\xc3\xa9 ") + juce::String::repeatedString ("long ", 2000);
    // Writes to the channel and not to the widget's tree, so the save has to fetch the text from
    // the channel.
    processor->writeWidgetStringChannel ("file", text);

    const auto element = juce::parseXML (textOf (saveState (*processor)));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("file"), text);
}

TEST (PluginState, TextListsRestoreTheSelectionAndKeepTheirItems)
{
    ScratchFolder folder;
    LogCapture quiet;
    folder.write ("Pads/warm pad.wav", "RIFF");
    folder.write ("Pads/cold pad.wav", "RIFF");
    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "combobox channel(\"file\") channelType(\"string\") populate(\"*.wav\", \"Pads\")\n"
                                          "combobox channel(\"word\") channelType(\"string\") text(\"a\", \"b\", \"c\")");
    // The selection is restored into value; text holds the items and must stay as it is, also when
    // the stored selection is not among them.
    const auto items = property (*processor, "word", ids::text);
    const auto fullPath = folder.folder.getChildFile ("Pads/warm pad.wav").getFullPathName();

    struct Case
    {
        const char* channel;
        juce::String stored;
        const char* sent;
    };

    // A stored file is matched by its full path, by its path below the document's folder or by its
    // name without extension; each gives "warm pad.wav". Where nothing matches, the channel gets
    // an item of the list all the same: "z" gives "a", the first.
    for (const auto& c : { Case { "file", fullPath, "warm pad.wav" }, Case { "file", "Pads/warm pad.wav", "warm pad.wav" },
                           Case { "file", "warm pad", "warm pad.wav" }, Case { "file", "no such file", "cold pad.wav" },
                           Case { "word", "b", "b" }, Case { "word", "z", "a" } })
    {
        juce::XmlElement element ("VORRIST_PRESETS");
        element.setAttribute (c.channel, c.stored);
        restoreState (*processor, makeBlob (element.toString (juce::XmlElement::TextFormat().singleLine()).toStdString()));

        // value keeps the stored text word for word, even where the channel was given another
        // item.
        EXPECT_EQ (property (*processor, c.channel, ids::value).toString(), c.stored) << c.stored;
        EXPECT_EQ (EngineTest::getString (*processor, c.channel), c.sent) << c.stored;
        EXPECT_EQ (property (*processor, "word", ids::text), items) << c.stored;
    }
}

TEST (PluginState, WithoutAnEngineWidgetsAreRestoredAndTheJsonDataLeftAlone)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, sliders);
    processor->inspect().orchestraStateData().set ("{}");
    processor->inspect().removeEngine();

    // Without an engine the save leaves the orchestra's data out, though "{}" is still held.
    EXPECT_EQ (textOf (saveState (*processor)).indexOf ("vorristJSONData"), -1);

    const auto element = juce::parseXML (R"(<VORRIST_PRESETS vorristJSONData="{&quot;a&quot;:1}" gain="0.9"/>)");
    processor->setParametersFromXml (element.get());

    // The state brings other data, and it is passed over while the slider next to it is restored.
    EXPECT_EQ (processor->inspect().orchestraStateData().get(), "{}");
    EXPECT_FLOAT_EQ (property (*processor, "gain", ids::value), 0.9f);
}

TEST (PluginState, HostValuesTheGuiSyncHasNotCarriedYetAreSaved)
{
    ScratchFolder folder;
    LogCapture quiet;

    // In every GUI mode: "polling" carries channel values into the widgets
    // only now and then, "queue" never does.
    for (const auto* mode : { "polling", "queue" })
    {
        auto processor = loadWidgets (folder, juce::String ("form size(400, 300) guiMode(\"") + mode + "\")\n"
                                              "rslider channel(\"gain\") range(0, 10, 5)\n"
                                              "hrange channel(\"lo\", \"hi\") range(0, 1, 0.25:0.75)");
        // setValueNotifyingHost takes 0 to 1: 0.2 in a range of 0 to 10 is the 2.0 expected below,
        // and 0.5 for lo_max is the 0.5 of "hi".
        processor->findVorristParameter ("gain")->hostParameter->setValueNotifyingHost (0.2f);
        processor->findVorristParameter ("lo_max")->hostParameter->setValueNotifyingHost (0.5f);

        // Saves at once, with no timer callback or async update called in between, so the save
        // itself has to bring the host's values in.
        const auto element = juce::parseXML (textOf (saveState (*processor)));
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getStringAttribute ("gain"), "2.0") << mode;
        EXPECT_EQ (element->getStringAttribute ("hi"), "0.5") << mode;
    }
}

TEST (PluginState, WidgetsSharingAChannelGiveOneAttributeWhereTheFirstStands)
{
    ScratchFolder folder;
    LogCapture quiet;

    // "queue" mode: the widgets' own values, which the orchestra's channels
    // do not overwrite.
    auto processor = loadWidgets (folder, "form size(400, 300) guiMode(\"queue\")\n"
                                          "checkbox channel(\"x\") value(1)\n"
                                          "rslider channel(\"gain\") range(0, 1, 0.5)\n"
                                          "rslider channel(\"x\") range(0, 1, 0.25)");

    const auto element = juce::parseXML (textOf (saveState (*processor)));
    ASSERT_NE (element, nullptr);
    // The form gives the first attribute, so the shared channel is at 1 and gain at 2. x stands
    // where the check box is in the document but has the slider's 0.25, not the check box's 1.
    ASSERT_EQ (element->getNumAttributes(), 3);
    EXPECT_EQ (element->getAttributeName (1), "x");
    EXPECT_EQ (element->getAttributeValue (1), "0.25");
    EXPECT_EQ (element->getAttributeName (2), "gain");

    // Restored, both widgets take it, each on its own steps (the check box
    // has two), and the channel they share keeps the later one's.
    const auto restore = juce::parseXML (R"(<VORRIST_PRESETS x="0.75"/>)");
    processor->setParametersFromXml (restore.get());

    // Taken by position, since a lookup by channel cannot tell two widgets on "x" apart: 1 is the
    // check box, 3 the slider. On the check box's steps 0.75 becomes 1.
    EXPECT_FLOAT_EQ (W::getNumProp (processor->getWidgetTree().getChild (1), ids::value), 1.0f);
    EXPECT_FLOAT_EQ (W::getNumProp (processor->getWidgetTree().getChild (3), ids::value), 0.75f);
    EXPECT_FLOAT_EQ (processor->inspect().engine()->GetControlChannel ("x"), 0.75f);
}

TEST (PluginState, StatesInTheEarlierFormRestoreExactlyAndAreSavedAgainByteForByte)
{
    ScratchFolder folder;
    LogCapture quiet;
    const juce::String document = "form size(400, 300)\n"
                                  "texteditor channel(\"words\")\n"
                                  "rslider channel(\"gain\") range(0, 1, 0.5)\n"
                                  "hrange channel(\"lo\", \"hi\") range(0, 1, 0.25:0.75)\n"
                                  "rslider channel(\"my gain\") range(0, 1, 0.5)";

    // Every character the writer escapes, line breaks of each kind among
    // them, many times over.
    const auto piece = juce::String::fromUTF8 ("line\nCR LF\r\ntab\t\"quoted\" <tag> & 'single' caf\xc3\xa9 \xf0\x9f\x98\x80\\ ");
    // The piece has 54 bytes, so this makes more than a million before escaping.
    const auto words = juce::String::repeatedString (piece, 20000);
    const std::string json = "{\n  \"a\": \"line\\nbreak \\\"q\\\" <&>\",\n  \"b\": [1, 2]\n}";

    // As earlier versions wrote a state: the framework's element and writer,
    // every line break of a text as "&#10;". Attributes in the plug-in's
    // order: the JSON data, then the widgets'.
    juce::XmlElement earlier ("VORRIST_PRESETS");
    // The attribute order has to be exact, because the blob saved again is compared byte for byte.
    // The pair gives two attributes, lo and hi, at its place.
    earlier.setAttribute ("vorristJSONData", juce::String (json));
    earlier.setAttribute ("form", 0.0);
    earlier.setAttribute ("words", words);
    earlier.setAttribute ("gain", 0.25);
    earlier.setAttribute ("lo", 0.125);
    earlier.setAttribute ("hi", 0.875);
    // "my gain" has a space and so cannot be an attribute; it becomes a CHANNEL child with name
    // and value.
    auto* kept = earlier.createNewChildElement ("CHANNEL");
    kept->setAttribute ("name", "my gain");
    kept->setAttribute ("value", 0.375);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (earlier, blob);
    // Makes sure the framework writes the escapes this test is about; otherwise the comparisons
    // below would prove less.
    ASSERT_TRUE (textOf (blob).contains ("line&#10;CR LF&#13;&#10;tab&#9;&quot;quoted&quot; &lt;tag&gt; &amp;"));

    // Read without the framework's reader.
    const auto text = textOf (blob);
    StateElement read;
    EXPECT_EQ (StateElement::read (text.toRawUTF8(), text.getNumBytesAsUTF8(), read), StateElement::Reading::read);

    auto processor = loadWidgets (folder, document);
    restoreState (*processor, blob);

    EXPECT_EQ (property (*processor, "words", ids::text).toString(), words);
    EXPECT_EQ (EngineTest::getString (*processor, "words"), words);
    EXPECT_EQ (processor->inspect().orchestraStateData().get(), json);

    for (const auto& [channel, name, value] : { std::tuple { "gain", ids::value, 0.25f }, { "lo", ids::minvalue, 0.125f },
                                                { "lo", ids::maxvalue, 0.875f }, { "my gain", ids::value, 0.375f } })
        EXPECT_FLOAT_EQ (property (*processor, channel, name), value) << channel;

    // Saved again, the same bytes: an earlier version reads them as before.
    EXPECT_EQ (saveState (*processor), blob);

    // A name that is no XML name, which earlier versions wrote as an
    // attribute, is read as one too.
    auto numbered = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"1gain\") range(0, 1, 0.5)");
    restoreState (*numbered, makeBlob (R"(<?xml version="1.0" encoding="UTF-8"?> <VORRIST_PRESETS 1gain="0.625"/>)"));
    EXPECT_FLOAT_EQ (property (*numbered, "1gain", ids::value), 0.625f);
}

TEST (PluginState, OrchestraDataNestedTooDeeplyIsNotRestoredAndTheRestIs)
{
    ScratchFolder folder;
    const auto nested = [] (int levels, const std::string& open, const std::string& close)
    {
        return (juce::String::repeatedString (open, levels) + juce::String::repeatedString (close, levels)).toStdString();
    };

    struct Case
    {
        const char* what;
        std::string json;
        bool restored;
    };

    // The limit is 256 levels: 256 arrays pass and 257 do not. The string row has 1000 brackets
    // but one level, so counting brackets alone would refuse it.
    const Case cases[] = {
        { "arrays 65,536 deep", nested (65536, "[", "]"), false },
        { "objects 300 deep", nested (300, "{\"a\":", "}"), false },
        { "arrays 257 deep", nested (257, "[", "]"), false },
        { "arrays 256 deep", nested (256, "[", "]"), true },
        // Brackets in strings are no levels.
        { "brackets in a string", "{\"a\":\"" + std::string (1000, '[') + "\"}", true },
    };

    for (const auto& c : cases)
    {
        LogCapture log;
        auto processor = loadWidgets (folder, sliders);
        processor->inspect().orchestraStateData().set (R"({"kept":1})");

        // The orchestra's data comes first and gain after it, so gain also shows that the restore
        // goes on past data it refuses.
        StateElement element ("VORRIST_PRESETS");
        element.attributes.push_back ({ "vorristJSONData", juce::String (c.json) });
        element.attributes.push_back ({ "gain", "0.875" });
        restoreState (*processor, makeBlob (element.toText()));

        EXPECT_FLOAT_EQ (property (*processor, "gain", ids::value), 0.875f) << c.what;
        // All or nothing: either the new text unchanged or the one set before the restore.
        EXPECT_EQ (processor->inspect().orchestraStateData().get(), c.restored ? c.json : R"({"kept":1})") << c.what;
        EXPECT_EQ (log.text().contains ("The orchestra state data of the saved state is not restored: it nests more "
                                        "than 256 levels deep"),
                   ! c.restored)
            << c.what << "\n" << log.text();

        // The orchestra goes on, and so do saves.
        EngineTest::runSilentBlocks (*processor, 4, 64);
        // The restored slider value must outlast the blocks and still be in the next state.
        EXPECT_TRUE (textOf (saveState (*processor)).contains ("gain=\"0.875\"")) << c.what;
    }
}
