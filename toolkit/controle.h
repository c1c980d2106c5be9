#pragma once
// The root of the toolkit's class tree. A CONTROLE wraps one Qt widget (its framework
// object), keeps its own geometry and layout rules, and cascades enabling and showing from
// its container. A CONTINENTE holds children and places them with the layout engine
// (layout.cpp): position rules against the container or a sibling, minimum-size rules and
// shares of the spare room.
//
// Object lifetime: a control is created with `new` and its Cria; its container keeps it
// alive (as its QObject child) until the container itself is destroyed, also after the
// control has ended. A window is kept alive by its form. Code that must outlive a window
// holds a QPointer to it. Widgets are never destroyed by a control: they go with the form.

#include "support/value.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlap {

// Layout codes.
inline constexpr int POS_TOPO = -2001;
inline constexpr int POS_BASE = -2002;
inline constexpr int POS_ESQUERDA = -2003;
inline constexpr int POS_DIREITA = -2004;
inline constexpr int POS_CENTRO = -2005;
inline constexpr int POS_ACIMA = -2006;
inline constexpr int POS_ABAIXO = -2007;
inline constexpr int POS_ANTES = -2008;
inline constexpr int POS_DEPOIS = -2009;
inline constexpr int TAM_MINIMIZA = -3001;
inline constexpr int TAM_AUTO = -3002;
inline constexpr int TAM_ATEBORDA = -3003;
inline constexpr int TAM_PROPRIO = -3004;

using BlocoFim = std::function<bool()>; // may-close block
using Acao = std::function<void()>;     // event block without arguments

// A bound-variable block over a Value held elsewhere: called without arguments it answers
// the value, with one it stores it.
Block vinculo(Value& variable);

class CONTINENTE;
class JANELA;

class CONTROLE : public QObject {
public:
    CONTROLE() = default;
    ~CONTROLE() override;
    CONTROLE(const CONTROLE&) = delete;
    CONTROLE& operator=(const CONTROLE&) = delete;

    // --- instance variables ---
    QPointer<QWidget> oC3;    // framework object; may be absent
    CONTROLE* oPai = nullptr; // container (a window's owner window)
    BlocoFim bPodeFim;        // may-close block
    int nX = 0, nY = 0;
    int nLarg = 0, nAlt = 0;
    double nRegraLargMin = 0, nRegraAltMin = 0;
    int nLargMin = 0, nAltMin = 0;
    int nRegraX = POS_CENTRO;
    CONTROLE* oRefX = nullptr;
    int nDx = 0;
    int nRegraY = POS_CENTRO;
    CONTROLE* oRefY = nullptr;
    int nDy = 0;
    int nFracDx = 0, nIndX = 0;
    int nFracDy = 0, nIndY = 0;
    bool lHabil = true, lExib = true;
    bool lFinalizado = false;

    // --- methods ---
    virtual void RecebeFoco();
    virtual void Refresca();
    virtual void Habilita(bool on = true);
    void Desabilita() { Habilita(false); }
    virtual void AtzHabil(bool on);
    bool lHabilitado(bool ownOnly = false) const;
    virtual void Exibe(bool on = true);
    void Esconde() { Exibe(false); }
    virtual void AtzExib(bool on);
    bool lVisivel(bool ownOnly = false) const;
    BlocoFim bTesteFim(std::optional<BlocoFim> block = std::nullopt);
    virtual std::string cTexto(const std::optional<std::string>& text = std::nullopt);
    std::string cToolTip(const std::optional<std::string>& text = std::nullopt);
    std::string cMensagem(const std::optional<std::string>& text = std::nullopt);
    void TrocaCores(std::optional<long> textColour, std::optional<long> background = std::nullopt);
    bool lNegrito(std::optional<bool> on = std::nullopt);
    bool lItalico(std::optional<bool> on = std::nullopt);
    Acao bClickEsq(std::optional<Acao> block = std::nullopt);
    Acao bDClickEsq(std::optional<Acao> block = std::nullopt);
    Acao bRecebeFoco(std::optional<Acao> block = std::nullopt);
    void InfoDefault(CONTINENTE* container, double minWidthRule, double minHeightRule,
                     BlocoFim mayClose = {});
    void InfoPos(int regraX, CONTROLE* refX, int dx, int regraY, CONTROLE* refY, int dy);
    void InfoTam(int fracDx, int indX, int fracDy, int indY);
    void AjustaFonte(CONTINENTE* container, std::optional<std::string> face = std::nullopt,
                     std::optional<int> size = std::nullopt,
                     std::optional<bool> bold = std::nullopt,
                     std::optional<bool> italic = std::nullopt);
    void DimensoesTexto(const std::string& text, int& width, int& height,
                        const QFont* font = nullptr) const;
    virtual void PosTam(int x, int y, int width, int height);
    // Stores the place and the size, raised to the minimum size (width and height come back
    // raised), for the PosTam of each kind of control.
    void GuardaPosTam(int x, int y, int& width, int& height);
    std::uintptr_t hWnd() const;
    virtual JANELA* oJanelaBase();
    virtual int nXcliente(int x) const { return x; }
    virtual int nYcliente(int y) const { return y; }
    int nMesmaLarg(const std::vector<CONTROLE*>& others, double widthRule);
    virtual void CalcTamMin() {}
    virtual void ZeraDimensoes();
    virtual bool lFim();
    virtual void Fim();
    virtual bool lPodeFim();
    virtual void AtzVariavel() {}

