// Engine set-up and compile, channel initialisation and reserved channels.

#include "EngineTestHelpers.h"

#include "OpcodeTable.h"
#include "FileUtilities.h"

#include <plugin.h>

#include <algorithm>
#include <ctime>

using namespace EngineTest;

namespace
{
// Orchestra for tests that need a clean compile but no sound. Tests that need header statements
// put them in front of this text, so they land outside the instrument.
const juce::String silentOrchestra = "instr 1\nendin";

// Counts its control periods into the channel "periods".
const juce::String periodCounter = "instr 1\nkCount init 0\nkCount += 1\nchnset kCount, \"periods\"\nendin";
} // namespace

// latency(-1) forces a control period of one sample and beats ksmps in the header. Any other
// latency here leaves ksmps alone: latency(256) with ksmps = 16 still compiles at 16 and reports
// 256 only as the preferred latency.
TEST (CsoundSetup, ControlPeriodComesFromTheHeaderOrTheFormLatency)
{
    struct Case
    {
        const char* what;
        const char* form;
        const char* header;
        int ksmps;
        int preferredLatency;
    };

    const Case cases[] = {
        { "no ksmps", "form size(100, 100)", "", 32, 0 },
        { "ksmps 64", "form size(100, 100)", "ksmps = 64", 64, 0 },
        { "latency -1", "form size(100, 100) latency(-1)", "", 1, -1 },
        { "latency -1 beats ksmps 64", "form size(100, 100) latency(-1)", "ksmps = 64", 1, -1 },
        { "latency 256", "form size(100, 100) latency(256)", "ksmps = 16", 16, 256 },
    };

    ScratchFolder documents;

    for (const auto& c : cases)
    {
        // The header is turned into a juce::String first because two char pointers cannot be
        // joined with +. Every turn overwrites the same file, so a processor is always loaded
        // after its own version is written.
        const auto document = documents.write ("Period.csd", makeDocument (c.form, juce::String (c.header) + "\n" + silentOrchestra));
        auto processor = load (document);

        // A failed compile ends the whole test here, since the engine's figures below would mean
        // nothing; c.what in the message tells which case stopped it.
        ASSERT_EQ (processor->inspect().compileResult(), 0) << c.what;
        EXPECT_EQ (processor->inspect().csoundKsmps(), c.ksmps) << c.what;
        EXPECT_EQ (processor->inspect().engine()->GetKsmps(), c.ksmps) << c.what;
        // The index counts samples within the control period. Starting at its end, 32 for ksmps
        // 32, makes the first processed sample perform a new period instead of reading an output
        // buffer that is not filled yet.
        EXPECT_EQ (processor->inspect().sampleIndex(), c.ksmps) << c.what << ": the first sample starts a control period";
        EXPECT_EQ (processor->inspect().preferredLatency(), c.preferredLatency) << c.what;
    }
}

// The header's sr is never used for compiling: the engine runs at 44100 and then 96000 although
// the document asks for 48000. The difference is logged only after prepareToPlay.
TEST (CsoundSetup, CompilesAtTheHostRateWhateverTheHeaderSays)
{
    ScratchFolder documents;
    const auto asking = documents.write ("Rate.csd", makeDocument ("form size(100, 100)", "sr = 48000\n" + silentOrchestra));
    const auto silent = documents.write ("NoRate.csd", makeDocument ("form size(100, 100)", silentOrchestra));

    LogCapture log;
    auto processor = load (asking, 44100);

    ASSERT_EQ (processor->inspect().compileResult(), 0);
    EXPECT_EQ (processor->inspect().engine()->GetSr(), 44100.0);
    EXPECT_FALSE (log.text().contains ("sr = 48000")) << "no host has given its rate yet: " << log.text();

    // Said once the rate is the host's, once for each rate, with the header's
    // number as written.
    processor->prepareToPlay (96000.0, 512);
    // Same rate, other block size: this call must not repeat the notice, which is tied to the rate
    // and not to the number of prepareToPlay calls.
    processor->prepareToPlay (96000.0, 256);
    EXPECT_EQ (processor->inspect().engine()->GetSr(), 96000.0);
    // std::count matches whole lines, so the notice must have exactly this wording, with the rate
    // printed as 96000 and no decimals.
    const auto notices = std::count (log.lines.begin(), log.lines.end(),
                                     "The orchestra asks for sr = 48000; compiling at the host's rate, 96000");
    EXPECT_EQ (notices, 1) << log.text();

    // The second document has no sr line, so the rate passed to load is the only source for the
    // engine's rate and for samplingRate().
    processor = load (silent, 96000);
    ASSERT_EQ (processor->inspect().compileResult(), 0);
    EXPECT_EQ (processor->inspect().engine()->GetSr(), 96000.0);
    EXPECT_EQ (processor->inspect().samplingRate(), 96000);
}

