// The container: children, groups, the enable/show cascade, the close protocol of a
// container, and the layout engine (calculation order, placement, group overlap, minimum
// size by binary search).
#include "support/numtext.h"
#include "support/text1252.h"
#include "toolkit/controle.h"
#include "toolkit/janela.h"
#include "toolkit/medidas.h"
#include "toolkit/metrics.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace vorlap {

void CONTINENTE::Refresca() {
    CONTROLE::Refresca();
    const auto children = aoFilho;
    for (CONTROLE* c : children)
        c->Refresca();
}

void CONTINENTE::Habilita(bool on) {
    if (lHabil == on) return;
    lHabil = on;
    const CONTINENTE* c = oContinente();
    if (c && !c->lHabilitado()) return;
    aplicaHabil(on);
    const auto children = aoFilho;
    for (CONTROLE* child : children)
        child->AtzHabil(on);
}

void CONTINENTE::AtzHabil(bool on) {
    if (!lHabil) return;
    aplicaHabil(on);
    const auto children = aoFilho;
    for (CONTROLE* child : children)
        child->AtzHabil(on);
}

void CONTINENTE::Exibe(bool on) {
    if (lExib == on) return;
    lExib = on;
    const CONTINENTE* c = oContinente();
    if (c && !c->lVisivel()) return;
    aplicaExib(on);
    const auto children = aoFilho;
    for (CONTROLE* child : children)
        child->AtzExib(on);
}

void CONTINENTE::AtzExib(bool on) {
    if (!lExib) return;
    aplicaExib(on);
    const auto children = aoFilho;
    for (CONTROLE* child : children)
        child->AtzExib(on);
}

void CONTINENTE::InfoDefault(QWidget* host, CONTINENTE* container, double minWidthRule,
                             double minHeightRule, BlocoFim mayClose,
                             std::optional<int> unusableWidth, std::optional<int> unusableHeight,
                             std::optional<int> borderX, std::optional<int> borderY,
                             std::optional<int> groupGapX, std::optional<int> groupGapY) {
    oC3base = host;
    CONTROLE::InfoDefault(container, minWidthRule, minHeightRule, std::move(mayClose));
    aoFilho.clear();
    anFimGrupo.clear();
    aoSeqCalX.clear();
    aoSeqCalY.clear();
    seqFeita_ = false;
    nLargInutil = unusableWidth.value_or(0);
    nAltInutil = unusableHeight.value_or(0);
    nDxBorda = borderX.value_or(container ? container->nDxBorda : 2);
    nDyBorda = borderY.value_or(container ? container->nDyBorda : 2);
    nDxGrupo = groupGapX.value_or(container ? container->nDxGrupo : 8);
    nDyGrupo = groupGapY.value_or(container ? container->nDyGrupo : 8);
}

void CONTINENTE::Espacamentos(std::optional<int> borderX, std::optional<int> borderY,
                              std::optional<int> groupGapX, std::optional<int> groupGapY) {
    if (borderX) nDxBorda = *borderX;
    if (borderY) nDyBorda = *borderY;
    if (groupGapX) nDxGrupo = *groupGapX;
    if (groupGapY) nDyGrupo = *groupGapY;
}

void CONTINENTE::NovoFilho(CONTROLE* child) {
    aoFilho.push_back(child);
    if (child->parent() != this) child->setParent(this); // keeps it alive with the container
}

void CONTINENTE::RemoveFilho(CONTROLE* child) {
    auto it = std::find(aoFilho.begin(), aoFilho.end(), child);
    if (it != aoFilho.end()) aoFilho.erase(it);
}

void CONTINENTE::NovoGrupo() {
    anFimGrupo.push_back(aoFilho.size());
}

void CONTINENTE::Fim() {
    if (lFinalizado) return;
    while (!aoFilho.empty()) {
        CONTROLE* last = aoFilho.back();
        last->Fim();
        if (!aoFilho.empty() && aoFilho.back() == last) aoFilho.pop_back(); // never loop
    }
    CONTROLE::Fim();
}

bool CONTINENTE::lPodeFim() {
    const auto children = aoFilho;
    for (CONTROLE* c : children)
        if (!c->lPodeFim()) return false;
    return CONTROLE::lPodeFim();
}

void CONTINENTE::AtzVariavel() {
    const auto children = aoFilho;
    for (CONTROLE* c : children)
        c->AtzVariavel();
}

