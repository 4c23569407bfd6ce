/*
 * Draws each piece of a copy row but its last, which is only evaluated into DestRect and
 * SourceRect for the renderer.
 */
#include "transitions/copy_table.h"

namespace copytable {

void ApplyCopyRow(const CopyRow& row, FrameContext& frame, TRect& DestRect, TRect& SourceRect)
{
    for (size_t i = 0; i + 1 < row.Count; ++i) {
        TRect dest, source;
        EvalPiece(row.Pieces[i], frame.G, dest, source);
        CopyPiece(frame, dest, source);
    }
    EvalPiece(row.Pieces[row.Count - 1], frame.G, DestRect, SourceRect);
}

}  // namespace copytable
