// The show-case's comment list with its edit cell over a small evaluation:
// VORLAP_VITRINE=celulas:rex|dep|ra.
#include "data/base/parmsistema.h"
#include "data/navegador/swbrowser.h"
#include "editors/celulacom.h"
#include "programa/tests/vitrine.h"
#include "programa/tests/vitrine_avaliacao.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"

#include <QApplication>

namespace vorlap::vitrine {

// Writes three comments into the REX table, then picks the table and edit cell by mode: "dep"
// imports the REX comments into the DEP table and shows that table, "ra" shows the RA table, and
// any other mode shows the REX table. Returns 1 when the fixture could not be made, otherwise what
// the Qt event loop returns.
int celulas(const std::string& mode) {
    AvaliacaoVitrine av;
    if (!av.copia) return 1;
    test::Copia& c = *av.copia;
    // Fresh system parameters, with the REX and RA prefixes set, are in place before any comment
    // below is validated and written.
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->nClasseAval = 1;
    OPARMSIS->lUsaDestaque = true;
    OPARMSIS->lDepuraREX = true;
    OPARMSIS->cIniREX = "REX";
    OPARMSIS->cIniRA = "RA";
    OPARMSIS->cNomeNPV = "Nota para PV";
    const char* textos[] = {
        ("A organização define seus valores com a participação das lideranças e os revê a cada "
         "dois "
         "anos."),
        "Não há evidência de que os valores sejam comunicados às partes interessadas externas.",
        "O sistema de liderança é avaliado anualmente por meio de pesquisa de clima."};
    int k = 0;
    for (const char* t : textos) {
        COMENTARIO v;
        v.cItem = "1.1";
        // The third comment goes under topic "-2" and the other two under "-1". The second gets
        // nPFOM 3 and the other two get 2.
        v.cTopico = k == 2 ? "-2" : "-1";
        v.nPFOM = k == 1 ? 3 : 2;
        v.nIndReq = 1;
        v.cTexto = fromUtf8(t);
        const int area = c.base.oComRex->nAbre();
        std::string code;
        long rec = 0;
        int field = 0;
        bool written = false;
        // Each comment is validated and written through its own area, which is closed right after.
        // The code, record, field and written outputs are not read.
        c.base.oComRex->lValidaGrava(code, v, area, rec, field, true, true, written);
        c.base.oComRex->lFecha(area);
        ++k;
    }
    SHAREDDBF* table = c.base.oComRex.get();
    if (mode == "dep") {
        // The import reads the REX comments just written, so it has to come after the loop.
        c.base.oComDep->ImportaREX();
        table = c.base.oComDep.get();
    }
    if (mode == "ra") table = c.base.oComRa.get();
    // The browser and the cell share this one area, ordered by its first index and placed at the
    // top.
    const int area = table->nAbre();
    table::area(area)->setOrder(1);
    table::area(area)->goTop();
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("DemoCelula", "Comentários"_w, true, true, nullptr, {}, state);
    SWBROWSER* brw = nullptr;
    CELULACOM* cel = nullptr;
    brw = (new SWBROWSER)
              ->Cria(
                  "DemoCelula", table, area, table->anIndCampo({"CODREX", "CODCRIT", "TEXTO"}), -60,
                  -6, std::nullopt, std::nullopt, std::nullopt, 0, {}, {}, 0, {}, std::nullopt,
                  [&cel](int) {
                      // Keeps the cell on the browser's row. cel is still null while the browser
                      // is being built, so calls before the cell exists are skipped.
                      if (cel) cel->SegueLista();
                  },
                  {}, {}, {}, dlg);
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    brw->InfoTam(1, 1, 1, 1);
    if (mode == "dep")
        cel = (new CELULACOMDEP)->Cria(dlg, brw, c.base.oComDep.get(), area, true);
    else if (mode == "ra")
        cel = (new CELULACOMRA)->Cria(dlg, brw, c.base.oComRa.get(), area, true, true);
    else
        cel = (new CELULACOMREX)->Cria(dlg, brw, c.base.oComRex.get(), area, true);
    cel->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, brw->oDlb, 8);
    cel->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    // The first sync, with the top row, because no move has happened yet.
    cel->SegueLista();
    dlg->NovoGrupo();
    SWBOTSAI(dlg);
    dlg->Abre(state);
    return QApplication::exec();
}

} // namespace vorlap::vitrine
