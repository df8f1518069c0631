// The campaign map's terrain: one 4-bit code per cell of 5.0 x 5.0 map units, read once per
// campaign from "art\terrmap.ter" and kept run-length coded as the file holds it; a look-up
// decodes the cell's row from its start up to the cell. Every position outside the grid has
// the code of open country beyond the map (10).
#pragma once
#include <cstdint>
#include <vector>

#include "campaign/map_point.h"

constexpr const char* CampaignTerrainFile = "art\\terrmap.ter";
constexpr int32_t TerrainCellSize = 327680;   // 5.0 map units
constexpr uint8_t TerrainOutside = 10;

class TerrainGrid {
public:
    // No cells: every position is outside.
    TerrainGrid() = default;

    // Reads the file through the data-file lookup. Throws "Couldn't load Campaign Terrain
    // file" when it cannot be opened, and an error naming the file when its header, row
    // offsets or packets do not fit in it; the grid is unchanged then.
    void load(const char* fileName);

    // The code of the cell that holds a position (column and row by truncating division, so
    // -5.0 to 5.0 exclusive fall in column or row 0).
    uint8_t codeAt(const MapPoint& position) const;
    uint8_t codeOfCell(int64_t column, int64_t row) const;

    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }
    // The file's parts as read: the coded rows and each row's offset into them.
    const std::vector<uint8_t>& codedData() const { return coded_; }
    const std::vector<uint32_t>& rowOffsets() const { return rowOffsets_; }

private:
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    std::vector<uint8_t> coded_;
    std::vector<uint32_t> rowOffsets_;
};

// Fills len x len codes around a position, row by row from the north-west: the first cell is
// the centre's cell less len / 2 in both directions; cells outside the grid (or all of them
// without a grid) are 10. Nothing for len <= 0.
void terrainWindow(const TerrainGrid* grid, uint8_t* out, const MapPoint& centre, int32_t len);
