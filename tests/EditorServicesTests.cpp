// The editor's services to widgets: function-table statements, edits and
// contents beside a running orchestra, event-sequencer matrices and the
// console text.

#include "EditorTestHelpers.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

namespace
{
using EditorTest::LoadedDocument;
using Edit = VorristPluginEditor::FunctionTableEdit;

// A form without widgets: these services are called on the editor directly.
const juce::String form = "form size(200, 100)";

// Tables 1 (GEN 10), 5 (GEN 7) and 3 (GEN 2) made by the orchestra.
const juce::String tables = "gi1 ftgen 1, 0, 1024, 10, 1, 0.5\n"
                            "gi5 ftgen 5, 0, 1024, 7, 0, 1024, 0\n"
                            "gi3 ftgen 3, 0, 4096, -2, 0\n"
                            "instr 1\nendin";

Edit makeEdit (int table, int size, int gen, std::initializer_list<double> pfields)
{
    Edit edit;
    edit.tableNumber = table;
    edit.tableSize = size;
    edit.genRoutine = gen;
    edit.pfields.addArray (pfields);
    return edit;
}

// Tables the engine holds above 100 (where automatic numbers start).
int countAutomaticTables (VorristPluginProcessor& processor, int upTo)
{
    // The engine is read under the callback lock because the audio thread works on it under the
    // same lock.
    const juce::ScopedLock lock (processor.getCallbackLock());
    int count = 0;

    // TableLength is negative for a table that does not exist, so each existing one adds 1.
    for (int table = 101; table <= upTo; ++table)
        count += processor.inspect().engine()->TableLength (table) >= 0 ? 1 : 0;

    return count;
}

// One control period of the orchestra (ksmps 32).
void runControlPeriod (VorristPluginProcessor& processor)
{
    // One block of 32 samples is one control period. The lock is held around it as a host's audio
    // thread would hold it.
    const juce::ScopedLock lock (processor.getCallbackLock());
    EngineTest::runSilentBlocks (processor, 1, 32);
}
} // namespace

