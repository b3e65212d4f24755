/*
 * Builds 4 x 4 transforms and applies them to points. Translation sits in row 3, where the
 * constant 1 that transformPoint appends to a point picks it up. The functions share no state and
 * return new matrices. Several write only the entries that differ from zero, so they rely on a
 * fresh Matrix being all zeros.
 */
#include "platform/gfx/Matrix.h"

#include <cmath>

namespace gfx {

Matrix matrixIdentity() {
    Matrix m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

Matrix matrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Matrix matrixTranslation(float x, float y, float z) {
    Matrix m = matrixIdentity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Maps l..r and b..t to -1..1 and zn..zf to 0..1, so no pair may be equal. With l = 0 and r = 800,
// m[0][0] is 0.0025 and m[3][0] is -1, which sends x = 800 to 1.
Matrix matrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    Matrix m;
    m.m[0][0] = 2.0f / (r - l);
    m.m[1][1] = 2.0f / (t - b);
    m.m[2][2] = 1.0f / (zf - zn);
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    m.m[3][2] = zn / (zn - zf);
    m.m[3][3] = 1.0f;
    return m;
}

namespace {
Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 normalize(const Vector3& v) {
    const float len = std::sqrt(dot(v, v));
    return len > 0 ? Vector3{v.x / len, v.y / len, v.z / len} : v;
}
}  // namespace

Matrix matrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
    const Vector3 z = normalize(sub(at, eye));
    const Vector3 x = normalize(cross(up, z));
    // z and x are already unit length and perpendicular, so y needs no normalize. If up is
    // parallel to z, the cross product is zero and x and y stay zero vectors.
    const Vector3 y = cross(z, x);
    Matrix m;
    m.m[0][0] = x.x;
    m.m[0][1] = y.x;
    m.m[0][2] = z.x;
    m.m[1][0] = x.y;
    m.m[1][1] = y.y;
    m.m[1][2] = z.y;
    m.m[2][0] = x.z;
    m.m[2][1] = y.z;
    m.m[2][2] = z.z;
    m.m[3][0] = -dot(x, eye);
    m.m[3][1] = -dot(y, eye);
    m.m[3][2] = -dot(z, eye);
    m.m[3][3] = 1.0f;
    return m;
}

Vector4 transformPoint(const Vector3& p, const Matrix& m) {
    const float v[4] = {p.x, p.y, p.z, 1.0f};
    float o[4];
    for (int j = 0; j < 4; ++j) {
        o[j] = 0;
        for (int i = 0; i < 4; ++i) o[j] += v[i] * m.m[i][j];
    }
    // w is returned as computed; no division by it happens here.
    return {o[0], o[1], o[2], o[3]};
}

}  // namespace gfx
