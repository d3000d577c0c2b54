/*
 * Builds a fixed list of opcode rows and registers rows with a Csound engine. Each row starts as
 * an OPCODE or UNAVAILABLE line, which makeEntry() turns into a record size, a pass mask, type
 * strings and two routine pointers. Slot counts come from the type strings at compile time, so a
 * class that does not fit its row stops the build. getEntries() makes the list once and later
 * calls share it; appendTo() hands rows to the engine in list order and returns the names it
 * refused.
 */
#include "VorristOpcodeTable.h"

#include "VorristChannelStateOpcodes.h"
#include "VorristFileOpcodes.h"
#include "VorristStateOpcodes.h"
#include "VorristStringOpcodes.h"
#include "VorristUnavailableOpcode.h"
#include "VorristWidgetSetOpcodes.h"

namespace
{
using Entry = VorristOpcodeTable::Entry;
using Routine = int (*) (CSOUND*, void*);
using VorristOpcodeSupport::countSlots;
using VorristOpcodeSupport::SlotCounts;

// Initialisation pass only: the engine does not call kperf() for such a row.
constexpr int iTime = csnd::thread::i;
// Performance only: init() does not run, so the class must do everything, checks included, in
// kperf().
constexpr int kRate = csnd::thread::k;
constexpr int both = csnd::thread::ik;

// One row: the class's record size and its csnd::init and csnd::kperf
// entries. The engine writes the output pointers and then the input pointers
// into the record's slots: a class needs exactly the row's output slots and
// at least its input slots (a class shared by a variadic row has more).
template <typename Opcode, std::size_t Outputs, std::size_t Inputs>
Entry makeEntry (const char* name, int threads, const char* outputs, const char* inputs)
{
    // Output pointers come first, so a class with two output slots on a row with one would find
    // its first input pointer in the second output slot.
    static_assert (SlotCounts<Opcode>::outputs == Outputs, "the class's output slots do not match the row");
    // With fewer slots the engine would write pointers past them into the class's own fields.
    // Surplus slots do no harm: SetVorristIdentifierSArgs serves row 28 ("kSS") and row 31
    // ("kSW"), whose list has no fixed length.
    static_assert (SlotCounts<Opcode>::inputs >= Inputs, "the class has too few input slots for the row");

    // The engine allocates dataSize bytes for each use of the opcode, so the size must be that of
    // the concrete class. The casts give routines that take an Opcode pointer the one signature
    // the table stores; the engine passes the record as that pointer.
    return { name, static_cast<int> (sizeof (Opcode)), threads, outputs, inputs,
             reinterpret_cast<Routine> (&csnd::init<Opcode>), reinterpret_cast<Routine> (&csnd::kperf<Opcode>) };
}
} // namespace

// OPCODE (class, name, threads, outputs, inputs) registers a class;
// UNAVAILABLE (row, ...) registers the stand-in of a row whose class this
// build does not have yet.
#define OPCODE(Opcode, name, threads, outputs, inputs) \
    makeEntry<Opcode, countSlots (outputs), countSlots (inputs)> (name, threads, outputs, inputs)
#define UNAVAILABLE(row, name, threads, outputs, inputs)                                                    \
    makeEntry<VorristUnavailableOpcode<row, countSlots (outputs), countSlots (inputs)>, countSlots (outputs), \
              countSlots (inputs)> (name, threads, outputs, inputs)

