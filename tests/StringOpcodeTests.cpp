// strToArray, strRemove and the four file-name opcodes, run by an orchestra.

#include "OpcodeTestHelpers.h"

using OpcodeTest::OrchestraRun;
using OpcodeTest::quote;

TEST (StrToArray, SplitsAtEveryWholeDelimiter)
{
    struct Case
    {
        const char* text;
        const char* delimiter;
        const char* expected; // the elements, each in brackets
    };

    // A delimiter at the start yields an empty first element, but one at the end yields no empty
    // last one: ",a" gives two elements, and so does "a,b,". Case counts, so only the small x
    // splits "aXbxc", and an empty delimiter leaves the text whole.
    const Case cases[] = {
        { "a,b,,c", ",", "[a][b][][c]" },
        { "a,b,", ",", "[a][b]" },
        { ",a", ",", "[][a]" },
        { "", ",", "" },
        { "x::y", "::", "[x][y]" },
        { "x:y", "::", "[x:y]" },
        { "aXbxc", "x", "[aXb][c]" },
        { "abc", "", "[abc]" },
        { "", "", "" },
        { "\xc3\xa9,\xc3\xbc", ",", "[\xc3\xa9][\xc3\xbc]" },
    };

    // All cases go into one orchestra, so the engine is started once; the index in each variable
    // and channel name keeps them apart.
    juce::String body;

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto index = juce::String (i);
        body << "SParts" << index << "[] strToArray " << quote (juce::String::fromUTF8 (cases[i].text)) << ", "
             << quote (cases[i].delimiter) << "\nchnset joined(SParts" << index << "), \"split" << index << "\"\n";
    }

    OrchestraRun run;
    run.load (body);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto channel = "split" + juce::String (i);
        EXPECT_EQ (run.text (channel.toRawUTF8()), juce::String::fromUTF8 (cases[i].expected))
            << "\"" << cases[i].text << "\" by \"" << cases[i].delimiter << "\"";
    }
}

TEST (StrToArray, RefillsItsOutputWhenTheNoteIsPlayedAgain)
{
    // The second note reuses the record and the array of the first: it must
    // shrink to one element and grow again without leaving stale entries.
    OrchestraRun run;
    // Loaded with an empty body; instrument 2 is compiled into the engine afterwards, and its
    // notes are sent as score events.
    run.load ({});
    ASSERT_EQ (run.processor->inspect().engine()->CompileOrc (R"(
instr 2
  if p4 == 1 then
    SText = "a,b,c,d"
  elseif p4 == 2 then
    SText = "e"
  else
    SText = "f,g,h,i,j"
  endif
  SParts[] strToArray SText, ","
  chnset joined(SParts), sprintf("note%d", p4)
endin
)"), 0);
    // Each note lasts 0.01 s and the next starts 0.02 s after it, so the instance is free again
    // before it is needed. If the notes overlapped, each would get an instance of its own and
    // nothing would be reused.
    run.processor->inspect().engine()->InputMessage ("i2 0 0.01 1\ni2 0.02 0.01 2\ni2 0.04 0.01 3\n");
    run.perform (100);

    EXPECT_EQ (run.text ("note1"), "[a][b][c][d]");
    EXPECT_EQ (run.text ("note2"), "[e]");
    EXPECT_EQ (run.text ("note3"), "[f][g][h][i][j]");
}

TEST (StrRemove, RemovesOccurrencesIncludingThoseARemovalForms)
{
    struct Case
    {
        const char* arguments;
        const char* expected;
    };

    // In "aabb", taking out the middle "ab" leaves a new "ab", which is expected to stay. The
    // third argument limits the removals, counted from the left, and loses its fraction: 1.9 acts
    // as 1. Zero, a negative number or no number at all removes every "a" from "xaxax".
    const Case cases[] = {
        { "\"aabb\", \"ab\"", "ab" },
        { "\"abcbc\", \"bc\"", "a" },
        { "\"xaxax\", \"a\", 1", "xxax" },
        { "\"xaxax\", \"a\", 2", "xxx" },
        { "\"xaxax\", \"a\", 1.9", "xxax" },
        { "\"xaxax\", \"a\", 0", "xxx" },
        { "\"xaxax\", \"a\", -3", "xxx" },
        { "\"xaxax\", \"a\"", "xxx" },
        { "\"xaxax\", \"\"", "xaxax" },
        { "\"xaxax\", \"q\"", "xaxax" },
        { "\"\", \"a\"", "" },
        { "\"caf\xc3\xa9 caf\xc3\xa9\", \"\xc3\xa9\"", "caf caf" },
    };

    juce::String body;

    for (size_t i = 0; i < std::size (cases); ++i)
        body << "SResult" << juce::String (i) << " strRemove " << juce::String::fromUTF8 (cases[i].arguments)
             << "\nchnset SResult" << juce::String (i) << ", \"removed" << juce::String (i) << "\"\n";

    OrchestraRun run;
    run.load (body);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto channel = "removed" + juce::String (i);
        EXPECT_EQ (run.text (channel.toRawUTF8()), juce::String::fromUTF8 (cases[i].expected)) << cases[i].arguments;
    }
}