// getMacroOptions turns #define lines of the widget section into --omacro options for Csound. It
// needs no processor or engine, so plain lists of lines go in.
TEST (CsoundSetup, MacroOptionsCarryTheValueAlone)
{
    struct Case
    {
        const char* what;
        juce::StringArray lines;
        juce::StringArray options;
    };

    // A line is split at white space outside quotes: the second token is the name and the rest,
    // joined by single blanks, is the value. "#define BOX bounds(10,\t20, 30, 40)" gives BOX and
    // "bounds(10, 20, 30, 40)", the tab becoming a blank. A line without a second token gives no
    // option, one without a third gives an empty value.
    const Case cases[] = {
        { "plain value", { "<Vorrist>", "#define SIZE 300", "</Vorrist>" }, { "--omacro:SIZE=300" } },
        { "quoted phrase stays one token with its quotes",
          { "<Vorrist>", "  #define TITLE \"My  phrase\" ", "</Vorrist>" },
          { "--omacro:TITLE=\"My  phrase\"" } },
        { "several tokens joined by one blank", { "<Vorrist>", "#define BOX bounds(10,\t20, 30, 40)", "</Vorrist>" },
          { "--omacro:BOX=bounds(10, 20, 30, 40)" } },
        { "every # removed", { "<Vorrist>", "#define COLOUR #ff0000#", "</Vorrist>" }, { "--omacro:COLOUR=ff0000" } },
        { "a longer word that begins with #define", { "<Vorrist>", "#defineX NAME 1", "</Vorrist>" }, { "--omacro:NAME=1" } },
        { "no value", { "<Vorrist>", "#define FLAG", "</Vorrist>" }, { "--omacro:FLAG=" } },
        { "no name", { "<Vorrist>", "#define", "</Vorrist>" }, {} },
        { "outside the widget section",
          { "#define BEFORE 1", "<Vorrist>", "</Vorrist>", "#define AFTER 2" },
          {} },
        { "the opening and closing lines count",
          { "#define OPEN <Vorrist", "#define MIDDLE 2", "#define CLOSE 3 </Vorrist>", "#define AFTER 4" },
          { "--omacro:OPEN=<Vorrist", "--omacro:MIDDLE=2", "--omacro:CLOSE=3 </Vorrist>" } },
    };

    // Joining each list into one string checks number, order and text of the options in a single
    // comparison, and std::string lets a failure print both sides readably.
    for (const auto& c : cases)
        EXPECT_EQ (EngineProcessor::getMacroOptions (c.lines).joinIntoString (" | ").toStdString(),
                   c.options.joinIntoString (" | ").toStdString())
            << c.what;
}

TEST (CsoundSetup, WidgetSectionMacrosReachTheOrchestraAsWritten)
{
    ScratchFolder documents;
    // With the C++ escapes removed, the document holds "My \"big\" phrase" including the outer
    // quotes. The macro must keep quotes and backslashes, because $TITLE then expands to a
    // complete Csound string literal; without them the orchestra would not parse.
    const auto document = documents.write (
        "Macros.csd",
        makeDocument ("form size(100, 100)\n#define SIZE 300\n#define TITLE \"My \\\"big\\\" phrase\"",
                      "chnset $SIZE, \"size\"\nchnset $TITLE, \"title\"\n" + silentOrchestra));

    auto processor = load (document);

    ASSERT_EQ (processor->inspect().compileResult(), 0);
    // The chnset lines stand in the header, outside any instrument, so both channels are filled
    // without a score event.
    EXPECT_EQ (getControl (*processor, "size"), 300.0);
    EXPECT_EQ (getString (*processor, "title"), "My \"big\" phrase");
}

