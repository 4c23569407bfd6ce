#pragma once
// The pivots of effects 119..122: the new picture turned about a pivot point.
//
// With S = sin Angle and C = cos Angle, frame pixel (x, y) takes picture pixel
//
//     sx = PX + Round((x - PX) C - (y - PY) S),  sy = PY + Round((x - PX) S + (y - PY) C)
//
// when that lies inside the picture and keeps its value otherwise; Round is to the
// nearest integer, ties to even. Mapping each frame pixel back to the picture leaves no
// holes; on the screen (y downward) the picture shows turned by Angle anticlockwise.
#include <cstdint>

#include "graphics/bitmap.h"

// Draws Picture turned about (PX, PY) by Angle (radians) into Screen, over Screen's
// pixels. Sine and cosine once per call, whole rows at a time; the same pixels as
// PivotDrawReference. IMAGESAVER_REFERENCE selects the reference instead.
void PivotDraw(Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle);

// The rule pixel by pixel, as it is written above: what PivotDraw is tested against.
void PivotDrawReference(Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle);
