// Loading a document: the loader reads it, the processor puts its widget
// trees and form settings in place, compiles and makes the host parameters.

#include "VorristPluginProcessor.h"

#include "BoundedFile.h"
#include "FileUtilities.h"
#include "LoadFence.h"
#include "WidgetData.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

// A preset box shows the current preset, else the one its value names,
// else its first preset.
void showFirstPreset (juce::ValueTree widget, const juce::File& document, const juce::String& currentName)
{
    const auto file = FileUtilities::locatePresetFile (W::getStringProp (widget, ids::filetype), document,
                                                       FileUtilities::PresetFileUser::comboBox);
    juce::String problem;
    auto names = VorristPluginProcessor::readPresetNames (file, problem);

    if (! names.has_value() || names->isEmpty())
        return;

    if (names->contains (currentName))
    {
        widget.setProperty (ids::value, currentName, nullptr);
        return;
    }

    if (names->contains (W::getStringProp (widget, ids::value)))
        return;

    if (W::getNumProp (widget, ids::sort) == 1.0f)
        names->sort (true);

    widget.setProperty (ids::value, (*names)[0], nullptr);
}
} // namespace

//==============================================================================
void VorristPluginProcessor::createCsound (const juce::File& document, bool firstLoad)
{
    if (document.getFullPathName().isEmpty() || ! document.existsAsFile())
        return;

    // No desktop probe runs while this load opens its files.
    const LoadFence::Load fence;

    // The folders the widgets list are read again, once, for this load.
    getFolderListings().startGeneration();

    try
    {
        // Taken before the text is read: a change made during the load is
        // seen by the next check.
        const auto modified = document.getLastModificationTime();

        juce::String reason;
        auto text = BoundedFile::readText (document, BoundedFile::textCap, reason);

        if (! text.has_value())
        {
            logMessage ("Could not load the document: " + reason);
            return;
        }

        // The document stays the one that is watched and read: a merged copy
        // is only what Csound compiles.
        currentCsdFile = document;
        auto loaded = documentLoader.load (document, *text);
        text.reset();

        // What the widget-line parser and the plant merger warn of belongs in
        // this document's log, which the new widget section opens.
        useWidgetSection (std::move (loaded.section));

        for (const auto& warning : loaded.warnings)
            logMessage (warning);

        if (loaded.furtherWarnings > 0)
            logMessage (juce::String (loaded.furtherWarnings) + " further warnings about widget lines are not shown");

        const auto documentFolder = document.getParentDirectory();
        bool compiled = false;

        if (loaded.importsFiles)
        {
            // The merged text is let go before the engine reads the copy.
            juce::File mergedFile;

            {
                const auto merged = std::move (loaded.mergedText);
                loaded.mergedText = {};
                juce::String error;

                if (loaded.mergedSize > BoundedFile::textCap)
                    logMessage ("The document with its imports is larger than " + BoundedFile::describeSize (BoundedFile::textCap)
                                + "; it is not compiled");
                else if (mergedFile = temporaryDocument.write (document, merged, error); mergedFile == juce::File())
                    logMessage ("Could not write the merged copy of " + document.getFullPathName() + ": " + error);
            }

            if (mergedFile != juce::File())
                compiled = compileAndInitialiseCsound (mergedFile, documentFolder, hostSampleRate, widgetTree);
        }
        else
        {
            compiled = compileAndInitialiseCsound (document, documentFolder, hostSampleRate, widgetTree);
        }

        // Silent until a later load compiles (the compile resumes processing).
        // The new engine was initialised before it replaced the running one.
        if (! compiled)
            suspendUntilCompiled (true);

        if (firstLoad)
            createVorristParameters();

        csdLastModified = modified.toMilliseconds();
    }
    catch (const std::exception& e)
    {
        suspendUntilCompiled (true);
        logMessage ("Could not load " + document.getFullPathName() + ": " + juce::String::fromUTF8 (e.what()));
    }
    catch (...)
    {
        suspendUntilCompiled (true);
        logMessage ("Could not load " + document.getFullPathName());
    }
}

void VorristPluginProcessor::parseCsdFile (const juce::StringArray& lines)
{
    documentLoader.document = currentCsdFile;
    useWidgetSection (documentLoader.parseCsdFile (lines));
}

void VorristPluginProcessor::useWidgetSection (DocumentLoader::WidgetSection section)
{
    const auto& form = section.form;

    // The automatic update is never switched off again, and a typeface file
    // is kept until another one is read.
    if (form.autoUpdate)
        autoUpdateEnabled = true;

    if (form.formLineMet)
        customFont = form.typeface != nullptr ? juce::Font (form.typeface) : juce::Font (999.0f);

    if (form.typefaceFile.isNotEmpty())
        customFontFile = form.typefaceFile;

    // The new tree is made ready and the host parameters matched to it while
    // no other thread can reach it; the lock is held only to put it in place.
    auto newTree = std::move (section.widgets);

    // A text editor starts with its file's text, and a preset box with the
    // preset it shows: what the orchestra reads from the load on.
    const auto currentName = getCurrentPresetName();

    for (auto widget : newTree)
    {
        const auto type = W::getStringProp (widget, ids::type);

        if (type == types::texteditor)
        {
            if (const auto text = WidgetFiles::readText (W::getStringProp (widget, ids::file), widget, *this))
                widget.setProperty (ids::text, *text, nullptr);
        }
        else if (type == types::combobox && W::getStringProp (widget, ids::filetype).contains ("snaps"))
        {
            showFirstPreset (widget, currentCsdFile, currentName);
        }
    }

    auto binding = bindParameters (newTree);

    // The log file is opened before the lock is taken.
    std::unique_ptr<juce::FileLogger> newLogger;

    if (form.wantsLog)
    {
        const auto logFile = currentCsdFile.getSiblingFile (currentCsdFile.getFileNameWithoutExtension() + "_Log.txt");
        newLogger = std::make_unique<juce::FileLogger> (logFile, "Vorrist Log..");
    }

    // Host parameter writes from here on land in the new tree.
    applyParameterBinding (binding);

    std::vector<juce::ValueTree> newList;

    for (const auto& widget : newTree)
        newList.push_back (widget);

    {
        const juce::ScopedLock lock (getCallbackLock());

        // The old tree goes after the lock is released, with `newTree`.
        std::swap (widgetTree, newTree);

        if (form.seen)
        {
            guiUpdateMode = form.guiMode;
            guiRefreshRate = form.refreshRate;
            preCycleCount = form.preCycles;
        }
    }

    {
        const juce::SpinLock::ScopedLockType last (widgetListLock);
        std::swap (lastWidgetList, newList);
    }

    newList.clear();
    newTree = {};
    binding.trees.clear();
    reportBoundValues (binding);

    for (const auto& parameterId : binding.orphans)
        logMessage ("The reloaded document has no widget for the host parameter \"" + parameterId + "\"");

    if (newLogger != nullptr)
        setFileLogger (std::move (newLogger));
}
