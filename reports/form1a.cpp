/*
 * Prints Form 1A, which sets one examiner's individual comments in a left column beside his
 * colleagues' in a right one. LEFORM1A stores the filter values in the file-wide filter, reads the
 * comments twice through the registered "lForm1AFiltro" (own, then others), and sorts each list by
 * topic, sign group, examiner and code. GeradorForm1A then walks both sorted lists in step, like a
 * merge, and keeps the line position of each column, an open block framed by rules, and the
 * current page; each new item starts a page with a box holding every examiner's score. IMPFORM1A
 * checks the team size, fixes the box order and hands the generator to the print route, and FORM1A
 * opens the dialog.
 */
#include "reports/form1a.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/expr/expr.h"
#include "reports/canvas.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "support/gdi.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace vorlap {

using namespace formularios;

namespace {

// The item filter's stored values plus the examiner. LFORM1AFILTRO writes the single instance
// below and passaFiltro reads it, so the values must be stored before any read that evaluates the
// filter.
struct FiltroForm1A : FiltroItensForm {
    int examinador = 0;
} filtro;

// Keeps a record when the test "its NUMEX equals the stored examiner" gives the same answer as the
// own flag; a record whose NUMEX is not a number is always dropped. Example with examiner 3: a
// record of examiner 5 fails with own true and passes with own false.
bool passaFiltro(expr::Context* ctx, const Array& args) {
    const bool own = args[0].logical();
    const Value ex = campoFiltroForm(ctx, "NUMEX");
    if (!ex.isNumber()) return false;
    return (static_cast<int>(ex.number()) == filtro.examinador) == own;
}

// Registers passaFiltro under the name that LEFORM1A puts into its filter expressions.
void registraFiltro() {
    RegistraFiltroForm("lForm1AFiltro", 1, filtro, passaFiltro);
}

// The walk of Form 1A: both columns' lines, the open block and the page.
class GeradorForm1A {
public:
    // The widths follow the number of box columns, counted as at least one. The small font is made
    // only when there is a scoring system and it uses sub-percentages; whether the font exists
    // later decides whether the score box prints the small texts.
    GeradorForm1A(IMPRESSORAEMF& c, int examiner, const std::vector<int>& examiners, int levels)
        : c_(c), ex_(examiner), exs_(examiners), niveis_(levels),
          larg_(LARGURASFORM1A(std::max<int>(1, static_cast<int>(examiners.size())))) {
        pontilhada_ = CANETAWIN32::Cria(kPenDot, 0, 0, true);
        solida_ = CANETAWIN32::Cria(kPenSolid, 0, 0, true);
        sp_ = sisPonForm();
        if (sp_ && sp_->lUsaSubPerc(1)) pequena_ = c_.CriaFonte({}, 1, 0.5);
    }

