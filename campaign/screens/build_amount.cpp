/*
 * Asks how many of a build kind to order at a place and offers the fixed amounts up to the place's
 * limit as message box buttons. Returns the chosen amount, or 0.
 */
#include "campaign/screens/build_amount.h"

#include <cstdio>
#include <string>

#include "campaign/places/facility.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/build_queue.h"
#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/files/language.h"

namespace {

constexpr uint8_t AmountChoices[] = {1, 2, 5, 10, 20, 50};
constexpr size_t QuestionSize = 200;
constexpr size_t ButtonsSize = 100;

} // namespace

uint8_t chooseBuildAmount(const CampaignWorld& world, uint8_t kind, Facility* place, Dialog* parent) {
    const uint32_t limit = buildAmountLimit(world, kind, place);
    if (limit == 0) {
        // A regiment the place could pay for, but its side's pool could not take.
        const bool poolFull = kind < BuildFirstShips && regimentRoom(world, place->owner()) == 0;
        if (parent)
            runMessageBox(parent, getString(poolFull ? texts::RegimentPoolFull : texts::CannotAfford),
                          getString(texts::Ok));
        return 0;
    }
    const char* amountFormat = checkedFormat(texts::UnitCount, "%d", "%d|");
    std::string buttons;
    int offered = 0;
    for (uint8_t amount : AmountChoices) {
        // The amounts ascend, so the loop stops at the first one above the limit. A limit of 7
        // offers 1, 2 and 5.
        if (amount > limit) break;
        char label[16];
        snprintf(label, sizeof label, amountFormat, amount);
        buttons += label;
        ++offered;
    }
    buttons += getString(texts::Cancel);
    if (buttons.size() >= ButtonsSize) buttons.resize(ButtonsSize - 1);
    char question[QuestionSize];
    snprintf(question, sizeof question, checkedFormat(texts::BuildQuestion, "%s%d", "Build %s here? (%d days)"),
             getString(buildKinds[kind].name), int(buildDays(kind, place)));
    const int answer = runMessageBox(parent, question, buttons.c_str());
    // Buttons are indexed in order, so Cancel's index equals offered and, like a negative answer,
    // yields 0.
    return answer >= 0 && answer < offered ? AmountChoices[answer] : 0;
}
