#pragma once

// Helpers for the tests of the plug-in's opcodes: a document folder with an
// orchestra run through the processor, and orchestra pieces that make
// results readable from channels.

#include "EngineTestHelpers.h"

namespace OpcodeTest
{
// An opcode joining a string array into one text, each element in brackets:
// "[a][b][]".
inline const juce::String joinOpcode = R"(
opcode joined, S, S[]
  SItems[] xin
  SText = ""
  iIndex = 0
  while iIndex < lenarray(SItems) do
    SText strcat SText, sprintf("[%s]", SItems[iIndex])
    iIndex += 1
  od
  xout SText
endop
)";

// The elements of a text made by `joined`.
inline juce::StringArray splitJoined (const juce::String& joined)
{
    juce::StringArray items;

    if (joined.isEmpty())
        return items;

    items.addTokens (joined.substring (1, joined.length() - 1), "][", {});
    return items;
}

// An orchestra text as a Csound string literal (quotes and backslashes escaped).
inline juce::String quote (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// A document folder, with the process's working folder elsewhere while the
// object lives. load() writes a document whose instrument 1 starts at once
// and runs the given code, and loads it (which runs one control period).
struct OrchestraRun
{
    OrchestraRun() { workingFolder.folder.setAsCurrentWorkingDirectory(); }

    void load (const juce::String& instrumentBody, const juce::String& extraOrchestra = {},
               std::function<void (VorristPluginProcessor&)> beforeCompile = {})
    {
        processor.reset();
        document = documents.write ("Document.csd",
                                    EngineTest::makeDocument ("form size(100, 100)",
                                                              "ksmps = 32\n" + joinOpcode + extraOrchestra + "\ninstr 1\n"
                                                                  + instrumentBody + "\nendin",
                                                              "i1 0 z"));
        processor = EngineTest::load (document, 44100, std::move (beforeCompile));

        if (processor->csCompileResult != 0)
            ADD_FAILURE() << "the orchestra did not compile:\n" << processor->takeCsoundMessages();
    }

    ~OrchestraRun()
    {
        processor.reset();
        previousWorkingFolder.setAsCurrentWorkingDirectory();
    }

    juce::String text (const char* channel) const { return EngineTest::getString (*processor, channel); }
    double number (const char* channel) const { return EngineTest::getControl (*processor, channel); }
    juce::File file (const juce::String& relativePath) const { return documents.folder.getChildFile (relativePath); }

    // Runs further control periods.
    void perform (int periods)
    {
        for (int i = 0; i < periods; ++i)
            processor->csound->PerformKsmps();
    }

    const juce::File previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    EngineTest::ScratchFolder documents { "vorrist opcode documents" };
    EngineTest::ScratchFolder workingFolder { "vorrist opcode working folder" };
    juce::File document;
    std::unique_ptr<VorristPluginProcessor> processor;
};
} // namespace OpcodeTest
