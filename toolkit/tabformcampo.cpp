// Fields of the record-form page: the base field, the containers with their layout (widths
// searched, heights from the fields), rows, groups and labels.
#include "toolkit/tabformcampo.h"

#include "support/devicecontext.h"
#include "support/gdi.h"
#include "support/sharedgdi.h"
#include "toolkit/controles.h"
#include "toolkit/metrics.h"
#include "toolkit/recursos.h"
#include "toolkit/tabform.h"

#include <algorithm>
#include <cmath>

namespace vorlap {

// --- TABFORMCAMPO -----------------------------------------------------------------------

void TABFORMCAMPO::InfoDefault(TABFORMPORTACAMPOS* container, double widthRule) {
    // A non-negative rule is a fixed minimum width. The other rules start at 0 and are resolved in
    // CalcLargMin. The default place is the container's top-left. nRGBfundo -1 means inherit the
    // colour.
    nX = nY = nLarg = nAlt = 0;
    nLargMin = widthRule >= 0 ? static_cast<int>(widthRule) : 0;
    nRegraLargMin = widthRule;
    nRegraX = POS_ESQUERDA;
    nRegraY = POS_TOPO;
    oRefX = oRefY = container;
    nDx = nDy = 0;
    nFracDx = nIndX = nFracDy = nIndY = 0;
    lHabil = lExib = true;
    cTip.clear();
    cMsg.clear();
    nRGBfundo = -1;
    oPai = container;
    // The container takes ownership, and the field shares the container's row, through which it
    // finds the page.
    if (container) {
        container->NovoFilho(this);
        oReg = container->oReg;
    }
}

void TABFORMCAMPO::InfoPos(int regraX, TABFORMCAMPO* refX, int dx, int regraY, TABFORMCAMPO* refY,
                           int dy) {
    // A reference is expected to be the container, nullptr or a sibling; IniSeqCalc orders the
    // children by these references.
    nRegraX = regraX;
    oRefX = refX;
    nDx = dx;
    nRegraY = regraY;
    oRefY = refY;
    nDy = dy;
}

void TABFORMCAMPO::InfoTam(int fracDx, int indX, int fracDy, int indY) {
    // fracDx > 0 gives the field a share of the spare width; nIndX picks which fields get the
    // remainder pixels (see lCalcPosFilhos).
    nFracDx = fracDx;
    nIndX = indX;
    nFracDy = fracDy;
    nIndY = indY;
}

std::string TABFORMCAMPO::cToolTip(const std::optional<std::string>& text) {
    if (text) cTip = *text;
    return cTip;
}

std::string TABFORMCAMPO::cMensagem(const std::optional<std::string>& text) {
    if (text) cMsg = *text;
    return cMsg;
}

long TABFORMCAMPO::nCorFundo(std::optional<long> colour) {
    if (colour) nRGBfundo = *colour;
    // -1 asks the parent, and so on up to the row, which asks the page.
    if (nRGBfundo == -1 && oPai) return oPai->nCorFundo();
    return nRGBfundo;
}

void TABFORMCAMPO::Desloca(int dx, int dy) {
    // The base field moves only itself; containers move their children too.
    nX += dx;
    nY += dy;
}

TABFORMCAMPO* TABFORMCAMPO::oCampoEmXY(int x, int y) {
    // Page coordinates. A hidden field is never hit.
    if (lVisivel() && x >= nX && x < nX + nLarg && y >= nY && y < nY + nAlt) return this;
    return nullptr;
}

void TABFORMCAMPO::Habilita(bool on) {
    if (lHabil == on) return;
    lHabil = on;
    // Under a disabled parent the field already looks disabled, so no repaint is needed.
    if (!oPai || oPai->lHabilitado()) repinta();
}

bool TABFORMCAMPO::lHabilitado(bool ownOnly) const {
    // ownOnly ignores the ancestors' state.
    if (ownOnly || !oPai) return lHabil;
    return lHabil && oPai->lHabilitado();
}

void TABFORMCAMPO::Exibe(bool on) {
    if (lExib == on) return;
    lExib = on;
    // Under a hidden ancestor nothing on screen changes. Hiding repaints the parent, whose
    // background then covers the field's place.
    if (oPai && !oPai->lVisivel()) return;
    if (!on && oPai) {
        if (TABFORM* page = oTabForm()) page->DesenhaCampo(oPai);
    } else {
        repinta();
    }
}

bool TABFORMCAMPO::lVisivel(bool ownOnly) const {
    if (ownOnly || !oPai) return lExib;
    return lExib && oPai->lVisivel();
}

bool TABFORMCAMPO::lAceitaFoco() {
    return lHabilitado() && lVisivel();
}

void TABFORMCAMPO::Fim() {
    // Runs once. The page drops its references before the field leaves its parent. RemoveFilho
    // keeps ownership, so the object lives until its container does.
    if (fim_) return;
    fim_ = true;
    if (TABFORM* page = oTabForm()) page->EsqueceCampo(this);
    if (oPai) oPai->RemoveFilho(this);
    oPai = nullptr;
}

TABFORM* TABFORMCAMPO::oTabForm() const {
    // A field never placed in a row has no page.
    return oReg ? oReg->oTabForm : nullptr;
}

int TABFORMCAMPO::nAltChrPagina() const {
    const TABFORM* page = oTabForm();
    return page ? page->nAltChr : 0;
}

void TABFORMCAMPO::repinta() {
    // An ended field never paints.
    if (fim_) return;
    if (TABFORM* page = oTabForm()) page->DesenhaCampo(this);
}

int TABFORMCAMPO::larguraPelaRegra(int natural, double unit, int extra) const {
    // Non-negative: fixed width. TAM_AUTO: measured width plus extra. Other negatives: that many
    // units plus extra. Example: rule -3, unit 15, extra 8 gives 53.
    if (nRegraLargMin >= 0) return static_cast<int>(nRegraLargMin);
    if (nRegraLargMin == TAM_AUTO) return natural + extra;
    return static_cast<int>(-nRegraLargMin * unit) + extra;
}

// --- TABFORMPORTACAMPOS -----------------------------------------------------------------

void TABFORMPORTACAMPOS::InfoDefault(TABFORMPORTACAMPOS* container, double widthRule) {
    TABFORMCAMPO::InfoDefault(container, widthRule);
    aoFilho.clear();
    // A 2 px border inside the container, and 8 px between groups in the overlap test.
    nDxBorda = nDyBorda = 2;
    nDxGrupo = nDyGrupo = 8;
    aoSeqCalX.clear();
    aoSeqCalY.clear();
    anFimGrupo.clear();
    // The calculation order is rebuilt lazily by the next CalcLargMin.
    seqCalculada_ = false;
}

void TABFORMPORTACAMPOS::NovoFilho(TABFORMCAMPO* field) {
    aoFilho.push_back(field);
    // A field added twice is owned only once.
    const bool owned = std::any_of(possuidos_.begin(), possuidos_.end(),
                                   [field](const auto& p) { return p.get() == field; });
    if (!owned) possuidos_.emplace_back(field);
}

void TABFORMPORTACAMPOS::RemoveFilho(TABFORMCAMPO* field) {
    // Removes the child's first entry from the child list and every entry from the calculation
    // orders.
    auto it = std::find(aoFilho.begin(), aoFilho.end(), field);
    if (it != aoFilho.end()) aoFilho.erase(it);
    // The calculation orders must not keep an ended field.
    std::erase(aoSeqCalX, field);
    std::erase(aoSeqCalY, field);
}

void TABFORMPORTACAMPOS::NovoGrupo() {
    // A group ends at the current child count; children added after it belong to later groups (see
    // lEncavala).
    anFimGrupo.push_back(aoFilho.size());
}

void TABFORMPORTACAMPOS::IniSeqCalc() {
    seqCalculada_ = true;
    aoSeqCalX = aoFilho;
    aoSeqCalY = aoFilho;
    // Marks: a child is "placed" once its reference is the container or a placed sibling.
    auto order = [this](std::vector<TABFORMCAMPO*>& seq, bool horizontal, const char* name) {
        // The children before `placed` are placed, the others not yet.
        std::size_t placed = 0;
        auto isPlaced = [&](const TABFORMCAMPO* f) {
            for (std::size_t i = 0; i < placed; ++i)
                if (seq[i] == f) return true;
            return false;
        };
        // Each pass moves every child whose reference is already placed, including children placed
        // earlier in the same pass. Example: A refers to the container, B to C, C to A. Pass one
        // places A, then C (swapped ahead of B); pass two places B.
        while (placed < seq.size()) {
            bool progress = false;
            for (std::size_t i = placed; i < seq.size(); ++i) {
                const TABFORMCAMPO* ref = horizontal ? seq[i]->oRefX : seq[i]->oRefY;
                if (ref == this || ref == nullptr || isPlaced(ref)) {
                    std::swap(seq[placed], seq[i]);
                    ++placed;
                    progress = true;
                }
            }
            // No progress means a cycle or a reference outside the siblings.
            if (!progress) {
                // References that never resolve: warn once and leave the rest where they
                // are (they are placed after the resolved ones, against the border).
                notifier().warning(std::string(name) + std::to_string(placed) + "]!");
                break;
            }
        }
    };
    order(aoSeqCalX, true, "TabFormPortaCampos:IniSeqCalc() travado em aoSeqCalX[");
    order(aoSeqCalY, false, "TabFormPortaCampos:IniSeqCalc() travado em aoSeqCalY[");
    // Positions restart at 0, so the first layout's Desloca moves each child from a known origin.
    for (TABFORMCAMPO* c : aoFilho)
        c->nX = c->nY = 0;
}

void TABFORMPORTACAMPOS::CalcLargMin() {
    if (!seqCalculada_) IniSeqCalc();
    // Children first, since the trial layouts need their minimum widths.
    for (TABFORMCAMPO* c : aoFilho)
        c->CalcLargMin();
    if (nRegraLargMin == TAM_AUTO || nRegraLargMin == TAM_MINIMIZA) {
        // Binary search for the smallest width in 10 to 2000 at which the trial layout fits inside
        // the borders and no groups overlap. The answer is 2000 when nothing smaller fits.
        int lo = 10, hi = 2000;
        while (lo + 1 != hi) {
            const int m = (lo + hi) / 2;
            // Setting nLargMin to the trial width makes the spare width 0 in lCalcPosFilhos, so
            // each trial uses the children's minimum widths.
            nLargMin = m;
            if (lCalcPosFilhos(m, true) && !lEncavala())
                hi = m;
            else
                lo = m;
        }
        nLargMin = hi;
        nLarg = std::max(nLarg, hi);
    }
}

bool TABFORMPORTACAMPOS::lCalcPosFilhos(int width, bool test) {
    // Spare is the width beyond the minimum, shared out to fractional children.
    const int spare = width - nLargMin;
    const int right = nX + width - 1 - nDxBorda;
    const int left = nX + nDxBorda;
    // A trial layout needs only the heights that can decide it; the real layout computes
    // every one.
    const std::vector<const TABFORMCAMPO*> alturas =
        test ? alturasNoTeste() : std::vector<const TABFORMCAMPO*>();
    // Horizontal pass in reference order, so each reference already has its final x and width.
    for (TABFORMCAMPO* c : aoSeqCalX) {
        if (c->nFracDx == TAM_AUTO) {
            c->nLarg = width - 2 * nDxBorda;
        } else if (c->nFracDx > 0) {
            // Example: spare 10, nFracDx 3, nIndX 1, 2, 3: each field gains 3, and the field whose
            // nIndX is 1 (the one at or below the remainder 1) gains one more, for 4, 3, 3.
            c->nLarg =
                c->nLargMin + spare / c->nFracDx + (c->nIndX <= (spare % c->nFracDx) ? 1 : 0);
        }
        int x = left;
        const TABFORMCAMPO* s = c->oRefX;
        if (s == this || s == nullptr) {
            switch (c->nRegraX) {
            case POS_ESQUERDA:
                x = left + c->nDx;
                break;
            case POS_DIREITA:
                x = right - c->nLarg + 1 - c->nDx;
                break;
            case POS_CENTRO:
                x = nX + (width - c->nLarg) / 2;
                break;
            default:
                break;
            }
        } else {
            switch (c->nRegraX) {
            case POS_ANTES:
                x = s->nX - c->nLarg - c->nDx;
                break;
            case POS_DEPOIS:
                x = s->nX + s->nLarg + c->nDx;
                break;
            case POS_ESQUERDA:
                x = s->nX + c->nDx;
                break;
            case POS_DIREITA:
                x = s->nX + s->nLarg - c->nLarg - c->nDx;
                break;
            case POS_CENTRO:
                x = s->nX + (s->nLarg - c->nLarg) / 2;
                break;
            default:
                break;
            }
        }
        // Stretches to the right border, but never below the minimum width.
        if (c->nFracDx == TAM_ATEBORDA) c->nLarg = std::max(right - x + 1, c->nLargMin);
        // Desloca also moves a container's nested children, so they keep their relative places.
        if (x != c->nX) c->Desloca(x - c->nX, 0);
        // A trial fails as soon as a child crosses either side border.
        if (test && (x < left || x + c->nLarg - 1 > right)) return false;
        // An own-height field learns its height once its width is known; a trial computes only the
        // heights that can decide it.
        if (c->nFracDy == TAM_PROPRIO &&
            (!test || std::find(alturas.begin(), alturas.end(), c) != alturas.end()))
            c->CalcAltPropria();
    }
    const int top = nY + nDyBorda;
    // Vertical pass. Containers grow downward, so only the top is tested.
    for (TABFORMCAMPO* c : aoSeqCalY) {
        int y = top;
        const TABFORMCAMPO* s = c->oRefY;
        if (s == this || s == nullptr) {
            // A child whose reference is the container but whose rule is not POS_TOPO stays at the
            // top border.
            if (c->nRegraY == POS_TOPO) y = top + c->nDy;
        } else {
            switch (c->nRegraY) {
            case POS_ACIMA:
                y = s->nY - c->nAlt - c->nDy;
                break;
            case POS_ABAIXO:
                y = s->nY + s->nAlt + c->nDy;
                break;
            case POS_TOPO:
                y = s->nY + c->nDy;
                break;
            case POS_BASE:
                y = s->nY + s->nAlt - c->nAlt - c->nDy;
                break;
            case POS_CENTRO:
                y = s->nY + (s->nAlt - c->nAlt) / 2;
                break;
            default:
                break;
            }
        }
        if (y != c->nY) c->Desloca(0, y - c->nY);
        if (test && y < top) return false;
    }
    return true;
}

// A test fails when a child lands beside the border or above its top. A child's top is the
// top of its reference plus or minus distances and heights along its chain of references down
// to the container, so it can land above only when that chain subtracts something (a negative
// distance, a child placed above its reference, at its base or centred on it): the heights
// along such a chain can decide the test, no other height can. With closed groups (the
// overlap test) every height counts; so does every one while a reference is not yet ordered.
std::vector<const TABFORMCAMPO*> TABFORMPORTACAMPOS::alturasNoTeste() const {
    std::vector<const TABFORMCAMPO*> all(aoFilho.begin(), aoFilho.end());
    // With groups, or while some child is missing from the vertical order, every height counts.
    if (!anFimGrupo.empty() || aoSeqCalY.size() != aoFilho.size()) return all;
    struct Cadeia {
        std::vector<const TABFORMCAMPO*> alturas; // the heights the child's top adds or takes
        bool subtrai = false;
    };
    std::vector<std::pair<const TABFORMCAMPO*, Cadeia>> cadeias;
    std::vector<const TABFORMCAMPO*> out;
    for (const TABFORMCAMPO* c : aoSeqCalY) {
        Cadeia k;
        const TABFORMCAMPO* s = c->oRefY;
        if (s == this || s == nullptr) {
            k.subtrai = c->nRegraY == POS_TOPO && c->nDy < 0;
        } else {
            const auto it = std::find_if(cadeias.begin(), cadeias.end(),
                                         [s](const auto& e) { return e.first == s; });
            // A reference not seen earlier in the order leaves the chains unknown, so every height
            // counts.
            if (it == cadeias.end()) return all;
            switch (c->nRegraY) {
            case POS_ACIMA:
                k = it->second;
                k.alturas.push_back(c);
                k.subtrai = true;
                break;
            case POS_ABAIXO:
                k = it->second;
                k.alturas.push_back(s);
                k.subtrai = k.subtrai || c->nDy < 0;
                break;
            case POS_TOPO:
                k = it->second;
                k.subtrai = k.subtrai || c->nDy < 0;
                break;
            case POS_BASE:
            case POS_CENTRO:
                k = it->second;
                k.alturas.push_back(s);
                k.alturas.push_back(c);
                k.subtrai = true;
                break;
            default: // at the container's top
                break;
            }
        }
        // Example: B below A with dy 4 has chain {A} and does not subtract, so it adds nothing. C
        // above B has chain {A, C} and subtracts, so A and C count.
        if (k.subtrai)
            for (const TABFORMCAMPO* h : k.alturas)
                if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
        cadeias.emplace_back(c, std::move(k));
    }
    return out;
}

bool TABFORMPORTACAMPOS::lAlturasNoTeste() const {
    return !alturasNoTeste().empty();
}

bool TABFORMPORTACAMPOS::lAlturaNoTeste(const TABFORMCAMPO* child) const {
    const std::vector<const TABFORMCAMPO*> h = alturasNoTeste();
    return std::find(h.begin(), h.end(), child) != h.end();
}

void TABFORMPORTACAMPOS::AtzLarg(int width) {
    // A container without a fractional share (nFracDx 0), or one given too little width, takes its
    // minimum width.
    if (nFracDx == 0 || width < nLargMin) width = nLargMin;
    nLarg = width;
    // The first layout gives the children their widths; their own AtzLarg may change their
    // heights; the second layout re-places them vertically with those heights.
    lCalcPosFilhos(width, false);
    for (TABFORMCAMPO* c : aoFilho)
        c->AtzLarg(c->nLarg);
    lCalcPosFilhos(width, false);
    // A hidden field keeps its place but takes no room: the container closes up under it.
    int h = 0;
    for (TABFORMCAMPO* c : aoFilho) {
        c->AtzLarg(c->nLarg);
        // The height is the lowest visible child's bottom plus the border, measured from nY; with
        // no visible child it is 0.
        if (c->lVisivel(true)) h = std::max(h, c->nY + c->nAlt + nDyBorda - nY);
    }
    nAlt = h;
}

void TABFORMPORTACAMPOS::Desloca(int dx, int dy) {
    TABFORMCAMPO::Desloca(dx, dy);
    // Moves the whole subtree.
    for (TABFORMCAMPO* c : aoFilho)
        c->Desloca(dx, dy);
}

bool TABFORMPORTACAMPOS::lEncavala() const {
    std::size_t start = 0;
    // Each child of a group is compared with every child after the group's end, keeping nDxGrupo
    // and nDyGrupo apart. Example: A ending at x 100 needs B at x 108 or beyond, unless they are
    // apart vertically.
    for (std::size_t end : anFimGrupo) {
        for (std::size_t a = start; a < end && a < aoFilho.size(); ++a) {
            const TABFORMCAMPO* A = aoFilho[a];
            for (std::size_t b = end; b < aoFilho.size(); ++b) {
                const TABFORMCAMPO* B = aoFilho[b];
                const bool apart =
                    A->nX + A->nLarg + nDxGrupo <= B->nX || B->nX + B->nLarg + nDxGrupo <= A->nX ||
                    A->nY + A->nAlt + nDyGrupo <= B->nY || B->nY + B->nAlt + nDyGrupo <= A->nY;
                if (!apart) return true;
            }
        }
        start = end;
    }
    return false;
}

void TABFORMPORTACAMPOS::Desenha(TabFormDC& dc, int xScroll, int yScroll) {
    if (!lVisivel()) return; // its place shows the container's own background
    const int x0 = nX - xScroll, y0 = nY - yScroll;
    // The background is filled first; the children paint over it.
    dc.fillRectColor(x0, y0, x0 + nLarg, y0 + nAlt, nCorFundo());
    for (TABFORMCAMPO* c : aoFilho)
        c->Desenha(dc, xScroll, yScroll);
}

TABFORMCAMPO* TABFORMPORTACAMPOS::oCampoEmXY(int x, int y) {
    // The deepest child hit wins. The container itself answers when the point lies in it but on no
    // child.
    if (!TABFORMCAMPO::oCampoEmXY(x, y)) return nullptr;
    for (TABFORMCAMPO* c : aoFilho)
        if (TABFORMCAMPO* f = c->oCampoEmXY(x, y)) return f;
    return this;
}

void TABFORMPORTACAMPOS::Habilita(bool on) {
    if (lHabil == on) return;
    lHabil = on;
    // Under a disabled parent the children's state is left unchanged.
    if (oPai && !oPai->lHabilitado()) return;
    for (TABFORMCAMPO* c : aoFilho)
        c->AtzHabil(on);
    repinta();
}

void TABFORMPORTACAMPOS::AtzHabil(bool on) {
    // A container disabled on its own stops the propagation to its children.
    if (!lHabil) return;
    for (TABFORMCAMPO* c : aoFilho)
        c->AtzHabil(on);
}

void TABFORMPORTACAMPOS::Exibe(bool on) {
    if (lExib == on) return;
    lExib = on;
    if (oPai && !oPai->lVisivel()) return;
    for (TABFORMCAMPO* c : aoFilho)
        c->AtzExib(on);
    if (!on && oPai) {
        if (TABFORM* page = oTabForm()) page->DesenhaCampo(oPai);
    } else {
        repinta();
    }
}

void TABFORMPORTACAMPOS::AtzExib(bool on) {
    // A container hidden on its own stops the propagation to its children.
    if (!lExib) return;
    for (TABFORMCAMPO* c : aoFilho)
        c->AtzExib(on);
}

void TABFORMPORTACAMPOS::Fim() {
    if (lFinalizado()) return;
    // Children end first. The erase handles a child whose Fim did not remove it (one already
    // ended), which would otherwise loop forever.
    while (!aoFilho.empty()) {
        TABFORMCAMPO* first = aoFilho.front();
        first->Fim();
        if (!aoFilho.empty() && aoFilho.front() == first) aoFilho.erase(aoFilho.begin());
    }
    TABFORMCAMPO::Fim();
}

// --- TABFORMGRUPO, TABFORMREGISTRO -------------------------------------------------------

TABFORMGRUPO* TABFORMGRUPO::Cria(TABFORMPORTACAMPOS* container, double widthRule) {
    InfoDefault(container, widthRule);
    return this;
}

TABFORMREGISTRO* TABFORMREGISTRO::Cria(TABFORM* page) {
    // A row has no container and an automatic width; it is its own oReg, so its fields reach the
    // page through it.
    oTabForm = page;
    InfoDefault(nullptr, TAM_AUTO);
    oReg = this;
    return this;
}

long TABFORMREGISTRO::nCorFundo(std::optional<long> colour) {
    if (colour) nRGBfundo = *colour;
    // A row without its own colour takes the page's.
    if (nRGBfundo == -1 && oTabForm) return oTabForm->nCorFundo();
    return nRGBfundo;
}

// --- TABFORMROTULO ------------------------------------------------------------------------

namespace {
constexpr int DT_CENTER = 1;
constexpr int DT_RIGHT = 2;
constexpr int DT_WORDBREAK = 16;
constexpr int DT_NOPREFIX = 2048;
} // namespace

TABFORMROTULO* TABFORMROTULO::Cria(const std::string& text, int alignment, double widthRule,
                                   TABFORMPORTACAMPOS* container) {
    InfoDefault(container, widthRule);
    cTxt = text;
    // Labels always wrap words; the alignment adds right or centre.
    nDrawFlags = DT_WORDBREAK | DT_NOPREFIX;
    if (alignment == POS_DIREITA)
        nDrawFlags |= DT_RIGHT;
    else if (alignment == POS_CENTRO)
        nDrawFlags |= DT_CENTER;
    return this;
}

std::string TABFORMROTULO::cTexto(const std::optional<std::string>& text) {
    if (text) {
        cTxt = *text;
        if (nAlt != 0) repinta();
    }
    return cTxt;
}

void TABFORMROTULO::CalcLargMin() {
    TABFORM* page = oTabForm();
    const int h = nAltChrPagina();
    // Fixed or unit rules take their height from wrapping at the width. Example: rule -10, h 15
    // gives 150.
    if (nRegraLargMin >= 0) {
        nLargMin = static_cast<int>(nRegraLargMin);
    } else if (nRegraLargMin == TAM_AUTO) {
        int w = 0, th = 0;
        if (page) page->DimensoesTexto(cTxt, w, th);
        nLargMin = w;
        // TAM_AUTO takes the measured text, at least one line high.
        nAlt = std::max(th, h);
    } else {
        nLargMin = static_cast<int>(-nRegraLargMin * h);
    }
    nLarg = std::max(nLarg, nLargMin);
    if (nRegraLargMin != TAM_AUTO) CalcAltPropria();
}

void TABFORMROTULO::CalcAltPropria() {
    TABFORM* page = oTabForm();
    std::size_t lines = 1;
    // The wrapper splits at the current width; at least one line is counted.
    if (page && ROTULO::quebraLinhas()) {
        int width = nLarg;
        lines = std::max<std::size_t>(1, ROTULO::quebraLinhas()(cTxt, width, page).size());
    } else {
        // Without the dialogs' wrapper the label keeps its own lines.
        lines = 1 + static_cast<std::size_t>(std::count(cTxt.begin(), cTxt.end(), '\r'));
    }
    nAlt = static_cast<int>(lines) * nAltChrPagina();
}

void TABFORMROTULO::Desenha(TabFormDC& dc, int xScroll, int yScroll) {
    if (!lVisivel()) return;
    const int x0 = nX - xScroll, y0 = nY - yScroll;
    dc.fillRectColor(x0, y0, x0 + nLarg, y0 + nAlt, nCorFundo());
    dc.setTextColor(lHabilitado() ? 0 : kCinzaDesabilitado);
    dc.drawText(cTxt, x0, y0, x0 + nLarg, y0 + nAlt, static_cast<unsigned>(nDrawFlags));
}

// --- TABFORMIMAGEMBITMAP --------------------------------------------------------------------

TABFORMIMAGEMBITMAP* TABFORMIMAGEMBITMAP::Cria(std::shared_ptr<BITMAP> sheet, int cell,
                                               bool bordered, double widthRule,
                                               TABFORMPORTACAMPOS* container) {
    InfoDefault(container, widthRule);
    oBmp = std::move(sheet);
    // Each use is counted; Fim releases it with FimUso.
    if (oBmp) oBmp->NovoUso();
    nIndCel = cell;
    lBorda = bordered;
    return this;
}

void TABFORMIMAGEMBITMAP::TrocaImagem(int cell) {
    nIndCel = cell;
    repinta();
}

void TABFORMIMAGEMBITMAP::CalcLargMin() {
    // A border takes 2 px on each side.
    const int b = lBorda ? 4 : 0;
    const int cw = oBmp ? oBmp->nLargCel : 0;
    nLargMin = larguraPelaRegra(cw, nAltChrPagina(), b);
    nLarg = std::max(nLarg, nLargMin);
    nAlt = (oBmp ? oBmp->nAltCel : 0) + b;
}

void TABFORMIMAGEMBITMAP::Desenha(TabFormDC& dc, int xScroll, int yScroll) {
    if (!lVisivel()) return;
    const int x0 = nX - xScroll, y0 = nY - yScroll;
    dc.fillRectColor(x0, y0, x0 + nLarg, y0 + nAlt, nCorFundo());
    int inset = 0;
    if (lBorda) {
        dc.draw3DRect(x0, y0, x0 + nLarg - 1, y0 + nAlt - 1, HW32GDIHANDLE(2), HW32GDIHANDLE(1));
        inset = 2;
    }
    // The cell is clipped to the inside of the border.
    if (oBmp)
        oBmp->DesenhaCelula(
            &dc, x0 + inset, y0 + inset, nIndCel,
            ClipCelula{x0 + inset, y0 + inset, nLarg - 2 * inset, nAlt - 2 * inset});
}

void TABFORMIMAGEMBITMAP::Fim() {
    // Releases the image only once.
    if (lFinalizado()) return;
    if (oBmp) {
        oBmp->FimUso();
        oBmp.reset();
    }
    TABFORMCAMPO::Fim();
}

} // namespace vorlap