void CONTINENTE::Restrutura() {
    IniSeqCalc();
    PosTam(nX, nY, nLarg, nAlt);
}

void CONTINENTE::ZeraDimensoes() {
    CONTROLE::ZeraDimensoes();
    for (CONTROLE* c : aoFilho)
        c->ZeraDimensoes();
}

void CONTINENTE::RecalcTamMin() {
    ZeraDimensoes();
    CalcTamMin();
    if (CONTINENTE* c = oContinente())
        c->PosTam(c->nX, c->nY, c->nLarg, c->nAlt);
    else
        PosTam(nX, nY, 0, 0);
}

// --- calculation order ---------------------------------------------------------------------

namespace {

// Orders one axis; answers the number of children that could be ordered.
std::size_t ordena(std::vector<CONTROLE*>& seq, const CONTINENTE* self, bool xAxis) {
    const std::size_t n = seq.size();
    std::vector<const CONTROLE*> ordered;
    ordered.reserve(n);
    auto isOrdered = [&](const CONTROLE* c) {
        return std::find(ordered.begin(), ordered.end(), c) != ordered.end();
    };
    std::size_t k = 0;
    while (k < n) {
        bool progress = false;
        for (std::size_t pos = k; pos < n; ++pos) {
            const CONTROLE* ref = xAxis ? seq[pos]->oRefX : seq[pos]->oRefY;
            if (ref == nullptr || ref == self || isOrdered(ref)) {
                ordered.push_back(seq[pos]);
                std::swap(seq[pos], seq[k]);
                ++k;
                progress = true;
            }
        }
        if (!progress) break;
    }
    return k;
}

// Every child of both axes can be ordered.
bool ordemCompleta(const CONTINENTE* self) {
    std::vector<CONTROLE*> x = self->aoFilho, y = self->aoFilho;
    return ordena(x, self, true) == x.size() && ordena(y, self, false) == y.size();
}

} // namespace

void CONTINENTE::IniSeqCalc() {
    aoSeqCalX = aoFilho;
    aoSeqCalY = aoFilho;
    seqFeita_ = true;
    const std::size_t kx = ordena(aoSeqCalX, this, true);
    if (kx < aoSeqCalX.size())
        notifier().warning("Continente:IniSeqCalc() travado em aoSeqCalX[" +
                           numberText(static_cast<double>(kx)) + "]!");
    const std::size_t ky = ordena(aoSeqCalY, this, false);
    if (ky < aoSeqCalY.size())
        notifier().warning("Continente:IniSeqCalc() travado em aoSeqCalY[" +
                           numberText(static_cast<double>(ky)) + "]!");
}

// --- placement -------------------------------------------------------------------------------

