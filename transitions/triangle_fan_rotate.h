#pragma once
// The shape builders of the curved, diagonal, sweeping and rotating effects
// (transitions/effects_curved_diagonal.cpp): triangles, fans about a centre, and points
// turned about a centre. Each region builder returns a new region owned by the caller.
#include <cstdint>
#include <span>

#include "graphics/rect.h"
#include "graphics/region.h"

// The polygon region (winding fill) of the closed triangle p1, p2, p3. Coincident points
// give an empty region.
Region TriangleRegion(TPoint p1, TPoint p2, TPoint p3);

// The polygon region of the centre (CX, CY) followed by Count points on the circle of
// the given radius, the first at StartAngle, each one (EndAngle - StartAngle) / Count
// further (so the last is one step short of EndAngle). Angles in radians; with y growing
// downward, increasing angles turn clockwise on the screen. Coordinates are rounded to
// nearest, ties to even. Fewer than two points on the circle make no area: an empty
// region.
Region FanRegion(int32_t CX, int32_t CY, int32_t Radius, int32_t Count, double StartAngle, double EndAngle);

// Turns every point about (CX, CY) by Angle radians, in place (clockwise on the screen
// for a positive angle). The sine and cosine are computed once; each coordinate is
// rounded to nearest, ties to even.
void RotatePoints(std::span<TPoint> Points, int32_t CX, int32_t CY, double Angle);
