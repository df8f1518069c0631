// Figures beyond the painter's own, from the same kind of recipe (parts in the figure's units,
// facing right, standing at 0, 0): the war's ships and ironclads, its trains, its camps and
// works, and the people round the armies. Units are given with each.
#pragma once
#include "tools/kit/art/painter/figures.h"

namespace kit::encyclopedia_art {

using painter::Dress;
using painter::Figure;
using painter::Material;
using painter::Part;
using painter::Pose;

// --- Ships: unit the length of the hull at the waterline ---------------------------------------
enum class Ship {
    Frigate,        // a steam frigate: black hull, a white band of gun ports, three masts, a funnel
    Sloop,          // a steam sloop of war: two or three masts, a funnel, lower
    Gunboat,        // a small steam gunboat, two masts, a tall funnel
    Monitor,        // a raft awash with a round turret and a small funnel
    Casemate,       // a long iron casemate on a hull awash, one funnel
    RiverIronclad,  // a flat river gunboat with a sloping casemate and twin tall funnels
    Runner,         // a long low grey side-wheel steamer, two raked funnels
    Transport,      // a river steamboat: tiers of decks, twin stacks, a paddle wheel
    Schooner,       // a two-masted sailing vessel
    Submarine,      // the small hand-cranked iron boat, a hatch at each end, a spar at the bow
};
// sails: how much canvas is set (0 none, 1 all).
Figure ship(Ship kind, double sails = 0, bool confederate = false);
// Where a ship's funnel tops and guns lie, in its units, for smoke and flashes.
painter::Pt funnelTop(Ship kind);
painter::Pt gunPort(Ship kind, int k);   // k from bow to stern; fewer ports repeat

// --- Rail: unit the height of the locomotive's stack ------------------------------------------
Figure locomotive(const Material& paint);
enum class Car { Box, Flat, Passenger, Tender };
Figure railCar(Car kind, const Material& paint);
constexpr double CarLength = 1.55, LocomotiveLength = 1.65;

// --- Camps and works: unit a man's height -----------------------------------------------------
enum class Tent { Wedge, Sibley, Wall, Fly };
Figure tent(Tent kind, const Material& canvas);
Figure logHut(const Material& logs, const Material& roof);
Figure wagon(const Material& cover, bool mules, double stride = 0);   // the wagon's box and cover about 1.4 long
Figure stackedArms(const Material& wood, const Material& steel);
Figure gabionParapet(const Material& earth, double length);           // a parapet of earth and wicker
Figure mortar(const Material& iron);                                   // a seacoast mortar on its bed
Figure heavyGun(const Material& iron, const Material& carriage);       // a rifled gun on a barbette carriage
Figure balloon(const Material& silk, const Material& basket);          // unit the envelope's height
Figure telegraphWagon(const Material& body);

// --- The loading drill: unit a man's height, facing right, seen close --------------------------
// The steps of loading a rifle-musket in nine times, and the aim.
enum class DrillStep { Shoulder, Load, TearCartridge, ChargeCartridge, DrawRammer, Ram, ReturnRammer, Prime, Ready, Aim };
// Without the musket (and the rammer) the man alone: what another's shot must clear.
Figure drillSoldier(const Dress& dress, DrillStep step, bool musket = true);
// The musket's muzzle in the figure's units.
painter::Pt drillMuzzle(DrillStep step);

// --- People -----------------------------------------------------------------------------------
enum class Garb { Coat, Shirt, Black, Ragged, Sailor, Surgeon, Worker };
enum class HatKind { None, Kepi, Slouch, Straw, TopHat, Bonnet, Fez, Cap };
struct Person {
    Garb garb = Garb::Coat;
    HatKind hat = HatKind::Slouch;
    Material coat{painter::ramps::Earth, 0.3, 0.3}, trousers{painter::ramps::Stone, 0.3, 0.3}, skin{painter::ramps::Dusk, 0.72, 0.25};
    bool woman = false;
    double build = 1.0;
};
enum class Gesture { Stand, Walk, Wave, Point, Carry, Sit, Kneel, Work, Cheer };
Figure person(const Person& who, Gesture gesture, double stride = 0);
// Dresses of the armies beyond the painter's two: Zouaves, sailors, Black soldiers of the Union,
// and men in greatcoats.
Dress zouaveDress();
Dress sailorDress();
Dress coloredTroopsDress();
Dress greatcoatDress(bool confederate);
Dress butternutDress();
// Skin of freed people and of Black soldiers.
Material darkSkin(double tone = 0.3);

} // namespace kit::encyclopedia_art
