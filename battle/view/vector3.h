// Integer 3-vectors for the view's lighting: cross and dot products and a normalisation to
// length 255 by an octagonal estimate instead of a square root.
#pragma once
#include <cstdint>

struct Vector3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    static Vector3 cross(const Vector3& a, const Vector3& b);
    static int64_t dot(const Vector3& a, const Vector3& b);
    // Scales the vector to length 255 (estimated); throws "Zero Viewpoint" for (0, 0, 0).
    void normalise();

    bool operator==(const Vector3&) const = default;
};
