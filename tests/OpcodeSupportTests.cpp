// The helpers that opcodes reach channels and the processor's globals with.

#include "OpcodeTestHelpers.h"

#include "OpcodeSupport.h"

using namespace OpcodeSupport;

namespace
{
// Runs the opcode helper functions against a live engine. The first two tests load a small
// orchestra through OrchestraRun, take the engine from its processor, call a helper and compare
// the result with what the run itself reads or holds. The engine pointer is borrowed: it must not
// be used after the run is destroyed or loads again. The last test needs no engine, just files in
// a scratch folder.
csnd::Csound* engineOf (OpcodeTest::OrchestraRun& run)
{
    return reinterpret_cast<csnd::Csound*> (run.processor->inspect().engine()->GetCsound());
}
} // namespace

TEST (OpcodeSupport, ChannelsAreReachedByTypeAndTextsWhole)
{
    OpcodeTest::OrchestraRun run;
    // Loading already runs the instrument's init, so one numeric and one text channel exist before
    // the first lookup.
    run.load ("chnset 2, \"number\"\nchnset \"text\", \"string\"");
    auto* const csound = engineOf (run);

    auto* const number = findNumberChannel (csound, "number", readNumber);
    ASSERT_NE (number, nullptr);
    EXPECT_EQ (*number, 2.0);

    auto* const written = findNumberChannel (csound, "new number", writeNumber);
    ASSERT_NE (written, nullptr) << "a missing channel is created";
    *written = 5.0;
    EXPECT_EQ (run.number ("new number"), 5.0);

    EXPECT_EQ (findNumberChannel (csound, "string", readNumber), nullptr) << "a text channel is not a number";

    std::string text;
    EXPECT_FALSE (readTextChannel (csound, "number", text)) << "a number channel is not a text";
    ASSERT_TRUE (readTextChannel (csound, "string", text));
    EXPECT_EQ (text, "text");

    // Longer than any fixed buffer, and not ASCII.
    const auto longText = juce::String::fromUTF8 ("\xc3\xa9") + juce::String::repeatedString ("x", 5000);
    // The accented letter takes two bytes, so these 5001 characters travel as 5002 bytes. A cut,
    // or a conversion byte by byte, would show in the comparisons below.
    ASSERT_TRUE (writeTextChannel (csound, "string", longText.toStdString()));
    ASSERT_TRUE (readTextChannel (csound, "string", text));
    EXPECT_EQ (juce::String::fromUTF8 (text.c_str()), longText);
    EXPECT_EQ (run.text ("string"), longText);

    // A refused write must also leave the channel as it was, hence the check for the orchestra's
    // 2.
    EXPECT_FALSE (writeTextChannel (csound, "number", "x"));
    EXPECT_EQ (run.number ("number"), 2.0);
}

TEST (OpcodeSupport, GlobalsAreFoundByNameAndTheHostNamesTheDocumentFolder)
{
    OpcodeTest::OrchestraRun run;
    run.load ({});
    auto* const csound = engineOf (run);

    // Addresses are compared, not contents: opcodes must reach the processor's own object, since a
    // copy would miss later changes.
    EXPECT_EQ (findGlobal<OrchestraStateData> (csound, "vorristData"), &run.processor->inspect().orchestraStateData());
    EXPECT_EQ (findGlobal<std::string> (csound, "no such global"), nullptr);

    auto* const host = findHost (csound);
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->documentFolder, run.folder());

    std::filesystem::path file;
    // Nothing creates sub/x.txt. Resolving yields a path whether or not a file is there.
    ASSERT_TRUE (resolveFile (csound, "sub/x.txt", file));
    EXPECT_EQ (juce::String (file.c_str()), run.file ("sub/x.txt").getFullPathName());
    ASSERT_TRUE (resolveFile (csound, "/abs/x.txt", file));
    EXPECT_EQ (file, std::filesystem::path ("/abs/x.txt"));

    // Without a document folder relative names resolve nowhere, never in
    // the working folder.
    host->documentFolder = juce::File();
    EXPECT_FALSE (resolveFile (csound, "x.txt", file));
    EXPECT_TRUE (resolveFile (csound, "/abs/x.txt", file));
}

// Files the orchestra names are read as the document is: a regular file
// whole, a device or a FIFO not at all, and without waiting.
TEST (OpcodeSupport, FilesAreReadOnlyWhenRegular)
{
    TestSupport::ScratchFolder scratch;
    const auto text = scratch.folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithData ("one\ntwo\n", 8));
    const auto fifo = TestSupport::makeFifo (scratch.folder.getChildFile ("pipe.txt"));
    const auto zero = TestSupport::makeLink (scratch.folder.getChildFile ("zero.txt"), "/dev/zero");

    std::string bytes;
    ASSERT_TRUE (OpcodeSupport::readFile (text.getFullPathName().toStdString(), bytes));
    EXPECT_EQ (bytes, "one\ntwo\n");

    // Opening a FIFO without a writer can block and /dev/zero never ends, so a helper that skipped
    // the check could hang here instead of failing.
    for (const auto& refused : { fifo, zero, scratch.folder, scratch.folder.getChildFile ("missing.txt") })
        EXPECT_FALSE (OpcodeSupport::readFile (refused.getFullPathName().toStdString(), bytes)) << refused.getFullPathName();
}
