/*
 * Gathers the open evaluation's figures block by block, each a caption and its value lines, read
 * from the system base's tables. A missing table, area or field leaves its figures at zero. The
 * blocks are then woven into two CR-separated columns, with the caption side padded with blank
 * lines so each caption sits beside its first value. TOTAIS computes the columns behind a wait
 * window, then shows them side by side in a frame with an Ok button.
 */
#include "scoring/totaisgerais.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "scoring/totais.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/timeutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorlap {

namespace {

std::string n2t(long n) {
    return std::to_string(n);
}

// Whether the area's record has the field (tables of older layouts may lack one).
bool temCampo(const table::WorkArea& a, const char* name) {
    // A position of zero or below is read as absent.
    return a.fieldPos(name) > 0;
}

} // namespace

TextosTotais TEXTOSTOTAIS() {
    std::vector<std::pair<std::string, std::vector<std::string>>> blocos;
    BASEVORLANE* b = OBASESIS;
    blocos.push_back({"Pasta de dados da avaliação:"_w, {CDIRDADOS}});
    // Without system parameters the two comment captions carry no prefix.
    const std::string iniRex = OPARMSIS ? OPARMSIS->cIniREX : std::string();
    const std::string iniRa = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    {
        int total = 0, visit = 0, pf = 0, pfv = 0, om = 0, omv = 0;
        // Of the counts, only the total, the marked-for-visit count and the marked strengths and
        // opportunities reach the lines. The percentages are shares of the marked count.
        if (b && b->oComRex) b->oComRex->Conta(0, total, visit, pf, pfv, om, omv);
        blocos.push_back(
            {"Comentários "_w + iniRex + ":", acTotaisComentarios(total, visit, pfv, omv)});
    }
    {
        int total = 0, empty = 0;
        if (b && b->oPonEx) b->oPonEx->Conta(0, NCANDSIS, false, false, total, empty);
        blocos.push_back(
            {"Pontuações Individuais:"_w, {n2t(total) + "    (" + n2t(empty) + " em branco)"}});
    }
    {
        int total = 0, visit = 0, voided = 0, pf = 0, pfv = 0, om = 0, omv = 0;
        if (b && b->oComRa) b->oComRa->Conta(total, visit, voided, pf, pfv, om, omv);
        blocos.push_back(
            {"Comentários "_w + iniRa + ":", acTotaisComentarios(total, visit, pfv, omv)});
    }
    {
        int total = 0, empty = 0, discussed = 0;
        if (b && b->oPonItem) b->oPonItem->Conta(3, total, empty, discussed);
        blocos.push_back({"Pontuações de Consenso:"_w,
                          {n2t(total) + "    (" + n2t(empty) + " em branco, " + n2t(discussed) +
                           " com alguma discussão)"_w}});
    }
    {
        long total = 0, pending = 0;
        if (b && b->oPonVer) {
            dados::AreaPropria a(*b->oPonVer, 0);
            // A table without SIT shows 0 and 0.
            if (a.ok() && temCampo(*a, "SIT"))
                for (a->goTop(); !a->eof(); a->skip()) {
                    ++total;
                    if (dados::nCampo(*a, "SIT") == 0) ++pending;
                }
        }
        blocos.push_back({"Pontos de Verificação:"_w,
                          {n2t(total) + "    (" + n2t(pending) + " com situação pendente)"_w}});
    }
    // This block exists only when OPARMSIS sets lConCrit.
    if (OPARMSIS && OPARMSIS->lConCrit) {
        long all = 0, done = 0;
        if (b && b->oConCrit) {
            dados::AreaPropria a(*b->oConCrit, 0);
            if (a.ok() && temCampo(*a, "NUMCAND") && temCampo(*a, "TEXTO") && temCampo(*a, "DHATZ"))
                for (a->goTop(); !a->eof(); a->skip()) {
                    // Only rows of the current candidate count. A row is done when both its
                    // decrypted text and its DHATZ stamp are non-blank.
                    if (static_cast<int>(dados::nCampo(*a, "NUMCAND")) != NCANDSIS) continue;
                    ++all;
                    if (!dados::semBrancos(dados::cCampoDecripto(*a, "TEXTO")).empty() &&
                        !dados::semBrancos(dados::cCampo(*a, "DHATZ")).empty())
                        ++done;
                }
        }
        blocos.push_back({"Conclusões por "_w + CTRADUZTOKEN("criterio") + ":",
                          {n2t(done) + " de " + n2t(all)}});
    }
    {
        std::string text, stamp;
        bool found = false;
        if (b && b->oConGer) {
            dados::AreaPropria a(*b->oConGer, 0);
            if (a.ok())
                for (a->goTop(); !a->eof() && !found; a->skip())
                    if (static_cast<int>(dados::nCampo(*a, "NUMCAND")) == NCANDSIS) {
                        found = true;
                        text = dados::cCampoDecripto(*a, "TEXTO");
                        stamp = dados::semBrancos(dados::cCampo(*a, "DHATZ"));
                    }
        }
        // No row, a blank text or a blank stamp all read as not produced. The count shown is the
        // byte length of the decrypted text, blanks included.
        const bool none = !found || dados::semBrancos(text).empty() || stamp.empty();
        blocos.push_back({"Conclusão Geral:"_w,
                          {none ? "Não produzida"_w
                                : n2t(static_cast<long>(text.size())) +
                                      " caracteres, atualizada em " + CDHPARATXT(stamp)}});
    }
    {
        double on = 0, off = 0;
        if (b && b->oExam) {
            b->oExam->AtzSegsOnOff(on);
            off = b->oExam->nSegsOff;
        }
        // The caption holds two lines, matching the two values, so this block needs no padding.
        blocos.push_back({"Tempo online (calculado):"_w + "\r" + "Tempo offline (informado):"_w,
                          {CSEGSPARATXT(on), CSEGSPARATXT(off)}});
    }

    TextosTotais t;
    for (const auto& [rotulo, valores] : blocos) {
        // Each block is preceded by an empty line; the caption column takes blank lines where
        // the value runs longer.
        t.cRotulos += "\r" + rotulo;
        // Example: a one-line caption with three values adds "\rCap\r\r\r" to the captions and
        // "\rv0\rv1\rv2\r" to the values, five lines on each side.
        const std::size_t linhasRotulo =
            1 + static_cast<std::size_t>(std::count(rotulo.begin(), rotulo.end(), '\r'));
        for (std::size_t i = linhasRotulo; i < valores.size(); ++i)
            t.cRotulos += "\r";
        t.cValores += "\r";
        for (std::size_t i = 0; i < valores.size(); ++i)
            t.cValores += (i ? "\r" : "") + valores[i];
        // The closing CR on both sides ends the block's last line, so the next block's leading CR
        // makes the empty line between blocks.
        t.cRotulos += "\r";
        t.cValores += "\r";
    }
    // Lines are separated, not ended.
    auto semFinal = [](std::string& s) {
        while (!s.empty() && s.back() == '\r')
            s.pop_back();
    };
    semFinal(t.cRotulos);
    semFinal(t.cValores);
    return t;
}