    // The container that places this control (none for a window, whose oPai is its owner).
    virtual CONTINENTE* oContinente() const;
    // Height of the letter "X" in the control's font (0 without a framework object).
    int nAltX() const;
    // The hint text "tooltip|message" as a whole.
    const std::string& cDica() const { return cDica_; }

protected:
    // Sets the whole hint and hands its parts to the widget.
    void defineDica(const std::string& hint);
    // The widget to create the control's framework object on: the container's host.
    static QWidget* hostOf(CONTINENTE* container);
    // Adopts a freshly created widget as the framework object.
    void adota(QWidget* widget);
    // Applies the effective enabled and shown states to the widget.
    virtual void aplicaHabil(bool on);
    virtual void aplicaExib(bool on);

private:
    std::string cDica_;
    Acao bClick_, bDClick_, bFoco_;
    QObject* filtro_ = nullptr;
    friend class EventFilterC3;
};

// Names the control's widget (the object name by which tests and the fit check find it).
inline void nomeia(CONTROLE* c, const char* name) {
    if (c && c->oC3) c->oC3->setObjectName(QString::fromLatin1(name));
}

class CONTINENTE : public CONTROLE {
public:
    std::vector<CONTROLE*> aoFilho;
    QPointer<QWidget> oC3base;
    int nLargInutil = 0, nAltInutil = 0;
    int nDxBorda = 2, nDyBorda = 2;
    int nDxGrupo = 8, nDyGrupo = 8;
    std::vector<CONTROLE*> aoSeqCalX, aoSeqCalY;
    std::vector<std::size_t> anFimGrupo;

    void Refresca() override;
    void Habilita(bool on = true) override;
    void AtzHabil(bool on) override;
    void Exibe(bool on = true) override;
    void AtzExib(bool on) override;
    void InfoDefault(QWidget* host, CONTINENTE* container, double minWidthRule,
                     double minHeightRule, BlocoFim mayClose = {},
                     std::optional<int> unusableWidth = std::nullopt,
                     std::optional<int> unusableHeight = std::nullopt,
                     std::optional<int> borderX = std::nullopt,
                     std::optional<int> borderY = std::nullopt,
                     std::optional<int> groupGapX = std::nullopt,
                     std::optional<int> groupGapY = std::nullopt);
    void Espacamentos(std::optional<int> borderX, std::optional<int> borderY = std::nullopt,
                      std::optional<int> groupGapX = std::nullopt,
                      std::optional<int> groupGapY = std::nullopt);
    void PosTam(int x, int y, int width, int height) override;
    void NovoFilho(CONTROLE* child);
    void RemoveFilho(CONTROLE* child);
    void NovoGrupo();
    void Fim() override;
    bool lPodeFim() override;
    void AtzVariavel() override;
    void Restrutura();
    void IniSeqCalc();
    bool lCalcPosFilhos(int width, int height, bool test);
    void CalcTamMin() override;
    void ZeraDimensoes() override;
    void RecalcTamMin();
    bool lEncavala() const;

    // A calculation order exists (made by the first minimum-size computation).
    bool lTemSeqCalc() const { return seqFeita_; }

    // The room the children's shares divide: what the container is wider or taller than the
    // least size its children's arrangement needs. A least size raised past that arrangement
    // (a window's title, a group box's caption) is room the shares take too.
    int nSobraLarg(int width) const { return width - std::min(nLargMin, nLargArranjo_); }
    int nSobraAlt(int height) const { return height - std::min(nAltMin, nAltArranjo_); }

    // The bound of the minimum-size search, in pixels.
    static constexpr int kLimiteBusca = 2000;

    // What keeps the children from fitting a size (a screen's), named as the warning of a
    // search without arrangement names it: the first child that leaves the usable area, else
    // the first straddling pair; empty when they fit. The children's computed places are
    // those of the container's own size afterwards.
    std::string cSemArranjoEm(int width, int height);

protected:
    // Places every child at its computed geometry, in attachment order.
    void posicionaFilhos();
    // A test placement at the size: the first child, in calculation order, that leaves the
    // usable area, or none.
    CONTROLE* filhoForaDaArea(int width, int height);
    // The first pair of children of different groups that straddle, or none.
    std::pair<const CONTROLE*, const CONTROLE*> parEncavalado() const;
    // The warning of a search that found no arrangement: what kept it from fitting.
    std::string cSemArranjo(const CONTROLE* outside, const CONTROLE* a, const CONTROLE* b,
                            int width = kLimiteBusca, int height = kLimiteBusca);

private:
    bool seqFeita_ = false;
    // The least size the children's arrangement needs, as the last search found it (none
    // before it, and while it runs).
    int nLargArranjo_ = std::numeric_limits<int>::max();
    int nAltArranjo_ = std::numeric_limits<int>::max();
};

} // namespace vorlap