    // Each round takes the smaller (topic, sign group) key of the two list heads, and each column
    // whose next record has that key writes it. i and j advance only for records actually written,
    // so a round that starts a new page runs again with the same records.
    void gera(const std::vector<ComentarioForm>& esq, const std::vector<ComentarioForm>& dir) {
        std::size_t i = 0, j = 0;
        auto chave = [](const ComentarioForm& k) {
            return std::make_pair(k.cTopico, nGrupoPFOM(k.nPFOM));
        };
        while (i < esq.size() || j < dir.size()) {
            std::pair<std::string, int> atual;
            // Pairs compare the topic first, then the sign group.
            if (i < esq.size() && j < dir.size())
                atual = std::min(chave(esq[i]), chave(dir[j]));
            else
                atual = i < esq.size() ? chave(esq[i]) : chave(dir[j]);
            const bool usaE = i < esq.size() && chave(esq[i]) == atual;
            const bool usaD = j < dir.size() && chave(dir[j]) == atual;
            // The round's item comes from the left record when that record takes part, otherwise
            // from the right one.
            const ComentarioForm& ref = usaE ? esq[i] : dir[j];
            // A change of item closes the block, opens a page with the item's score box and
            // forgets the topic and group, so the next key prints its topic heading.
            if (ref.cItem != item_) {
                FORM1ADIV();
                item_ = ref.cItem;
                // Set before novaPagina so that this page may carry the revision note.
                primeiraDoItem_ = true;
                novaPagina();
                caixaPontuacao();
                topico_.clear();
                grupo_ = -1;
            }
            std::array<std::vector<std::string>, 2> linhas;
            if (usaE) linhas[0] = c_.acLinTexto(esq[i].cTexto, double(larg_.nEsq));
            if (usaD) linhas[1] = c_.acLinTexto(dir[j].cTexto, double(larg_.nDir));
            std::array<bool, 2> escreve{usaE, usaD};
            if (atual.first != topico_ || atual.second != grupo_) {
                FORM1ADIV();
                const bool novoTopico = atual.first != topico_;
                double precisa = static_cast<double>(std::max(linhas[0].size(), linhas[1].size()));
                if (novoTopico) precisa += 2.5;
                const double line = std::max(lin_[0], lin_[1]);
                if (line + precisa > 59 && (tem_[0] || tem_[1])) {
                    novaPagina();
                    topico_.clear();
                    grupo_ = -1;
                    continue; // the same records again
                }
                if (novoTopico) {
                    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
                    const double l = line + 1;
                    c_.Texto(l, 1,
                             (crit ? crit->cNomeNivel(niveis_, -3) : std::string()) + " " +
                                 atual.first);
                    c_.LinhaHor(l + 1.25, 1, 201);
                    lin_[0] = lin_[1] = l + 1.5;
                }
                topico_ = atual.first;
                grupo_ = atual.second;
            } else {
                for (int k = 0; k < 2; ++k) {
                    if (!escreve[k]) continue;
                    if (lin_[k] + 0.5 + static_cast<double>(linhas[k].size()) > 59 && tem_[k])
                        escreve[k] = false;
                    else
                        lin_[k] += 0.5;
                }
            }
            // When neither column can write, the rest of the group moves to a fresh page, where
            // the key counts as new and the topic heading is printed again.
            if (!escreve[0] && !escreve[1]) {
                novaPagina();
                topico_.clear();
                grupo_ = -1;
                continue;
            }
            for (int k = 0; k < 2; ++k) {
                if (!escreve[k]) continue;
                // One block spans both columns. Its top is a quarter line above the first line
                // written after it opened, and FORM1ADIV or novaPagina ends it.
                if (!blocoAberto_) {
                    blocoAberto_ = true;
                    topoBloco_ = lin_[k] - 0.25;
                }
                const double col = k == 0 ? 2 : larg_.nColDir;
                const std::vector<std::string>& ls = linhas[static_cast<std::size_t>(k)];
                for (std::size_t n = 0; n < ls.size() && lin_[k] <= 58; ++n) {
                    // When the next line would end past 58 and more lines remain, the truncation
                    // marker takes this line's place and writing stops. Example: at 57.5 with
                    // three lines, 58.5 > 58, so the marker is the only line written.
                    const bool corta = lin_[k] + 1 > 58 && n + 1 < ls.size();
                    c_.Texto(lin_[k], col, corta ? cTruncadoForm() : ls[n]);
                    lin_[k] += 1;
                    if (corta) break;
                }
                // From here on the column counts as holding text, which turns on the hold-back
                // above.
                tem_[k] = true;
                if (k == 0)
                    ++i;
                else
                    ++j;
            }
        }
        // Closes the last block and ends the last page, if a page was opened.
        FORM1ADIV();
        if (paginaAberta_) c_.FimPagina();
    }

