// Writes individual comments and a score into an evaluation folder of a program folder, through
// the comment table's own save and the score table, for looking at the printed forms of the
// running program while its comment editor is not reachable (not a test):
//   semeia_comentarios <program folder> <evaluation folder> <examiner>
// The program must not have the evaluation open.
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "scoring/instalacao.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <cstdio>
#include <string>

using namespace vorlap;

// Sets up the global state the forms read (message sink, shell services, resource folder, scoring,
// examiner number and the tables of a base). It then saves three comments on two topics and one
// score, and exits with 0 only when all three comments were saved.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "semeia_comentarios <program folder> <evaluation folder> <examiner>\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string prog = argv[1], folder = argv[2];
    // atoi gives 0 for text that is not a number, and that 0 then becomes NEXSIS and the examiner
    // passed to every table below.
    const int ex = std::atoi(argv[3]);
    // Every message a table raises is printed to stderr and answered with 1, so no window is ever
    // shown.
    installMessageSink([](const Mensagem& m) {
        std::fprintf(stderr, "message: %s\n", toUtf8(m.texto).c_str());
        return 1;
    });
    ShellServices s;
    // The lambda holds its own copy of the program folder; the resource folder below is derived
    // from the same path.
    s.programFolder = [prog] { return prog; };
    installShellServices(s);
    setResourceFolder(CCONCATDIR(prog, "Recursos"));
    installScoring();
    NEXSIS = ex;
    BASEVORLANE base;
    base.Cria();
    // Order matters: the control table comes first because the system parameters are built from
    // its TIPOAVAL value, which defaults to 0 when absent.
    base.oCtrl = std::make_unique<CTRLDBF>();
    base.oCtrl->Cria(folder);
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->Cria(static_cast<int>(base.oCtrl->uValor("TIPOAVAL", Value(0.0)).number()));
    // The criteria take the file name and wildcard flag from the parameters, so they can only be
    // built after OPARMSIS.
    base.oCrit = std::make_unique<CRITDBF>();
    base.oCrit->Cria(&base, ex, OPARMSIS->cArqCrit, "CODCRIT", OPARMSIS->lTopCoringa);
    OBASESIS = &base;
    // The scoring system is made from the criteria, and both the comment and score tables below
    // receive it, so it must exist before them.
    OSISPON = OCRIASISPON(OPARMSIS->nTipoSisPon, base.oCrit.get());
    base.oExam = std::make_unique<EXAMDBF>();
    base.oExam->Cria(&base, folder, ex);
    base.oComRex = std::make_unique<COMREXDBF>();
    base.oComRex->Cria(&base, folder, ex, OSISPON.get());
    base.oPonEx = std::make_unique<PONEXDBF>();
    base.oPonEx->Cria(&base, folder, ex, OSISPON.get());

    // Two items of the set, each with its first topic.
    std::vector<std::string> topics;
    std::string lastItem;
    // A code is kept only when it is not empty, does not end in '*', is not its own item, and
    // names a different item from the last code kept. So in a run like 1.1, 1.2, 2.1, the code 1.2
    // is skipped when it shares 1.1's item.
    for (const auto& t : base.oCrit->acCodCrit(0, -3)) {
        if (t.empty() || t.back() == '*') continue;
        const std::string item = base.oCrit->cSuperCodCrit(t);
        if (item == lastItem || item == t) continue;
        lastItem = item;
        topics.push_back(t);
        if (topics.size() == 2) break;
    }
    // Nothing has been written yet, so leaving here changes no table.
    if (topics.size() < 2) {
        std::fprintf(stderr, "the criteria set has fewer than two items\n");
        return 1;
    }
    // Twelve copies of the sentence give the third comment a long text.
    std::string longo;
    for (int i = 0; i < 12; ++i)
        longo += "A organização mantém reuniões mensais de análise crítica do desempenho, com "
                 "indicadores e metas desdobrados para todas as áreas. "_w;
    // topic indexes into topics; sign, vv and tpv go to nPFOM, lCVV and cTPV of the comment.
    struct Semente {
        std::size_t topic;
        int sign;
        std::string text;
        bool vv;
        std::string tpv;
    } sementes[] = {
        {0, 1,
         "A direção promove a comunicação dos valores e das diretrizes a toda a força de trabalho."_w,
         false, ""},
        {0, 3, "Não há sistemática de avaliação da eficácia das ações."_w, true,
         "Verificar as atas das reuniões de análise crítica."_w},
        {1, 2, longo, false, ""},
    };
    int written = 0;
    // One area is opened for all three saves and closed once after the loop.
    const int area = base.oComRex->nAbre();
    for (const Semente& k : sementes) {
        COMENTARIO c;
        const std::string& t = topics[k.topic];
        c.cItem = base.oCrit->cSuperCodCrit(t);
        // The topic is stored without its item prefix: with item "1" and topic "1.1", cTopico is
        // ".1".
        c.cTopico = t.substr(c.cItem.size());
        c.nPFOM = k.sign;
        c.nIndReq = 1;
        c.cTexto = k.text;
        c.lCVV = k.vv;
        c.cTPV = k.tpv;
        std::string code;
        long rec = 0;
        int field = 0;
        bool ok = false;
        // A comment counts only when the call returns true and also sets ok; otherwise the field
        // value the call left is printed.
        if (base.oComRex->lValidaGrava(code, c, area, rec, field, true, true, ok) && ok)
            ++written;
        else
            std::fprintf(stderr, "not written: field %d\n", field);
    }
    base.oComRex->lFecha(area);
    // The examiner's score of the first item.
    bool scored = false;
    // The score is written only when the examiner has records for NCANDSIS; the key is the
    // examiner number in five characters followed by the item padded to seven.
    if (base.oPonEx->lChkRegsEx(NCANDSIS, ex)) {
        dados::AreaPropria a(*base.oPonEx, 1);
        const std::string item = base.oCrit->cSuperCodCrit(topics[0]);
        if (a.ok() && dados::lBusca(*a, dados::cStrN(ex, 5) + dados::cPad(item, 7)) &&
            a->lockRecord()) {
            // PERC2 is changed under the record lock, committed, then all locks are released.
            a->fieldPut("PERC2", Value(70.0));
            a->commit();
            a->unlockAll();
            scored = true;
        }
    }
    std::printf("%d comments on %s and %s; score %s\n", written, topics[0].c_str(),
                topics[1].c_str(), scored ? "written" : "not written");
    // The globals are cleared before base.Fim so none of them still points into the base as it
    // ends.
    OSISPON.reset();
    OBASESIS = nullptr;
    base.Fim();
    // Only the comments decide the exit code; a score that was not written is reported but does
    // not fail the run.
    return written == 3 ? 0 : 1;
}
