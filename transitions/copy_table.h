#pragma once
// Copy effects written as tables of rectangles.
//
// Most copy effects are a fixed list of pieces whose corners are simple expressions in
// the frame geometry: "(W - PW) div 2", "W - PW div 2 - 1", "PW + W div 20". A CopyRow
// holds those expressions as data; CopyRowRule<Table, I> turns row I of a table into the
// CopyRule the catalogue expects. The expressions are sums of terms
//
//     (w*W + h*H + pw*PW + ph*PH + c) div d
//
// with div truncating toward zero, so that "- (x div 2)" is stored as "(-x) div 2"
// exactly. Write them with the constants W, H, PW, PH and Div():
//
//     {W - PW, 0, W, H}                       (W - PW, 0, W, H)
//     {Div(W - PW, 2), 0, Div(W + PW, 2), H}  the centred strip
//     {W - Div(PW, 2) - 1, 0, W, H}
//
// A row lists its pieces in drawing order; every piece but the last is drawn (and
// invalidated) by the rule, the last one is left in DestRect / SourceRect for the
// renderer. A piece without a source takes the whole picture; a piece marked
// SameSource uses its destination as its source.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "transitions/effect.h"

namespace copytable {

struct Term {
    int32_t w = 0, h = 0, pw = 0, ph = 0, c = 0, d = 1;

    constexpr int32_t Eval(const FrameGeometry& g) const
    {
        return (w * g.W + h * g.H + pw * g.PW + ph * g.PH + c) / d;
    }
};

struct Expr {
    static constexpr size_t kMaxTerms = 4;
    std::array<Term, kMaxTerms> terms{};
    size_t n = 0;

    constexpr Expr() = default;
    constexpr Expr(int32_t constant) : n(1) { terms[0].c = constant; }  // NOLINT: implicit on purpose
    constexpr explicit Expr(const Term& t) : n(1) { terms[0] = t; }

    constexpr int32_t Eval(const FrameGeometry& g) const
    {
        int32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v += terms[i].Eval(g);
        return v;
    }
};

constexpr Expr Negate(Expr e)
{
    for (size_t i = 0; i < e.n; ++i) {
        Term& t = e.terms[i];
        t.w = -t.w, t.h = -t.h, t.pw = -t.pw, t.ph = -t.ph, t.c = -t.c;
    }
    return e;
}

// Sums merge terms that are not divided, so that Div() can take them as one numerator.
constexpr Expr operator+(Expr a, const Expr& b)
{
    for (size_t i = 0; i < b.n; ++i) {
        const Term& t = b.terms[i];
        size_t j = 0;
        while (j < a.n && !(a.terms[j].d == 1 && t.d == 1))
            ++j;
        if (j < a.n) {
            Term& m = a.terms[j];
            m.w += t.w, m.h += t.h, m.pw += t.pw, m.ph += t.ph, m.c += t.c;
        } else {
            if (a.n == Expr::kMaxTerms)
                throw "copy table expression has too many terms";
            a.terms[a.n++] = t;
        }
    }
    return a;
}
constexpr Expr operator-(const Expr& a, const Expr& b) { return a + Negate(b); }
constexpr Expr operator-(const Expr& a) { return Negate(a); }
constexpr Expr operator*(int32_t k, Expr e)
{
    for (size_t i = 0; i < e.n; ++i) {
        Term& t = e.terms[i];
        if (t.d != 1)
            throw "copy table: only undivided terms can be scaled";
        t.w *= k, t.h *= k, t.pw *= k, t.ph *= k, t.c *= k;
    }
    return e;
}

// e div d, truncating toward zero. e must not be divided already.
constexpr Expr Div(const Expr& e, int32_t d)
{
    if (e.n != 1 || e.terms[0].d != 1)
        throw "copy table: Div takes an undivided expression";
    Expr r = e;
    r.terms[0].d = d;
    return r;
}

inline constexpr Expr W{Term{.w = 1}};
inline constexpr Expr H{Term{.h = 1}};
inline constexpr Expr PW{Term{.pw = 1}};
inline constexpr Expr PH{Term{.ph = 1}};

struct RectExpr {
    Expr Left, Top, Right, Bottom;

    constexpr TRect Eval(const FrameGeometry& g) const
    {
        return TRect{Left.Eval(g), Top.Eval(g), Right.Eval(g), Bottom.Eval(g)};
    }
};

inline constexpr RectExpr Whole{0, 0, W, H};

enum class SourceOf : uint8_t { Given, Whole, SameAsDest };

struct Piece {
    RectExpr Dest;
    SourceOf From = SourceOf::Whole;
    RectExpr Source{};
};

// Pieces built for the table: Piece{dest} takes the whole picture, Same(dest) takes its
// own rectangle, From(dest, source) the given source.
constexpr Piece Stretch(const RectExpr& dest) { return Piece{dest, SourceOf::Whole, {}}; }
constexpr Piece Same(const RectExpr& dest) { return Piece{dest, SourceOf::SameAsDest, {}}; }
constexpr Piece From(const RectExpr& dest, const RectExpr& source) { return Piece{dest, SourceOf::Given, source}; }

struct CopyRow {
    static constexpr size_t kMaxPieces = 4;
    int32_t Number = 0;
    std::array<Piece, kMaxPieces> Pieces{};
    size_t Count = 0;

    constexpr CopyRow(int32_t number, std::initializer_list<Piece> pieces) : Number(number)
    {
        if (pieces.size() == 0 || pieces.size() > kMaxPieces)
            throw "copy table: a row has 1 to 4 pieces";
        for (const Piece& p : pieces)
            Pieces[Count++] = p;
    }
};

// Evaluates one piece: its destination and source for this frame.
inline void EvalPiece(const Piece& piece, const FrameGeometry& g, TRect& dest, TRect& source)
{
    dest = piece.Dest.Eval(g);
    switch (piece.From) {
    case SourceOf::Whole: source = TRect{0, 0, g.W, g.H}; break;
    case SourceOf::SameAsDest: source = dest; break;
    case SourceOf::Given: source = piece.Source.Eval(g); break;
    }
}

// Draws the earlier pieces of row and leaves its last one in DestRect / SourceRect.
void ApplyCopyRow(const CopyRow& row, FrameContext& frame, TRect& DestRect, TRect& SourceRect);

template <const auto& Table, size_t I>
void CopyRowRule(FrameContext& frame, TRect& DestRect, TRect& SourceRect)
{
    ApplyCopyRow(Table[I], frame, DestRect, SourceRect);
}

// The rules of a whole table, in table order.
template <const auto& Table, size_t... I>
constexpr auto MakeCopyRules(std::index_sequence<I...>)
{
    return std::array<EffectRule, sizeof...(I)>{
        EffectRule{Table[I].Number, EffectKind::Copy, &CopyRowRule<Table, I>}...};
}
template <const auto& Table>
constexpr auto MakeCopyRules()
{
    return MakeCopyRules<Table>(std::make_index_sequence<std::size(Table)>());
}

}  // namespace copytable