    // The block close.
    void FORM1ADIV() {
        // Nothing to close without an open block. Both columns move to the lower column's line, a
        // bottom rule and three verticals (left edge, divider, right edge) are drawn from the
        // block's top, and writing resumes half a line below.
        if (!blocoAberto_) return;
        const double l = std::max(lin_[0], lin_[1]);
        lin_[0] = lin_[1] = l;
        c_.LinhaHor(l + 0.25, 1, 201);
        for (double col : {1.0, double(larg_.nDiv), 201.0})
            c_.Linha(topoBloco_, col, l + 0.25, col);
        blocoAberto_ = false;
        lin_[0] = lin_[1] = l + 0.5;
    }

private:
    // The page start.
    void novaPagina() {
        if (paginaAberta_) {
            if (blocoAberto_)
                for (double col : {1.0, double(larg_.nDiv), 201.0})
                    c_.Linha(topoBloco_, col, 60, col);
            blocoAberto_ = false;
            c_.FimPagina();
        }
        c_.NovaPagina();
        paginaAberta_ = true;
        const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
        CabecalhoForm(c_, "1A",
                      "COMPARAÇÃO DE AVALIAÇÕES INDIVIDUAIS ("_w + CMAIUSCULAS(nomeEx) + " Nº"_w +
                          std::to_string(ex_) + ")");
        CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
        c_.Texto(6, 1,
                 (crit ? crit->cNomeNivel(niveis_, -1) : std::string()) + ": " + item_ + " " +
                     cNomeItemForm(item_));
        c_.LinhaHor(7.5, 1, 201);
        c_.LinhaHor(60, 1, 201);
        lin_[0] = lin_[1] = 8;
        tem_[0] = tem_[1] = false;
        if (primeiraDoItem_) {
            primeiraDoItem_ = false;
            notaRevisao_ = true; // the score box of this page may write the note
        } else {
            notaRevisao_ = false;
        }
    }

    void caixaPontuacao() {
        CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
        // The mean stays -1, printed as "---", when lPonItemForm gives no row.
        double line = lin_[0] + 0.5;
        double med = -1;
        lPonItemForm(
            item_, [&med](PONITEMDBF&, dados::AreaPropria& a) { med = dados::nCampo(*a, "MED"); });
        const std::string media = med < 0 ? "---" : dados::semBrancos(CSTRPERC(med, 5, 1)) + "%";
        c_.TextoAlin(line, 1, 200, 2,
                     "Percentuais para "_w +
                         (crit ? crit->cNomeNivel(niveis_, -1, false, true) : std::string()) + " " +
                         item_ + " (Média = "_w + media + ")");
        const bool sub = pequena_ != nullptr;
        std::size_t maxSub = 0;
        bool revisto = false;
        // One column 11 wide per examiner, in exs_ order, starting at nColCaixa. It shows the
        // initials, then the percentage marked "*" when the row's DHATZ2 is not blank, then the
        // small texts built from DETPON2.
        for (std::size_t k = 0; k < exs_.size(); ++k) {
            const int n = exs_[k];
            const double col = larg_.nColCaixa + 11.0 * static_cast<double>(k);
            std::string perc, det;
            bool rev = false;
            if (OBASESIS && OBASESIS->oPonEx) {
                perc = OBASESIS->oPonEx->cTextoPerc(0, true, true, n, item_);
                dados::AreaPropria a(*OBASESIS->oPonEx, 1);
                if (a.ok() && dados::lBusca(*a, dados::cStrN(n, 5) + dados::cPad(item_, 7))) {
                    rev = !dados::semBrancos(dados::cCampo(*a, "DHATZ2")).empty();
                    det = dados::semBrancosDireita(dados::cCampo(*a, "DETPON2"));
                }
            }
            revisto = revisto || rev;
            c_.TextoAlin(line + 1.25, col, 11, 2, dados::semBrancos(cIniProtegidaForm(n)));
            c_.TextoAlin(line + 2.5, col, 11, 2, dados::semBrancos(perc) + (rev ? "*" : ""));
            std::vector<std::string> subs;
            if (sub && sp_) subs = sp_->acTxtSubPerc(1, item_, det);
            // The small texts start a full line below the percentage, whose ink reaches past
            // half a line below it.
            for (std::size_t s = 0; s < subs.size(); ++s)
                c_.TextoAlin(line + 3.5 + 0.5 * static_cast<double>(s), col, 11, 2, subs[s],
                             pequena_);
            maxSub = std::max(maxSub, subs.size());
        }
        // The dotted box, drawn around the first column only, ends at line + 3.5, or with k small
        // texts at line + 3.5 + 0.5 + 0.5k; two texts give line + 5.0. The solid box ends a
        // quarter line below that.
        const double fimDotted =
            line + 3.5 + (maxSub > 0 ? 0.5 + 0.5 * static_cast<double>(maxSub) : 0.0);
        if (!exs_.empty())
            c_.Caixa(line + 1.25, larg_.nColCaixa, fimDotted, larg_.nColCaixa + 11, pontilhada_);
        const double fim = fimDotted + 0.25;
        c_.Caixa(line - 0.25, 1, fim, 201, solida_);
        // The note goes on the foot line once, when any examiner's score was revised.
        if (revisto && notaRevisao_) {
            c_.Texto(60, 1, "*: Pontuação alterada na revisão"_w);
            notaRevisao_ = false;
        }
        // Comments start at the bottom of the box.
        lin_[0] = lin_[1] = fim;
    }

