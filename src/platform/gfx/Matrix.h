#pragma once
// Row-vector matrix helpers (points transform as v * M), left-handed like the
// device the game was written for.
#include "platform/gfx/Types.h"

namespace gfx {

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

Matrix matrixIdentity();
Matrix matrixMultiply(const Matrix& a, const Matrix& b);  // a then b
Matrix matrixTranslation(float x, float y, float z);
Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix matrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);
// (x, y, z, 1) * m
Vector4 transformPoint(const Vector3& p, const Matrix& m);

}  // namespace gfx