// Covers one widget of each kind whose initial value takes its own path into a channel: single
// numbers, strings, paired channels and files. All values are read after load, with no further
// call to the processor.
TEST (CsoundSetup, WidgetsGiveTheirChannelsTheirInitialValues)
{
    ScratchFolder documents;
    const auto document = documents.write (
        "Widgets.csd",
        makeDocument ("form caption(\"Init\") size(400, 300) latency(0)\n"
                      "hslider bounds(0, 0, 100, 20) channel(\"gain\") range(0, 1, 0.7)\n"
                      "checkbox bounds(0, 0, 80, 20) channel(\"toggle\") value(1)\n"
                      "combobox bounds(0, 0, 80, 20) channel(\"choice\") channelType(\"string\") text(\"a\", \"b\", \"c\") value(\"x\")\n"
                      "combobox bounds(0, 0, 80, 20) channel(\"kept\") channelType(\"string\") text(\"a\", \"b\", \"c\") value(\"b\")\n"
                      "combobox bounds(0, 0, 80, 20) channel(\"preset\") channelType(\"string\") fileType(\"*.snaps\") value(\"Warm\")\n"
                      "xypad bounds(0, 0, 100, 100) channel(\"padX\", \"padY\") rangeX(0, 1, 0.25) rangeY(0, 1, 0.75)\n"
                      "hrange bounds(0, 0, 100, 20) channel(\"low\", \"high\") range(0, 100, 20:80)\n"
                      "hrange bounds(0, 0, 100, 20) channel(\"lonely\") range(0, 100, 20:80)\n"
                      "filebutton bounds(0, 0, 80, 20) channel(\"sample\") mode(\"file\") file(\"kick.wav\")\n"
                      "filebutton bounds(0, 0, 80, 20) channel(\"named\") mode(\"named directory\") file(\"snare.wav\")\n"
                      "texteditor bounds(0, 0, 80, 20) channel(\"note\") text(\"hello there\")",
                      silentOrchestra));

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    // The slider's value passes through a float on its way to the channel, so 0.7 arrives as about
    // 0.69999999. Comparing with the double 0.7 would fail; 0.25, 0.75, 20 and 80 are exact in a
    // float and need no cast.
    const auto gain = static_cast<double> (0.7f);
    EXPECT_EQ (getControl (*processor, "gain"), gain);
    EXPECT_EQ (getControl (*processor, "toggle"), 1.0);
    EXPECT_EQ (getString (*processor, "choice"), "a") << "a value that is not an item gives the first item";
    EXPECT_EQ (getString (*processor, "kept"), "b") << "a value that is an item is written too";
    // With the snaps file type the value is a preset name and is sent as written, without being
    // looked up among items as for "choice".
    EXPECT_EQ (getString (*processor, "preset"), "Warm");
    EXPECT_EQ (getControl (*processor, "padX"), 0.25);
    EXPECT_EQ (getControl (*processor, "padY"), 0.75);
    EXPECT_EQ (getControl (*processor, "low"), 20.0);
    EXPECT_EQ (getControl (*processor, "high"), 80.0);
    // The two values of an hrange need two channel names. With one name neither 20 nor 80 is
    // written, and the channel reads as 0.
    EXPECT_EQ (getControl (*processor, "lonely"), 0.0);
    EXPECT_EQ (getString (*processor, "sample"), "kick.wav");
    // A file button writes its file at the start in mode "file", but not in mode "named
    // directory", where the channel stays empty.
    EXPECT_EQ (getString (*processor, "named"), "");
    EXPECT_EQ (getString (*processor, "note"), "hello there");
    // The screen channels come from the form's size(400, 300).
    EXPECT_EQ (getControl (*processor, "SCREEN_WIDTH"), 400.0);
    EXPECT_EQ (getControl (*processor, "SCREEN_HEIGHT"), 300.0);

    // The first run keeps the slider's value as its default; later runs do not.
    auto slider = WidgetData::getValueTreeForComponent (processor->getWidgetTree(), "gain", true);
    EXPECT_EQ (static_cast<double> (slider.getProperty ("defaultValue")), gain);

    // A juce::ValueTree is a handle to shared data, so this changes the tree inside the processor
    // and the next run reads 0.25. The default must still be the 0.7 stored earlier.
    slider.setProperty ("value", 0.25, nullptr);
    processor->initAllCsoundChannels (processor->getWidgetTree());
    EXPECT_EQ (getControl (*processor, "gain"), 0.25);
    EXPECT_EQ (static_cast<double> (slider.getProperty ("defaultValue")), gain);
}