namespace {

struct Axis {
    // Rules of this axis: aligned to the start, aligned to the end, before, after.
    int start, end, before, after;
};
constexpr Axis kAxisX{POS_ESQUERDA, POS_DIREITA, POS_ANTES, POS_DEPOIS};
constexpr Axis kAxisY{POS_TOPO, POS_BASE, POS_ACIMA, POS_ABAIXO};

// Size and position of one child along one axis. `pos`/`size` are the child's nX/nLarg or
// nY/nAlt; the reference's are read through `posOf`/`sizeOf`.
struct AxisCalc {
    const Axis& axis;
    int total;    // container's width or height
    int unusable; // nLargInutil or nAltInutil
    int border;   // nDxBorda or nDyBorda
    int spare;    // total minus the least size of the children's arrangement
    int limit;    // usable right or bottom limit
};

// The size of a child along the axis by its share; a child whose share is 0 keeps its size,
// and one stretched to the far edge (TAM_ATEBORDA) gets it once its place is known.
int sizeOnAxis(const AxisCalc& a, const CONTROLE* c, bool xAxis) {
    const int size = xAxis ? c->nLarg : c->nAlt;
    const int minSize = xAxis ? c->nLargMin : c->nAltMin;
    const int share = xAxis ? c->nFracDx : c->nFracDy;
    const int index = xAxis ? c->nIndX : c->nIndY;
    if (share == TAM_AUTO) return a.total - a.unusable - 2 * a.border;
    if (share > 0) return minSize + a.spare / share + (index <= a.spare % share ? 1 : 0);
    return size;
}

// The place of a child of the size against a sibling at rPos of rSize, by the rule.
int posAgainstSibling(const Axis& axis, int rule, int offset, int rPos, int rSize, int size,
                      int border) {
    if (rule == axis.before) return rPos - size - offset;
    if (rule == axis.after) return rPos + rSize + offset;
    if (rule == axis.start) return rPos + offset;
    if (rule == axis.end) return rPos + rSize - size - offset;
    if (rule == POS_CENTRO) return rPos + (rSize - size) / 2;
    return border;
}

// How far the children that hang from a child placed against the container (through their
// references, directly or by way of others) reach before its start and past its end.
struct Alcance {
    int before = 0, after = 0;
};

// Where a child lies relative to its first ancestor along one axis: the child placed against
// the container that it hangs from (itself for such a child).
struct Relativo {
    const CONTROLE* root;
    int pos, size;
};

// The trees of one axis: every child that hangs, through its references, from a child placed
// against the container, with its place relative to that root, and each root's reach.
struct Arvores {
    std::unordered_map<const CONTROLE*, Relativo> rel;
    std::unordered_map<const CONTROLE*, Alcance> reach;
};

// The trees of every child placed against the container along one axis, at the container's
// size: the children are placed relative to their first ancestor as the real placement will
// place them. A child stretched to the far edge or across the whole container, and the
// children that hang from it, take no part: they follow the edges.
Arvores arvores(const AxisCalc& a, const CONTINENTE* self, const std::vector<CONTROLE*>& seq,
                bool xAxis) {
    Arvores out;
    auto& rel = out.rel;
    for (const CONTROLE* c : seq) {
        const int share = xAxis ? c->nFracDx : c->nFracDy;
        if (share == TAM_ATEBORDA || share == TAM_AUTO) continue;
        const CONTROLE* ref = xAxis ? c->oRefX : c->oRefY;
        const int size = sizeOnAxis(a, c, xAxis);
        if (ref == nullptr || ref == self) {
            rel.emplace(c, Relativo{c, 0, size});
            continue;
        }
        const auto r = rel.find(ref);
        if (r == rel.end()) continue;
        const int rule = xAxis ? c->nRegraX : c->nRegraY;
        const int offset = xAxis ? c->nDx : c->nDy;
        const bool sibling = rule == a.axis.before || rule == a.axis.after ||
                             rule == a.axis.start || rule == a.axis.end || rule == POS_CENTRO;
        if (!sibling) continue; // left at the border whatever its reference
        const int pos =
            posAgainstSibling(a.axis, rule, offset, r->second.pos, r->second.size, size, 0);
        const CONTROLE* root = r->second.root;
        rel.emplace(c, Relativo{root, pos, size});
        const auto rootAt = rel.find(root);
        Alcance& reach = out.reach[root];
        reach.before = std::max(reach.before, -pos);
        reach.after = std::max(reach.after, pos + size - rootAt->second.size);
    }
    return out;
}

// The room of a child centred against the container along one axis: the places its tree may
// take without coming nearer than the group gap to the children of other groups that stand
// against the container's edges (the buttons at the foot of a dialog, a column of buttons at
// its right) and lie across it on the other axis.
struct Faixa {
    int lo = std::numeric_limits<int>::min();
    int hi = std::numeric_limits<int>::max();
};

// Whether a child is placed against the container by the rule, along the axis.
bool contraOContinente(const CONTROLE* c, const CONTINENTE* self, bool xAxis, int rule) {
    const CONTROLE* ref = xAxis ? c->oRefX : c->oRefY;
    return (ref == nullptr || ref == self) && (xAxis ? c->nRegraX : c->nRegraY) == rule;
}

// The rooms of the centred children along an axis, the children placed (both axes) where the
// plain rules put them.
std::unordered_map<const CONTROLE*, Faixa> faixas(const AxisCalc& a, const CONTINENTE* self,
                                                  const Arvores& trees, bool xAxis) {
    std::unordered_map<const CONTROLE*, Faixa> out;
    std::unordered_map<const CONTROLE*, std::size_t> group;
    std::size_t g = 0, at = 0;
    for (const std::size_t end : self->anFimGrupo) {
        for (; at < end && at < self->aoFilho.size(); ++at)
            group[self->aoFilho[at]] = g;
        ++g;
    }
    for (; at < self->aoFilho.size(); ++at)
        group[self->aoFilho[at]] = g;
    const int gap = xAxis ? self->nDxGrupo : self->nDyGrupo;
    const int gapOther = xAxis ? self->nDyGrupo : self->nDxGrupo;
    for (const auto& [d, rd] : trees.rel) {
        if (!contraOContinente(rd.root, self, xAxis, POS_CENTRO)) continue;
        for (const auto& [e, re] : trees.rel) {
            if (re.root == rd.root || group.at(d) == group.at(e)) continue;
            const bool atEnd = contraOContinente(re.root, self, xAxis, a.axis.end);
            const bool atStart = contraOContinente(re.root, self, xAxis, a.axis.start);
            if (!atEnd && !atStart) continue;
            // Apart on the other axis: they never meet.
            const int dp = xAxis ? d->nY : d->nX, ds = xAxis ? d->nAlt : d->nLarg;
            const int ep = xAxis ? e->nY : e->nX, es = xAxis ? e->nAlt : e->nLarg;
            if (dp + ds + gapOther <= ep || ep + es + gapOther <= dp) continue;
            const int ePos = xAxis ? e->nX : e->nY;
            Faixa& f = out[rd.root];
            if (atEnd)
                f.hi = std::min(f.hi, ePos - gap - rd.pos - rd.size);
            else
                f.lo = std::max(f.lo, ePos + re.size + gap - rd.pos);
        }
    }
    return out;
}

// Whether some child centred against the container may meet a child of another group that
// stands against an edge of the axis.
bool temCentradosEBordas(const CONTINENTE* self, const Axis& axis, bool xAxis) {
    if (self->anFimGrupo.empty()) return false;
    bool centred = false, edge = false;
    for (const CONTROLE* c : self->aoFilho) {
        centred = centred || contraOContinente(c, self, xAxis, POS_CENTRO);
        edge = edge || contraOContinente(c, self, xAxis, axis.start) ||
               contraOContinente(c, self, xAxis, axis.end);
    }
    return centred && edge;
}

bool placeOnAxis(const AxisCalc& a, const CONTINENTE* self, CONTROLE* c, bool xAxis,
                 const Arvores& trees, const std::unordered_map<const CONTROLE*, Faixa>& rooms) {
    const auto& reaches = trees.reach;
    int& pos = xAxis ? c->nX : c->nY;
    int& size = xAxis ? c->nLarg : c->nAlt;
    const int minSize = xAxis ? c->nLargMin : c->nAltMin;
    const int share = xAxis ? c->nFracDx : c->nFracDy;
    const int rule = xAxis ? c->nRegraX : c->nRegraY;
    const int offset = xAxis ? c->nDx : c->nDy;
    const CONTROLE* ref = xAxis ? c->oRefX : c->oRefY;

    size = sizeOnAxis(a, c, xAxis);

    pos = a.border;
    if (ref == nullptr || ref == self) {
        // The children that hang from this one stay inside the usable area with it: where
        // they would cross an edge, the child moves away from that edge (a label centred in
        // the container with its edit box beside it, a box centred on a shorter label at the
        // top), so the container need not grow for them. Where they fit, nothing moves.
        const auto it = reaches.find(c);
        const Alcance reach = it != reaches.end() ? it->second : Alcance{};
        if (rule == a.axis.start) {
            pos = a.border + (reach.before > 0 ? std::max(offset, reach.before) : offset);
        } else if (rule == a.axis.end) {
            pos = a.total - a.unusable - size - a.border -
                  (reach.after > 0 ? std::max(offset, reach.after) : offset);
        } else if (rule == POS_CENTRO) {
            pos = (a.total - a.unusable - size) / 2;
            if (reach.before > 0 || reach.after > 0) {
                pos = std::min(pos, a.limit - size - reach.after);
                pos = std::max(pos, a.border + reach.before);
            }
            // Centred where it keeps clear of the children of other groups at the edges (a
            // dialog's content over its buttons): the room their side leaves is not matched by
            // an empty band on the other side. Where it is clear, nothing moves.
            if (const auto room = rooms.find(c); room != rooms.end()) {
                pos = std::min(pos, room->second.hi);
                pos = std::max(pos, room->second.lo);
                pos = std::max(pos, a.border + reach.before);
            }
        }
    } else {
        const int rPos = xAxis ? ref->nX : ref->nY;
        const int rSize = xAxis ? ref->nLarg : ref->nAlt;
        pos = posAgainstSibling(a.axis, rule, offset, rPos, rSize, size, a.border);
    }

    if (share == TAM_ATEBORDA) size = std::max(a.limit - pos, minSize);
    return !(pos < a.border || pos + size > a.limit);
}

} // namespace