    IMPRESSORAEMF& c_;
    int ex_;
    std::vector<int> exs_;
    int niveis_;
    LargurasForm1A larg_;
    CanetaPtr pontilhada_, solida_;
    FontePtr pequena_;
    SISPON* sp_ = nullptr;
    std::string item_, topico_;
    int grupo_ = -1;
    std::array<double, 2> lin_{8, 8};
    std::array<bool, 2> tem_{false, false};
    bool blocoAberto_ = false;
    double topoBloco_ = 8;
    bool paginaAberta_ = false;
    bool primeiraDoItem_ = false;
    bool notaRevisao_ = false;
};

} // namespace

std::string cMsgForm1APoucosExaminadores() {
    return "Para emitir o Formulário 1A é necessário que haja pelo menos dois "_w +
           CTRADUZTOKEN("Examinadores") + " cadastrados na equipe.";
}

// The left width is 196/n but never below 35, and the right column gets the rest of 196. The
// divider sits 3 past the left width and the right text 4 past it, and the 11-wide boxes are
// centred between columns 1 and 201. Example n = 4: left 49, right 147, divider 52, right text 53,
// first box 79; with n = 8 the left stays at 35 and the first box is at 57.
LargurasForm1A LARGURASFORM1A(int n) {
    LargurasForm1A l;
    n = std::max(n, 1);
    l.nEsq = std::max(35, 196 / n);
    l.nDir = 196 - l.nEsq;
    l.nDiv = 3 + l.nEsq;
    l.nColDir = 4 + l.nEsq;
    l.nColCaixa = 1 + (200.0 - 11.0 * n) / 2;
    return l;
}

// Registers the filter on every call and stores its values; LEFORM1A calls it before its reads,
// which evaluate "lForm1AFiltro".
void LFORM1AFILTRO(int candidate, int examiner, int levels, const std::string& items) {
    registraFiltro();
    filtro.Guarda(candidate, levels, items);
    filtro.examinador = examiner;
}

std::string CFORM1ACOM(int examiner, int sign, const std::string& text) {
    return "(" + dados::semBrancos(cIniProtegidaForm(examiner)) + ")(" + CPFOMPARAC(sign) + ") " +
           text;
}

// Both lists are cleared first, and the result is false without the base or its comment table. The
// same order is read twice, own then others, and each text gets the initials and sign prefix. The
// stable sort keeps the read order among equal keys. True when either list holds a comment.
bool LEFORM1A(int examiner, int levels, const std::string& items, std::vector<ComentarioForm>& own,
              std::vector<ComentarioForm>& others) {
    own.clear();
    others.clear();
    if (!OBASESIS || !OBASESIS->oComRex) return false;
    ConsultasForm consultas;
    LFORM1AFILTRO(NCANDSIS, examiner, levels, items);
    const std::string ordem = "Ordem do Formulário 1 por PF/OM"_w;
    for (bool proprio : {true, false}) {
        std::vector<ComentarioForm>& v = proprio ? own : others;
        lLeComentarios(*OBASESIS->oComRex, ordem,
                       std::string("lForm1AFiltro(") + (proprio ? ".T." : ".F.") + ")", false, {},
                       v);
        for (ComentarioForm& k : v)
            k.cTexto = CFORM1ACOM(k.nExaminador, k.nPFOM, k.cTexto);
        // Topic, sign group, examiner, comment code.
        std::stable_sort(v.begin(), v.end(), [](const ComentarioForm& a, const ComentarioForm& b) {
            return std::make_tuple(a.cTopico, nGrupoPFOM(a.nPFOM), a.nExaminador, a.cCodigo) <
                   std::make_tuple(b.cTopico, nGrupoPFOM(b.nPFOM), b.nExaminador, b.cCodigo);
        });
    }
    return !own.empty() || !others.empty();
}