// Covers lists filled from a folder, where the start value is matched against the files found and
// not against a text list.
TEST (CsoundSetup, DirectoryListsStartWithTheFileTheirValueNames)
{
    ScratchFolder documents;
    // Only the names matter, as nothing plays these files. The text file is there to show that the
    // "*.wav" filter keeps it out of the lists.
    documents.write ("samples/kick.wav", "x");
    documents.write ("samples/snare.wav", "x");
    documents.write ("samples/notes.txt", "x");

    // "snare" matches snare.wav although it lacks the extension. "hat" matches nothing, so the
    // first file, kick.wav, is taken. The folder "nothing here" is never created, which leaves
    // that list with no files at all.
    const auto document = documents.write (
        "Files.csd",
        makeDocument ("form size(100, 100)\n"
                      "combobox bounds(0, 0, 80, 20) channel(\"named\") channelType(\"string\") currentDir(\"samples\") fileType(\"*.wav\") value(\"snare\")\n"
                      "combobox bounds(0, 0, 80, 20) channel(\"first\") channelType(\"string\") currentDir(\"samples\") fileType(\"*.wav\") value(\"hat\")\n"
                      "combobox bounds(0, 0, 80, 20) channel(\"empty\") channelType(\"string\") currentDir(\"nothing here\") fileType(\"*.wav\") value(\"hat\")\n"
                      "listbox bounds(0, 0, 80, 20) channel(\"listed\") channelType(\"string\") currentDir(\"samples\") fileType(\"*.wav\") value(\"snare.wav\")",
                      silentOrchestra));

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    // A combo box sends the file's name, a list box its full path.
    EXPECT_EQ (getString (*processor, "named"), "snare.wav");
    EXPECT_EQ (getString (*processor, "first"), "kick.wav");
    EXPECT_EQ (getString (*processor, "empty"), "hat") << "without files the value is sent as it is";
    EXPECT_EQ (getString (*processor, "listed"), documents.folder.getChildFile ("samples/snare.wav").getFullPathName());
}

TEST (CsoundSetup, ReservedChannelsDescribeTheDocumentTheUserAndTheSystem)
{
    ScratchFolder documents;
    const auto document = documents.write ("Reserved.csd", makeDocument ("form size(100, 100)", silentOrchestra));

    // The two clock readings enclose the load, so the time stored by the processor must lie
    // between them, both ends included.
    const auto before = std::time (nullptr);
    auto processor = load (document);
    const auto after = std::time (nullptr);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    EXPECT_EQ (getControl (*processor, "IS_A_PLUGIN"), 1.0);
    EXPECT_EQ (getString (*processor, "CSD_PATH"), documents.folder.getFullPathName());
    // The expected values hold on Linux only; both spellings of the channel must be set, and the
    // other platforms' channels must read 0.
    EXPECT_EQ (getControl (*processor, "LINUX"), 1.0);
    EXPECT_EQ (getControl (*processor, "Linux"), 1.0);
    EXPECT_EQ (getControl (*processor, "MACOS"), 0.0);
    EXPECT_EQ (getControl (*processor, "WINDOWS"), 0.0);
    EXPECT_EQ (getControl (*processor, "HOST_BUFFER_SIZE"), 32.0);
    EXPECT_EQ (getString (*processor, "LAST_FILE_DROPPED"), "");
    EXPECT_EQ (getString (*processor, "USER_HOME_DIRECTORY"), FileUtilities::getRealUserHomeDirectory().getFullPathName());
    EXPECT_EQ (getString (*processor, "USER_DOCUMENTS_DIRECTORY"),
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName());
    EXPECT_GT (getControl (*processor, "HOME_FOLDER_UID"), 0.0);

    for (const auto* mouse : { "MOUSE_DOWN_LEFT", "MOUSE_DOWN_RIGHT", "MOUSE_DOWN_MIDDLE" })
        EXPECT_EQ (getControl (*processor, mouse), 0.0) << mouse;

    // The calendar text of the same second, in the C library's form, and one
    // more line break.
    const auto seconds = static_cast<std::time_t> (getControl (*processor, "SECONDS_SINCE_EPOCH"));
    EXPECT_GE (seconds, before);
    EXPECT_LE (seconds, after);

    // ctime_r writes 26 bytes including the final zero, so the buffer has room to spare.
    char expected[64] = {};
    ASSERT_NE (ctime_r (&seconds, expected), nullptr);
    const auto dateTime = getString (*processor, "CURRENT_DATE_TIME");
    EXPECT_EQ (dateTime, juce::String (expected) + "\n");
    EXPECT_TRUE (dateTime.endsWith ("\n\n"));
    // ctime_r gives 24 characters and a line break, 25 in all; the extra line break makes 26.
    EXPECT_EQ (dateTime.length(), 26);
}

