// The battle's sound effects, synthesised: "cannon", "shotgun" (a musket volley), "melee".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

constexpr uint32_t EffectRate = 11025;

// Unsigned 8-bit mono at EffectRate; empty for an unknown name.
std::vector<uint8_t> synthEffect(const std::string& name);

} // namespace kit