const std::vector<VorristOpcodeTable::Entry>& VorristOpcodeTable::getEntries()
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
        /* 36 */ UNAVAILABLE (36, "vorristGetValue", kRate, "k", "S"),
        /* 37 */ UNAVAILABLE (37, "vorristGetValue", kRate, "k[]", "S[]"),
        /* 38 */ UNAVAILABLE (38, "vorristGetValue", iTime, "i", "S"),
        /* 39 */ UNAVAILABLE (39, "vorristGetValue", kRate, "kk", "S"),
        /* 40 */ UNAVAILABLE (40, "vorristGetValue", kRate, "k[]k[]", "S[]"),
        /* 41 */ UNAVAILABLE (41, "vorristGetValue", both, "S", "S"),
        /* 42 */ UNAVAILABLE (42, "vorristGetValue", both, "S[]", "S[]"),
        /* 43 */ UNAVAILABLE (43, "vorristGetValue", both, "Sk", "S"),
        /* 44 */ UNAVAILABLE (44, "vorristGetValue", both, "S[]k[]", "S[]"),
        /* 45 */ UNAVAILABLE (45, "vorristGet", kRate, "k[]", "SS"),
        /* 46 */ UNAVAILABLE (46, "vorristGet", iTime, "i[]", "SS"),
        /* 47 */ UNAVAILABLE (47, "vorristChanged", both, "Sk", "S[]"),
        /* 48 */ UNAVAILABLE (48, "vorristChanged", both, "kk", "S[]"),
        /* 49 */ UNAVAILABLE (49, "vorristChanged", both, "kk", "S[]kM"),
        /* 50 */ UNAVAILABLE (50, "vorristChanged", both, "Sk", "S[]kM"),
        /* 51 */ UNAVAILABLE (51, "vorristGet", both, "S[]", "SS"),
        /* 52 */ UNAVAILABLE (52, "vorristGet", both, "k", "SS"),
        /* 53 */ UNAVAILABLE (53, "vorristGet", iTime, "i", "SS"),
        /* 54 */ UNAVAILABLE (54, "vorristGet", both, "S", "SS"),
        /* 55 */ UNAVAILABLE (55, "vorristGet", both, "Sk", "S"),
        /* 56 */ UNAVAILABLE (56, "vorristGet", both, "S", "S"),
        /* 57 */ UNAVAILABLE (57, "vorristGet", both, "kk", "S"),
        /* 58 */ UNAVAILABLE (58, "vorristGet", both, "k", "S"),
        /* 59 */ UNAVAILABLE (59, "vorristCreate", iTime, "", "SS"),
        /* 60 */ OPCODE (VorristCopyFile, "vorristCopyFile", iTime, "", "SW"),
        /* 61 */ OPCODE (VorristFindFilesI, "vorristFindFiles", iTime, "S[]", "SW"),
        /* 62 */ OPCODE (VorristFindFilesK, "vorristFindFiles", both, "S[]", "kSW"),
        /* 63 */ OPCODE (VorristGetFilename, "vorristGetFilename", both, "S", "S"),
        /* 64 */ OPCODE (VorristGetFilePath, "vorristGetFilePath", both, "S", "S"),
        /* 65 */ OPCODE (VorristGetFileExtension, "vorristGetFileExtension", both, "S", "S"),
        /* 66 */ OPCODE (VorristGetFileNoExtension, "vorristGetFileNoExtension", both, "S", "S"),
        /* 67 */ UNAVAILABLE (67, "vorristGetWidgetChannels", iTime, "S[]", "W"),
    };

    return entries;
}

#undef OPCODE
#undef UNAVAILABLE

// Takes the rows as an argument, so a caller can register another list than getEntries(). It has
// to run before the orchestra is compiled, because the compiler looks opcodes up among those
// already registered.
juce::StringArray VorristOpcodeTable::appendTo (CSOUND* csound, const std::vector<Entry>& entries)
{
    juce::StringArray refused;

    for (const auto& entry : entries)
    {
        // The 0 is the flags argument; the last argument, the audio-rate routine, is null because
        // no row has one.
        const auto result = csoundAppendOpcode (csound, entry.name, entry.dataSize, 0, entry.threads,
                                                entry.outputTypes, entry.inputTypes,
                                                entry.init, entry.perform, nullptr);

        // A refusal does not end the loop, so the rows after it are still registered. The name
        // goes in with its suffix, and more than once when several overloads of it fail.
        if (result != 0)
            refused.add (entry.name);
    }

    return refused;
}
