// Time the processor takes to load documents of growing size: ordinary
// widget sections of 1,000, 10,000 and 100,000 lines, and single lines and
// sections built to be hard on a reader (a 1 MB line, unbalanced quotes and
// parentheses, deeply nested braces, macros that expand into each other).
// Rows marked "+ editor" also build the editor with the plug-in's widgets
// (run those under a display, e.g. xvfb-run).
//
// Usage: vorrist_loading_benchmark [repetitions, default 3] [text the case's name must contain]
// ("editor build" alone: only the table of the editor's build times at
// 1,000, 5,000 and 20,000 widget lines, which includes the editor's teardown;
// "host parameters": only the table of the framework's group lookup of every
// host parameter, as a VST3 host's start makes it, at 1,000 to 100,000
// sliders).
// First prints the process's resident memory at its start, with a bare
// Csound started (what every engine's opcode libraries take), and once the
// example document is loaded and prepared as a host does it (the plug-in's
// own part of a host's memory); then the best wall-clock time of each load, the time per widget
// line where that makes sense, and the process's peak resident memory at the
// end.

#include "VorristPluginEditor.h"
#include "ProcessorInspection.h"
#include "VorristPluginProcessor.h"
#include "WidgetFactory.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

namespace
{
juce::String makeDocument (const juce::String& widgetLines)
{
    return "<Vorrist>\nform caption(\"Benchmark\") size(400, 300)\n" + widgetLines
           + "\n</Vorrist>\n<CsoundSynthesizer>\n<CsOptions>\n-n -d\n</CsOptions>\n<CsInstruments>\n"
             "ksmps = 32\nnchnls = 2\n0dbfs = 1\ninstr 1\nendin\n</CsInstruments>\n<CsScore>\ni 1 0 z\n"
             "</CsScore>\n</CsoundSynthesizer>\n";
}

// Ordinary lines: sliders, buttons and labels, each with its own channel.
// Built in a stream: appending to a long String measures its length each time.
juce::String ordinaryLines (int count)
{
    juce::MemoryOutputStream lines;

    for (int i = 0; i < count; ++i)
    {
        const auto y = juce::String (10 + (i % 50) * 5);

        switch (i % 3)
        {
            case 0: lines << "hslider bounds(10, " << y << ", 200, 20) channel(\"gain" << i << "\") range(0, 1, 0.5) text(\"Gain\")\n"; break;
            case 1: lines << "button bounds(220, " << y << ", 60, 20) channel(\"on" << i << "\") text(\"Off\", \"On\")\n"; break;
            default: lines << "label bounds(300, " << y << ", 80, 20) text(\"Label " << i << "\") fontColour(200, 200, 200)\n"; break;
        }
    }

    return lines.toString();
}

juce::String repeated (const juce::String& piece, size_t bytes)
{
    juce::MemoryOutputStream text;

    while (text.getDataSize() < bytes)
        text << piece;

    return text.toString();
}

constexpr size_t oneMegabyte = 1024 * 1024;

// Items whose names end in a growing number.
juce::String numbered (const juce::String& name, const juce::String& rest, size_t bytes)
{
    juce::MemoryOutputStream text;

    for (int i = 0; text.getDataSize() < bytes; ++i)
        text << name << i << rest;

    return text.toString();
}

// Each macro ten references to the one before it.
juce::String chainedMacros (int levels)
{
    juce::MemoryOutputStream lines;
    lines << "#define M0 bounds(0, 0, 10, 10)\n";

    for (int level = 1; level < levels; ++level)
    {
        lines << "#define M" << level;

        for (int k = 0; k < 10; ++k)
            lines << " $M" << (level - 1);

        lines << "\n";
    }

    lines << "hslider channel(\"x\") $M" << (levels - 1) << "\n";
    return lines.toString();
}

// One large macro referenced by many lines.
juce::String amplifiedMacro (size_t macroBytes, int uses)
{
    juce::MemoryOutputStream lines;
    lines << "#define BIG " << repeated ("alpha(1) ", macroBytes) << "\n";

    for (int i = 0; i < uses; ++i)
        lines << "label channel(\"l" << i << "\") $BIG $BIG\n";

    return lines.toString();
}

// Every widget line sees every macro of the document.
juce::String manyMacros (int count)
{
    juce::MemoryOutputStream lines;

    for (int i = 0; i < count; ++i)
        lines << "#define COLOUR" << i << " colour(" << (i % 256) << ", 0, 0)\n";

    for (int i = 0; i < count; ++i)
        lines << "label bounds(0, 0, 10, 10) channel(\"m" << i << "\") $COLOUR" << i << "\n";

    return lines.toString();
}

struct Case
{
    const char* name;
    int widgetLines; // 0 when a time per line says nothing
    std::function<juce::String()> makeWidgetSection;
    std::function<void (const juce::File& folder)> prepareFolder = {}; // files beside the document
    bool withEditor = false; // the editor is built too
};

// Lines of one widget kind, each with its own channel.
juce::String linesOf (const char* kind, int count)
{
    juce::MemoryOutputStream lines;

    for (int i = 0; i < count; ++i)
        lines << kind << " bounds(" << (i % 40) * 10 << ", " << (i % 30) * 10 << ", 60, 20) channel(\"w" << i << "\")\n";

    return lines.toString();
}

// A preset combo box and a preset list box on one preset file.
juce::String presetBoxes()
{
    return "combobox bounds(10, 10, 100, 20) channel(\"preset\") fileType(\"Presets.snaps\")\n"
           "listbox bounds(10, 40, 100, 200) channel(\"presets\") fileType(\"Presets.snaps\")\n"
           "hslider bounds(10, 250, 200, 20) channel(\"gain\") range(0, 1, 0.5)\n";
}

// A preset file of that many presets, as the store writes them.
void writePresets (const juce::File& folder, int count)
{
    juce::MemoryOutputStream text;
    text << "{";

    for (int i = 0; i < count; ++i)
        text << (i == 0 ? "" : ",") << "\r\n    \"Preset " << i + 1 << "\": {\r\n        \"gain\": 0.5\r\n    }";

    text << "\r\n}";
    folder.getChildFile ("Presets.snaps").replaceWithText (text.toString());
}

// A string combo box listing a folder of that many files.
juce::String comboBoxOnFolder()
{
    return "combobox bounds(10, 10, 100, 20) channel(\"file\") channelType(\"string\") populate(\"*.wav\", \"sounds\")\n";
}

void writeFiles (const juce::File& folder, int count)
{
    const auto sounds = folder.getChildFile ("sounds");

    if (sounds.isDirectory() && sounds.getNumberOfChildFiles (juce::File::findFiles) == count)
        return;

    sounds.deleteRecursively();
    sounds.createDirectory();

    for (int i = 0; i < count; ++i)
        sounds.getChildFile ("sound" + juce::String (i) + ".wav").create();
}

// Plant instances: every instance line gets the plant's lines put before it.
juce::String plantInstances (int count)
{
    juce::MemoryOutputStream lines;
    lines << "form size(400, 300) import(\"plant.xml\")\n";

    for (int i = 0; i < count; ++i)
        lines << "knob bounds(" << (i % 40) * 10 << ", 10, 100, 100) channel(\"k" << i << "\")\n";

    return lines.toString();
}

void writeKnobPlant (const juce::File& folder)
{
    folder.getChildFile ("plant.xml")
        .replaceWithText ("<plant>\n<name>knob</name>\n<vorristcode>\nimage bounds(0, 0, 200, 200) {\n"
                          "rslider bounds(20, 20, 160, 160) channel(\"gain\")\n}\n</vorristcode>\n</plant>\n");
}

// Every form line names the same font file.
juce::String formLinesWithAFont (int count)
{
    return repeated ("form size(400, 300) typeface(\"font.ttf\")\n", static_cast<size_t> (count) * 41);
}

void copySystemFont (const juce::File& folder)
{
    juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").copyFileTo (folder.getChildFile ("font.ttf"));
}

// The header values are read past the block comments of the whole text.
juce::String blockComments (int count)
{
    return repeated ("/* comment */ ", static_cast<size_t> (count) * 14);
}

struct Timing
{
    double wall = 1.0e9;
    double cpu = 1.0e9;
};

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

// Wall-clock and CPU time of the loading thread for one first load, and the
// building of the editor when asked.
Timing timeLoad (const juce::File& document, bool withEditor)
{
    VorristPluginProcessor processor (document, VorristPluginProcessor::getBusesForDocument ({}));
    processor.inspect().scriptErrorHandler() = [] (const juce::String&) {};

    const auto cpuStart = threadSeconds();
    const auto start = std::chrono::steady_clock::now();
    processor.createCsound (document, true);

    if (withEditor)
        VorristPluginEditor editor (processor, WidgetFactory::createStandard());

    return { std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), threadSeconds() - cpuStart };
}