// The instrument plays from time 0 without end, so its counter rises by one in each control period
// and shows how many the processor has performed.
TEST (CsoundSetup, InitialisationRunsOnePlusPreCyclesControlPeriods)
{
    ScratchFolder documents;
    const auto document = documents.write ("Periods.csd", makeDocument ("form size(100, 100)", periodCounter, "i1 0 z"));

    for (const auto preCycles : { 0, 3 })
    {
        // The count is set through the callback that load takes, since it must be in place before
        // the channels are initialised; setting it on the returned processor would be too late for
        // the first run.
        auto processor = load (document, 44100, [preCycles] (VorristPluginProcessor& p) { p.inspect().preCycleCount() = preCycles; });

        ASSERT_EQ (processor->inspect().compileResult(), 0);
        EXPECT_EQ (getControl (*processor, "periods"), 1.0 + preCycles) << "preCycles " << preCycles;

        // Nothing is recompiled here, so the counter goes on from its old value: with 3 pre-cycles
        // it stands at 4 after the load and at 8 after this call.
        processor->initAllCsoundChannels (processor->getWidgetTree());
        EXPECT_EQ (getControl (*processor, "periods"), 2.0 * (1 + preCycles)) << "every run performs its periods";
    }
}

// Follows one processor from a document that does not compile to a corrected one, to show that a
// failure leaves nothing behind that blocks a later success.
TEST (CsoundSetup, AFailedCompileLeavesChannelsAloneAndAFixedDocumentSoundsAgain)
{
    ScratchFolder documents;
    const auto document = documents.write ("Broken.csd", makeDocument ("form size(100, 100)", "instr 1\nthis is not csound\nendin"));

    LogCapture log;
    auto processor = load (document);

    EXPECT_NE (processor->inspect().compileResult(), 0);
    EXPECT_TRUE (processor->isSuspended());
    // The first line shows that initialisation was entered, the second why it stopped, and the
    // absence of the "done" line that it returned early, before writing any channel.
    EXPECT_TRUE (log.lines.contains ("initAllCsoundChannels (ValueTree vorristData) ..."));
    EXPECT_TRUE (log.lines.contains ("csound not compiled"));
    EXPECT_FALSE (log.lines.contains ("initAllCsoundChannels (ValueTree vorristData) - done"));
    EXPECT_EQ (getControl (*processor, "IS_A_PLUGIN"), 0.0);
    // The flag must survive the failed attempt, so that the first run after a good compile still
    // counts as the first one.
    EXPECT_TRUE (processor->inspect().firstChannelInit());
    EXPECT_FALSE (log.text().contains ("0x")) << "no engine addresses in the log";

    document.replaceWithText (makeDocument ("form size(100, 100)", "0dbfs = 1\ninstr 1\naTone = 0.25\nouts aTone, aTone\nendin", "i1 0 z"));
    // The compile has to come before the channel initialisation, which does nothing without a
    // compiled orchestra.
    ASSERT_TRUE (processor->setupAndCompileCsound (document, documents.folder, 44100));
    processor->initAllCsoundChannels (processor->getWidgetTree());

    EXPECT_FALSE (processor->isSuspended()) << "a successful compile resumes processing";
    EXPECT_EQ (getControl (*processor, "IS_A_PLUGIN"), 1.0);

    // PerformKsmps returns 0 while the score is still running; the endless note keeps it so.
    ASSERT_EQ (processor->inspect().engine()->PerformKsmps(), 0);
    // Csound's output is interleaved, so elements 0 and 1 are the left and right samples of the
    // first frame. With 0dbfs = 1 the constant 0.25 arrives unscaled, and it is exact in binary.
    EXPECT_EQ (processor->inspect().csoundOutputBuffer()[0], 0.25);
    EXPECT_EQ (processor->inspect().csoundOutputBuffer()[1], 0.25);
}

TEST (CsoundSetup, AFailedCompileLogsCsoundsOwnErrorLines)
{
    ScratchFolder documents;
    const auto document = documents.write (
        "Typo.csd", makeDocument ("form size(100, 100)", "instr 1\naOut nosuchopcode 440\nouts aOut, aOut\nendin"));

    LogCapture log;
    auto processor = load (document);
    ASSERT_NE (processor->inspect().compileResult(), 0);

    ASSERT_TRUE (log.text().contains ("Csound could not compile " + document.getFullPathName())) << log.text();

    // The error names the word and its line of the document, as Csound
    // prints it.
    EXPECT_TRUE (log.text().contains ("(token \"nosuchopcode\")")) << log.text();
    // The unknown word is on the second line of the orchestra text, yet 10 is expected because
    // counting starts at the top of the document. Adding or removing lines ahead of the orchestra,
    // also in makeDocument, changes this number.
    EXPECT_TRUE (log.text().contains ("line 10:")) << log.text();
}

