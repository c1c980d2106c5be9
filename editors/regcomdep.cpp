/*
 * Builds, refreshes and saves the cell of one depurated comment on the depuration page. Cria reads
 * the record, lays out the title row (situation image, team-report image, title, selection box,
 * situation choice), lets the base class build the common comment fields below it and load the
 * values, and only then shows the two images, since both read the boxes just filled. lValidaGrava
 * compares what the cell holds with the stored row, checks that the row still matches what was
 * loaded, writes it and refreshes the stored situation, the selection and the team-report image.
 */
#include "editors/regcomdep.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/comentarios/comdepdbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

namespace vorlap {

TABFORMREGCOMDEP* TABFORMREGCOMDEP::Cria(TABFORM* page, COMDEPDBF* table, int area, long record,
                                         std::shared_ptr<BITMAP> bitmap, AcaoEstado stateAction,
                                         bool mayEdit, int linkedArea) {
    iniciaCria(page, record);
    oComDep = table;
    nAreaComDep = area;
    nAreaComRa = linkedArea;
    oBmpSitDep = std::move(bitmap);
    CRITDBF* c = crit();

    COMENTARIO v;
    // When the area is missing or the record cannot be reached, v stays a blank comment and
    // cCodRex, nSitDep and lSelRA keep their defaults.
    if (table::WorkArea* a = table::area(area); a && a->goTo(nReg)) {
        leIdentificacao(*a);
        cCodRex = dados::cCampo(*a, "CODREX");
        nSitDep = static_cast<int>(dados::nCampo(*a, "SITDEP"));
        lSelRA = a->fieldGet("SELRA").logical();
        v = leRegistro(*a, c);
    }
    // The assistant text read by leIdentificacao travels with the values, so oValores and the
    // loaded copy agree on it.
    v.cAssist = cAssist;

    // The title line.
    const bool depura = OPARMSIS && OPARMSIS->lDepuraREX;
    TABFORMCAMPO* lastImage = nullptr;
    if (depura) {
        // The bitmap holds the situation images from index 1: situation 0 shows image 1 and
        // situation 2 shows image 3.
        oImgSitDep = (new TABFORMIMAGEMBITMAP)->Cria(oBmpSitDep, 1 + nSitDep, true, TAM_AUTO, this);
        oImgSitDep->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
        lastImage = oImgSitDep;
    }
    if (nAreaComRa) {
        // Starts on image 9 (not copied); AtzSitRA at the end of Cria puts the real status.
        oImgSitRA = (new TABFORMIMAGEMBITMAP)->Cria(oBmpSitDep, 9, true, TAM_AUTO, this);
        if (lastImage)
            oImgSitRA->InfoPos(POS_DEPOIS, lastImage, 4, POS_TOPO, this, 0);
        else
            oImgSitRA->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
        lastImage = oImgSitRA;
    }
    oRotTitulo = (new TABFORMROTULO)
                     ->Cria("Comentário "_w + cIniREXComentarios() + " " + cCodRex + " de " +
                                dados::semBrancos(CINIEXPROTEGIDA(nEx)),
                            POS_ESQUERDA, TAM_AUTO, this);
    // The title sits after the last image and is centred on it vertically, or at the top left when
    // there is no image.
    if (lastImage)
        oRotTitulo->InfoPos(POS_DEPOIS, lastImage, 8, POS_CENTRO, lastImage, 0);
    else
        oRotTitulo->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
    if (nAreaComRa) {
        oBotSelRA =
            (new TABFORMBOTAOCHECK)
                ->Cria(lSelRA, "Sel. " + cIniRAComentarios(), {}, TAM_AUTO, this, true, false);
        oBotSelRA->InfoPos(POS_DIREITA, this, 0, POS_TOPO, this, 0);
        oBotSelRA->cToolTip("Comentário selecionado para copiar para o "_w + cIniRAComentarios());
    }
    // The choice offers situations 0 to 2 only, each worded by CDEPPARAC and valued by its number.
    if (depura) {
        std::vector<std::string> texts;
        Array values(3);
        for (int k = 0; k <= 2; ++k) {
            texts.push_back(CDEPPARAC(k));
            values[static_cast<std::size_t>(k)] = Value(k);
        }
        oBotSitDep = (new TABFORMBOTAOCOMBO)
                         ->Cria(
                             Value(nSitDep), texts, values, {},
                             [this](const Value&) { AtzImgSitDep(); }, TAM_AUTO, this, true, false);
        if (oBotSelRA)
            oBotSitDep->InfoPos(POS_ANTES, oBotSelRA, 8, POS_TOPO, this, 0);
        else
            oBotSitDep->InfoPos(POS_DIREITA, this, 0, POS_TOPO, this, 0);
        oBotSitDep->cToolTip("Situação de depuração"_w);
        // A stored situation beyond those offered here stays as it is.
        if (nSitDep > 2) oBotSitDep->Habilita(false);
    }
    // The first line of fields goes below the situation choice, else below the selection box, else
    // below the title.
    TABFORMCAMPO* above = oBotSitDep  ? static_cast<TABFORMCAMPO*>(oBotSitDep)
                          : oBotSelRA ? static_cast<TABFORMCAMPO*>(oBotSelRA)
                                      : static_cast<TABFORMCAMPO*>(oRotTitulo);
    criaCampos(page, table ? table->oSisPon : nullptr, above);

    // concluiCria fills the boxes and runs AtzEstado, whose habilitaExtras already sees the stored
    // situation for its lock.
    concluiCria(v, mayEdit);
    AtzImgSitDep();
    AtzSitRA();
    // Cleared only here, so the item warning and the page resizing of the base class stay silent
    // while the loaded values go in.
    carregando_ = false;
    // Set last, so the state notices sent while loading reach no one.
    bAcaoEstado = std::move(stateAction);
    return this;
}

// Zero without the situation choice or when it holds no number.
int TABFORMREGCOMDEP::nSituacao() const {
    if (!oBotSitDep) return 0;
    const Value v = oBotSitDep->uValor();
    return v.isNumber() ? static_cast<int>(v.number()) : 0;
}

// The box's state when it exists, else the value read from the record.
bool TABFORMREGCOMDEP::lSelecionado() const {
    return oBotSelRA ? oBotSelRA->lVal : lSelRA;
}

const std::string& TABFORMREGCOMDEP::cTitulo() const {
    return oRotTitulo->cTxt;
}

// A given situation is shown instead of the choice's value; with 2 the image becomes 3 and the
// tooltip takes its text.
void TABFORMREGCOMDEP::AtzImgSitDep(std::optional<int> situation) {
    if (!oImgSitDep || !oBotSitDep) return;
    const int n = situation.value_or(nSituacao());
    oImgSitDep->TrocaImagem(1 + n);
    oImgSitDep->cToolTip("Situação de depuração: "_w + CDEPPARAC(n));
}

// Looks the comment up in the team-report area by the examiner number in five characters followed
// by the comment code. Found, it is 10 when item and topic (blanks ignored), sign and decrypted
// text all equal what the cell holds now, else 11; not found, 9. The area's position is put back
// before the image changes.
void TABFORMREGCOMDEP::AtzSitRA() {
    if (!oImgSitRA || !nAreaComRa) return;
    table::WorkArea* ra = table::area(nAreaComRa);
    if (!ra) return;
    dados::AreaSelecionada keep;
    dados::PosicaoSalva pos(*ra);
    std::string text;
    if (!dados::lBusca(*ra, dados::cStrN(nEx, 5) + cCodRex)) {
        nCelSitRA_ = 9;
        text = "Comentário não copiado para o "_w + cIniRAComentarios();
    } else {
        const COMENTARIO v = oValores();
        const bool same = dados::semBrancos(dados::cCampo(*ra, "CODCRIT")) ==
                              dados::semBrancos(v.cItem + v.cTopico) &&
                          static_cast<int>(dados::nCampo(*ra, "PFOM")) == v.nPFOM &&
                          dados::cCampoDecripto(*ra, "TEXTO") == v.cTexto;
        nCelSitRA_ = same ? 10 : 11;
        text = same ? "Comentário está igual no "_w + cIniRAComentarios()
                    : "Comentário está diferente no "_w + cIniRAComentarios();
    }
    pos.restaura();
    oImgSitRA->TrocaImagem(nCelSitRA_);
    oImgSitRA->cToolTip("Situação no "_w + cIniRAComentarios() + ": " + text);
}

void TABFORMREGCOMDEP::habilitaExtras(bool mayEdit) {
    // A stored situation above 2 keeps the choice disabled even when editing is allowed.
    if (oBotSitDep) oBotSitDep->Habilita(mayEdit && nSitDep <= 2);
    if (oBotSelRA) oBotSelRA->Habilita(mayEdit);
}

void TABFORMREGCOMDEP::AtribuiSitDep(int situation) {
    if (!oBotSitDep) return;
    oBotSitDep->uValor(Value(situation));
    AtzImgSitDep();
}

// Returns true without writing when the cell may not be edited or the values match the stored row.
// Otherwise the sign rule may change the sign, the stored row must still match what was loaded
// (any answer but 1 refuses), and only a successful write updates the kept situation, selection
// and loaded copy.
bool TABFORMREGCOMDEP::lValidaGrava() {
    COMENTARIO v;
    if (!lPreparaGravacao(v)) return true;
    const int situation = oBotSitDep ? nSituacao() : nSitDep;
    const bool selected = lSelecionado();
    bool changed = true;
    // `changed` comes back from the comparison and decides whether the sign rule applies.
    if (oComDep->lRegIgual(nAreaComDep, nReg, v, situation, selected, changed)) return true;
    trocaSinal(v, changed);
    const int go = nConfereRegistro(
        nAreaComDep,
        [this](const COMENTARIO& read, bool& ch) {
            // Compares with the situation and selection as loaded, not the new ones, to see
            // whether the stored row changed since then.
            return oComDep->lRegIgual(nAreaComDep, nReg, read, nSitDep, lSelRA, ch);
        },
        false);
    if (go != 1) return false;
    int field = CAMPO_NENHUM;
    bool written = false;
    if (oComDep->lValidaGrava(v, situation, selected, nAreaComDep, nReg, field, true, false,
                              written)) {
        nSitDep = situation;
        lSelRA = selected;
        // The saved values become the loaded copy, replaced by the row as stored when it can be
        // read again.
        lido_ = v;
        releRegistro(nAreaComDep);
        AtzSitRA();
        return true;
    }
    // A refused write leaves the typed values in place and puts the focus on the field the table
    // named.
    focaCampo(field);
    return false;
}

} // namespace vorlap
