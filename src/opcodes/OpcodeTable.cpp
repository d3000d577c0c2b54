/*
 * Turns the plug-in's opcode classes into a list of registration rows and hands that list to a
 * Csound engine. Each row names a class and its type strings; the slot counts of those strings are
 * taken at compile time and checked against the class's record, so a mismatch stops the build. A
 * row stores two function pointers, both wrapped so that a call from the engine first passes the
 * gate and then reaches the class's init or kperf. Building the list needs no engine; appending
 * needs one and takes the list as an argument, and the engine calls the stored pointers later.
 */
#include "OpcodeTable.h"

#include "ChannelStateOpcodes.h"
#include "EngineGate.h"
#include "FileOpcodes.h"
#include "StateOpcodes.h"
#include "StringOpcodes.h"
#include "WidgetReadOpcodes.h"
#include "WidgetSetOpcodes.h"
#include "WidgetTreeOpcodes.h"

namespace
{
using Entry = OpcodeTable::Entry;
using OpcodeSupport::countSlots;
using OpcodeSupport::SlotCounts;

// The threads value decides which of a row's two routines the engine runs. Both pointers are
// filled in for every row whatever this value is, so the choice rests on it alone.
constexpr int iTime = csnd::thread::i;
constexpr int kRate = csnd::thread::k;
// With this value the init routine runs first and the kperf routine then runs in each control
// cycle. A class in such a row needs a kperf that makes sense after init, even if it only returns
// OK as ReadStateData's does.
constexpr int both = csnd::thread::ik;

// The engine calls each routine through the engine's gate: an engine whose
// start was abandoned reaches nothing of the processor any more.
template <typename Opcode, int (*routine) (CSOUND*, Opcode*)>
int passGate (CSOUND* csound, void* data) noexcept
{
    // The function is noexcept and its caller is the engine, so an exception that left it would
    // end the process. The pass is built inside the try as well, so a throw from its constructor
    // also becomes NOTOK.
    try
    {
        // Must stay a named local: it is destroyed only after the routine's result has been
        // computed, so the pass is held for the whole call and not just for the test of isOpen.
        const EngineGate::Pass pass (csound);
        // The engine hands over an untyped block. The cast holds because the same Opcode type
        // gives the row its dataSize in makeEntry; a pointer paired with another class's size
        // would read past the block.
        return pass.isOpen() ? routine (csound, static_cast<Opcode*> (data)) : NOTOK;
    }
    catch (...)
    {
        return NOTOK;
    }
}

// One row: the class's record size and its csnd::init and csnd::kperf
// entries. The engine writes the output pointers and then the input pointers
// into the record's slots: a class needs exactly the row's output slots and
// at least its input slots (a class shared by a variadic row has more).
template <typename Opcode, std::size_t Outputs, std::size_t Inputs>
Entry makeEntry (const char* name, int threads, const char* outputs, const char* inputs)
{
    // An output count that differs in either direction would shift the inputs, since they follow
    // the outputs in the record, and the class would then take one kind of pointer for the other.
    static_assert (SlotCounts<Opcode>::outputs == Outputs, "the class's output slots do not match the row");
    // One class may serve rows of different length: ChannelStateRecall has a row with inputs S and
    // one with SO. Its record has to hold the longer list, and the shorter row passes because the
    // test is "at least".
    static_assert (SlotCounts<Opcode>::inputs >= Inputs, "the class has too few input slots for the row");

    // The three strings are kept as bare pointers, so callers must pass text that outlives the
    // table, such as the literals in the rows. csnd::init and csnd::kperf set the record's csound
    // member before they call the class's own method.
    return { name, static_cast<int> (sizeof (Opcode)), threads, outputs, inputs,
             &passGate<Opcode, &csnd::init<Opcode>>, &passGate<Opcode, &csnd::kperf<Opcode>> };
}
} // namespace

// OPCODE (class, name, threads, outputs, inputs) registers a class.
#define OPCODE(Opcode, name, threads, outputs, inputs) \
    makeEntry<Opcode, countSlots (outputs), countSlots (inputs)> (name, threads, outputs, inputs)

