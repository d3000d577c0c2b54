// Loads and the desktop probe: the framework's probe starts a child process
// and closes its pipe twice, so it must never run while a load opens files.

#include "LoadingTestHelpers.h"

#include "LoadFence.h"
#include "VorristPluginEditor.h"

#include <atomic>
#include <thread>

namespace
{
using namespace LoadingTest;

// What the framework's probe does to descriptors: a child process whose
// output it reads, and whose pipe it then closes twice.
void startAndEndChildProcess()
{
    juce::ChildProcess child;

    if (child.start ("/bin/echo Adwaita", juce::ChildProcess::wantStdOut) && child.waitForProcessToFinish (200))
        juce::ignoreUnused (child.readAllProcessOutput());
}

// A document importing `count` plant files, each shown once.
juce::File writeImportingDocument (const ScratchFolder& folder, int count)
{
    juce::StringArray names;
    juce::String instances;

    for (int i = 0; i < count; ++i)
    {
        const auto name = "part" + juce::String (i) + ".plant";
        folder.write (name, makePlant ("part" + juce::String (i), "p" + juce::String (i),
                                       "image bounds(0, 0, 20, 20) {\nrslider bounds(0, 0, 20, 20) channel(\"gain\")\n}"));
        names.add ("\"" + name + "\"");
        instances << "part" << i << " bounds(" << (i % 20) * 20 << ", " << (i / 20) * 20 << ", 20, 20) namespace(\"p" << i
                  << "\")\n";
    }

    return folder.write ("Imports.csd", makeDocument ("form size(400, 600) import(" + names.joinIntoString (", ") + ")\n" + instances));
}
} // namespace

TEST (LoadFence, A500ImportDocumentLoads50TimesToTheSameFormWhileChildProcessesComeAndGo)
{
    ScratchFolder folder;
    LogCapture log;
    const auto document = writeImportingDocument (folder, 500);
    auto processor = makeProcessor (document);

    std::atomic<bool> loading { true };
    std::atomic<int> jobsRun { 0 }, jobsRefused { 0 };

    // The probe's stand-in tries all the time, as a host's message thread
    // would run it beside a load on a thread of the host's.
    std::thread prober ([&]
                        {
                            while (loading)
                            {
                                if (LoadFence::runUnlessLoading (startAndEndChildProcess))
                                    ++jobsRun;
                                else
                                    ++jobsRefused;

                                std::this_thread::yield();
                            }
                        });

    juce::StringArray firstForm;
    int differentForms = 0;
    // Without the fence about one load in three shows another form. A
    // sanitizer's build makes each load many times slower: fewer there.
    constexpr int loads = TestSupport::underSanitizer ? 8 : 50;

    for (int load = 0; load < loads; ++load)
    {
        processor->createCsound (document, load == 0);
        const auto form = describeWidgets (processor->getWidgetTree());

        if (load == 0)
            firstForm = form;
        else if (form != firstForm)
            ++differentForms;
    }

    loading = false;
    prober.join();

    EXPECT_EQ (differentForms, 0) << log.text();
    // Every plant's image and slider are there.
    EXPECT_GE (firstForm.size(), 2 * 500) << firstForm.joinIntoString ("\n").substring (0, 400);
    EXPECT_FALSE (log.text().contains ("cannot be read")) << log.text();
    EXPECT_EQ (LoadFence::runningLoads(), 0);

    // The two sides met: jobs were turned away during loads and ran
    // between them.
    EXPECT_GT (jobsRefused.load(), 0);
    EXPECT_GT (jobsRun.load(), 0);
}

TEST (LoadFence, ALoadWaitsForARunningJobAndAJobNeverWaitsForALoad)
{
    std::atomic<bool> jobStarted { false }, releaseJob { false }, loadDone { false };

    std::thread job ([&]
                     {
                         LoadFence::runUnlessLoading ([&]
                                                      {
                                                          jobStarted = true;

                                                          while (! releaseJob)
                                                              std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                                      });
                     });

    while (! jobStarted)
        std::this_thread::yield();

    std::thread loader ([&]
                        {
                            const LoadFence::Load load;
                            loadDone = true;
                        });

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (loadDone.load());
    releaseJob = true;
    job.join();
    loader.join();
    EXPECT_TRUE (loadDone.load());

    // While a load runs a job is turned away at once: the call waits for
    // nothing (a busy machine may still make it slow).
    const LoadFence::Load load;
    const TestSupport::CallTimer call;
    EXPECT_FALSE (LoadFence::runUnlessLoading ([] { ADD_FAILURE() << "ran beside a load"; }));
    EXPECT_LT (call.waited(), 0.1) << "it took " << call.took() << " s";
}

TEST (LoadFence, TheDesktopIsFirstUsedOnlyWhenNoLoadRuns)
{
    // The desktop's first use is put off while a load runs on another
    // thread, and made once it has ended.
    std::atomic<bool> releaseLoad { false }, loadStarted { false };
    std::thread loader ([&]
                        {
                            const LoadFence::Load load;
                            loadStarted = true;

                            while (! releaseLoad)
                                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                        });

    while (! loadStarted)
        std::this_thread::yield();

    bool ready = false;
    VorristPluginEditor::whenDesktopReady ([&] { ready = true; });

    // Once prepared (by an earlier test in this process) it is not probed
    // again, and `then` runs at once.
    if (! ready)
    {
        TestSupport::runMessageLoop (200);
        EXPECT_FALSE (ready);
    }

    releaseLoad = true;
    loader.join();

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (! ready && juce::Time::getMillisecondCounter() < deadline)
        TestSupport::runMessageLoop (20);

    EXPECT_TRUE (ready);
}
