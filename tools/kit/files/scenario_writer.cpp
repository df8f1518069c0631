/*
 * Encodes the read-only scenario chunks from plain records. Each encode function builds one
 * chunk's payload in little-endian order. writeScenarioStatics wraps the payloads as SSTA, SFAC,
 * RAIL, SWAT and, when any state has label points, SLBL in an already open ChunkWriter. Records
 * refer to each other by index (place ids, node ids, and runs into the link and port tables), and
 * the caller keeps these consistent, since nothing here compares them.
 */
#include "tools/kit/files/scenario_writer.h"

#include <algorithm>

#include "framework/files/byte_order.h"
#include "framework/files/chunk_file.h"

namespace kit {

namespace {

using bytes::appendLe16;
using bytes::appendLe32;

void appendPoint(std::vector<uint8_t>& out, const ScenarioPoint& p) {
    // Coordinates are written as their 32-bit two's-complement bit patterns, so negative values
    // keep their sign.
    appendLe32(out, uint32_t(p.x));
    appendLe32(out, uint32_t(p.y));
}

void appendString(std::vector<uint8_t>& out, const std::string& text) {
    // A length byte comes first, then the text. Text beyond 255 bytes is dropped, and an empty
    // string is the single byte 0.
    const size_t n = std::min<size_t>(text.size(), 255);
    out.push_back(uint8_t(n));
    out.insert(out.end(), text.begin(), text.begin() + long(n));
}

void appendTable(std::vector<uint8_t>& out, const std::vector<uint16_t>& table) {
    for (uint16_t v : table) appendLe16(out, v);
}

void put(ChunkWriter& writer, char a, char b, char c, char d, const std::vector<uint8_t>& bytes) {
    // beginChunk and endChunk bracket the payload, so the writer must already be open on a chunk
    // file.
    writer.beginChunk(fourCC(a, b, c, d));
    writer.write(bytes.data(), uint32_t(bytes.size()));
    writer.endChunk();
}

} // namespace

std::vector<uint8_t> encodeStatesChunk(const std::vector<ScenarioState>& states) {
    std::vector<uint8_t> out;
    // A count and then a zero 16-bit word come first. Each state follows as its point, its two
    // single bytes and its two length-prefixed names.
    appendLe16(out, uint32_t(states.size()));
    appendLe16(out, 0);
    for (const ScenarioState& s : states) {
        appendPoint(out, s.position);
        out.push_back(s.recordByte);
        out.push_back(s.nextRegiment);
        appendString(out, s.name);
        appendString(out, s.shortName);
    }
    return out;
}

std::vector<uint8_t> encodePlacesChunk(const std::vector<ScenarioPlace>& places) {
    std::vector<uint8_t> out;
    appendLe16(out, uint32_t(places.size()));
    appendLe16(out, 0);
    // Each place has 37 fixed bytes before its name: point 8, supplier and flags 4, seven single
    // bytes, first rail link 2, three bytes, water node 2, value 1, four stores 8 and production
    // 2.
    for (const ScenarioPlace& p : places) {
        appendPoint(out, p.position);
        appendLe16(out, p.supplier);
        appendLe16(out, p.typeFlags);
        for (uint8_t b : {p.stateId, p.owner, p.fortification, p.reserve, p.railStation, p.trainsAvailable,
                          p.railLinkCount})
            out.push_back(b);
        appendLe16(out, p.firstRailLink);
        for (uint8_t b : {p.landing, p.landingExtra, p.productionBonus}) out.push_back(b);
        appendLe16(out, p.waterNode);
        out.push_back(p.objectiveValue);
        for (uint16_t a : p.stores) appendLe16(out, a);
        // Production is split into its kind (bits 0-1) and its level (bits 2-7) as separate bytes,
        // so 0x0D gives kind 1 and level 3.
        out.push_back(p.production & 0x03);
        out.push_back(uint8_t(p.production >> 2));
        appendString(out, p.name);
    }
    return out;
}

std::vector<uint8_t> encodeRailChunk(const std::vector<uint16_t>& railLinks) {
    std::vector<uint8_t> out;
    appendLe16(out, uint32_t(railLinks.size()));
    appendLe16(out, 0);
    appendTable(out, railLinks);
    return out;
}

std::vector<uint8_t> encodeWaterChunk(const ScenarioStatics& statics) {
    std::vector<uint8_t> out;
    // Unlike the other chunks, the zero word comes first, then the three table lengths. The node
    // records index into the port and link tables written just before them.
    appendLe16(out, 0);
    appendLe16(out, uint32_t(statics.waterPorts.size()));
    appendLe16(out, uint32_t(statics.waterLinks.size()));
    appendLe16(out, uint32_t(statics.waterNodes.size()));
    appendTable(out, statics.waterPorts);
    appendTable(out, statics.waterLinks);
    // Each node is 20 bytes: point 8, four ship bytes, owner, water type and link count, first
    // link 2, port count 1 and first port 2.
    for (const ScenarioWaterNode& n : statics.waterNodes) {
        appendPoint(out, n.position);
        out.insert(out.end(), n.ships, n.ships + 4);
        for (uint8_t b : {n.owner, n.waterType, n.linkCount}) out.push_back(b);
        appendLe16(out, n.firstLink);
        out.push_back(n.portCount);
        appendLe16(out, n.firstPort);
    }
    return out;
}

std::vector<uint8_t> encodeStateLabelsChunk(const std::vector<ScenarioState>& states) {
    std::vector<uint8_t> out;
    appendLe16(out, 0);
    const auto count = std::count_if(states.begin(), states.end(), [](const ScenarioState& s) { return s.hasLabelPoints; });
    appendLe16(out, uint32_t(count));
    // The index written is the state's position in the vector, which is also its order in SSTA, so
    // both chunks must be encoded from the same list.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hasLabelPoints) {
            appendLe16(out, uint32_t(i));
            appendPoint(out, states[i].labelPoint);
            appendPoint(out, states[i].wholeMapLabelPoint);
        }
    return out;
}

void writeScenarioStatics(ChunkWriter& writer, const ScenarioStatics& statics) {
    put(writer, 'S', 'S', 'T', 'A', encodeStatesChunk(statics.states));
    put(writer, 'S', 'F', 'A', 'C', encodePlacesChunk(statics.places));
    put(writer, 'R', 'A', 'I', 'L', encodeRailChunk(statics.railLinks));
    put(writer, 'S', 'W', 'A', 'T', encodeWaterChunk(statics));
    // The return leaves after the first state with label points, so SLBL is written at most once,
    // and it carries every such state.
    for (const ScenarioState& s : statics.states)
        if (s.hasLabelPoints) return put(writer, 'S', 'L', 'B', 'L', encodeStateLabelsChunk(statics.states));
}

} // namespace kit
