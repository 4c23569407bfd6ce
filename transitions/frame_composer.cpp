#include "transitions/frame_composer.h"

#include <optional>

#include "graphics/draw.h"
#include "graphics/muldiv.h"
#include "graphics/stretch.h"
#include "transitions/picture_holder.h"

namespace {

TRect Offset(TRect r, int32_t dx, int32_t dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

}  // namespace

int32_t ComposeTransitionFrame(Bitmap& screen, const TransitionFrameInput& input, const TransitionFrameHooks& hooks)
{
    const Bitmap& picture = input.New;
    const EffectRule* rule = input.Rule;
    int32_t progress = input.Progress;
    // A rule that draws the old picture's pixels itself spares the copy of the whole old
    // picture, unless a hook wants to draw on it first.
    const bool ruleDrawsOld = rule && rule->Kind == EffectKind::Pixel && rule->DrawsOld && !hooks.BeforeNewFrame &&
                              input.Old.Width() == screen.Width() && input.Old.Height() == screen.Height();
    if (!ruleDrawsOld)
        Draw(screen, 0, 0, input.Old);
    if (hooks.BeforeNewFrame)
        hooks.BeforeNewFrame(picture, screen);

    const int32_t W = picture.Width(), H = picture.Height();
    const FrameGeometry g = ComputeProgressGeometry(TRect{0, 0, W, H}, progress, input.Step);
    TRect destRect{0, 0, W, H};
    TRect sourceRect = destRect;
    std::optional<Region> clipRegion;
    auto invalidate = [&hooks](const TRect& r) {
        if (hooks.InvalidateFrameRect)
            hooks.InvalidateFrameRect(r);
    };
    FrameContext frame{screen, picture, g, invalidate, ruleDrawsOld ? &input.Old : nullptr, invalidate};

    if (!rule && hooks.CustomDraw) {
        hooks.CustomDraw(picture, screen);
    } else if (!rule) {
        // No effect: the transition jumps to its end. Run forward that shows the new
        // picture whole; run in reverse it is the old picture, already in the frame.
        // Either way this frame is the last one.
        progress = input.Reverse ? 0 : 100;
        if (hooks.JumpedToEnd)
            hooks.JumpedToEnd(progress);
    } else {
        switch (rule->Kind) {
        case EffectKind::Copy: rule->Copy(frame, destRect, sourceRect); break;
        case EffectKind::Region: clipRegion = rule->RegionOf(g); break;
        case EffectKind::Pixel: rule->Pixel(frame); break;
        case EffectKind::Procedure:
            if (g.P > 0 && g.P < 100)
                rule->Proc(screen, picture, destRect, g.P, g.Step);
            break;
        }
    }

    if (progress == 100) {
        Draw(screen, 0, 0, picture);
    } else if (progress > 0 && rule) {
        if (rule->Kind == EffectKind::Copy)
            StretchRect(screen, destRect, picture, sourceRect);
        else if (rule->Kind == EffectKind::Region && clipRegion)
            DrawThroughRegion(screen, 0, 0, picture, *clipRegion);
    }
    // Custom drawing between 0 and 100: the handler's frame stands as it is. A region
    // drew the new picture only within its extent (none at 0); untouched by hooks, the
    // rest of the frame is the old picture.
    if (rule && rule->Kind == EffectKind::Region && progress < 100 && !hooks.BeforeNewFrame && !hooks.AfterNewFrame)
        destRect = progress > 0 && clipRegion ? IntersectRect(clipRegion->Bounds(), destRect) : TRect{};
    if (!IsRectEmpty(destRect))
        invalidate(destRect);
    if (hooks.AfterNewFrame)
        hooks.AfterNewFrame(picture, screen);
    return progress;
}

TRect StretchedFrameRect(const PaintLayout& layout)
{
    const TRect client{0, 0, layout.Width, layout.Height};
    return layout.StretchFine ? FitRect(layout.FrameBounds, client) : client;
}

namespace {

// The part of area that the frame's copy writes whole, so that nothing drawn there before
// it can show; empty when there is no frame.
TRect FrameCover(const PaintLayout& layout, const TRect& area)
{
    if (!layout.Frame || layout.Frame->Empty())
        return TRect{};
    const TRect& at = layout.FrameBounds;
    const TRect placed = layout.Stretch ? StretchedFrameRect(layout)
                                        : TRect{at.Left, at.Top, at.Left + layout.Frame->Width(),
                                                at.Top + layout.Frame->Height()};
    return IntersectRect(placed, area);
}

}  // namespace

void ComposePaint(Bitmap& buffer, const PaintLayout& layout, const TRect& update)
{
    const int32_t width = layout.Width, height = layout.Height;
    const TRect client{0, 0, width, height};
    if (buffer.Width() != width || buffer.Height() != height)
        buffer.SetSize(width, height);
    const TRect area = IntersectRect(update, client);
    if (IsRectEmpty(area))
        return;
    // The colour and the background go only where the frame leaves them showing: a frame
    // covering the whole update (the show's usual paint) is then its one copy.
    const TRect covered = FrameCover(layout, area);
    const Region around = IsRectEmpty(covered) ? Region::FromRect(area)
                                             : Region::FromRect(area).Subtract(Region::FromRect(covered));
    for (const TRect& box : around.Boxes())
        buffer.FillRect(box, layout.Color);
    if (!around.IsEmpty() && layout.Background && !layout.Background->Pixels.Empty()) {
        const imaging::Picture& bg = *layout.Background;
        switch (layout.BgMode) {
        case bmTiled: TileDraw(buffer, client, &bg, &around); break;
        case bmStretched:
            if (bg.HasAlpha())
                StretchGraphic(buffer, client, bg);
            else
                StretchCopy(buffer, 0, 0, width, height, bg.Pixels, 0, 0, bg.Width(), bg.Height(), &around);
            break;
        case bmCentered: DrawGraphic(buffer, (width - bg.Width()) / 2, (height - bg.Height()) / 2, bg); break;
        case bmNone: break;
        }
    }

    if (!layout.Frame || layout.Frame->Empty())
        return;
    const Region clip = Region::FromRect(area);
    const Bitmap& frame = *layout.Frame;
    const int32_t sw = frame.Width(), sh = frame.Height();
    const TRect& at = layout.FrameBounds;
    if (!layout.Stretch) {
        const TRect part = IntersectRect(TRect{at.Left, at.Top, at.Left + sw, at.Top + sh}, area);
        if (!IsRectEmpty(part))
            CopyRect(buffer, part.Left, part.Top, frame, Offset(part, -at.Left, -at.Top));
    } else {
        const TRect d = StretchedFrameRect(layout);
        StretchCopy(buffer, d.Left, d.Top, RectWidth(d), RectHeight(d), frame, 0, 0, sw, sh, &clip);
    }
}

TRect FrameRectInClient(TRect r, const PaintLayout& layout, bool centred)
{
    const TRect& at = layout.FrameBounds;
    if (!layout.Stretch) {
        if (centred)
            r = Offset(r, at.Left, at.Top);
        return IntersectRect(r, at);
    }
    const TRect d = StretchedFrameRect(layout);
    const int32_t pw = RectWidth(at), ph = RectHeight(at);
    if (pw <= 0 || ph <= 0)
        return TRect{};
    return TRect{d.Left + MulDiv(r.Left, RectWidth(d), pw), d.Top + MulDiv(r.Top, RectHeight(d), ph),
                 d.Left + MulDiv(r.Right, RectWidth(d), pw), d.Top + MulDiv(r.Bottom, RectHeight(d), ph)};
}

TRect FitRect(const TRect& s, const TRect& b)
{
    const int32_t sw = RectWidth(s), sh = RectHeight(s), bw = RectWidth(b), bh = RectHeight(b);
    int32_t w, h;
    if (static_cast<double>(bh) / sh > static_cast<double>(bw) / sw) {
        w = bw;
        h = MulDiv(sh, bw, sw);
    } else {
        w = MulDiv(sw, bh, sh);
        h = bh;
    }
    return Offset(TRect{0, 0, w, h}, b.Left + (bw - w) / 2, b.Top + (bh - h) / 2);
}

void TileDraw(Bitmap& canvas, const TRect& r, const imaging::Picture* graphic, const Region* clip)
{
    if (!graphic || graphic->Pixels.Empty())
        return;
    const int32_t gw = graphic->Width(), gh = graphic->Height();
    const int32_t rows = RectHeight(r) / gh + 1, columns = RectWidth(r) / gw + 1;
    TRect covered{r.Left, r.Top, r.Left + columns * gw, r.Top + rows * gh};
    if (clip)
        covered = IntersectRect(covered, clip->Bounds());
    if (IsRectEmpty(covered))
        return;
    if (!graphic->HasAlpha()) {
        Tile(canvas, covered, graphic->Pixels, TPoint{r.Left, r.Top});
        return;
    }
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            const TRect cell{r.Left + j * gw, r.Top + i * gh, r.Left + (j + 1) * gw, r.Top + (i + 1) * gh};
            if (!IsRectEmpty(IntersectRect(cell, covered)))
                DrawGraphic(canvas, cell.Left, cell.Top, *graphic);
        }
}
