// The show-case's visit and team windows over a small evaluation:
// VORLAP_VITRINE=janelas-visita:pvs|std|ovs|loc|cont|cadex|desig|arg|aex.
#include "data/base/parmsistema.h"
#include "data/examinadores/examdbf.h"
#include "data/textos/avcicpergdbf.h"
#include "data/textos/avcicrespdbf.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "editors/avalciclo.h"
#include "editors/equipe.h"
#include "editors/janelas.h"
#include "editors/visita.h"
#include "programa/tests/vitrine.h"
#include "programa/tests/vitrine_avaliacao.h"

#include <QApplication>
#include <utility>

namespace vorlap::vitrine {

// Registers three examiners, creates the visit tables with one team-report comment and its
// verification point, then opens the window the mode names. "pvs" returns 0 at once. Every other
// mode, including one that matches nothing, returns from the Qt event loop.
int janelasVisita(const std::string& mode) {
    AvaliacaoVitrine av;
    if (!av.copia) return 1;
    test::Copia& c = *av.copia;
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->cIniRA = "RA";
    OPARMSIS->cNomeEX = "Examinador";
    // Names of different lengths, as a team has them.
    const std::pair<int, const char*> equipe[] = {
        {12, "Ana Lima"}, {20, "Examinador 20"}, {30, "Maria Aparecida Figueiredo"}};
    // Number 20 gets false where 12 and 30 get true. Only 12 gets item "1.1".
    for (const auto& [n, nome] : equipe)
        c.base.oExam->lAtzExam(n, -1, "E" + std::to_string(n), nome, "", "", "", n != 20, 0, 0,
                               n == 12 ? "1.1" : "", 0);
    PONVERDBF& pv = av.criaVisita();
    std::string group;
    const std::string code = av.comentarioRA(
        "Não há evidência de que os valores sejam revistos periodicamente."_w, group);
    // The point's key is 12 formatted by cStrN to width 5, followed by the comment's code. Only
    // "pvs" uses it.
    const std::string key = dados::cStrN(12, 5) + code;
    // This area is open only while the point is written, and it is closed before any window opens.
    const int area = pv.nAbre();
    AvaliacaoVitrine::grupoPV(pv, area, code);
    pv.lFecha(area);
    if (mode == "pvs") {
        // This mode does not enter the event loop afterwards.
        REGPVSOVS(2400, key);
        return 0;
    }
    // Each mode matches at most one of these tests, so at most one window opens.
    if (mode == "std") REGPVSOVS(2410);
    if (mode == "ovs") REGPVSOVS(2420);
    if (mode == "loc") CADLOC();
    if (mode == "cont") CADCONT();
    if (mode == "cadex") CADEX();
    if (mode == "desig") DESIG();
    // The cycle-evaluation modes first write their own question table into the temporary folder.
    if (mode == "arg" || mode == "aex") {
        const std::string path = fromPath(av.dir.path() / "QDEMO.DBF");
        (void)table::createTable(path, {{"CODQ", 'C', 3, 0},
                                        {"TIPOQ", 'N', 1, 0},
                                        {"TEXTO", 'M', 10, 0},
                                        {"OPCOES", 'M', 10, 0},
                                        {"PERCS", 'M', 10, 0}});
        // Opened in write mode in the lowest free area. The results of create, use, append and
        // field writes are discarded, so a failing step leaves a partial table.
        table::selectArea(table::lowestFreeArea());
        (void)table::useTable(path, "ESCRITA", true, false);
        table::WorkArea* a = table::currentArea();
        // Three questions, of types 1, 2 and 4. Only question 002 has options and percentages,
        // both stored as memo texts.
        const std::vector<std::vector<std::string>> qs = {
            {"001", "1", "Clareza do relato", "", ""},
            {"002", "2", "O relato descreve os processos de forma clara?",
             "{\"Plenamente\", \"Em parte\", \"Não\"}"_w, "{100, 50, 0}"},
            {"003", "4", "Comentários gerais sobre o relato."_w, "", ""}};
        for (const auto& q : qs)
            (void)(a->appendBlank() && a->fieldPut("CODQ", q[0]) &&
                   a->fieldPut("TIPOQ", std::stoi(q[1])) &&
                   a->fieldPut("TEXTO", Value::memo(q[2])) &&
                   a->fieldPut("OPCOES", Value::memo(q[3])) &&
                   a->fieldPut("PERCS", Value::memo(q[4])));
        (void)a->commit();
        table::closeArea(a->number());
        OPARMSIS->cIniRG = "RG";
        // perg and resp refer to the base's own members. Assigning them installs the question and
        // answer tables in the base: the ARG pair for "arg", the AEX pair for "aex".
        auto& perg = mode == "arg" ? c.base.oARGperg : c.base.oAEXperg;
        auto& resp = mode == "arg" ? c.base.oARGresp : c.base.oAEXresp;
        perg = std::make_unique<AVCICPERGDBF>();
        perg->Cria("QDEMO", 12);
        resp = std::make_unique<AVCICRESPDBF>();
        resp->Cria(&c.base, perg.get(), av.folder, "QDEMO-RESP", 12);
        // The questions are linked to their answers before any answer record is checked.
        perg->DefineResp(resp.get());
        // Records are checked for 12 with "arg" or 20 with "aex", then for 30 in both modes.
        resp->lChkRegs(NCANDSIS, mode == "arg" ? 12 : 20);
        resp->lChkRegs(NCANDSIS, 30);
        // Window 2610 serves "arg" and 2620 serves "aex".
        REGAVALCICLO(mode == "arg" ? 2610 : 2620);
    }
    return QApplication::exec();
}

} // namespace vorlap::vitrine