TEST (EditorServices, TableStatementsCarryEveryValueInFullPrecision)
{
    struct Case
    {
        Edit edit;
        const char* statement;
    };

    // For GEN 7 and 5 the first pfield is left out and the last value is repeated over a length of
    // 1: 0 0 512 1 512 0 becomes 0 512 1 512 0 1 0. GEN 5 draws exponentials, which cannot touch
    // zero, so its 0 becomes 1e-05. GEN 2 passes its values on unchanged, and GEN 10 gives no
    // statement.
    const Case cases[] {
        { makeEdit (5, 1024, 7, { 0, 0, 512, 1, 512, 0 }), "f 5 0 1024 7 0 512 1 512 0 1 0" },
        { makeEdit (5, 1024, -7, { 0, 0.25, 1024, 0.75 }), "f 5 0 1024 -7 0.25 1024 0.75 1 0.75" },
        { makeEdit (2, 512, 5, { 0, 0, 512, 1 }), "f 2 0 512 5 1e-05 512 1 1 1" },
        { makeEdit (3, 4, -2, { 1, 0.5, 0.25, 0 }), "f 3 0 4 -2 1 0.5 0.25 0" },
        { makeEdit (3, 1048576, 2, { 0.1, 1.0 / 3.0 }), "f 3 0 1048576 2 0.1 0.33333333333333331" },
        { makeEdit (1, 1024, 10, { 1, 0.5 }), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VorristPluginEditor::makeTableStatement (c.edit).joinIntoString (" "), c.statement);

    // Every number reads back as the value given.
    const auto words = VorristPluginEditor::makeTableStatement (makeEdit (3, 8, 2, { 1.0 / 3.0, 0.1 + 0.2, 1e-300 }));
    // The values start at word 5, after f, the table's number, the time, the size and the GEN. The
    // sum 0.1 + 0.2 is not the double 0.3 and needs all 17 digits to read back equal.
    EXPECT_EQ (std::strtod (words[5].toRawUTF8(), nullptr), 1.0 / 3.0);
    EXPECT_EQ (std::strtod (words[6].toRawUTF8(), nullptr), 0.1 + 0.2);
    EXPECT_EQ (std::strtod (words[7].toRawUTF8(), nullptr), 1e-300);
}

TEST (EditorServices, TableStatementOfTheOrchestrasTables)
{
    const LoadedDocument loaded (form, tables);
    auto editor = loaded.openEditor();

    EXPECT_EQ (editor->getTableStatement (1), juce::StringArray ({ "", "1", "0", "1024", "10", "1", "0.5" }));
    // A compiled document answers for an unknown table with one empty word. A document that did
    // not compile gives no words at all, as the next test shows.
    EXPECT_EQ (editor->getTableStatement (77), juce::StringArray ({ "" }));

    // GEN 10 with 1 and 0.5, normalised.
    const auto sine = editor->getTableFloats (1);
    ASSERT_EQ (sine.size(), 1024);
    // The sum sin x + 0.5 sin 2x is largest where cos x + cos 2x = 0, at x = pi / 3, where it is
    // about 1.299. Normalising divides by that, so point 256, a quarter turn, is 1 / 1.299 or
    // about 0.77.
    const auto peak = std::sin (juce::MathConstants<double>::pi / 3) + 0.5 * std::sin (2 * juce::MathConstants<double>::pi / 3);

    for (const auto i : { 0, 100, 256, 700 })
    {
        const auto phase = 2 * juce::MathConstants<double>::pi * i / 1024;
        EXPECT_NEAR (sine[i], (std::sin (phase) + 0.5 * std::sin (2 * phase)) / peak, 1e-5) << i;
    }
    EXPECT_TRUE (editor->getTableFloats (77).isEmpty());
}

TEST (EditorServices, TableServicesNeedACompiledDocument)
{
    const LoadedDocument loaded (form, "gi1 ftgen 1, 0, 16, 10, 1\ninstr 1\nnot an opcode\nendin");
    // An engine is present, so the empty answers are due to the orchestra that did not compile.
    ASSERT_TRUE (loaded.processor->hasEngine());
    auto editor = loaded.openEditor();

    EXPECT_TRUE (editor->getTableStatement (1).isEmpty());
    EXPECT_TRUE (editor->getTableFloats (1).isEmpty());
}

TEST (EditorServices, EditedTableEqualsItsPreviewAfterOneControlPeriod)
{
    const LoadedDocument loaded (form, tables);
    auto editor = loaded.openEditor();

    // A GEN 7 triangle.
    const auto preview = editor->updatefTableData (makeEdit (5, 1024, 7, { 0, 0, 512, 1, 512, 0 }));
    ASSERT_TRUE (preview.has_value());
    ASSERT_EQ (preview->size(), 1024);
    // The line rises from 0 to 1 over 512 points, so it is at 0.5 after 256.
    EXPECT_FLOAT_EQ ((*preview)[256], 0.5f);
    EXPECT_FLOAT_EQ ((*preview)[512], 1.0f);

    // The preview is there at once, but the orchestra has to run one control period before its own
    // table is sure to hold the edit.
    runControlPeriod (*loaded.processor);
    const auto table = editor->getTableFloats (5);
    ASSERT_EQ (table.size(), preview->size());

    // Compares for equality without tolerance, as preview and table should come out the same to
    // the bit. ASSERT stops at the first point that differs.
    for (int i = 0; i < table.size(); ++i)
        ASSERT_EQ (table[i], (*preview)[i]) << "point " << i;

    // The stored statement has an empty first word where the f stood, and it carries the added 1 0
    // at its end.
    EXPECT_EQ (editor->getTableStatement (5),
               juce::StringArray ({ "", "5", "0", "1024", "7", "0", "512", "1", "512", "0", "1", "0" }));

    // GEN 2 keeps every value, also past the fields Csound reads of one
    // statement: such a table is written whole, and its preview is it.
    const auto maxValues = EngineProcessor::getMaxStatementFields() - 4;

    // One value below the limit, at it and one above catch an error at the change from statement
    // to whole table; 4096 fills the table with nothing left over.
    for (const auto numValues : { 1000, maxValues - 1, maxValues, maxValues + 1, 3000, 4096 })
    {
        // The negative GEN number turns normalising off, so the table's points can be compared
        // with the values given.
        Edit values = makeEdit (3, 4096, -2, {});

        for (int i = 0; i < numValues; ++i)
            values.pfields.add (i * 0.001);

        // Captures the log for this pass, so that a missing preview is reported together with what
        // was logged about it.
        const TestSupport::LogCapture log;
        const auto valuesPreview = editor->updatefTableData (values);
        ASSERT_TRUE (valuesPreview.has_value()) << numValues << log.text();
        runControlPeriod (*loaded.processor);
        const auto valuesTable = editor->getTableFloats (3);
        ASSERT_EQ (valuesTable.size(), 4096);

        for (int i = 0; i < 4096; ++i)
        {
            // Points past the last value given are 0, in the table and in the preview alike. The
            // values are doubles, the table's points floats, hence the cast.
            const auto expected = i < numValues ? static_cast<float> (i * 0.001) : 0.0f;
            ASSERT_EQ (valuesTable[i], expected) << "table point " << i << " of " << numValues;
            ASSERT_EQ ((*valuesPreview)[i], expected) << "preview point " << i << " of " << numValues;
        }
    }

    // Other GEN numbers are not rebuilt.
    EXPECT_FALSE (editor->updatefTableData (makeEdit (1, 1024, 10, { 1 })).has_value());
    // Any helper table an edit left behind would carry an automatic number and be counted here.
    EXPECT_EQ (countAutomaticTables (*loaded.processor, 200), 0);
}

TEST (EditorServices, TableEditsBesideTheAudioThreadLeaveNoTables)
{
    const LoadedDocument loaded (form, tables);
    auto editor = loaded.openEditor();
    auto& processor = *loaded.processor;

    // The host's audio thread: blocks under the callback lock, as the
    // plug-in wrappers run them, until the edits are done; between two
    // blocks it waits for the device a moment, as a host's does.
    struct AudioThread
    {
        explicit AudioThread (VorristPluginProcessor& p)
            : thread ([this, &p]
                      {
                          while (running)
                          {
                              runControlPeriod (p);
                              // Counted after the block has ended, so a change in this number
                              // tells the test that a whole block has run.
                              ++blocks;
                              std::this_thread::sleep_for (std::chrono::microseconds (50));
                          }
                      })
        {
        }

        // A failed ASSERT leaves the test early. The destructor still joins the thread then, as
        // destroying a joinable std::thread ends the program.
        ~AudioThread() { stop(); }

        void stop()
        {
            running = false;

            // Lets stop run twice, once from the test and again from the destructor.
            if (thread.joinable())
                thread.join();
        }

        // Both atomics stand before the thread because members are initialised in the order of
        // declaration, and the thread uses them from its first moment.
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread thread;
    };

    // Declared after the document and the editor, so it is stopped and joined before either of
    // them goes.
    AudioThread audio (processor);

    int previews = 0, tablesRead = 0, statementsRead = 0;

    for (int edit = 0; edit < 1000; ++edit)
    {
        // Blocks run between the edits, however the machine shares its
        // processors: every hundred edits wait for one to end.
        if (edit % 100 == 50)
            for (const auto ended = audio.blocks.load(); audio.blocks.load() == ended;)
                std::this_thread::yield();

        // An edit is sent at once or, when the audio thread keeps the lock
        // past the message thread's patience (a slow machine, a sanitizer's
        // build), in order later; its preview is then left out.
        const auto peak = (edit % 100) / 100.0;
        // The segments 300 and 724 add up to the table's 1024 points, and the peak moves from 0 to
        // 0.99 over every hundred edits.
        const auto preview = editor->updatefTableData (makeEdit (5, 1024, 7, { 0, 0, 300, peak, 724, 0 }));
        ASSERT_TRUE (! preview.has_value() || preview->size() == 1024);
        previews += preview.has_value() ? 1 : 0;

        // The message thread reads tables meanwhile: whole, or not at all
        // while the lock is busy.
        const auto floats = editor->getTableFloats (5).size();
        const auto statement = editor->getTableStatement (5).size();
        ASSERT_TRUE (floats == 0 || floats == 1024) << floats;
        // A busy lock or no table gives at most one word. The orchestra's own statement has 8
        // words with the empty first one, and an edited one has 12, so a count between 2 and 7
        // would be a torn read.
        ASSERT_TRUE (statement <= 1 || statement >= 8) << statement;
        tablesRead += floats != 0 ? 1 : 0;
        statementsRead += statement > 1 ? 1 : 0;
    }

    // From here on the lock is free and the block count stands still.
    audio.stop();
    // The loop waits for a block at edits 50, 150 and so on up to 950, ten times in all.
    EXPECT_GE (audio.blocks.load(), 10);
    // How many previews and reads succeed depends on timing, so at least one of each is all that
    // can be asked.
    EXPECT_GT (previews, 0);
    EXPECT_GT (tablesRead, 0);
    EXPECT_GT (statementsRead, 0);

    // With the lock free, the last edit goes after every earlier one.
    const auto last = editor->updatefTableData (makeEdit (5, 1024, 7, { 0, 0, 300, 0.5, 724, 0 }));
    ASSERT_TRUE (last.has_value());

    runControlPeriod (processor);
    // Had each of the 1000 edits left a table, their numbers would run from 101 to about 1100, so
    // looking up to 1200 would find them.
    EXPECT_EQ (countAutomaticTables (processor, 1200), 0);

    const auto table = editor->getTableFloats (5);
    ASSERT_EQ (table.size(), 1024);

    for (int i = 0; i < table.size(); ++i)
        ASSERT_EQ (table[i], (*last)[i]) << "point " << i;
}

TEST (EditorServices, EventMatrixKeepsOneRecordPerChannel)
{
    const LoadedDocument loaded (form);
    // The records belong to the processor, so this reference stays good after each editor below
    // has closed.
    auto& matrices = loaded.processor->getMatrixEventSequencers();

    {
        auto editor = loaded.openEditor();
        editor->createEventMatrix (4, 16, "seq");
        editor->createEventMatrix (2, 2, "other");
        editor->setEventMatrixData (2, 3, "seq", "60");
        // Row 40 lies past the 16 rows. The text is added as one more cell at the end, so the
        // expectations below find 17 cells and "62" at index 16, with no gap filled in up to 40.
        editor->setEventMatrixData (2, 40, "seq", "62");

        // Outside the matrix nothing changes.
        editor->setEventMatrixData (4, 0, "seq", "x");
        editor->setEventMatrixData (-1, 0, "seq", "x");
        editor->setEventMatrixData (0, -1, "seq", "x");
        editor->setEventMatrixData (0, 0, "nothing", "x");
    }

    ASSERT_EQ (matrices.size(), 2);
    const auto& row = *matrices[0]->events[2];
    EXPECT_EQ (row.size(), 17);
    EXPECT_EQ (row[3], "60");
    EXPECT_EQ (row[16], "62");
    // An untouched cell holds one space and not an empty string.
    EXPECT_EQ (row[0], " ");

    // The other three columns must still be 16 spaces each, which shows that the calls with a
    // column of 4 or -1 or a row of -1 wrote nowhere.
    for (const auto* cells : matrices[0]->events)
    {
        if (cells != &row)
        {
            EXPECT_EQ (cells->joinIntoString (""), juce::String::repeatedString (" ", 16));
        }
    }

    // A reopened editor builds its sequencers again.
    {
        auto editor = loaded.openEditor();
        editor->createEventMatrix (4, 16, "seq");
        editor->createEventMatrix (2, 2, "other");
        editor->setEventMatrixData (1, 1, "seq", "64");
    }

    ASSERT_EQ (matrices.size(), 2);
    EXPECT_EQ (loaded.processor->inspect().eventMatrixCount(), 2);
    int seqRecords = 0;

    // Two records could also be one channel twice, so the records for "seq" are counted as well.
    for (const auto* matrix : matrices)
        seqRecords += matrix->channel == "seq" ? 1 : 0;

    EXPECT_EQ (seqRecords, 1);
}

TEST (EditorServices, EventMatrixNeedsACompiledDocument)
{
    const LoadedDocument loaded (form, "instr 1\nnot an opcode\nendin");
    auto editor = loaded.openEditor();
    editor->createEventMatrix (4, 16, "seq");
    EXPECT_TRUE (loaded.processor->getMatrixEventSequencers().isEmpty());
}

TEST (EditorServices, ConsoleShowsWhatTheOrchestraPrintsAndLogsIt)
{
    // The two middle lines are messages the console is meant to leave out; the first and last must
    // come through in order.
    const LoadedDocument loaded (form, "instr 1\n"
                                       "prints \"first line\\n\"\n"
                                       "prints \"midi channel 3 is for instr 1\\n\"\n"
                                       "prints \"instr 9 is muted\\n\"\n"
                                       "prints \"second line\\n\"\n"
                                       "turnoff\n"
                                       "endin");
    auto editor = loaded.openEditor();
    // Begun before the orchestra runs, so that the printed text is captured when it goes to the
    // log.
    const TestSupport::LogCapture log;

    runControlPeriod (*loaded.processor);
    // Reading also empties the store, which is why the second read below finds nothing.
    const auto text = editor->getCsoundOutputFromProcessor();

    EXPECT_TRUE (text.contains ("first line\n")) << text;
    EXPECT_LT (text.indexOf ("first line"), text.indexOf ("second line")) << text;
    EXPECT_FALSE (text.contains ("midi channel")) << text;
    EXPECT_FALSE (text.contains ("is muted")) << text;
    EXPECT_TRUE (log.text().contains ("second line")) << log.text();

    // Nothing new: nothing more.
    EXPECT_EQ (editor->getCsoundOutputFromProcessor(), juce::String());
    EXPECT_EQ (loaded.processor->inspect().csoundOutput(), juce::String());
}

TEST (EditorServices, ConsoleOfAnOrchestraPrintingEveryPeriodStaysBounded)
{
    // With an interval of 0, printks prints in every control period, and timeinstk numbers the
    // lines from 1.
    const LoadedDocument loaded (form, "instr 1\nprintks \"period %d\\n\", 0, timeinstk()\nendin");

    // The editor is closed: nobody reads for a long while.
    for (int period = 0; period < 20000; ++period)
        runControlPeriod (*loaded.processor);

    auto editor = loaded.openEditor();
    const auto text = editor->getCsoundOutputFromProcessor();
    // The oldest text is kept and the later text dropped: the first period is still there, and the
    // notice of dropped bytes stands near the end.
    EXPECT_TRUE (text.contains ("period 1\n")) << text.substring (0, 200);
    EXPECT_TRUE (text.contains ("bytes of Csound output dropped")) << text.getLastCharacters (200);
    // Stored in full, 20000 such lines would take about 249,000 bytes.
    EXPECT_LT (text.getNumBytesAsUTF8(), 80000u);

    // Read as the console polls: each read holds only what came since.
    for (int period = 0; period < 100; ++period)
        runControlPeriod (*loaded.processor);

    const auto next = editor->getCsoundOutputFromProcessor();
    EXPECT_TRUE (next.contains ("period ")) << next.substring (0, 200);
    EXPECT_FALSE (next.contains ("dropped")) << next.substring (0, 200);
    // A hundred lines of 13 bytes, such as "period 20001" with its line end, make about 1300
    // bytes, so the limit leaves room but would catch old text given again.
    EXPECT_LT (next.getNumBytesAsUTF8(), 4000u);
}

TEST (EditorServices, ConsoleSuspendsProcessingAfterAFailedControlPeriod)
{
    const LoadedDocument loaded (form);
    auto editor = loaded.openEditor();
    // A read without a failure first, to show that reading alone does not suspend the processor.
    editor->getCsoundOutputFromProcessor();
    EXPECT_FALSE (loaded.processor->isSuspended());

    {
        const juce::ScopedLock lock (loaded.processor->getCallbackLock());
        loaded.processor->inspect().performanceFailed() = true;
    }

    // The failure is acted on here: polling the console text is what sees the flag and suspends
    // processing.
    editor->getCsoundOutputFromProcessor();
    EXPECT_TRUE (loaded.processor->isSuspended());
}

TEST (EditorServices, PresetRecallGoesThroughTheProcessor)
{
    const LoadedDocument loaded ("form size(200, 100)\nrslider channel(\"gain\") range(0, 1, 0.25)");
    auto editor = loaded.openEditor();
    const auto file = loaded.folder.folder.getChildFile ("Test.snaps").getFullPathName();
    // Saved while "gain" still has its start value 0.25, which the recall below has to bring back.
    ASSERT_TRUE (loaded.processor->addPluginPreset ("quiet", file, false).wasOk());

    auto* gain = loaded.processor->findVorristParameter (
        WidgetData::getStringProp (loaded.findWidget ("gain"), VorristIdentifierIds::name));
    ASSERT_NE (gain, nullptr);
    // The host's values run from 0 to 1. The slider's range is the same, so 0.9 arrives in the
    // channel as 0.9.
    gain->hostParameter->setValue (0.9f);
    // The host's change waits until it is applied. Doing so here stands in for the audio block,
    // which this test does not run.
    loaded.processor->applyPendingParameterWrites();
    ASSERT_NEAR (loaded.getControl ("gain"), 0.9, 1e-6);

    EXPECT_TRUE (editor->restorePluginStateFrom ("quiet", file).wasOk());
    // A recall queues its values in the same way, so the channel is read after they have been
    // applied.
    loaded.processor->applyPendingParameterWrites();
    EXPECT_NEAR (loaded.getControl ("gain"), 0.25, 1e-6);
    EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "quiet");

    const TestSupport::LogCapture log;
    // A missing file comes back as a failed result that the caller can check.
    EXPECT_TRUE (editor->restorePluginStateFrom ("quiet", file + ".missing").failed());
}