// The list is built on the first call and kept until the program ends; C++ makes that first
// construction happen once even if several threads arrive together. A new overload has to be
// placed with care among the rows of its name, and the row numbers in the comments are one higher
// than the vector index: row 16 is entries[15].
const std::vector<OpcodeTable::Entry>& OpcodeTable::getEntries()
{
    // The engine files an entry under its name up to the first "." and, for a
    // call, takes the first entry of that name whose types fit: the order
    // decides between overloads. Rows are numbered from 1.
    static const std::vector<Entry> entries {
        /*  1 */ OPCODE (StrToFile, "strToFile.SSO", iTime, "i", "SSO"),
        /*  2 */ OPCODE (FileToStr, "fileToStr.i", iTime, "S", "S"),
        /*  3 */ OPCODE (ChannelStateSave, "vorristChannelStateSave.i", iTime, "i", "S"),
        /*  4 */ OPCODE (ChannelStateSave, "vorristChannelStateSave.k", kRate, "k", "S"),
        /*  5 */ OPCODE (ChannelStateRecall, "vorristChannelStateRecall.i", iTime, "i", "S"),
        /*  6 */ OPCODE (ChannelStateRecall, "vorristChannelStateRecall.k", kRate, "k", "SO"),
        /*  7 */ OPCODE (ChannelStateRecallExcept, "vorristChannelStateRecall.k", kRate, "k", "SS[]"),
        /*  8 */ OPCODE (StrToArray, "strToArray.ii", iTime, "S[]", "SS"),
        /*  9 */ OPCODE (StrRemove, "strRemove.ii", iTime, "S", "SSo"),
        /* 10 */ OPCODE (WriteStateData, "vorristWriteStateData.ss", iTime, "", "iS"),
        /* 11 */ OPCODE (ReadStateData, "vorristReadStateData.i", both, "S", ""),
        /* 12 */ OPCODE (GetStateFloatValue, "vorristGetStateValue.s", iTime, "i", "S"),
        /* 13 */ OPCODE (GetStateFloatValue, "vorristGetStateValue.s", both, "k", "S"),
        /* 14 */ OPCODE (GetStateFloatValueArray, "vorristGetStateValue.s", both, "k[]", "S"),
        /* 15 */ OPCODE (GetStateFloatValueArray, "vorristGetStateValue.s", iTime, "i[]", "S"),
        /* 16 */ OPCODE (GetStateStringValue, "vorristGetStateValue.s", iTime, "S", "S"),
        /* 17 */ OPCODE (GetStateStringValueArray, "vorristGetStateValue.s", both, "S[]", "S"),
        /* 18 */ OPCODE (SetStateFloatData, "vorristSetStateValue.s", both, "", "Sk"),
        /* 19 */ OPCODE (SetStateFloatData, "vorristSetStateValue.s", iTime, "", "Si"),
        /* 20 */ OPCODE (SetStateFloatArrayData, "vorristSetStateValue.s", iTime, "", "Si[]"),
        /* 21 */ OPCODE (SetStateFloatArrayData, "vorristSetStateValue.s", both, "", "Sk[]"),
        /* 22 */ OPCODE (SetStateStringData, "vorristSetStateValue.s", iTime, "", "SS"),
        /* 23 */ OPCODE (SetStateStringData, "vorristSetStateValue.s", both, "", "SS"),
        /* 24 */ OPCODE (SetStateStringArrayData, "vorristSetStateValue.s", iTime, "", "SS[]"),
        /* 25 */ OPCODE (SetStateStringArrayData, "vorristSetStateValue.s", both, "", "SS[]"),
        /* 26 */ OPCODE (SetVorristIdentifierITimeSArgs, "vorristSet", iTime, "", "SW"),
        /* 27 */ OPCODE (SetVorristIdentifierITime, "vorristSet", iTime, "", "SSN"),
        /* 28 */ OPCODE (SetVorristIdentifierSArgs, "vorristSet", kRate, "", "kSS"),
        /* 29 */ OPCODE (SetVorristIdentifier, "vorristSet", kRate, "", "kSSM"),
        /* 30 */ OPCODE (SetVorristIdentifierArray, "vorristSet", kRate, "", "kSSk[]"),
        /* 31 */ OPCODE (SetVorristIdentifierSArgs, "vorristSet", kRate, "", "kSW"),
        /* 32 */ OPCODE (SetVorristValueIdentifierITime, "vorristSetValue", iTime, "", "Si"),
        /* 33 */ OPCODE (SetVorristValueIdentifier, "vorristSetValue", kRate, "", "SkP"),
        /* 34 */ OPCODE (SetVorristValueIdentifierSArgsITime, "vorristSetValue", iTime, "", "SS"),
        /* 35 */ OPCODE (SetVorristValueIdentifierSArgs, "vorristSetValue", kRate, "", "SSk"),
        /* 36 */ OPCODE (GetVorristValue, "vorristGetValue", kRate, "k", "S"),
        /* 37 */ OPCODE (GetVorristValueArray, "vorristGetValue", kRate, "k[]", "S[]"),
        /* 38 */ OPCODE (GetVorristValue, "vorristGetValue", iTime, "i", "S"),
        /* 39 */ OPCODE (GetVorristValueWithTrigger, "vorristGetValue", kRate, "kk", "S"),
        /* 40 */ OPCODE (GetVorristValueArrayWithTrigger, "vorristGetValue", kRate, "k[]k[]", "S[]"),
        /* 41 */ OPCODE (GetVorristStringValue, "vorristGetValue", both, "S", "S"),
        /* 42 */ OPCODE (GetVorristStringValueArray, "vorristGetValue", both, "S[]", "S[]"),
        /* 43 */ OPCODE (GetVorristStringValueWithTrigger, "vorristGetValue", both, "Sk", "S"),
        /* 44 */ OPCODE (GetVorristStringValueArrayWithTrigger, "vorristGetValue", both, "S[]k[]", "S[]"),
        /* 45 */ OPCODE (GetVorristIdentifierArray, "vorristGet", kRate, "k[]", "SS"),
        /* 46 */ OPCODE (GetVorristIdentifierArray, "vorristGet", iTime, "i[]", "SS"),
        /* 47 */ OPCODE (VorristValueChanged, "vorristChanged", both, "Sk", "S[]"),
        /* 48 */ OPCODE (VorristValueChangedIndex, "vorristChanged", both, "kk", "S[]"),
        /* 49 */ OPCODE (VorristValueChangedIndex, "vorristChanged", both, "kk", "S[]kM"),
        /* 50 */ OPCODE (VorristValueChanged, "vorristChanged", both, "Sk", "S[]kM"),
        /* 51 */ OPCODE (GetVorristStringIdentifierArray, "vorristGet", both, "S[]", "SS"),
        /* 52 */ OPCODE (GetVorristIdentifierSingle, "vorristGet", both, "k", "SS"),
        /* 53 */ OPCODE (GetVorristIdentifierSingleITime, "vorristGet", iTime, "i", "SS"),
        /* 54 */ OPCODE (GetVorristStringIdentifierSingle, "vorristGet", both, "S", "SS"),
        /* 55 */ OPCODE (GetVorristReservedChannelStringWithTrigger, "vorristGet", both, "Sk", "S"),
        /* 56 */ OPCODE (GetVorristReservedChannelString, "vorristGet", both, "S", "S"),
        /* 57 */ OPCODE (GetVorristReservedChannelDataWithTrigger, "vorristGet", both, "kk", "S"),
        /* 58 */ OPCODE (GetVorristReservedChannelData, "vorristGet", both, "k", "S"),
        /* 59 */ OPCODE (CreateVorristWidget, "vorristCreate", iTime, "", "SS"),
        /* 60 */ OPCODE (VorristCopyFile, "vorristCopyFile", iTime, "", "SW"),
        /* 61 */ OPCODE (VorristFindFilesI, "vorristFindFiles", iTime, "S[]", "SW"),
        /* 62 */ OPCODE (VorristFindFilesK, "vorristFindFiles", both, "S[]", "kSW"),
        /* 63 */ OPCODE (VorristGetFilename, "vorristGetFilename", both, "S", "S"),
        /* 64 */ OPCODE (VorristGetFilePath, "vorristGetFilePath", both, "S", "S"),
        /* 65 */ OPCODE (VorristGetFileExtension, "vorristGetFileExtension", both, "S", "S"),
        /* 66 */ OPCODE (VorristGetFileNoExtension, "vorristGetFileNoExtension", both, "S", "S"),
        /* 67 */ OPCODE (VorristGetWidgetChannels, "vorristGetWidgetChannels", iTime, "S[]", "W"),
    };

    // Handed out by reference to the one constant list, so engines can share it and the caller has
    // nothing to free.
    return entries;
}

#undef OPCODE

// Works on whatever list it is given and changes nothing in it, so it can be run once for each new
// engine with the same table.
juce::StringArray OpcodeTable::appendTo (CSOUND* csound, const std::vector<Entry>& entries)
{
    juce::StringArray refused;

    // Goes through the list front to back, because the order of the calls becomes the order in
    // which overloads of a name are tried.
    for (const auto& entry : entries)
    {
        const auto result = csoundAppendOpcode (csound, entry.name, entry.dataSize, 0, entry.threads,
                                                entry.outputTypes, entry.inputTypes,
                                                entry.init, entry.perform, nullptr);

        // A refusal does not stop the loop; later rows are still offered. Rows that share a full
        // name add it once each, so if two of the six vorristGetStateValue.s rows were refused the
        // name would appear twice, without telling which type strings failed.
        if (result != 0)
            refused.add (entry.name);
    }

    // An empty result means that the engine took every row.
    return refused;
}
