// The channel publication: what the GUI sync reads of an engine, copied by
// the publisher through what it found of each channel once per engine.

#include "EngineTestHelpers.h"
#include "ChannelPublication.h"
#include "EngineStringChannel.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
using EngineTest::QuietCsound;

// A started engine without audio of its own: its control periods run when
// a test asks.
std::unique_ptr<QuietCsound> startEngine()
{
    csoundInitialize (CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);
    auto engine = std::make_unique<QuietCsound>();
    engine->SetHostImplementedAudioIO (1, 0);
    engine->SetOption ("-n");

    EXPECT_EQ (engine->CompileOrc ("ksmps = 32"), 0);
    EXPECT_EQ (engine->Start(), 0);
    return engine;
}

void setText (QuietCsound& engine, const char* name, const std::string& text)
{
    csoundSetStringChannel (engine.GetCsound(), name, const_cast<char*> (text.c_str()));
}

// Has the orchestra run code: its opcodes write the channels their own way.
void runCode (QuietCsound& engine, const juce::String& code)
{
    csoundEvalCode (engine.GetCsound(), code.toRawUTF8());
}

const ChannelPublication::Snapshot& publishAndTake (ChannelPublication& publication, QuietCsound& engine,
                                                    std::uint64_t serial)
{
    publication.publish (engine.GetCsound(), serial, 1);
    const auto* snapshot = publication.take();

    if (snapshot == nullptr)
    {
        ADD_FAILURE() << "nothing was published";
        static const ChannelPublication::Snapshot none;
        return none;
    }

    return *snapshot;
}
} // namespace

TEST (ChannelPublication, AnotherEngineSerialHasEveryChannelLookedUpAgain)
{
    // The first engine goes before the second comes, which may then take
    // its address: only the serial tells them apart.
    auto first = startEngine();
    first->SetControlChannel ("gain", 0.25);
    setText (*first, "words", "first engine");

    ChannelPublication publication ({ "gain" }, { "words" }, { false });
    auto snapshot = &publishAndTake (publication, *first, 7);
    EXPECT_EQ (snapshot->numbers[0], 0.25);
    EXPECT_EQ (snapshot->texts[0].toString(), "first engine");

    const auto* firstAddress = first->GetCsound();
    first.reset();

    auto second = startEngine();
    second->SetControlChannel ("gain", 0.75);
    setText (*second, "words", "the second engine's words");

    snapshot = &publishAndTake (publication, *second, 8);
    EXPECT_EQ (snapshot->numbers[0], 0.75) << (second->GetCsound() == firstAddress ? "same address" : "new address");
    EXPECT_TRUE (snapshot->numberFound[0]);
    EXPECT_EQ (snapshot->texts[0].toString(), "the second engine's words");

    // The same serial is the same engine: what was found stays in use, and
    // two live engines show which one is read.
    auto third = startEngine();
    third->SetControlChannel ("gain", 0.5);
    setText (*third, "words", "third");

    struct Case
    {
        std::uint64_t serial;
        double gain;
        const char* words;
    };

    const Case cases[] {
        { 8, 0.75, "the second engine's words" }, // the serial of the engine whose channels were found
        { 9, 0.5, "third" },                      // a new serial: this engine's channels
        { 9, 0.5, "third" },
    };

    for (const auto& c : cases)
    {
        snapshot = &publishAndTake (publication, *third, c.serial);
        EXPECT_EQ (snapshot->numbers[0], c.gain) << c.serial;
        EXPECT_EQ (snapshot->texts[0].toString(), c.words) << c.serial;
    }
}

TEST (ChannelPublication, ChannelsTheOrchestraMakesLaterAreFoundAndLookupsMakeNone)
{
    auto engine = startEngine();
    ChannelPublication publication ({ "late", "wordsLater", "exported" }, { "lateWords", "late" }, { false, false });

    auto snapshot = &publishAndTake (publication, *engine, 1);

    for (const auto found : snapshot->numberFound)
        EXPECT_FALSE (found);

    EXPECT_EQ (snapshot->texts[0].length, -1);
    EXPECT_EQ (snapshot->texts[1].length, -1);

    // Looking made no channel: the orchestra declares each with the kind it
    // wants, one of them another kind than the publication looks for.
    for (const auto* name : { "late", "wordsLater", "exported", "lateWords" })
        EXPECT_EQ (csoundGetChannelLock (engine->GetCsound(), name), nullptr) << name;

    runCode (*engine, "chn_k \"late\", 3\nchnset 0.7, \"late\"\n"
                      "chn_S \"wordsLater\", 3\nchnset \"words, not a number\", \"wordsLater\"\n"
                      "chnset \"made by the orchestra\", \"lateWords\"\n"
                      "gkExported chnexport \"exported\", 3\ngkExported init 0.9");

    for (int publish = 0; publish < 2; ++publish)
    {
        snapshot = &publishAndTake (publication, *engine, 1);
        EXPECT_TRUE (snapshot->numberFound[0]) << publish;
        EXPECT_EQ (snapshot->numbers[0], 0.7) << publish;
        EXPECT_EQ (snapshot->texts[0].toString(), "made by the orchestra") << publish;
        EXPECT_TRUE (snapshot->numberFound[2]) << publish;
        EXPECT_EQ (snapshot->numbers[2], 0.9) << publish;

        // Of the other kind: not published as what it is not.
        EXPECT_FALSE (snapshot->numberFound[1]) << publish;
        EXPECT_EQ (snapshot->texts[1].length, -1) << publish;
    }

    // Declared again by the orchestra (once as another kind, which the
    // engine refuses) and written by both sides: what was found still holds
    // the channel's value, and the exported one its variable's.
    runCode (*engine, "chn_k \"late\", 1\nchnset 0.125, \"late\"\ngkExported init -1");
    runCode (*engine, "chn_S \"late\", 3");
    snapshot = &publishAndTake (publication, *engine, 1);
    EXPECT_EQ (snapshot->numbers[0], 0.125);
    EXPECT_EQ (snapshot->numbers[2], -1.0);
    engine->SetControlChannel ("late", -3.0);
    engine->PerformKsmps();
    EXPECT_EQ (publishAndTake (publication, *engine, 1).numbers[0], -3.0);
}