TEST (CsoundSetup, ADocumentWithoutCsoundSectionsIsNotCompiled)
{
    ScratchFolder documents;
    // Written by hand because makeDocument would add the Csound sections this test has to do
    // without. The result is then -1 and processing stays suspended.
    const auto document = documents.write ("Plain.csd", "<Vorrist>\nform size(100, 100)\n</Vorrist>\n");

    LogCapture log;
    auto processor = load (document);

    EXPECT_EQ (processor->inspect().compileResult(), -1);
    EXPECT_TRUE (processor->isSuspended());
}

TEST (CsoundSetup, EachInstanceResolvesRelativeFileNamesInItsOwnFolder)
{
    // Reads "values.txt" once while initialising and once 0.1 s later, while
    // the other instance has been created since.
    const auto orchestra = "instr 1\niTable ftgen 0, 0, 0, -23, \"values.txt\"\nchnset tab_i(0, iTable), \"atStart\"\nendin\n"
                           "instr 2\niTable ftgen 0, 0, 0, -23, \"values.txt\"\nchnset tab_i(0, iTable), \"later\"\nendin";
    // The f0 statement keeps the score running after the short notes, so performing further
    // periods stays valid.
    const auto score = "i1 0 0.01\ni2 0.1 0.01\nf0 z";

    ScratchFolder first ("vorrist first");
    ScratchFolder second ("vorrist second");
    first.write ("values.txt", "1 2 3");
    second.write ("values.txt", "7 8 9");
    const auto firstDocument = first.write ("Files.csd", makeDocument ("form size(100, 100)", orchestra, score));
    const auto secondDocument = second.write ("Files.csd", makeDocument ("form size(100, 100)", orchestra, score));

    // Both processors exist before either plays on, so a folder setting shared by the process
    // would send the later reads of the first one to the second one's folder.
    auto a = load (firstDocument);
    auto b = load (secondDocument);
    ASSERT_EQ (a->inspect().compileResult(), 0);
    ASSERT_EQ (b->inspect().compileResult(), 0);

    // At 32 samples for a header without ksmps, 300 periods are 9600 samples, about 0.22 s at
    // 44100 Hz and well past the second note at 0.1 s. The engines take turns, so their file
    // access is interleaved.
    for (int period = 0; period < 300; ++period)
    {
        a->inspect().engine()->PerformKsmps();
        b->inspect().engine()->PerformKsmps();
    }

    EXPECT_EQ (getControl (*a, "atStart"), 1.0);
    EXPECT_EQ (getControl (*a, "later"), 1.0);
    EXPECT_EQ (getControl (*b, "atStart"), 7.0);
    EXPECT_EQ (getControl (*b, "later"), 7.0);

    // A copy compiled from elsewhere (as a merged document is) still reads
    // beside the document it was made from.
    ScratchFolder elsewhere ("vorrist elsewhere");
    const auto copy = elsewhere.write ("Files_temp.csd", firstDocument.loadFileAsString());
    // The second argument, not the location of the .csd, decides where relative names are looked
    // up. The folder of the copy holds no values.txt, so the value 1 can only come from the first
    // folder.
    ASSERT_TRUE (a->setupAndCompileCsound (copy, first.folder, 44100));
    a->initAllCsoundChannels (a->getWidgetTree());
    EXPECT_EQ (getControl (*a, "atStart"), 1.0);
}

TEST (CsoundSetup, SoundFilesTheOrchestraWritesLandInItsOwnFolder)
{
    ScratchFolder documents;
    const auto document = documents.write (
        "Writes.csd", makeDocument ("form size(100, 100)", "instr 1\naSilence = 0\nfout \"written.raw\", 0, aSilence\nendin", "i1 0 z"));
    const auto stray = juce::File::getCurrentWorkingDirectory().getChildFile ("written.raw");
    // A file left in the current folder beforehand would make the last check meaningless, so the
    // test stops if there is one.
    ASSERT_FALSE (stray.exists());

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);
    // Destroying the processor ends its engine and closes the file it writes, so the file is
    // looked for only after that.
    processor.reset();

    EXPECT_TRUE (documents.folder.getChildFile ("written.raw").existsAsFile());
    EXPECT_FALSE (stray.exists()) << "not in the folder that happens to be current";
    // Leaves the current folder as it was even when the check above has failed; otherwise the next
    // run would stop at its first assertion.
    stray.deleteFile();
}