void GERAFORM1A(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& own,
                const std::vector<ComentarioForm>& others, int examiner,
                const std::vector<int>& examiners, int levels) {
    ConsultasForm consultas;
    GeradorForm1A g(c, examiner, examiners, levels);
    g.gera(own, others);
}

namespace {

std::vector<int> examinadoresEquipe() {
    std::vector<int> numeros;
    std::vector<std::string> textos;
    if (OBASESIS && OBASESIS->oExam) OBASESIS->oExam->Examinadores(numeros, textos);
    return numeros;
}

} // namespace

// Refuses without criteria, with fewer than two team examiners (after telling the user) or with a
// negative level count; an empty read goes to lNenhumComentarioForm.
bool IMPFORM1A(const OpcoesForm1A& o) {
    if (!OBASESIS || !OBASESIS->oCrit) return false;
    const std::vector<int> equipe = examinadoresEquipe();
    if (equipe.size() < 2) {
        INFORMACAO(cMsgForm1APoucosExaminadores());
        return false;
    }
    const int niveis = nNiveisOpcoesForm(o);
    if (niveis < 0) return false;
    std::vector<ComentarioForm> own, others;
    if (!LEFORM1A(o.nExaminador, niveis, o.cItens, own, others)) return lNenhumComentarioForm(o);
    // The chosen examiner first, then the others in ascending number.
    std::vector<int> ordem{o.nExaminador};
    // The chosen examiner stays in front whether or not he is in the team list; only the others
    // are sorted.
    std::vector<int> resto = equipe;
    std::sort(resto.begin(), resto.end());
    for (int n : resto)
        if (n != o.nExaminador) ordem.push_back(n);
    RoteiroForm r = RoteiroComentariosForm("1A", o);
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        // The means through the item scores' own update: a row another copy holds keeps its
        // stored mean and the print goes on.
        if (OBASESIS->oPonItem) OBASESIS->oPonItem->lAtualiza(NCANDSIS);
        GERAFORM1A(c, own, others, o.nExaminador, ordem, niveis);
        // Nothing is reported when the generator drew no page.
        nothing = c.nPaginas() == 0;
    };
    return lRoteiroForm(r);
}

// --- the dialog ---------------------------------------------------------------------------------

CAIXADIALOGOVORLANE* dialogoForm1A() {
    // The dialog state shared under "1A" holds the open dialog, or null.
    return DialogoForm("1A").dlg;
}

void FORM1A(const std::optional<std::string>& items, std::optional<int> examiner) {
    // Refused before anything else, also when the dialog is open.
    if (examinadoresEquipe().size() < 2) {
        INFORMACAO(cMsgForm1APoucosExaminadores());
        return;
    }
    DialogoComentariosForm& d = DialogoForm("1A");
    CONTROLE* acima = InicioDialogoForm(
        d, "1A", 2710, items, examiner,
        " cuja avaliação individual será comparada com as dos demais colegas de equipe"_w);
    // A null result from InicioDialogoForm ends the call without opening anything.
    if (!acima) return;
    // The footer's print action runs IMPFORM1A.
    AbreDialogoForm(
        d, RodapeDialogoForm(d.dlg, acima, 8, d.vVisualiza, ImpressaoForm("1A", IMPFORM1A)));
}

} // namespace vorlap