TEST (ChannelPublication, TextsThatOutgrowTheirStorageArriveWhole)
{
    // A value channel, and a message channel that the publisher empties
    // when it takes a text.
    auto engine = startEngine();
    setText (*engine, "words", "short");
    setText (*engine, "message", "short");
    ChannelPublication publication ({}, { "words", "message" }, { false, true });
    EXPECT_EQ (publishAndTake (publication, *engine, 1).texts[0].toString(), "short");

    const auto repeated = [] (size_t length) { return std::string (length, 'w'); };

    struct Case
    {
        const char* what;
        bool byOrchestra;
        std::string text;
        bool tooLong;
    };

    // The texts grow past the storage the engine made for the ones before
    // (128 bytes at first), until one no longer fits the publication's room,
    // and then shrink again.
    const Case cases[] {
        { "a longer text from the host", false, repeated (40), false },
        { "one from the orchestra past the first storage", true, repeated (200) + "!", false },
        { "one that just fits", false, repeated (ChannelPublication::textRoom), false },
        { "one from the orchestra that does not fit", true, repeated (ChannelPublication::textRoom + 1), true },
        { "a short one again", true, "tiny", false },
        { "an empty one", false, "", false },
    };

    for (const auto& c : cases)
    {
        for (const auto* name : { "words", "message" })
        {
            if (c.byOrchestra)
                runCode (*engine, "chnset \"" + juce::String (c.text) + "\", \"" + name + "\"");
            else
                setText (*engine, name, c.text);
        }

        const auto& snapshot = publishAndTake (publication, *engine, 1);

        for (const auto& text : snapshot.texts)
        {
            EXPECT_EQ (text.tooLong, c.tooLong) << c.what;

            if (! c.tooLong)
            {
                EXPECT_EQ (text.toString().toStdString(), c.text) << c.what;
            }
        }

        // A message that fits is taken from its channel; one that does not
        // stays there for its reader.
        EXPECT_EQ (EngineStringChannel::read (engine->GetCsound(), "message").value_or ("none"),
                   c.tooLong ? c.text : std::string()) << c.what;

        publication.markTaken (1, snapshot.texts[1].version);
    }
}

// A publication of many channels, with its lookups bounded, looks them up a
// share at a time: a publish reports those not looked up yet as not found,
// each block's lookUpSome takes the next share, and channels that are not
// there are looked up again a share a publish until the orchestra makes
// them. A new engine has them looked up again from the start.
TEST (ChannelPublication, ABoundedPublicationLooksItsChannelsUpAShareAtATime)
{
    constexpr int count = 300;
    constexpr auto share = static_cast<int> (ChannelPublication::lookupsPerTurn);
    static_assert (count > 2 * share && count < 3 * share);

    auto engine = startEngine();
    juce::StringArray names;

    for (int i = 0; i < count; ++i)
    {
        names.add ("knob" + juce::String (i));
        engine->SetControlChannel (names[i].toRawUTF8(), i);
    }

    const auto foundCount = [] (const ChannelPublication::Snapshot& snapshot)
    { return static_cast<int> (std::count (snapshot.numberFound.begin(), snapshot.numberFound.end(), true)); };

    ChannelPublication publication (names, {}, {}, true);
    EXPECT_EQ (foundCount (publishAndTake (publication, *engine, 1)), share);
    EXPECT_TRUE (publication.lookUpSome (engine->GetCsound(), 1));
    EXPECT_FALSE (publication.lookUpSome (engine->GetCsound(), 1)) << "every channel has been looked up";
    auto snapshot = &publishAndTake (publication, *engine, 1);
    EXPECT_EQ (foundCount (*snapshot), count);
    EXPECT_EQ (snapshot->numbers[count - 1], count - 1.0);

    // Channels that do not exist yet, in another engine.
    auto other = startEngine();
    ChannelPublication later (names, {}, {}, true);

    while (later.lookUpSome (other->GetCsound(), 2))
    {
    }

    EXPECT_EQ (foundCount (publishAndTake (later, *other, 2)), 0);

    for (int i = 0; i < count; ++i)
        other->SetControlChannel (names[i].toRawUTF8(), -i);

    for (const auto expected : { share, 2 * share, count, count })
        EXPECT_EQ (foundCount (publishAndTake (later, *other, 2)), expected);

    // The first engine again, under a serial of its own.
    EXPECT_EQ (foundCount (publishAndTake (later, *engine, 3)), share);
}