void TOTAIS() {
    if (LATVOBSOLETA(1300)) return;
    // The check before Fim allows for no wait window being given.
    JANELA* espera = SWJANAGUARDE(JANELAAPLICATIVO::principal(), "Calculando totais...", 10);
    // The figures are gathered before the dialog is built, so the wait window covers only the
    // counting.
    const TextosTotais t = TEXTOSTOTAIS();
    if (espera) espera->Fim();

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO("TotaisGerais", "Totais Gerais da avaliação"_w, false,
                                         false, JANELAAPLICATIVO::principal(), {}, state);
    MOLDURA* quadro = SWMOLDURA(3, false, dlg);
    quadro->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    // Captions are right-aligned and values left-aligned, so the two columns meet across the gap
    // of 4.
    ROTULO* rotulos = SWROTULO(t.cRotulos, POS_DIREITA, TAM_AUTO, TAM_AUTO, quadro);
    rotulos->InfoPos(POS_ESQUERDA, quadro, 0, POS_TOPO, quadro, 0);
    ROTULO* valores = SWROTULO(t.cValores, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, quadro);
    valores->InfoPos(POS_DEPOIS, rotulos, 4, POS_TOPO, rotulos, 0);
    dlg->NovoGrupo();
    BOTAO* ok = SWBOTAO(
        "Ok", [dlg] { dlg->lFim(); }, TAM_AUTO, dlg);
    // Below the frame, one group gap apart, so the search for the smallest size grows the
    // dialog downwards rather than sideways.
    ok->InfoPos(POS_CENTRO, dlg, 0, POS_ABAIXO, quadro, dlg->nDyGrupo);
    dlg->Abre(true, state);
}

} // namespace vorlap
