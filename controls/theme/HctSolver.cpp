// SPDX-License-Identifier: MIT
#include "controls/theme/HctSolver.h"

#include "controls/theme/ColorMath.h"
#include "controls/theme/ViewingConditions.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace lw::color {

namespace {

// Finds the sRGB colour for a requested hue, chroma and L*. Near-neutral or extreme requests
// become a grey at once. Otherwise a Newton search looks for the exact colour, and if that lies
// outside sRGB, a bisection walks the boundary of the RGB cube at the wanted luminance until it
// meets the wanted hue. Both searches work in linear RGB on a 0..100 scale and share matrices that
// are built on first use from the standard viewing conditions.
constexpr double kPi = std::numbers::pi;
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

// Linear sRGB → CAM16 cone responses, already scaled by the illuminant discount and the
// luminance-level factor, so one power law gives the adapted responses.
const Mat3& scaledDiscountFromLinrgb() {
    static const Mat3 m = [] {
        const ViewingConditions& vc = ViewingConditions::standard();
        const Mat3 srgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                              {0.2126, 0.7152, 0.0722},
                              {0.01932141, 0.11916382, 0.95034478}}};
        const Mat3 xyzToCam{{{0.401288, 0.650173, -0.051461},
                             {-0.250268, 1.204414, 0.045854},
                             {-0.002079, 0.048952, 0.953127}}};
        Mat3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                    sum += xyzToCam[i][k] * srgbToXyz[k][j];
                r[i][j] = sum * vc.rgbD[i] * vc.fl / 100.0;
            }
        return r;
    }();
    return m;
}

// Because the forward matrix includes the discount and luminance factors, its inverse removes them
// too, and callers need no further division.
const Mat3& linrgbFromScaledDiscount() {
    static const Mat3 m = inverse(scaledDiscountFromLinrgb());
    return m;
}

// The linear values at which an 8-bit component changes (midpoints between codes).
const std::array<double, 255>& criticalPlanes() {
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> p{};
        for (int i = 0; i < 255; ++i) {
            // Entry i is the border between codes i and i + 1, so 256 codes have 255 borders,
            // indexed 0 to 254.
            const double normalized = (i + 0.5) / 255.0;
            p[i] = (normalized <= 0.040449936 ? normalized / 12.92
                                              : std::pow((normalized + 0.055) / 1.055, 2.4)) *
                   100.0;
        }
        return p;
    }();
    return planes;
}

// The added 8π makes the angle non-negative before fmod, which would otherwise keep a minus sign.
// Differences between the hues used here stay well within that margin.
double sanitizeRadians(double angle) {
    return std::fmod(angle + kPi * 8.0, kPi * 2.0);
}

// Leaves the code unrounded, so that bisectToLimit can tell which borders a value lies between.
double trueDelinearized(double component) {
    const double n = component / 100.0;
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    return d * 255.0;
}

