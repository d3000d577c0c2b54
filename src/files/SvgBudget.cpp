/*
 * Keeps one running sum of what pictures hold, raised as each Held is constructed and lowered as
 * it is destroyed.
 */
#include "SvgBudget.h"

const SvgReferences::Work SvgBudget::perEditor { 20000000, 40000000, 80000, 1000000, 40000 };

// The totals outlive the budget while pictures still hold shares of them.
struct SvgBudget::Held::Totals
{
    Share held;
};

SvgBudget::SvgBudget() : totals (std::make_shared<Held::Totals>()) {}

SvgBudget::~SvgBudget() = default;

SvgBudget::Held::Held (std::shared_ptr<Totals> totalsToReturnTo, const Share& taken)
    : totals (std::move (totalsToReturnTo)), share (taken)
{
    totals->held.work += share.work;
    totals->held.dashCost += share.dashCost;
}

SvgBudget::Held::~Held()
{
    auto& held = totals->held;
    // Work has no subtraction, so each count is taken off by name; one added to Work but left out
    // here would stay held.
    held.work.lookups -= share.work.lookups;
    held.work.styleWork -= share.work.styleWork;
    held.work.drawnElements -= share.work.drawnElements;
    held.work.drawnNumbers -= share.work.drawnNumbers;
    held.work.drawnCharacters -= share.work.drawnCharacters;
    held.dashCost -= share.dashCost;
}

SvgBudget::Share SvgBudget::getHeld() const
{
    return totals->held;
}

juce::String SvgBudget::describeExcess (const SvgReferences::Work& work) const
{
    // A sum equal to its bound still fits: with 70000 drawn elements held, 10000 more pass and
    // 10001 do not.
    return (totals->held.work + work).describeExcess (perEditor);
}

double SvgBudget::getDashCostLeft() const
{
    // take() checks no bound, so the held cost can exceed the limit; this then gives 0.
    return juce::jmax (0.0, dashCostPerEditor - totals->held.dashCost);
}

juce::ReferenceCountedObjectPtr<SvgBudget::Held> SvgBudget::take (const Share& share)
{
    return new Held (totals, share);
}
