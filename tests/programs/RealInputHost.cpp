// A host of the framework's hosting classes for real keyboard and mouse
// input: the built VST3 or LV2 bundle, carrying a document of
// tests/fixtures/realinput, in a host window on the display, optionally with
// an audio thread running blocks. Clicks, drags and keys go through the X
// server (its test extension) to whichever window it gives them, and the
// plug-in's saved state shows what each part received (RealInputSequences).
//
// Usage: vorrist_real_input_host BUNDLE DOCUMENT fields|combo [audio]
//   BUNDLE is copied, with DOCUMENT as its document, into a scratch folder.

#include "RealInputSequences.h"
#include "ScreenCapture.h"
#include "TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle)
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier = bundle.getFullPathName();

    if (bundle.getFileExtension() == ".lv2")
    {
        format = std::make_unique<juce::LV2PluginFormat>();
        const auto found = format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                          false, false);
        identifier = found.isEmpty() ? juce::String() : found[0];
    }
    else
    {
        format = std::make_unique<juce::VST3PluginFormat>();
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, identifier);

    if (descriptions.isEmpty())
        return {};

    juce::String error;
    auto instance = format->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        std::printf ("could not load: %s\n", error.toRawUTF8());

    return instance;
}

// The plug-in's own state text inside the host's: the framework's binary
// XML form, base64-encoded, inside either format's state.
juce::String findStateText (const juce::MemoryBlock& hostState)
{
    const std::string bytes (static_cast<const char*> (hostState.getData()), hostState.getSize());
    const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    for (size_t start = bytes.find_first_of (alphabet); start != std::string::npos;)
    {
        const auto end = juce::jmin (bytes.find_first_not_of (alphabet, start), bytes.size());
        juce::MemoryBlock blob;

        if (end - start > 16 && blob.fromBase64Encoding (bytes.substr (start, end - start)))
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize())))
                if (xml->toString().contains ("VORRIST_PRESETS"))
                    return xml->toString();

        start = end < bytes.size() ? bytes.find_first_of (alphabet, end) : std::string::npos;
    }

    return {};
}

// Runs the message loop until the condition holds, at most that long.
bool waitFor (const std::function<bool()>& condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        TestSupport::runMessageLoop (20);
    }

    return true;
}

struct HostWindow : juce::DocumentWindow
{
    explicit HostWindow (juce::Component& editor)
        : juce::DocumentWindow ("Focus host", juce::Colours::darkgrey, 0, false)
    {
        // Sized and placed before it goes on the desktop, so that the
        // window manager hears of one size only.
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (200, 150);
        addToDesktop();
        setVisible (true);
    }
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4 || (juce::String (argv[3]) != "fields" && juce::String (argv[3]) != "combo"))
    {
        std::printf ("usage: %s BUNDLE DOCUMENT fields|combo [audio]\n", argv[0]);
        return 2;
    }

    TestSupport::ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI gui;

    const juce::File built (juce::String::fromUTF8 (argv[1]));
    const juce::File document (juce::String::fromUTF8 (argv[2]));
    const juce::String sequence (argv[3]);
    const auto withAudio = argc > 4 && juce::String (argv[4]) == "audio";

    const juce::TemporaryFile scratch ("vorrist real input");
    scratch.getFile().createDirectory();
    const auto bundle = scratch.getFile().getChildFile (built.getFileName());
    built.copyDirectoryTo (bundle);
    const auto documentName = built.getFileNameWithoutExtension() + ".csd";
    document.copyFileTo (built.getFileExtension() == ".vst3" ? bundle.getChildFile ("Contents").getChildFile (documentName)
                                                             : bundle.getChildFile (documentName));

    auto plugin = load (bundle);

    if (plugin == nullptr)
    {
        std::printf ("the bundle does not load\n");
        return 2;
    }

    plugin->prepareToPlay (sampleRate, blockSize);
    std::atomic<bool> playing { withAudio };
    std::thread audio;

    if (withAudio)
        audio = std::thread ([&]
                             {
                                 const auto channels = juce::jmax (plugin->getTotalNumInputChannels(),
                                                                   plugin->getTotalNumOutputChannels());
                                 juce::AudioBuffer<float> buffer (channels, blockSize);

                                 while (playing)
                                 {
                                     buffer.clear();
                                     juce::MidiBuffer midi;
                                     plugin->processBlock (buffer, midi);
                                     std::this_thread::sleep_for (std::chrono::milliseconds (5));
                                 }
                             });

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());

    if (editor == nullptr)
    {
        std::printf ("no editor\n");
        return 2;
    }

    // The editor may build its widgets a little later on a busy machine; the
    // window is made for the size they give it, and kept at it.
    const auto hasFormSize = [] (juce::Rectangle<int> bounds)
    { return bounds.getWidth() == RealInputSequences::editorWidth && bounds.getHeight() == RealInputSequences::editorHeight; };

    waitFor ([&] { return hasFormSize (editor->getBounds()); }, 30000);
    auto window = std::make_unique<HostWindow> (*editor);

    if (! waitFor ([&] { return hasFormSize (editor->getScreenBounds()); }, 10000))
        window->setContentComponentSize (RealInputSequences::editorWidth, RealInputSequences::editorHeight);

    TestSupport::runMessageLoop (1000);

    RealInputSequences::Result result;
    RealInputSequences::Host host;
    host.editorOrigin = [&] (int& x, int& y)
    {
        x = editor->getScreenX();
        y = editor->getScreenY();
    };
    host.run = [] (int milliseconds) { TestSupport::runMessageLoop (milliseconds); };
    host.state = [&]
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        return findStateText (state).toStdString();
    };

    const auto name = built.getFileExtension().substring (1).toUpperCase() + (withAudio ? " playing" : " stopped");

    if (hasFormSize (editor->getScreenBounds()))
    {
        result = sequence == "fields" ? RealInputSequences::fields (host, name.toRawUTF8())
                                      : RealInputSequences::comboPicks (host, name.toRawUTF8());
    }
    else
    {
        std::printf ("FAILED: the host window shows the editor at %s\n", editor->getScreenBounds().toString().toRawUTF8());
        result.failed = 1;
    }

    if (auto* folder = std::getenv ("VORRIST_TEST_SNAPSHOTS"))
    {
        const auto shown = ScreenCapture::grabArea (editor->getScreenBounds());
        juce::FileOutputStream out (juce::File (folder).getChildFile ("real-input-" + sequence + "-" + name.replace (" ", "-") + ".png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shown, out);
    }

    playing = false;

    if (audio.joinable())
        audio.join();

    editor->setVisible (false);
    window->clearContentComponent();
    TestSupport::runMessageLoop (100);
    editor.reset();
    TestSupport::runMessageLoop (50);
    window.reset();
    plugin->releaseResources();
    plugin.reset();
    TestSupport::runMessageLoop (100);

    std::printf ("%d passed, %d failed\n", result.passed, result.failed);
    return result.failed == 0 && result.passed > 0 ? 0 : 1;
}
