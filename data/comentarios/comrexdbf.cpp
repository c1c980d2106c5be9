/*
 * Implements the individual-comment table. Cria registers the shared comment text blocks, builds
 * the seventeen fields and four index orders, and loads the button sheet; Fim unregisters the
 * blocks and frees the sheet before closing the table. Saving, deleting, counting and the
 * conformity situation are handed to shared comment helpers. This table supplies its code field,
 * the control setting "ULTCODREX" and the examiner's score recompute to them as callbacks.
 * Counting and conformity read a private area positioned on the examiner's five-digit key, using
 * orders 1 and 2.
 */
#include "data/comentarios/comrexdbf.h"

#include "data/base/blocos.h"
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "platform/table/dbt.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

namespace vorlap {

using namespace dados;

namespace {

// Length of an item code as the criteria tree gives it for level -1, or 3 when there is no
// registry or no criteria tree.
int tamItem(BASEVORLANE* registry) {
    return registry && registry->oCrit ? registry->oCrit->nTamCodCrit(-1) : 3;
}

} // namespace

COMREXDBF& COMREXDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user,
                           SISPON* scoring) {
    oBase = registry;
    oSisPon = scoring;
    const int n = tamItem(registry);
    BlocosComentario blocks = registraBlocosComentario(registry, scoring);
    // The blocks keep the address of the member rather than its value, so they see the sheet that
    // is loaded into it only after the table is created.
    blocks.oFolhaGeral = &oBmpGeral;
    nBlocoTexto = blocks.nBlocoTexto;
    nBlocoIni = blocks.nBlocoIni;
    std::vector<CAMPODBF> fields;
    for (const char* name :
         {"NUMCAND", "NUMEX", "CODREX", "CODCRIT", "PFOM", "ASSIST", "INDREQ", "TEXTO", "ATRIB",
          "CVV", "TPV", "DESTAQUE", "DHATZ", "CRITE", "CRITD", "INIEX", "PF/OM"})
        fields.push_back(campoComentario(name, blocks, n));
    // Each order is a name and its key expression; both examiner orders start with the number
    // padded to five characters, which Conta and SitConfReqs seek on.
    SHAREDDBF::Cria("COMREX", folder, std::move(fields),
                    {{"COMREX1", "str(NUMEX, 5) + CODREX"},
                     {"COMREX2", "str(NUMEX, 5) + CODCRIT + str(INDREQ, 2)"},
                     {"COMREX3", "CODCRIT + str(INDREQ, 2)"},
                     {"COMREX4", "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX"}},
                    ordensComentario(7), user);
    oBmpGeral = carregaFolha("BrowserGeral.bmp", 17, 17);
    return *this;
}

void COMREXDBF::Fim() {
    liberaFolha(oBmpGeral);
    // The blocks are rebuilt from the two stored numbers alone so they can be unregistered; the
    // numbers are then zeroed.
    BlocosComentario blocks{nBlocoTexto, nBlocoIni};
    eliminaBlocosComentario(blocks);
    nBlocoTexto = nBlocoIni = 0;
    SHAREDDBF::Fim();
}

bool COMREXDBF::lRegIgual(int area, long record, const COMENTARIO& c, bool& changed) {
    return lRegIgualArea(area, record, c, changed);
}

CONTROLE* COMREXDBF::oCtrlFiltro(SWBROWSER* browser, JANELA* window, MOLDURA* container, int,
                                 BlocoMostraItem& show, BlocoMostraItem leaving) {
    DEFFILTROCOM def;
    def.cIdDialogo = "FiltroComRex";
    def.cTitulo =
        "Filtrar tabela de comentários "_w + (OPARMSIS ? OPARMSIS->cIniREX : std::string("REX"));
    def.nOrdem = 3;
    def.bSaiItem = std::move(leaving);
    return OCTRLFILTROCOM(def, oBase ? oBase->oCrit.get() : nullptr, browser, window, container,
                          show);
}

std::string COMREXDBF::cProxCodRex(int examiner) {
    return cProxCodigo(*this, oBase, 1, examiner, "CODREX", "ULTCODREX");
}

bool COMREXDBF::lValidaGrava(std::string& code, const COMENTARIO& row, int area, long& record,
                             int& field, bool lock, bool silent, bool& written) {
    GravacaoComentario g;
    g.regra = RegraRequisito::Faixa;
    g.campoCodigo = "CODREX";
    // A new comment's code is drawn for nUsuario, the user this table was created with.
    g.proxCodigo = [this] { return cProxCodRex(nUsuario); };
    g.controle = oBase ? oBase->oCtrl.get() : nullptr;
    // Stores each code that is given as the new "ULTCODREX", so the next cProxCodRex starts after
    // it.
    g.registraCodigo = [this](const std::string& novo) {
        if (oBase && oBase->oCtrl) oBase->oCtrl->NovoValor("ULTCODREX", Value(novo));
    };
    // The second argument is ignored; the examiner's automatic percentage for the item is
    // recomputed with 0 in its place.
    g.recalcula = [this](int examiner, int, const std::string& item) {
        if (oBase && oBase->oPonEx) oBase->oPonEx->AutoCalcPerc(examiner, 0, item);
    };
    return lGravaComentario(*this, g, row, oBase ? oBase->oCrit.get() : nullptr, oSisPon, area,
                            lAreaPropria(area), record, code, field, lock, silent, written);
}

bool COMREXDBF::lExclui(int area, long record) {
    return lExcluiComentario(*this, oBase, oSisPon, area, record);
}

void COMREXDBF::Conta(int examiner, int& total, int& visit, int& strengths, int& strengthsVisit,
                      int& improvements, int& improvementsVisit) {
    ContagemComentarios n;
    // Order 1 keeps each examiner's records together. For examiner 12 the seek key is "   12", and
    // the loop stops at the first record whose NUMEX differs. With examiner 0 the whole table is
    // read from the top.
    AreaPropria a(*this, 1);
    if (a.ok()) {
        if (examiner != 0)
            lBusca(*a, cStrN(examiner, 5));
        else
            a->goTop();
        for (; !a->eof(); a->skip()) {
            if (examiner != 0 && static_cast<int>(nCampo(*a, "NUMEX")) != examiner) break;
            n.soma(*a);
        }
    }
    // Assigned even when the area could not be opened, in which case the outputs are n's starting
    // values.
    total = n.total;
    visit = n.visit;
    strengths = n.strengths;
    strengthsVisit = n.strengthsVisit;
    improvements = n.improvements;
    improvementsVisit = n.improvementsVisit;
}

void COMREXDBF::SitConfItem(const std::string& item, int examiner, int& none, int& strengthsOnly,
                            int& withImprovement, int& naOnly) {
    SitConfReqs(acTopicosConformidade(oBase, item), examiner, none, strengthsOnly, withImprovement,
                naOnly);
}

void COMREXDBF::SitConfReqs(const std::vector<std::string>& topics, int examiner, int& none,
                            int& strengthsOnly, int& withImprovement, int& naOnly) {
    // Zeroed first, so a failed area gives zero for every situation.
    none = strengthsOnly = withImprovement = naOnly = 0;
    AreaPropria a(*this, 2);
    if (!a.ok()) return;
    // Order 2 begins with the padded examiner number; the predicate ends the scan at the first
    // record of another examiner.
    SitConfTopicos(
        *a, topics, cStrN(examiner, 5),
        [examiner](const table::WorkArea& w) {
            return static_cast<int>(nCampo(w, "NUMEX")) == examiner;
        },
        false, none, strengthsOnly, withImprovement, naOnly);
}

} // namespace vorlap
