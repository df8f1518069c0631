#include "battle/view/vector3.h"

#include "framework/core/error.h"

namespace {

int64_t magnitude(int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); }

// The octagonal estimate of a two-dimensional length.
int64_t octagonal(int64_t a, int64_t b) { return a > b ? a + b / 2 : b + a / 2; }

int32_t scaled(int32_t v, int64_t length) { return v == 0 ? 0 : int32_t(int64_t(v) * 255 / length); }

} // namespace

Vector3 Vector3::cross(const Vector3& a, const Vector3& b) {
    return {int32_t(int64_t(a.y) * b.z - int64_t(a.z) * b.y), int32_t(int64_t(a.z) * b.x - int64_t(a.x) * b.z),
            int32_t(int64_t(a.x) * b.y - int64_t(a.y) * b.x)};
}

int64_t Vector3::dot(const Vector3& a, const Vector3& b) {
    return int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z;
}

void Vector3::normalise() {
    const int64_t length = octagonal(octagonal(magnitude(x), magnitude(y)), magnitude(z));
    if (length == 0) throw Error::format("Zero Viewpoint");
    x = scaled(x, length);
    y = scaled(y, length);
    z = scaled(z, length);
}
