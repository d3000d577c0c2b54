#pragma once

// Helpers for the tests that compile documents and run them through the
// processor: a scratch folder for documents, a processor loaded the way the
// loader will load it (widget lines into the widget tree, compile, channel
// initialisation), channel reads and a log capture.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ProcessorInspection.h"
#include "StartThreads.h"
#include "VorristPluginProcessor.h"
#include "WidgetData.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace EngineTest
{
using TestSupport::LogCapture;
using TestSupport::ScratchFolder;

// A bare engine that prints nothing, also while it is destroyed.
struct QuietCsound : Csound
{
    QuietCsound() { csoundSetMessageCallback (GetCsound(), [] (CSOUND*, int, const char*, va_list) {}); }
};

// A document made of a widget section, options, an orchestra and a score.
inline juce::String makeDocument (const juce::String& widgets, const juce::String& orchestra,
                                  const juce::String& score = "f0 z", const juce::String& options = {})
{
    return "<Vorrist>\n" + widgets + "\n</Vorrist>\n<CsoundSynthesizer>\n<CsOptions>\n" + options
           + "\n</CsOptions>\n<CsInstruments>\n" + orchestra + "\n</CsInstruments>\n<CsScore>\n" + score
           + "\n</CsScore>\n</CsoundSynthesizer>\n";
}

// Every line between "<Vorrist>" and "</Vorrist>" becomes one child of the
// processor's widget tree.
inline void readWidgetSection (VorristPluginProcessor& processor, const juce::File& document)
{
    const auto lines = juce::StringArray::fromLines (document.loadFileAsString());
    bool inside = false;

    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].contains ("</Vorrist>"))
            break;

        if (inside && lines[i].trim().isNotEmpty() && ! lines[i].trim().startsWith ("#"))
        {
            juce::ValueTree widget ("widget");
            WidgetData::setWidgetState (widget, lines[i], i);
            processor.inspect().widgetTree().appendChild (widget, nullptr);
        }

        if (lines[i].contains ("<Vorrist>"))
            inside = true;
    }
}

// The processor of a document with the buses its header declares, its widget
// tree read, compiled at sampleRate and initialised. The compile result is
// in csCompileResult.
inline std::unique_ptr<VorristPluginProcessor> load (const juce::File& document, int sampleRate = 44100,
                                                     std::function<void (VorristPluginProcessor&)> beforeCompile = {})
{
    auto processor = std::make_unique<VorristPluginProcessor> (
        document, VorristPluginProcessor::getBusesForDocument (document.loadFileAsString()));
    readWidgetSection (*processor, document);

    if (beforeCompile)
        beforeCompile (*processor);

    processor->inspect().hostSampleRate() = sampleRate;
    processor->setupAndCompileCsound (document, document.getParentDirectory(), sampleRate);
    processor->initAllCsoundChannels (processor->getWidgetTree());
    return processor;
}

// A copy of the tests' Csound plug-in library in folder (created when
// missing), for documents that name it as their opcode folder.
inline juce::File copyTestOpcodes (const juce::File& folder)
{
    const juce::File library (VORRIST_TEST_OPCODE_LIBRARY);
    const auto target = folder.getChildFile (library.getFileName());
    folder.createDirectory();
    EXPECT_TRUE (library.copyFileTo (target));
    return target;
}

inline double getControl (EngineProcessor& processor, const char* name)
{
    return processor.inspect().engine()->GetControlChannel (name);
}

// A string channel of any length; empty when it does not exist.
inline juce::String getString (EngineProcessor& processor, const char* name)
{
    auto* engine = processor.inspect().engine()->GetCsound();
    const auto size = csoundGetChannelDatasize (engine, name);

    if (size <= 0)
        return {};

    std::vector<char> text (static_cast<size_t> (size) + 1, 0);
    csoundGetStringChannel (engine, name, text.data());
    return juce::String::fromUTF8 (text.data());
}

// Runs numBlocks blocks of blockSize samples; input sample i of the whole run
// is input (channel, i); returns every output channel over the whole run.
template <typename Sample>
inline std::vector<std::vector<Sample>> renderBlocks (juce::AudioProcessor& processor, int numBlocks, int blockSize,
                                                      std::function<Sample (int channel, int index)> input)
{
    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    std::vector<std::vector<Sample>> output (static_cast<size_t> (processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<Sample> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();

        for (int channel = 0; channel < processor.getTotalNumInputChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, input (channel, block * blockSize + i));

        midi.clear();
        processor.processBlock (buffer, midi);

        for (size_t channel = 0; channel < output.size(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                output[channel].push_back (buffer.getSample (static_cast<int> (channel), i));
    }

    return output;
}

// Runs numBlocks blocks of blockSize samples of silence with no MIDI.
// Waits until every engine start in the process that went on by itself
// has ended: a sanitizer's build or a busy machine makes a large document's
// start outlast the host's call, and its engine is swapped in once it is
// done. Ten minutes at most; whether they ended.
inline bool waitForStarts()
{
    for (int waited = 0; StartThreads::running() > 0; waited += 10)
    {
        if (waited > 600000)
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}

inline void runSilentBlocks (juce::AudioProcessor& processor, int numBlocks, int blockSize)
{
    const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels(), 1);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
    }
}

// Runs numBlocks silent blocks on an audio thread of its own, each under the
// processor's callback lock as a plug-in wrapper runs them, while the calling
// thread (the message thread) calls meanwhile over and over until the last
// block is done. The two always overlap, however busy the machine: the first
// block waits for the first call, and the blocks are paced so that at least
// minimumCalls calls begin before the last block.
inline void runBlocksOnAudioThread (juce::AudioProcessor& processor, int numBlocks, int blockSize,
                                    const std::function<void()>& meanwhile, int minimumCalls = 20)
{
    std::atomic<bool> running { true };
    std::atomic<int> calls { 0 };

    std::thread audio ([&]
                       {
                           for (int block = 0; block < numBlocks; ++block)
                           {
                               const auto needed = juce::jmax (1, static_cast<int> (static_cast<long long> (block + 1) * minimumCalls / numBlocks));

                               while (calls.load() < needed)
                                   std::this_thread::yield();

                               const juce::ScopedLock lock (processor.getCallbackLock());
                               runSilentBlocks (processor, 1, blockSize);
                           }

                           running = false;
                       });

    while (running)
    {
        ++calls;
        meanwhile();
    }

    audio.join();
}

// The property changes a widget tree announces, as "name=value".
struct TreeRecorder : juce::ValueTree::Listener
{
    explicit TreeRecorder (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
    ~TreeRecorder() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& name) override
    {
        changes.add (name.toString() + "=" + changed.getProperty (name).toString());
    }

    juce::ValueTree tree;
    juce::StringArray changes;
};

// The properties a widget's listener heard of, each with whether another
// thread (the audio thread) could have taken the lock at that moment.
struct LockWitness : juce::ValueTree::Listener
{
    LockWitness (juce::ValueTree t, const juce::CriticalSection& l) : tree (std::move (t)), lock (l) { tree.addListener (this); }
    ~LockWitness() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& name) override
    {
        auto free = false;
        std::thread other ([this, &free]
                           {
                               free = lock.tryEnter();

                               if (free)
                                   lock.exit();
                           });
        other.join();
        heard.add (name.toString() + (free ? "" : " (lock held)"));
    }

    juce::ValueTree tree;
    const juce::CriticalSection& lock;
    juce::StringArray heard;
};
} // namespace EngineTest
