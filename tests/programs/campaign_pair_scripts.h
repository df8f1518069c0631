// The scripts' common parts for two `mrk` that play a campaign linked by serial cable, modem or
// network: the way to the linked main menu, a campaign proposed and started, the first night's
// orders on both sides, and the screens the scripts await.
#pragma once
#include <string>
#include <utility>

namespace campaign_pair {

enum class LinkKind { Cable, Modem, Network };

// The waits of the scripts. Each program waits for the other's pictures ("await FILE") and
// for what comes over the link or takes its time on its own screen ("await pixel"): a pixel
// that only that screen shows, so each step comes as soon as the screen is there however
// slow the run (the sanitizer build, with the whole suite beside it). The limits only end a
// run that has gone wrong; the first await that gives up is named on stderr.
// {MENU}: the main menu of two linked players (the second figure of "Two Players");
// {REALISM}: the realism screen; {BOX}: a box in the middle of the screen (a question from the
// other player, the answers differ, the link lost); {QUESTION}: the battle question's
// buttons; {REPORT}: the battle's report (its buttons but one gone); {NIGHT}: the night's
// panel of orders (the campaign made, or the day over); {BATTLE}: the battle screen's
// Resolve button; {END}: the end screen's sky above the commanders, in all three pictures.
// {L} stays a time: what this program's own click or key brings up, at once but for the
// program's own turn.
// {R} stays a time for the second's Enter once the first has ended the night: a box there was
// never seen at the middle of the screen (awaited a minute, then the day did not begin).
constexpr int LocalMs = 1200, RemoteMs = 3000;
constexpr int ScreenLimitMs = 60000, DayLimitMs = 120000;
// The second player answers this long after the first.
constexpr int AnswerGapMs = 2500;

// Each program's way to the linked main menu (the second starts once the first has shown its
// first screen). A serial link greets every three seconds, so the second waits two greetings
// before it looks. By cable and modem the first program becomes master, by network the one on
// the higher port: the second. The master keeps the Union, the other takes the Confederacy.
struct Connection {
    std::string script[2];
    int unionMachine;
};

inline Connection connection(LinkKind link) {
    switch (link) {
    case LinkKind::Cable:
        return {{"wait 500\nshot start\n"
                 "click 578 100\nwait {L}\nkey Enter\nwait {L}\nshot form\n"
                 "await {other}/form.png\nclick 256 294\nwait {L}\nshot calling\n"
                 "await {other}/menu.png\n{MENU}\nmove 300 200\nwait 300\nshot menu\n",
                 "wait 500\nshot start\n"
                 "click 578 100\nwait {L}\nkey Enter\nwait {L}\nshot form\n"
                 "await {other}/calling.png\nclick 256 294\n{MENU}\nmove 300 200\nwait 300\nshot menu\n"},
                0};
    case LinkKind::Modem:
        return {{"wait 500\nshot start\n"
                 "click 578 100\nwait {L}\nkey Esc\nwait {L}\nclick 256 294\nwait {L}\n"
                 "click 320 283\nwait 1000\nshot answering\n"
                 "await {other}/menu.png\n{MENU}\nmove 300 200\nwait 300\nshot menu\n",
                 "wait 500\nshot start\n"
                 "click 578 100\nwait {L}\nkey Esc\nwait {L}\nclick 256 294\nwait {L}\n"
                 "click 400 215\ntext \"5551234\"\nwait 300\n"
                 "await {other}/answering.png\nclick 224 283\n{MENU}\nmove 300 200\nwait 300\nshot menu\n"},
                0};
    default:
        return {{"wait 500\nshot start\n"
                 "click 578 100\nwait {L}\nkey N\nwait {L}\nshot searching\n"
                 "await {other}/menu.png\n{MENU}\nmove 300 200\nwait 200\nshot menu\n",
                 "wait 500\nshot start\n"
                 "await {other}/searching.png\nclick 578 100\nwait {L}\nkey N\n{MENU}\n"
                 "move 300 200\nwait 200\nshot menu\n"},
                1};
    }
}

// A new campaign, proposed by the first and agreed by the second, and its start likewise.
const char* const CampaignStart[2] = {
    "click 578 317\nwait {L}\nkey Enter\nwait 200\nshot proposed\n"
    "await {other}/asked.png\n{REALISM}\nclick 577 425\nwait {L}\nkey Enter\nwait 200\nshot startasked\n"
    "await {other}/startagreed.png\n{NIGHT}\nmove 600 200\nwait 200\nshot night1\n",
    "await {other}/proposed.png\n{BOX}\nshot asked\nkey Enter\n"
    "await {other}/startasked.png\n{BOX}\nshot startagreed\nkey Enter\n"
    "{NIGHT}\nmove 600 200\nwait 200\nshot night1\n"};

// The unit-orders mode, the map at full size around Washington, then the side's force there
// (the army of the popup at Washington, the corps at Manassas Junction) marching to the
// crossroads between them, at the pane's (219, 199).
const char* const FullSizeAroundWashington = "click 579 397\nwait {L}\nclick 579 452\nwait {L}\nclick 384 119\nwait {L}\n";
const char* const UnionOrders =
    "move 243 187\nwait {L}\nclick 243 187\nwait {L}\nclick 243 178\nwait {L}\n"
    "move 219 199\nwait {L}\nclick 219 199\nwait {L}\n";
const char* const ConfederateOrders =
    "move 205 207\nwait {L}\nclick 205 207\nwait {L}\nmove 219 199\nwait {L}\nclick 219 199\nwait {L}\n";

// The script with its waits filled in.
inline std::string withWaits(std::string s) {
    const std::string screen = " " + std::to_string(ScreenLimitMs), day = " " + std::to_string(DayLimitMs);
    const std::pair<std::string, std::string> waits[] = {
        {"{L}", std::to_string(LocalMs)},
        {"{R}", std::to_string(RemoteMs)},
        {"{MENU}", "await pixel 593 96 96928e" + screen},
        {"{REALISM}", "await pixel 75 69 e7d7ba" + screen},
        {"{BOX}", "await pixel 320 238 f7ebcf" + screen},
        {"{QUESTION}", "await pixel 600 383 d3c7aa" + day},
        {"{REPORT}", "await pixel 600 420 d7c7a6" + screen},
        {"{NIGHT}", "await pixel 591 389 d7c7a6" + day},
        {"{BATTLE}", "await pixel 600 397 14100c" + screen},
        {"{END}", "await pixel 320 2 d3d3cb" + screen}};
    for (const auto& [mark, wait] : waits)
        for (size_t at; (at = s.find(mark)) != std::string::npos;) s.replace(at, mark.size(), wait);
    return s;
}

} // namespace campaign_pair