double chromaticAdaptation(double component) {
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted) {
    const double a = std::abs(adapted);
    const double base = std::max(0.0, 27.13 * a / (400.0 - a));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Returns radians in -π..π, while the target hue arrives in 0..2π; areInCyclicOrder wraps the
// differences, so the two ranges can be mixed.
double hueOf(const Vec3& linrgb) {
    const Vec3 sd = multiply(linrgb, scaledDiscountFromLinrgb());
    const double rA = chromaticAdaptation(sd[0]);
    const double gA = chromaticAdaptation(sd[1]);
    const double bA = chromaticAdaptation(sd[2]);
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// Tells whether b is met before c when turning upward from a. In degrees, 350, 10, 30 gives
// wrapped distances 20 and 40, so the order holds across the zero point.
bool areInCyclicOrder(double a, double b, double c) {
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 lerpPoint(const Vec3& s, double t, const Vec3& e) {
    return {s[0] + (e[0] - s[0]) * t, s[1] + (e[1] - s[1]) * t, s[2] + (e[2] - s[2]) * t};
}

// The ends must differ on this axis, or the division is by zero. The plane of constant luminance
// is flat, so a point between two ends on it stays on it.
Vec3 setCoordinate(const Vec3& s, double coordinate, const Vec3& e, int axis) {
    return lerpPoint(s, (coordinate - s[axis]) / (e[axis] - s[axis]), e);
}

bool isBounded(double x) {
    return 0.0 <= x && x <= 100.0;
}

// The n-th of the twelve edges of the RGB cube cut by the plane of luminance y, or
// none when the cut lies outside the cube.
std::optional<Vec3> nthVertex(double y, int n) {
    // n / 4 selects the channel to solve for, and n % 4 sets the other two to 0 or 100. For y =
    // 50, n = 0 needs red at about 235 and yields none, while n = 4 gives green at about 69.9 with
    // red and blue at 0.
    const double kR = kYFromLinrgb[0], kG = kYFromLinrgb[1], kB = kYFromLinrgb[2];
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        const double r = (y - coordA * kG - coordB * kB) / kR;
        return isBounded(r) ? std::optional<Vec3>(Vec3{r, coordA, coordB}) : std::nullopt;
    }
    if (n < 8) {
        const double g = (y - coordB * kR - coordA * kB) / kG;
        return isBounded(g) ? std::optional<Vec3>(Vec3{coordB, g, coordA}) : std::nullopt;
    }
    const double b = (y - coordA * kR - coordB * kG) / kB;
    return isBounded(b) ? std::optional<Vec3>(Vec3{coordA, coordB, b}) : std::nullopt;
}

// Narrows the cut polygon to two vertices whose hue arc, running from left to right, contains the
// target. The -1 values are placeholders until the first vertex is found.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue) {
    Vec3 left{-1, -1, -1};
    Vec3 right = left;
    double leftHue = 0, rightHue = 0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const auto mid = nthVertex(y, n);
        if (!mid)
            continue;
        const double midHue = hueOf(*mid);
        if (!initialized) {
            left = right = *mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // The second vertex splits the full circle and is accepted unconditionally, since left and
        // right are still the same point. Later vertices matter only if their hue falls inside the
        // current arc.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = *mid;
                rightHue = midHue;
            } else {
                left = *mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Shrinks the segment axis by axis, cutting at the borders between 8-bit codes rather than at
// arbitrary points, because finer steps could not change the final colour. The hue of the left end
// is tracked, as the order test needs no other end.
Vec3 bisectToLimit(double y, double targetHue) {
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        // Equal coordinates leave nothing to cut, and setCoordinate would divide by zero.
        if (left[axis] == right[axis])
            continue;
        int lPlane, rPlane;
        // Rounds outward so the two borders enclose the segment. Encoded ends 100.2 and 140.3 give
        // planes 99 and 140; the other branch mirrors this when left is the higher end.
        if (left[axis] < right[axis]) {
            lPlane = int(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = int(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        // The plane numbers span at most -1 to 255, and eight halvings reduce 256 to 1. With a gap
        // above 1 the middle lies strictly between them, so the index stays within 0..254.
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, criticalPlanes()[size_t(mPlane)], right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2.0, (left[1] + right[1]) / 2.0, (left[2] + right[2]) / 2.0};
}

// Newton iteration on J for the exact hue and chroma; 0 when that colour is outside sRGB.
quint32 findResultByJ(double hueRadians, double chroma, double y) {
    const ViewingConditions& vc = ViewingConditions::standard();
    // Starting guess from luminance: y = 18.4 gives a J of about 47.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 linrgb = multiply(
            {inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA), inverseChromaticAdaptation(bA)},
            linrgbFromScaledDiscount());
        // A negative channel means the colour is outside sRGB, so the search gives up and leaves
        // the request to the bisection.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return 0;
        const double fnj =
            kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0)
            return 0;
        // The upper limit is tested only on the accepted round, because an early guess may
        // overshoot: y = 100 starts at J = 110. The fifth round is accepted even if the tolerance
        // is not met.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        // Treats luminance as growing with the square of J, so the slope is 2 * fnj / j. With j =
        // 50, fnj = 20 and y = 18, the step is 2.5 and j becomes 47.5.
        j = j - (fnj - y) * j / (2.0 * fnj);
    }
    return 0;
}

} // namespace

quint32 HctSolver::solveToArgb(double hueDegrees, double chroma, double lstar) {
    // Without chroma the hue has no meaning, and at the ends of the L* range the only colours are
    // black and white, so the grey of that L* is the answer.
    if (chroma < 0.0001 || lstar < 0.0001 || lstar > 99.9999)
        return argbFromLstar(lstar);
    const double hueRadians = sanitizeDegrees(hueDegrees) / 180.0 * kPi;
    const double y = yFromLstar(lstar);
    // 0 can stand for failure because argbFromLinrgb sets the alpha bits, so even black is
    // non-zero.
    if (const quint32 exact = findResultByJ(hueRadians, chroma, y); exact != 0)
        return exact;
    // Chroma is not passed on: the result is the boundary colour at this hue and luminance, which
    // takes the place of the unreachable request.
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

} // namespace lw::color