TEST (FileNameOpcodes, TakeAbsolutePathsApart)
{
    // Asked of the system because the directory that ~ stands for differs between machines.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    struct Case
    {
        juce::String input;
        // The extension includes its dot and starts at the last one: take.1.wav splits into take.1
        // and .wav. In .hidden the only dot comes first, and both the extension and the name
        // without extension are expected to be the whole name.
        juce::String name, path, extension, noExtension;
    };

    // "unset" is the output's value before the call: inputs that are not
    // absolute paths leave it.
    const Case cases[] = {
        { "/a/b/take.1.wav", "take.1.wav", "/a/b", ".wav", "take.1" },
        { "/a/.hidden", ".hidden", "/a", ".hidden", ".hidden" },
        { "/x.wav", "x.wav", "/", ".wav", "x" },
        { "~/x.wav", "x.wav", home, ".wav", "x" },
        { "/a/b/", "b", "/a", "", "b" },
        { "/a/noext", "noext", "/a", "", "noext" },
        { juce::String::fromUTF8 ("/\xc3\xa9/x\xc3\xa9.wav"), juce::String::fromUTF8 ("x\xc3\xa9.wav"),
          juce::String::fromUTF8 ("/\xc3\xa9"), ".wav", juce::String::fromUTF8 ("x\xc3\xa9") },
        { "take.wav", "unset", "unset", "unset", "unset" },
        { "", "unset", "unset", "unset", "unset" },
    };

    // The order has to match that of expected in the last loop, since k indexes both.
    const char* const opcodes[] = { "vorristGetFilename", "vorristGetFilePath", "vorristGetFileExtension",
                                    "vorristGetFileNoExtension" };
    juce::String body;

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        for (size_t k = 0; k < std::size (opcodes); ++k)
        {
            // Case 3 with opcode 1 gives the variable S3_1 and the channel part3_1, so no two
            // calls share an output.
            const auto variable = "S" + juce::String (i) + "_" + juce::String (k);
            body << variable << " = \"unset\"\n"
                 << variable << " " << opcodes[k] << " " << quote (cases[i].input) << "\n"
                 << "chnset " << variable << ", \"part" << juce::String (i) << "_" << juce::String (k) << "\"\n";
        }
    }

    OrchestraRun run;
    run.load (body);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const juce::String expected[] = { cases[i].name, cases[i].path, cases[i].extension, cases[i].noExtension };

        for (size_t k = 0; k < std::size (opcodes); ++k)
        {
            const auto channel = "part" + juce::String (i) + "_" + juce::String (k);
            EXPECT_EQ (run.text (channel.toRawUTF8()), expected[k]) << opcodes[k] << " of \"" << cases[i].input << "\"";
        }
    }
}

TEST (FileNameOpcodes, WorkOnlyWhenTheInputChanges)
{
    // The output is overwritten at i-time and in the first period after the
    // call; with the same input the call must not take it apart again.
    OrchestraRun run;
    // The overwriting stands after the opcode call and happens only while kOnce is 0, so from the
    // second period on, anything but "overwritten" in the channel was written by the opcode.
    run.load ("SPath chnget \"path\"\n"
              "SName vorristGetFilename SPath\n"
              "kOnce init 0\n"
              "if kOnce == 0 then\n  SName strcpyk \"overwritten\"\n  kOnce = 1\nendif\n"
              "chnset SName, \"name\"",
              "chnset \"/a/first.wav\", \"path\"");
    run.perform (1);
    EXPECT_EQ (run.text ("name"), "overwritten") << "the same input is not taken apart again";

    // Sets the channel and performs one period, so the opcode sees the new path and chnset passes
    // the result on before the check.
    const auto setPath = [&run] (const char* path)
    {
        run.processor->inspect().engine()->SetStringChannel ("path", const_cast<char*> (path));
        run.perform (1);
    };

    setPath ("/a/second.wav");
    EXPECT_EQ (run.text ("name"), "second.wav");

    setPath ("relative.wav");
    EXPECT_EQ (run.text ("name"), "second.wav") << "a relative input leaves the output";

    // The name is the same whether the opcode takes this path apart again or leaves its output, so
    // this shows only that the result still holds after a relative input.
    setPath ("/a/second.wav");
    EXPECT_EQ (run.text ("name"), "second.wav");
}
