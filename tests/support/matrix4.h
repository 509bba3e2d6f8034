#pragma once
// A 4x4 matrix in OpenGL's column-major layout, built independently of OpenGL
// so tests can state the transform they expect a drawing call to have made.

#include <array>
#include <cmath>

struct Matrix4 {
    std::array<double, 16> m{};  // element (row r, column c) at m[4 * c + r]

    static Matrix4 identity()
    {
        Matrix4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
        return r;
    }
    static Matrix4 fromFloats(const float* f)
    {
        Matrix4 r;
        for (int i = 0; i < 16; ++i) {
            r.m[i] = f[i];
        }
        return r;
    }
    static Matrix4 translation(double x, double y, double z)
    {
        Matrix4 r = identity();
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }
    static Matrix4 scaling(double x, double y, double z)
    {
        Matrix4 r = identity();
        r.m[0] = x;
        r.m[5] = y;
        r.m[10] = z;
        return r;
    }
    // Right-handed rotation by `degrees` about the unit axis (x, y, z).
    static Matrix4 rotation(double degrees, double x, double y, double z)
    {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
        Matrix4 r = identity();
        r.m[0] = t * x * x + c;
        r.m[1] = t * x * y + s * z;
        r.m[2] = t * x * z - s * y;
        r.m[4] = t * x * y - s * z;
        r.m[5] = t * y * y + c;
        r.m[6] = t * y * z + s * x;
        r.m[8] = t * x * z + s * y;
        r.m[9] = t * y * z - s * x;
        r.m[10] = t * z * z + c;
        return r;
    }

    double at(int row, int column) const { return m[4 * column + row]; }

    Matrix4 operator*(const Matrix4& b) const
    {
        Matrix4 r;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k) {
                    sum += at(row, k) * b.at(k, column);
                }
                r.m[4 * column + row] = sum;
            }
        }
        return r;
    }

    // The point (x, y, z, 1) transformed, divided by w.
    std::array<double, 3> apply(double x, double y, double z) const
    {
        const double p[4] = {x, y, z, 1.0};
        double out[4] = {};
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k < 4; ++k) {
                out[row] += at(row, k) * p[k];
            }
        }
        return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    }

    // Largest difference of any element from a matrix read back from OpenGL.
    double distanceTo(const float* f) const
    {
        double worst = 0.0;
        for (int i = 0; i < 16; ++i) {
            worst = std::fmax(worst, std::fabs(m[i] - f[i]));
        }
        return worst;
    }
};