namespace {

// Places the children of the container at the size, stopping at the first one that leaves the
// usable area when asked; answers that child, or none.
CONTROLE* posiciona(CONTINENTE* self, int width, int height, bool stop) {
    const AxisCalc ax{kAxisX,
                      width,
                      self->nLargInutil,
                      self->nDxBorda,
                      self->nSobraLarg(width),
                      width - self->nLargInutil - self->nDxBorda};
    const AxisCalc ay{kAxisY,
                      height,
                      self->nAltInutil,
                      self->nDyBorda,
                      self->nSobraAlt(height),
                      height - self->nAltInutil - self->nDyBorda};
    CONTROLE* first = nullptr;
    const Arvores treesX = arvores(ax, self, self->aoSeqCalX, true);
    const Arvores treesY = arvores(ay, self, self->aoSeqCalY, false);
    const std::size_t n = std::min(self->aoSeqCalX.size(), self->aoSeqCalY.size());
    // Children centred against the container that may meet children of other groups at its
    // edges: where everything lies by the plain rules tells which of those stand across them.
    std::unordered_map<const CONTROLE*, Faixa> roomsX, roomsY;
    const bool centredX = temCentradosEBordas(self, kAxisX, true);
    const bool centredY = temCentradosEBordas(self, kAxisY, false);
    if (centredX || centredY) {
        for (std::size_t i = 0; i < n; ++i) {
            placeOnAxis(ax, self, self->aoSeqCalX[i], true, treesX, roomsX);
            placeOnAxis(ay, self, self->aoSeqCalY[i], false, treesY, roomsY);
        }
        if (centredX) roomsX = faixas(ax, self, treesX, true);
        if (centredY) roomsY = faixas(ay, self, treesY, false);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!placeOnAxis(ax, self, self->aoSeqCalX[i], true, treesX, roomsX) && !first)
            first = self->aoSeqCalX[i];
        if (first && stop) return first;
        if (!placeOnAxis(ay, self, self->aoSeqCalY[i], false, treesY, roomsY) && !first)
            first = self->aoSeqCalY[i];
        if (first && stop) return first;
    }
    return first;
}

} // namespace

