// The show-case's browser (VORLAP_VITRINE=navegador[:busca|ordem|filtro]): a browser over a
// sample table in a dialog, or one of its dialogs over it.
#include "data/base/shareddbf.h"
#include "data/navegador/filtropadrao.h"
#include "data/navegador/swbrowser.h"
#include "platform/table/workarea.h"
#include "programa/tests/vitrine.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/bitmap.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/recursos.h"

#include <QTimer>
#include <cstdio>

namespace vorlap::vitrine {

namespace {
// Returns the field's text from the current work area, or empty when no area is current.
std::string campo(const char* name) {
    table::WorkArea* a = table::currentArea();
    std::string s = a ? a->fieldGet(name).text() : std::string();
    // Trailing blanks are stripped so that padded character fields compare and display trimmed.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
// The block ignores its arguments and reads the field each time it runs, so it follows whatever
// record the current area is on. It keeps only the pointer, so it relies on a name that outlives
// it, like the literals below.
Block texto(const char* name) {
    return [name](const Array&) { return Value(campo(name)); };
}
} // namespace

// Builds a 40-record table in a temporary folder and shows a browser over it in a dialog. A timer
// opens the dialog the mode names. Once the dialog returns, the browser is suspended, the table is
// ended and 0 is returned.
int navegador(const std::string& mode) {
    test::TempDir dir;
    // The command sheet is cut into 16x16 cells, its magenta is replaced by system colour 15, and
    // it is installed for the browser's buttons.
    auto sheet = BITMAP::Cria(pastaRecursosDaCompilacao() + "/Comandos.bmp", true, true);
    sheet->Mapeia(16, 16);
    sheet->SubstCor(kMagenta, W32_GETSYSCOLOR(15));
    sheet->NovoUso();
    installCommandSheet(sheet);
    SHAREDDBF t;
    // Four columns, the memo TEXTO shown through left(TEXTO,10) with its flag false. Two orders,
    // sector and name or code, with order 1 active.
    t.Cria("REGS", fromPath(dir.path()),
           {{"CODIGO", "C", 3, 0, texto("CODIGO"), "Código"_w, 3, POS_DIREITA, POS_TOPO, true,
             "CODIGO", texto("CODIGO")},
            {"NOME", "C", 20, 0, texto("NOME"), "Nome", 10, POS_ESQUERDA, POS_TOPO, true, "NOME",
             texto("NOME")},
            {"SETOR", "C", 10, 0, texto("SETOR"), "Setor", 6, POS_CENTRO, POS_TOPO, true, "SETOR",
             texto("SETOR")},
            {"TEXTO", "M", 10, 0, texto("TEXTO"), "Observação"_w, 16, POS_ESQUERDA, POS_TOPO, false,
             "left(TEXTO,10)", texto("TEXTO")}},
           {}, {{"Por setor e nome", {"SETOR", "NOME"}}, {"Por código"_w, {"CODIGO"}}}, 1);
    const char* names[] = {"Alfa",  "Bravo", "Charlie", "Delta", "Eco",  "Foxtrote", "Golfe",
                           "Hotel", "India", "Julieta", "Quilo", "Lima", "Maria",    "Novembro"};
    int area = t.nAbre();
    table::WorkArea* a = table::area(area);
    // Worked example, i 16: code "017", names[16 % 14] "Charlie" with 16 / 14 + 1 giving "Charlie
    // 2", and sector "Norte" since 16 % 3 is 1. Records 1, 4, 7 and so on get "Sul".
    for (int i = 0; i < 40; ++i) {
        a->appendBlank();
        char code[16];
        std::snprintf(code, sizeof code, "%03d", i + 1);
        a->fieldPut("CODIGO", Value(std::string(code)));
        a->fieldPut("NOME", Value(std::string(names[i % 14]) + " " + std::to_string(i / 14 + 1)));
        a->fieldPut("SETOR", Value(std::string(i % 3 ? "Norte" : "Sul")));
        a->fieldPut("TEXTO", Value::memo("Observação do registro "_w + std::to_string(i + 1)));
        a->commit();
    }
    auto* dlg = (new CAIXADIALOGO)
                    ->Cria("Navegador", POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1, 8,
                           8, 8, 8);
    // Shows columns 1 to 4, with three buttons whose actions do nothing. The flags turn on header
    // ordering, search, order and filter.
    auto* b = (new SWBROWSER)
                  ->Cria("REGS", &t, area, {1, 2, 3, 4}, -30, -10, BOTAOBRW{[] {}}, BOTAOBRW{[] {}},
                         BOTAOBRW{[] {}}, BRW_ORDEMCABECALHO | BRW_BUSCA | BRW_ORDEM | BRW_FILTRO,
                         {}, {}, 1, {1, 2}, std::nullopt, {}, {}, {}, {}, dlg);
    b->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    b->InfoTam(1, 1, 1, 1);
    // The table sends its change notices to this browser.
    t.nAcaoNotificacao(b->acaoNotificacao());
    // After 300 ms, moves to the third row, focuses the browser and opens the chosen dialog. The
    // mode "" opens none.
    QTimer::singleShot(300, [b, mode] {
        b->oDlb->MoveParaLinha(3);
        b->RecebeFoco();
        if (mode == "busca") b->SelPesq();
        if (mode == "ordem") b->SelOrdem();
        if (mode == "filtro") EDITAFILTROPADRAO(b, b->oDlg.data(), nullptr, b->nArea, true);
    });
    // The teardown below runs only after Abre returns.
    dlg->Abre(true);
    b->Suspende();
    t.Fim();
    return 0;
}

} // namespace vorlap::vitrine
