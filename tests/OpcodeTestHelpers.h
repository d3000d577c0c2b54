#pragma once

// Helpers for the tests of the plug-in's opcodes: a document folder with an
// orchestra run through the processor, an engine without a processor, and
// orchestra code that makes results readable from channels.

#include "EngineTestHelpers.h"
#include "OpcodeTable.h"

namespace OpcodeTest
{
// Opcodes joining a string array into one text, each element in brackets:
// "[a][b][]", at i-time (joined) and in every control period (joinedk).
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

opcode joinedk, S, S[]
  SItems[] xin
  SText strcpyk ""
  kIndex = 0
  while kIndex < lenarray:k(SItems) do
    SText strcatk SText, sprintfk("[%s]", SItems[kIndex])
    kIndex += 1
  od
  xout SText
endop
)";

// Opcodes joining a number array into one text, "1 2.5": at i-time
// (numbers) and in every control period (numbersk).
inline const juce::String numbersOpcode = R"(
opcode numbers, S, i[]
  iItems[] xin
  SText = ""
  iIndex = 0
  while iIndex < lenarray(iItems) do
    if iIndex > 0 then
      SText strcat SText, " "
    endif
    SText strcat SText, sprintf("%g", iItems[iIndex])
    iIndex += 1
  od
  xout SText
endop

opcode numbersk, S, k[]
  kItems[] xin
  SText strcpyk ""
  kIndex = 0
  while kIndex < lenarray:k(kItems) do
    if kIndex > 0 then
      SText strcatk SText, " "
    endif
    SText strcatk SText, sprintfk("%g", kItems[kIndex])
    kIndex += 1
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

    auto rest = joined.substring (1, joined.length() - 1);

    for (auto end = rest.indexOf ("]["); end >= 0; end = rest.indexOf ("]["))
    {
        items.add (rest.substring (0, end));
        rest = rest.substring (end + 2);
    }

    items.add (rest);
    return items;
}

// How often part occurs in text, overlaps counted.
inline int occurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;

    for (auto at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
        ++count;

    return count;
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
        document = documents.write (documentPath,
                                    EngineTest::makeDocument ("form size(100, 100)",
                                                              "ksmps = 32\n" + joinOpcode + extraOrchestra + "\ninstr 1\n"
                                                                  + instrumentBody + "\nendin",
                                                              "i1 0 z"));
        processor = EngineTest::load (document, 44100, std::move (beforeCompile));

        if (mustCompile && processor->inspect().compileResult() != 0)
            ADD_FAILURE() << "the orchestra did not compile:\n" << processor->takeCsoundMessages();
    }

    ~OrchestraRun()
    {
        processor.reset();
        previousWorkingFolder.setAsCurrentWorkingDirectory();
    }

    juce::String text (const char* channel) const { return EngineTest::getString (*processor, channel); }
    double number (const char* channel) const { return EngineTest::getControl (*processor, channel); }
    juce::File folder() const { return documents.folder.getChildFile (documentPath).getParentDirectory(); }
    juce::File file (const juce::String& relativePath) const { return folder().getChildFile (relativePath); }

    // Writes a file in the document's folder, its line ends as given.
    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        const auto written = file (relativePath);
        written.getParentDirectory().createDirectory();
        written.replaceWithText (text, false, false, nullptr);
        return written;
    }

    // Runs further control periods.
    void perform (int periods)
    {
        for (int i = 0; i < periods; ++i)
            processor->inspect().engine()->PerformKsmps();
    }

    const juce::File previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    EngineTest::ScratchFolder documents { "vorrist opcode documents" };
    juce::String documentPath { "Document.csd" }; // inside documents
    bool mustCompile = true;
    EngineTest::ScratchFolder workingFolder { "vorrist opcode working folder" };
    juce::File document;
    std::unique_ptr<VorristPluginProcessor> processor;
};

// An engine with the plug-in's opcodes and no processor: no state global,
// no document folder. Messages are collected.
struct BareEngine
{
    BareEngine()
    {
        csoundSetMessageStringCallback (engine, [] (CSOUND* csound, int, const char* text)
        {
            static_cast<BareEngine*> (csoundGetHostData (csound))->messages += text;
        });
        OpcodeTable::appendTo (engine, OpcodeTable::getEntries());
        csoundSetOption (engine, "-n");
        csoundSetOption (engine, "-d");
    }

    ~BareEngine() { csoundDestroy (engine); }

    // Compiles orchestra (header code runs its i-time opcodes now) and starts.
    bool start (const juce::String& orchestra)
    {
        return csoundCompileOrc (engine, ("sr = 44100\nksmps = 32\nnchnls = 1\n0dbfs = 1\n" + orchestra).toRawUTF8()) == 0
               && csoundStart (engine) == 0;
    }

    double number (const char* channel) { return csoundGetControlChannel (engine, channel, nullptr); }

    juce::String text (const char* channel)
    {
        std::vector<char> buffer (static_cast<size_t> (juce::jmax (0, csoundGetChannelDatasize (engine, channel))) + 1, 0);
        csoundGetStringChannel (engine, channel, buffer.data());
        return juce::String::fromUTF8 (buffer.data());
    }

    CSOUND* engine = csoundCreate (this);
    std::string messages;
};
} // namespace OpcodeTest