long residentKilobytes (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf (field, false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue();
}

// The resident memory that one loaded and prepared instance of the example
// adds to a process, and the whole process's then.
void measureExample()
{
    const auto start = residentKilobytes ("VmRSS:");

    // Bare Csound: a started engine with the opcode libraries it loads.
    csoundInitialize (CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);
    auto bare = std::make_unique<Csound>();
    csoundSetMessageCallback (bare->GetCsound(), [] (CSOUND*, int, const char*, va_list) {});
    bare->SetHostImplementedAudioIO (1, 0);
    bare->SetOption ("-n");
    bare->CompileOrc ("ksmps = 32\ninstr 1\nendin");
    bare->Start();
    const auto withCsound = residentKilobytes ("VmRSS:");
    bare.reset();

    const auto before = residentKilobytes ("VmRSS:");
    auto processor = VorristPluginProcessor::createForDocument (juce::File (VORRIST_EXAMPLE_DOCUMENT));
    processor->prepareToPlay (48000.0, 512);
    const auto after = residentKilobytes ("VmRSS:");
    std::printf ("Resident memory: %.1f MB at the start, %.1f MB with a bare Csound started (%.1f MB more)\n", start / 1024.0,
                 withCsound / 1024.0, (withCsound - start) / 1024.0);
    std::printf ("Resident memory after loading the example %s: %.1f MB (the instance: %.1f MB)\n\n",
                 juce::File (VORRIST_EXAMPLE_DOCUMENT).getFileName().toRawUTF8(), after / 1024.0, (after - before) / 1024.0);
}

long peakResidentKilobytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf ("VmHWM:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto repetitions = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const juce::String only = argc > 2 ? argv[2] : "";
    const auto folder = juce::File::createTempFile ("_vorrist_loading_benchmark");
    folder.createDirectory();
    const auto document = folder.getChildFile ("Benchmark.csd");

    struct Quiet : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    } quiet;
    juce::Logger::setCurrentLogger (&quiet);

    if (only.isEmpty() || only == "example")
        measureExample();

    const std::vector<Case> cases {
        { "empty widget section", 0, [] { return juce::String(); } },
        { "1,000 widget lines", 1000, [] { return ordinaryLines (1000); } },
        { "10,000 widget lines", 10000, [] { return ordinaryLines (10000); } },
        { "20,000 widget lines", 20000, [] { return ordinaryLines (20000); } },
        { "100,000 widget lines", 100000, [] { return ordinaryLines (100000); } },
        { "a 1 MB line of items", 0, [] { return "hslider channel(\"x\") " + repeated ("bounds(1, 2, 3, 4) ", oneMegabyte); } },
        { "a 1 MB quoted text", 0, [] { return "label bounds(0, 0, 10, 10) text(\"" + repeated ("abcdefgh", oneMegabyte) + "\")"; } },
        { "a 1 MB unbalanced quote", 0, [] { return "label text(\"" + repeated ("a) b( \"c\" ", oneMegabyte); } },
        { "a 1 MB line of \"(\"", 0, [] { return "hslider " + repeated ("bounds((", oneMegabyte); } },
        { "a 1 MB line of \")\"", 0, [] { return "hslider " + repeated (")", oneMegabyte); } },
        { "a 1 MB line of \"$\"", 0, [] { return "hslider " + repeated ("$a ", oneMegabyte); } },
        { "a 1 MB line of own names", 0, [] { return "hslider " + numbered ("my_value", "(1) ", oneMegabyte); } },
        { "a 1 MB line of colour items", 0, [] { return "gentable " + numbered ("tableColour:", "(255, 0, 0) ", oneMegabyte); } },
        { "a 1 MB line of menu groups", 0, [] { return "combobox " + numbered ("text:", "(\"a\", \"b\") ", oneMegabyte); } },
        { "a 1 MB line of macro uses", 0, [] { return "#define A alpha(1)\nhslider " + repeated ("$A ", oneMegabyte); } },
        { "20,000 unclosed quotes", 20000, [] { return numbered ("label text(\"", " a) b(\n", 20000 * 16); } },
        { "100,000 nested braces", 0, [] { return "image bounds(0, 0, 10, 10)\n" + repeated ("{\n", 200000) + repeated ("}\n", 200000); } },
        { "macros 9 levels of 10", 0, [] { return chainedMacros (9); } },
        { "a 64 kB macro used 10,000x", 0, [] { return amplifiedMacro (64 * 1024, 5000); } },
        { "10,000 macros and widgets", 10000, [] { return manyMacros (10000); } },
        { "1,000 plant instances", 1000, [] { return plantInstances (1000); }, writeKnobPlant },
        { "10,000 plant instances", 10000, [] { return plantInstances (10000); }, writeKnobPlant },
        { "10,000 form lines, one font", 10000, [] { return formLinesWithAFont (10000); }, copySystemFont },
        { "100,000 block comments", 0, [] { return blockComments (100000); } },
        { "20,000 labels", 20000, [] { return linesOf ("label", 20000); } },
        { "20,000 sliders", 20000, [] { return linesOf ("hslider", 20000); } },
        { "100,000-file combo + editor", 100000, comboBoxOnFolder,
          [] (const juce::File& into) { writeFiles (into, 100000); }, true },
        { "1,000 presets + editor", 0, presetBoxes, [] (const juce::File& into) { writePresets (into, 1000); }, true },
        { "60,000 presets + editor", 0, presetBoxes, [] (const juce::File& into) { writePresets (into, 60000); }, true },
        { "228,000 presets + editor", 0, presetBoxes, [] (const juce::File& into) { writePresets (into, 228000); }, true },
    };

    std::printf ("Document loading: time of one first load, best of %d (CPU time of the loading thread,\n"
                 "which other work on the machine disturbs less than the wall-clock time beside it).\n"
                 "The time per line leaves out the time an empty widget section takes.\n\n", repetitions);
    std::printf ("%-28s %11s %10s %10s %12s\n", "widget section", "document kB", "CPU ms", "wall ms", "CPU us/line");

    const auto measure = [&] (const Case& benchmarkCase)
    {
        const auto text = makeDocument (benchmarkCase.makeWidgetSection());
        document.replaceWithText (text);

        if (benchmarkCase.prepareFolder)
            benchmarkCase.prepareFolder (document.getParentDirectory());

        Timing best;

        for (int run = 0; run < repetitions; ++run)
        {
            const auto timing = timeLoad (document, benchmarkCase.withEditor);
            best = { std::min (best.wall, timing.wall), std::min (best.cpu, timing.cpu) };
        }

        std::printf ("%-28s %11.0f %10.1f %10.1f", benchmarkCase.name, static_cast<double> (text.getNumBytesAsUTF8()) / 1024.0,
                     1000.0 * best.cpu, 1000.0 * best.wall);
        return best;
    };

    const auto empty = measure (cases.front());
    std::printf ("\n");

    for (const auto& benchmarkCase : cases)
    {
        if (&benchmarkCase == &cases.front() || ! juce::String (benchmarkCase.name).contains (only))
            continue;

        const auto best = measure (benchmarkCase);

        if (benchmarkCase.widgetLines > 0)
            std::printf (" %12.2f", 1.0e6 * (best.cpu - empty.cpu) / benchmarkCase.widgetLines);

        std::printf ("\n");
        std::fflush (stdout);
    }

    // What a VST3 host's start does with the host parameters: the
    // framework looks each one's group up over all of them. The document's
    // host parameters are capped, so that this stays bounded.
    if (only.isEmpty() || only == "host parameters")
    {
        std::printf ("\nSliders as host parameters: the load, and the framework's group lookup of every parameter as a "
                     "VST3 host's start makes it\n%-28s %10s %12s %14s\n", "slider lines", "load ms", "parameters",
                     "lookup ms");

        for (const auto lines : { 1000, 10000, 100000 })
        {
            document.replaceWithText (makeDocument (linesOf ("hslider", lines)));
            VorristPluginProcessor processor (document, VorristPluginProcessor::getBusesForDocument ({}));
            processor.inspect().scriptErrorHandler() = [] (const juce::String&) {};
            const auto loadStart = std::chrono::steady_clock::now();
            processor.createCsound (document, true);
            const auto loaded = std::chrono::steady_clock::now();
            size_t groups = 0;

            for (auto* parameter : processor.getParameters())
                groups += static_cast<size_t> (processor.getParameterTree().getGroupsForParameter (parameter).size());

            const auto looked = std::chrono::steady_clock::now();
            std::printf ("%-28s %10.1f %12d %14.1f\n", (juce::String (lines) + " sliders").toRawUTF8(),
                         std::chrono::duration<double, std::milli> (loaded - loadStart).count(),
                         processor.getParameters().size(),
                         std::chrono::duration<double, std::milli> (looked - loaded).count());
            juce::ignoreUnused (groups);
            std::fflush (stdout);
        }
    }

    // The editor's build alone, on a loaded document of ordinary lines.
    if (only.isEmpty() || only == "editor build")
    {
        std::printf ("\nThe editor's build (message thread), best of %d:\n%-28s %10s %10s %12s\n", repetitions, "widget lines",
                     "CPU ms", "wall ms", "CPU us/line");

        for (const auto lines : { 1000, 5000, 20000 })
        {
            document.replaceWithText (makeDocument (ordinaryLines (lines)));
            VorristPluginProcessor processor (document, VorristPluginProcessor::getBusesForDocument ({}));
            processor.inspect().scriptErrorHandler() = [] (const juce::String&) {};
            processor.createCsound (document, true);
            Timing best;

            for (int run = 0; run < repetitions; ++run)
            {
                const auto cpuStart = threadSeconds();
                const auto start = std::chrono::steady_clock::now();

                {
                    VorristPluginEditor editor (processor, WidgetFactory::createStandard());
                }

                best = { std::min (best.wall, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count()),
                         std::min (best.cpu, threadSeconds() - cpuStart) };
            }

            std::printf ("%-28s %10.1f %10.1f %12.2f\n", (juce::String (lines) + " widgets").toRawUTF8(), 1000.0 * best.cpu,
                         1000.0 * best.wall, 1.0e6 * best.cpu / lines);
            std::fflush (stdout);
        }
    }

    std::printf ("\nPeak resident memory: %ld MB\n", peakResidentKilobytes() / 1024);
    juce::Logger::setCurrentLogger (nullptr);
    folder.deleteRecursively();
    return 0;
}
