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
// pixels, or with Old given (Screen's size), over Old's: the frame pixels the picture
// leaves out then take Old's, each pixel written once. Sine and cosine once per call, runs
// of pixels at a time with the widest vector instructions the processor has; the same
// pixels as PivotDrawReference. IMAGESAVER_REFERENCE selects the reference instead.
void PivotDraw(Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle,
               const Bitmap* Old = nullptr);

// The fast path's variants, widening in this order; PivotDraw takes the widest the
// processor has. Tests hold each one the processor has against the reference; a path it
// lacks falls back to Portable (SSE2 where the compiler targets it, else plain C++).
enum class PivotPath { Portable, Avx2, Avx512 };
bool PivotPathAvailable(PivotPath path);
void PivotDrawWith(PivotPath path, Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle,
                   const Bitmap* Old = nullptr);

// The rule pixel by pixel, as it is written above: what PivotDraw is tested against.
// With Old, Old is first copied into Screen.
void PivotDrawReference(Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle,
                        const Bitmap* Old = nullptr);
