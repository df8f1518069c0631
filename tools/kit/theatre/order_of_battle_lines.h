// The lines of one side's order of battle, shared by the campaign's history files and the
// historical battles': side, army, corps, division, brigade, regiment and general lines, each
// formation under the last one of the level above. What a formation's PLACE means (a place of
// the map, or a spot on a battlefield) and any fields after its RATINGS belong to the file's
// own reader, through the hooks of OrderOfBattleForm.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "tools/kit/theatre/source_table.h"
#include "tools/kit/theatre/theatre_sources.h"

namespace kit {

struct OrderOfBattleForm {
    // Fields of a formation line after LEVEL | NAME | PLACE | COMMANDER | RATINGS.
    size_t extraFormationFields = 0;
    // How an error names the formation line's form.
    std::string formationForm = "LEVEL | NAME | PLACE | COMMANDER | RATINGS";
    // The index of the state a regiment names, NoIndex for none of that name.
    std::function<int(const std::string&)> stateIndex;
    // Reads the PLACE field (2) and the extra fields of a formation line; the parent is null
    // for an army. Fails on the line when they are wrong.
    std::function<void(const theatre_text::SourceLine&, FormationSource&, const FormationSource* parent)> place;
    // Called for each regiment once it is read, with its brigade.
    std::function<void(const theatre_text::SourceLine&, FormationSource&, const FormationSource& brigade)> regiment;
};

// Reads the file; every failure throws a SourceError naming the file and the line. Brigades
// hold at most six regiments; names of commanders are unique on a side, regiments unique by
// name and arm; a regiment's name that starts with an ordinal bears its state's numbering.
OrderOfBattleSource readOrderOfBattleLines(const std::string& path, const OrderOfBattleForm& form);

// The most regiments a brigade holds: the battle arranges six.
constexpr size_t MostRegimentsInBrigade = 6;

} // namespace kit