bool CONTINENTE::lCalcPosFilhos(int width, int height, bool test) {
    return posiciona(this, width, height, test) == nullptr || !test;
}

CONTROLE* CONTINENTE::filhoForaDaArea(int width, int height) {
    return posiciona(this, width, height, true);
}

bool CONTINENTE::lEncavala() const {
    return parEncavalado().first != nullptr;
}

std::pair<const CONTROLE*, const CONTROLE*> CONTINENTE::parEncavalado() const {
    const std::size_t n = aoFilho.size();
    std::size_t groupStart = 0;
    for (std::size_t end : anFimGrupo) {
        end = std::min(end, n);
        for (std::size_t i = groupStart; i < end; ++i) {
            const CONTROLE* a = aoFilho[i];
            for (std::size_t j = end; j < n; ++j) {
                const CONTROLE* b = aoFilho[j];
                const bool apart =
                    a->nX + a->nLarg + nDxGrupo <= b->nX || b->nX + b->nLarg + nDxGrupo <= a->nX ||
                    a->nY + a->nAlt + nDyGrupo <= b->nY || b->nY + b->nAlt + nDyGrupo <= a->nY;
                if (!apart) return {a, b};
            }
        }
        groupStart = std::max(groupStart, end);
    }
    return {nullptr, nullptr};
}

// --- minimum size ----------------------------------------------------------------------------