TEST (CsoundSetup, EngineGlobalsPointAtObjectsTheProcessorKeeps)
{
    ScratchFolder documents;
    // The orchestra uses an opcode from the test library, which must lie inside the document's
    // folder to be accepted by opcodeDir.
    copyTestOpcodes (documents.folder.getChildFile ("opcodes"));

    // The header asks, while it compiles, whether each global is set.
    const auto document = documents.write (
        "Globals.csd",
        makeDocument ("form size(100, 100) opcodeDir(\"opcodes\")\nlabel bounds(0, 0, 10, 10) text(\"x\")",
                      "chnset vorristTestGlobalSet:i(\"vorristWidgetsValueTree\"), \"tree\"\n"
                      "chnset vorristTestGlobalSet:i(\"vorristData\"), \"data\"\n"
                      "chnset vorristTestGlobalSet:i(\"vorristWidgetData\"), \"queue\"\n"
                      + silentOrchestra));

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    for (const auto* name : { "tree", "data", "queue" })
        EXPECT_EQ (getControl (*processor, name), 1.0) << name << " is set before the header code runs";

    // QueryGlobalVariable gives the address of the storage, which itself holds the pointer, hence
    // the double indirection. The result is null both when the variable does not exist and when it
    // holds null.
    const auto pointerIn = [&processor] (const char* name)
    {
        auto* slot = static_cast<void**> (processor->inspect().engine()->QueryGlobalVariable (name));
        return slot != nullptr ? *slot : nullptr;
    };

    // Used again after the recompile, because a reset discards the engine's globals and they have
    // to be created and filled anew while the processor's objects stay where they are.
    const auto check = [&]
    {
        EXPECT_EQ (pointerIn ("vorristData"), &processor->inspect().orchestraStateData());
        EXPECT_EQ (pointerIn ("vorristWidgetData"), &processor->inspect().identifierUpdates());
        EXPECT_EQ (pointerIn ("vorristWidgetsValueTree"), &processor->inspect().engineWidgetTree());
        // Comparing two ValueTrees asks whether they share the same data, so an equal copy would
        // not pass.
        EXPECT_EQ (processor->inspect().engineWidgetTree(), processor->getWidgetTree());
        EXPECT_EQ (processor->inspect().identifierQueue(), &processor->inspect().identifierUpdates());
    };

    check();
    processor->inspect().orchestraStateData().set ("{\"kept\": 1}");

    ASSERT_TRUE (processor->setupAndCompileCsound (document, documents.folder, 48000));
    check();
    EXPECT_EQ (processor->inspect().orchestraStateData().get(), "{\"kept\": 1}") << "a recompile keeps the orchestra's state";

    processor->resetCsound();
    // After a bare reset nothing has registered the globals again, so the name is unknown to the
    // engine.
    EXPECT_EQ (processor->inspect().engine()->QueryGlobalVariable ("vorristData"), nullptr);
}

TEST (CsoundSetup, OpcodeFoldersLoadIntoTheirOwnInstanceOnlyFromInsideTheDocumentFolder)
{
    const auto usesTestOpcode = "giSet vorristTestGlobalSet \"vorristData\"\n" + silentOrchestra;
    // Csound reads its plug-in opcode folder from this variable, which holds for the whole
    // process. Setting it for one document would hand the opcodes to every other instance; null
    // here means it is not set.
    const auto* const environmentBefore = std::getenv ("OPCODE6DIR64");

    ScratchFolder documents;
    // The same library goes into both folders, so a refused document fails because of where its
    // folder lies and not because the library is absent. The documents are in "inside", which
    // makes that the limit.
    copyTestOpcodes (documents.folder.getChildFile ("inside/opcodes"));
    copyTestOpcodes (documents.folder.getChildFile ("outside"));

    const auto inside = documents.write ("inside/Inside.csd", makeDocument ("form opcodeDir(\"opcodes\")", usesTestOpcode));
    const auto without = documents.write ("inside/Without.csd", makeDocument ("form size(100, 100)", usesTestOpcode));
    const auto relativeOut = documents.write ("inside/Up.csd", makeDocument ("form opcodeDir(\"../outside\")", usesTestOpcode));
    const auto absoluteOut = documents.write (
        "inside/Absolute.csd",
        makeDocument ("form opcodeDir(\"" + documents.folder.getChildFile ("outside").getFullPathName() + "\")", usesTestOpcode));
    const auto missing = documents.write ("inside/Missing.csd", makeDocument ("form opcodeDir(\"nowhere\")", usesTestOpcode));

    LogCapture log;
    auto loaded = load (inside);
    EXPECT_EQ (loaded->inspect().compileResult(), 0);

    // The first processor stays alive during this load, so opcodes shared between instances would
    // let this document compile.
    auto other = load (without);
    EXPECT_NE (other->inspect().compileResult(), 0) << "another instance does not get the opcodes";

    for (const auto& refused : { relativeOut, absoluteOut })
    {
        // Cleared for each document, so the message found below belongs to this load and not to an
        // earlier one.
        log.lines.clear();
        auto processor = load (refused);
        EXPECT_NE (processor->inspect().compileResult(), 0) << refused.getFileName();
        EXPECT_TRUE (log.text().contains ("is outside the document's folder")) << log.text();
    }

    log.lines.clear();
    auto processor = load (missing);
    EXPECT_NE (processor->inspect().compileResult(), 0);
    EXPECT_TRUE (log.text().contains ("does not exist")) << log.text();

    EXPECT_EQ (std::getenv ("OPCODE6DIR64"), environmentBefore) << "no process-wide setting";
}

