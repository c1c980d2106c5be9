// The integrity pass: IntegCont runs the steps of every present member in the fixed order,
// then the caller's extra steps, and records the date of the pass when nothing failed.

#include "data/tabelas/integridade.h"

#include "data/base/internos.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

namespace vorlap {

namespace {

bool rodando = false;

// One line of the pass: the name shown, its steps, and whether its tables come from the
// resource folder (their failure is reported but does not keep the pass due).
struct Etapa {
    std::string nome;
    std::vector<AcaoInteg> passos;
    bool referencia = false;
};

std::string parm(std::string PARMSISTEMA::*member) {
    return OPARMSIS ? (*OPARMSIS).*member : std::string();
}

AcaoInteg enxuga(SHAREDDBF* t) {
    return [t] { return t->lEnxuga(); };
}
AcaoInteg reindexa(SHAREDDBF* t) {
    return [t] { return t->lReindexa(); };
}

// One score row per scored item for every examiner of the examiners' table, read from the top
// in an area opened and closed for it.
bool chkRegsExaminadores(BASEVORLANE& base) {
    std::vector<std::pair<int, int>> pares;
    const int saved = table::selectedArea();
    const int area = base.oExam->nAbre();
    if (area == 0) return false;
    bool lido = true;
    if (table::WorkArea* a = table::area(area)) {
        a->setOrder(0);
        for (lido = a->goTop(); lido && !a->eof(); lido = a->skip(1))
            pares.emplace_back(static_cast<int>(dados::nCampo(*a, "NUMCAND")),
                               static_cast<int>(dados::nCampo(*a, "NUMEX")));
        lido = lido || a->eof();
    } else {
        lido = false;
    }
    base.oExam->lFecha(area);
    table::selectArea(saved);
    bool ok = lido;
    for (const auto& [cand, ex] : pares)
        ok = base.oPonEx->lChkRegsEx(cand, ex) && ok;
    return ok;
}

std::vector<Etapa> etapas(BASEVORLANE& b) {
    std::vector<Etapa> e;
    auto completa = [&](SHAREDDBF* t, std::string nome) {
        if (t) e.push_back({std::move(nome), {enxuga(t), reindexa(t)}, false});
    };
    auto indices = [&](SHAREDDBF* t, std::string nome, bool referencia) {
        if (t) e.push_back({std::move(nome), {reindexa(t)}, referencia});
    };
    completa(b.oExam.get(), "Cadastro de "_w + CTRADUZTOKEN("Examinadores"));
    if (b.oCrit) indices(b.oCrit.get(), b.oCrit->cNomeConjCrit(), true);
    completa(b.oComRex.get(), "Comentários do "_w + parm(&PARMSISTEMA::cIniREX));
    completa(b.oComDep.get(), "Comentários individuais depurados"_w);
    completa(b.oComRa.get(), "Comentários do "_w + parm(&PARMSISTEMA::cIniRA));
    completa(b.oConCrit.get(), "Conclusões por "_w + CTRADUZTOKEN("criterio"));
    completa(b.oConGer.get(), "Conclusão Geral"_w);
    completa(b.oIntros.get(), "Introduções Gerais"_w);
    if (b.oPonEx) {
        completa(b.oPonEx.get(), "Pontuações do "_w + parm(&PARMSISTEMA::cNomeEX));
        if (b.oExam) e.back().passos.push_back([&b] { return chkRegsExaminadores(b); });
    }
    completa(b.oPonItem.get(), "Pontuações médias e de consenso"_w);
    completa(b.oHistDisc.get(), "Histórico de discussões de consenso remoto"_w);
    completa(b.oLocais.get(), "Locais de visita"_w);
    completa(b.oCargos.get(), "Contatos para entrevista"_w);
    if (b.oPonVer) {
        PONVERBASE* pv = b.oPonVer.get();
        completa(pv, "Pontos de Verificação"_w);
        e.back().passos.push_back([pv] { return pv->ChkAtzPVs(); });
    }
    indices(b.oPrat.get(), "Práticas"_w, false);
    indices(b.oReqPrat.get(), "Composição de Práticas"_w, false);
    // A questionnaire: its questions come from the resource folder and are only reindexed; its
    // answers are rebuilt and reindexed.
    auto questionario = [&](SHAREDDBF* perg, SHAREDDBF* resp, std::string nome) {
        if (!perg && !resp) return;
        Etapa q{std::move(nome), {}, false};
        if (perg) q.passos.push_back(reindexa(perg));
        if (resp) {
            q.passos.push_back(enxuga(resp));
            q.passos.push_back(reindexa(resp));
        }
        e.push_back(std::move(q));
    };
    questionario(b.oAEXperg.get(), b.oAEXresp.get(),
                 "Avaliação de Desempenho dos "_w + CTRADUZTOKEN("Examinadores"));
    questionario(b.oARGperg.get(), b.oARGresp.get(),
                 "Avaliação de Apresentação do "_w + parm(&PARMSISTEMA::cIniRG));
    questionario(b.oASRperg.get(), b.oASRresp.get(),
                 "Avaliação de Desempenho de "_w + parm(&PARMSISTEMA::cNomeEXSR));
    questionario(b.oAPperg.get(), b.oAPresp.get(), "Avaliação do Processo"_w);
    indices(b.oPosJan.get(), "Configurações de janelas"_w, false);
    indices(b.oPosBrw.get(), "Configurações de tabelas"_w, false);
    return e;
}

} // namespace

int NTOTALINTEG(const BASEVORLANE& base, int extraSteps) {
    int total = extraSteps;
    for (const Etapa& e : etapas(const_cast<BASEVORLANE&>(base)))
        total += static_cast<int>(e.passos.size());
    return total;
}

std::string CMSGFALHAINTEG(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& n : names)
        list += (list.empty() ? "" : ", ") + n;
    return "Não foi possível verificar: "_w + list + "." + "\r\r" +
           "Feche o programa nos outros computadores que usam esta avaliação e repita a verificação."_w;
}

bool LINTEGRODANDO() {
    return rodando;
}

RESULTADOINTEG BASEVORLANE::IntegCont(PROGRESSOINTEG& progress,
                                      const std::vector<std::string>& names,
                                      const std::vector<AcaoInteg>& actions) {
    RESULTADOINTEG r;
    if (rodando) return r;
    rodando = true;
    r.lRodou = true;
    std::vector<Etapa> lista = etapas(*this);
    for (std::size_t i = 0; i < names.size(); ++i)
        lista.push_back({names[i], {i < actions.size() ? actions[i] : AcaoInteg()}, false});
    for (const Etapa& e : lista)
        r.nTotal += static_cast<int>(e.passos.size());
    progress.Total(r.nTotal);

    bool devida = false; // a failure that keeps the pass due
    for (const Etapa& e : lista) {
        progress.Texto("Verificando: " + e.nome);
        bool ok = true;
        for (const AcaoInteg& passo : e.passos) {
            // A step without an action cannot succeed; the gauge advances all the same.
            if (!(passo && passo())) ok = false;
            ++r.nFeitos;
            progress.Avanca();
            dados::processaMensagens();
        }
        if (!ok) {
            r.acFalhas.push_back(e.nome);
            if (!e.referencia) devida = true;
        }
    }

    progress.Texto("Verificação concluída"_w);
    if (!devida && oCtrl) r.lDataGravada = oCtrl->NovoValor("DTINTEG", table::today());
    if (!r.acFalhas.empty()) ALERTA(CMSGFALHAINTEG(r.acFalhas));
    rodando = false;
    return r;
}

} // namespace vorlap
