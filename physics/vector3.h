#pragma once
// Vector3: the one vector type of the engine and of everything built on it.
// Three contiguous doubles, so &v.x may be handed to calls expecting double[3].

#include <cmath>

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector3() = default;
    Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // Component by index: 0 is x, 1 is y, 2 is z. Unchecked.
    double& operator[](int i) { return (&x)[i]; }
    const double& operator[](int i) const { return (&x)[i]; }

    Vector3& operator+=(const Vector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(double s)
    {
        x = s * x;
        y = s * y;
        z = s * z;
        return *this;
    }
    Vector3& operator/=(double s)
    {
        x = x / s;
        y = y / s;
        z = z / s;
        return *this;
    }

    double lengthSquared() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(lengthSquared()); }
    // Unguarded: the caller must not normalise a zero vector this way.
    Vector3 normalized() const
    {
        Vector3 v = *this;
        v /= length();
        return v;
    }
};

static_assert(sizeof(Vector3) == 3 * sizeof(double), "Vector3 must be three packed doubles");

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(const Vector3& a, double s) { return {s * a.x, s * a.y, s * a.z}; }
inline Vector3 operator*(double s, const Vector3& a) { return a * s; }
inline Vector3 operator/(const Vector3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }

inline double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// In place; a zero vector is left exactly as it is instead of becoming NaN.
inline void normalize(Vector3& v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len != 0.0) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
}

// out = normalize(a x b), right-handed; parallel inputs give (0, 0, 0).
inline void crossNormalized(const double a[3], const double b[3], Vector3& out)
{
    out.x = a[1] * b[2] - a[2] * b[1];
    out.y = a[2] * b[0] - a[0] * b[2];
    out.z = a[0] * b[1] - a[1] * b[0];
    normalize(out);
}