TEST (CsoundSetup, EachInstanceLogsToItsOwnSinkAndAResetDetachesNoOtherLogger)
{
    ScratchFolder documents;
    const auto document = documents.write ("Log.csd", makeDocument ("form size(100, 100)", silentOrchestra));
    const auto logFile = documents.folder.getChildFile ("Log_Log.txt");

    LogCapture log;
    auto withFile = load (document);
    // The logger is handed over after the load, so its file receives the messages of the recompile
    // below and not those of the first one.
    withFile->setFileLogger (std::make_unique<juce::FileLogger> (logFile, "Vorrist Log.."));
    auto plain = load (document);

    // Both loads may already have written the same lines to the shared log; emptying it leaves
    // only what the next compile adds.
    log.lines.clear();
    ASSERT_TRUE (withFile->setupAndCompileCsound (document, documents.folder, 44100));
    withFile->initAllCsoundChannels (withFile->getWidgetTree());

    // The capture must still be JUCE's current logger after an instance with its own file has been
    // reset.
    EXPECT_EQ (juce::Logger::getCurrentLogger(), &log);
    EXPECT_FALSE (log.lines.contains ("Resetting csound ...")) << "the instance with a log file writes there";
    EXPECT_TRUE (logFile.loadFileAsString().contains ("Resetting csound ..."));
    EXPECT_TRUE (logFile.loadFileAsString().contains ("initAllCsoundChannels (ValueTree vorristData) - done"));

    // An instance without a log file falls back to the current logger, so the same reset message
    // now appears in the capture.
    ASSERT_TRUE (plain->setupAndCompileCsound (document, documents.folder, 44100));
    EXPECT_TRUE (log.lines.contains ("Resetting csound ..."));
    EXPECT_FALSE (log.text().contains ("0x")) << "no engine addresses in the log";
}

TEST (CsoundSetup, TheOpcodeTableRegistersEachEntryWithTheEngine)
{
    // The smallest possible opcode: one output, no inputs and work at initialisation only.
    struct Seven : csnd::Plugin<1, 0>
    {
        int init()
        {
            outargs[0] = 7;
            return OK;
        }
    };

    // The table stores functions that take an untyped block, while the template takes a Seven
    // pointer. Csound passes the memory it set aside for the opcode, which is why the entry gives
    // the size of Seven.
    const auto init = reinterpret_cast<int (*) (CSOUND*, void*)> (&csnd::init<Seven>);

    // The part after the dot marks a variant, and the orchestra uses the name before it. The 1
    // means initialisation time only, so there is no performance function; "i" and the empty
    // string are the output and input types.
    const std::vector<OpcodeTable::Entry> entries = {
        { "vorristTestSeven.i", static_cast<int> (sizeof (Seven)), 1, "i", "", init, nullptr },
    };

    // Has to come before the engine is created, to keep Csound from installing signal handlers and
    // an exit handler in the test process.
    csoundInitialize (CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);
    QuietCsound engine;
    // With audio left to the host, the engine opens no sound device when it starts.
    engine.SetHostImplementedAudioIO (1, 0);

    // Entries must be added before the compile, because the parser has to know the opcode's name
    // and types. The returned list names those the engine did not take.
    const auto refused = OpcodeTable::appendTo (engine.GetCsound(), entries);
    EXPECT_TRUE (refused.isEmpty()) << refused.joinIntoString (", ");

    ASSERT_EQ (engine.CompileOrc ("giSeven vorristTestSeven\nchnset giSeven, \"seven\""), 0);
    ASSERT_EQ (engine.Start(), 0);
    // The header code has run once Start returns, so the value is there without performing a
    // single period.
    EXPECT_EQ (engine.GetControlChannel ("seven"), 7.0);
}