void CONTINENTE::CalcTamMin() {
    if (!seqFeita_) IniSeqCalc();
    const auto children = aoFilho;
    for (CONTROLE* c : children)
        c->CalcTamMin();

    const bool widthPass1 = nRegraLargMin == TAM_MINIMIZA;
    const bool widthPass2 = nRegraLargMin == TAM_AUTO;
    const bool heightSearched = nRegraAltMin == TAM_MINIMIZA || nRegraAltMin == TAM_AUTO;
    const bool heightPass1 = heightSearched && !widthPass1;
    const bool heightPass2 = heightSearched && widthPass1;

    auto fixed = [](double rule) { return rule >= 0 ? static_cast<int>(rule) : 0; };
    nLargArranjo_ = nAltArranjo_ = std::numeric_limits<int>::max();
    int workW = 0, workH = 0;
    if (widthPass1 || widthPass2) {
        nLargMin = workW = kLimiteBusca;
    } else {
        nLargMin = workW = fixed(nRegraLargMin);
    }
    if (heightSearched) {
        nAltMin = workH = kLimiteBusca;
    } else {
        nAltMin = workH = fixed(nRegraAltMin);
    }

    auto search = [&](bool width) {
        int low = 10, high = kLimiteBusca;
        int& minimum = width ? nLargMin : nAltMin;
        int& work = width ? workW : workH;
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            minimum = mid;
            work = mid;
            if (lCalcPosFilhos(workW, workH, true) && !lEncavala())
                high = mid;
            else
                low = mid;
        }
        minimum = work = high;
    };
    // Pass 1, then pass 2.
    if (widthPass1) search(true);
    if (heightPass1) search(false);
    if (widthPass2) search(true);
    if (heightPass2) search(false);

    // A searched dimension that ended at the bound without an arrangement that fits: the
    // container would open larger than any screen, so the developer is told which child
    // keeps it from fitting.
    // (A stuck calculation order has had its own warning.)
    const bool searched = widthPass1 || widthPass2 || heightSearched;
    if (searched && (nLargMin >= kLimiteBusca || nAltMin >= kLimiteBusca) && ordemCompleta(this)) {
        const CONTROLE* fora = filhoForaDaArea(workW, workH);
        const auto par = fora ? std::pair<const CONTROLE*, const CONTROLE*>{} : parEncavalado();
        if (fora || par.first) notifier().warning(cSemArranjo(fora, par.first, par.second));
    }

    nLargArranjo_ = nLargMin;
    nAltArranjo_ = nAltMin;
    nLarg = std::max(nLarg, nLargMin);
    nAlt = std::max(nAlt, nAltMin);
    // A window is at least as wide as its title bar needs for its title.
    if (oC3 && oC3->isWindow()) garanteMinimo(*this, QSize(nLargTitulo(cTexto()), 0));
}

std::string CONTINENTE::cSemArranjoEm(int width, int height) {
    if (!seqFeita_) IniSeqCalc();
    const CONTROLE* fora = filhoForaDaArea(width, height);
    const auto par = fora ? std::pair<const CONTROLE*, const CONTROLE*>{} : parEncavalado();
    lCalcPosFilhos(nLarg, nAlt, false);
    if (!fora && !par.first) return {};
    return cSemArranjo(fora, par.first, par.second, width, height);
}

std::string CONTINENTE::cSemArranjo(const CONTROLE* outside, const CONTROLE* a, const CONTROLE* b,
                                    int width, int height) {
    const auto nome = [this](const CONTROLE* c) {
        const auto it = std::find(aoFilho.begin(), aoFilho.end(), c);
        std::string t =
            "aoFilho[" + numberText(static_cast<double>(it - aoFilho.begin()) + 1) + "]";
        const std::string caption = const_cast<CONTROLE*>(c)->cTexto();
        if (!caption.empty()) t += " (\"" + caption + "\")";
        return t;
    };
    std::string text =
        "Continente:CalcTamMin() sem arranjo em " + numberText(static_cast<double>(width)) +
        (height != width ? " x " + numberText(static_cast<double>(height)) : "") + " pixels: ";
    if (outside)
        text += nome(outside) + " sai da área útil"_w;
    else
        text += nome(a) + " encavala " + nome(b);
    if (const CONTROLE* w = oJanelaBase(); w && w != this) {
        const std::string title = const_cast<CONTROLE*>(w)->cTexto();
        if (!title.empty()) text += " em \"" + title + "\"";
    } else if (const std::string title = cTexto(); !title.empty()) {
        text += " em \"" + title + "\"";
    }
    return text + ".";
}

void CONTINENTE::posicionaFilhos() {
    if (!seqFeita_) return;
    lCalcPosFilhos(nLarg, nAlt, false);
    const auto children = aoFilho;
    for (CONTROLE* c : children)
        c->PosTam(c->nX, c->nY, c->nLarg, c->nAlt);
}

void CONTINENTE::PosTam(int x, int y, int width, int height) {
    CONTROLE::PosTam(x, y, width, height);
    posicionaFilhos();
}

} // namespace vorlap
