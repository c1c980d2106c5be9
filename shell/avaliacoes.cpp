#include "shell/avaliacoes.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/shareddbf.h"
#include "data/base/termos.h"
#include "data/base/textosguardados.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/congerdbf.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "platform/table/dbf.h"
#include "platform/table/durable.h"
#include "platform/table/ntx.h"
#include "platform/table/workarea.h"
#include "shell/entradas.h"
#include "shell/integridade.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorlap {

using dados::semBrancos;

namespace fs = std::filesystem;

namespace {

const char kMarcador[] = "SESSAO.LCK";

// The marker of the open evaluation: its descriptor, holding a shared lock; -1 while none.
int& marcador() {
    static int fd = -1;
    return fd;
}

int abreMarcador(const std::string& folder) {
    const std::string path = CCONCATDIR(folder, kMarcador);
    return ::open(toPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// True when no other descriptor (another live copy) holds a lock on the marker: tried as an
// exclusive lock and, when it was had, turned back into a shared one. `whileAlone` runs in
// between, while no other copy can take the marker and so open the folder.
bool sozinho(int fd, const std::function<void()>& whileAlone = {}) {
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    if (whileAlone) whileAlone();
    ::flock(fd, LOCK_SH);
    return true;
}

void soltaMarcador() {
    if (marcador() >= 0) {
        ::flock(marcador(), LOCK_UN);
        ::close(marcador());
        marcador() = -1;
    }
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

bool LMESMAPASTA(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec1, ec2;
    const fs::path pa = fs::weakly_canonical(toPath(a), ec1);
    const fs::path pb = fs::weakly_canonical(toPath(b), ec2);
    if (ec1 || ec2) return a == b;
    return pa == pb;
}

namespace {

// Deletes every file of the folder and the folder; false when something stayed.
bool apagaPasta(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(toPath(folder), ec);
    return !ec && !fs::exists(toPath(folder));
}

CONFIGDBF* config() {
    return OCONFIG;
}

} // namespace

std::vector<int> tiposDeAvaliacao() {
    return {4003, 4004, 4002, 4001};
}

// --- scan ---------------------------------------------------------------------------------------

bool LSCANORDEM(const EntradaAvaliacao& a, const EntradaAvaliacao& b) {
    auto key = [](const EntradaAvaliacao& e) {
        std::string name = CMAIUSCULAS(e.nome);
        if (name.size() < 60) name.append(60 - name.size(), ' ');
        return e.id + name + e.dhCria;
    };
    return key(a) <= key(b);
}

int NSCANDADOS(int examiner, std::vector<EntradaAvaliacao>& entries,
               std::vector<std::string>& names) {
    entries.clear();
    names.clear();
    int count = 0;
    std::error_code ec;
    std::vector<std::string> folders;
    for (fs::directory_iterator it(toPath(CDIREXE()), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code e2;
        if (!it->is_directory(e2)) continue;
        const std::string name = fromPath(it->path().filename());
        if (upper(name).rfind("DADOS", 0) != 0) continue;
        folders.push_back(fromPath(it->path()));
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        if (!LEHDDVORLANE(folder)) continue;
        ++count;
        const bool open = OBASESIS && OBASESIS->oCtrl && LMESMAPASTA(folder, CDIRDADOS);
        CTRLDBF own;
        CTRLDBF* ctrl = open ? OBASESIS->oCtrl.get() : &own;
        if (!open) own.Cria(folder);
        if (static_cast<int>(ctrl->uValor("NUMEX", 0).number()) == examiner) {
            EntradaAvaliacao e;
            e.pasta = folder;
            const std::string id = semBrancos(CDECRIPTO(ctrl->uValor("IDCAND", "").text()));
            e.id = id.empty() ? "???" : id;
            e.nome = semBrancos(CDECRIPTO(ctrl->uValor("NOMECAND", "").text()));
            e.tipo = static_cast<int>(ctrl->uValor("TIPOAVAL", 0).number());
            const int role = static_cast<int>(ctrl->uValor("CARGO", 1).number());
            e.cargo = role == 2 ? 2 : 1;
            e.dhCria = ctrl->uValor("DHCRIA", "").text();
            e.dhAcesso = ctrl->uValor("DHACESSO", "").text();
            entries.push_back(std::move(e));
        }
        if (!open) own.Fim();
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return LSCANORDEM(a, b) && !LSCANORDEM(b, a);
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string base = entries[i].id + " - " + entries[i].nome;
        int same = 1;
        for (std::size_t j = 0; j < i; ++j)
            if (entries[j].id + " - " + entries[j].nome == base) ++same;
        names.push_back(same > 1 ? base + " (" + std::to_string(same) + ")" : base);
    }
    return count;
}

// --- new folders --------------------------------------------------------------------------------

bool LIDCANDVALIDO(const std::string& id) {
    if (id.empty() || id.find("..") != std::string::npos) return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127;
    });
}

std::string CNOMENOVODIR(const std::string& id, bool create) {
    if (!LIDCANDVALIDO(id)) return {};
    for (int n = 1; n <= 999; ++n) {
        const std::string folder = CCONCATDIR(CDIREXE(), "Dados-" + id + "-" + CZEROSESQ(n, 3));
        if (!create) {
            std::error_code ec;
            if (!fs::exists(toPath(folder), ec)) return folder;
            continue;
        }
        if (::mkdir(toPath(folder).c_str(), 0755) == 0) return folder;
        if (errno != EEXIST) return {};
    }
    return {};
}

std::string CNOVODIR(const std::string& id, const std::string& name, int type,
                     const std::string& cycle, int examiner, int role) {
    std::error_code ec;
    fs::create_directories(toPath(CDIREXE()), ec);
    const std::string folder = CNOMENOVODIR(id, true);
    if (folder.empty()) {
        ERRO("Não foi possível criar a pasta que armazenaria a nova avaliação."_w);
        return {};
    }
    const int previous = table::selectedArea();
    PARMSISTEMA parms;
    parms.Cria(type);
    bool ok = false;
    {
        CTRLDBF ctrl;
        ctrl.Cria(folder);
        const bool written =
            ctrl.Inicializa(id, name, type, cycle, examiner, role, parms.lProtegeIniEx);
        if (!written) {
            ctrl.Fim();
            apagaPasta(folder);
            ERRO("Não foi possível criar a pasta que armazenaria a nova avaliação."_w);
            table::selectArea(previous);
            return {};
        }
        EXAMDBF exam;
        exam.Cria(nullptr, folder, examiner);
        const int area = exam.nAbre();
        if (area > 0 && exam.lEdita(true, OJANPRI, area, examiner)) ok = LFECHADIR(true);
        if (area > 0) exam.lFecha(area);
        exam.Fim();
        ctrl.Fim();
    }
    table::selectArea(previous);
    if (!ok) {
        apagaPasta(folder);
        return {};
    }
    return folder;
}

// --- opening and closing
// --------------------------------------------------------------------------

namespace {

// What the opening replaces, to put it back when it fails.
struct EstadoAnterior {
    std::optional<std::string> ultDir; // once the opening wrote its own
};

void limpaGlobais() {
    delete OBASESIS;
    OBASESIS = nullptr;
    OSISPON.reset();
    CDIRDADOS.clear();
    NEXSIS = 0;
    NCARGOSIS = 0;
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->Cria(0);
    CINIEXFACIL();
}

// The table objects of an evaluation in their fixed order: every one after the criteria may
// read them, and the comment, score and verification-point tables take the scoring object. A
// class that is not part of the program yet leaves its member empty.
void criaTabelas(BASEVORLANE& b, const std::string& folder, int examiner, const PARMSISTEMA& p) {
    // A questionnaire whose file the type names: its questions, its answers, linked.
    auto questionario = [&](const std::string& file, std::unique_ptr<AVCICPERGDBF>& perg,
                            std::unique_ptr<AVCICRESPDBF>& resp) {
        if (file.empty()) return;
        perg = std::make_unique<AVCICPERGDBF>();
        perg->Cria(file, examiner);
        resp = std::make_unique<AVCICRESPDBF>();
        resp->Cria(&b, perg.get(), folder, file + "-RESP", examiner);
        perg->DefineResp(resp.get());
    };
    struct Passo {
        const char* nome;
        std::function<void()> cria;
    };
    const Passo passos[] = {
        {"oCrit",
         [&] {
             b.oCrit = std::make_unique<CRITDBF>();
             b.oCrit->Cria(&b, examiner, p.cArqCrit, "CODCRIT", p.lTopCoringa);
         }},
        {"sispon", [&] { OSISPON = OCRIASISPON(p.nTipoSisPon, b.oCrit.get()); }},
        {"oExam",
         [&] {
             b.oExam = std::make_unique<EXAMDBF>();
             b.oExam->Cria(&b, folder, examiner);
         }},
        {"oComRex",
         [&] {
             b.oComRex = std::make_unique<COMREXDBF>();
             b.oComRex->Cria(&b, folder, examiner, OSISPON.get());
         }},
        {"oComDep",
         [&] {
             b.oComDep = std::make_unique<COMDEPDBF>();
             b.oComDep->Cria(&b, folder, examiner, OSISPON.get());
         }},
        {"oComRA",
         [&] {
             b.oComRa = std::make_unique<COMRADBF>();
             b.oComRa->Cria(&b, folder, examiner, OSISPON.get());
         }},
        {"oConCrit",
         [&] {
             if (!p.lConCrit) return;
             b.oConCrit = std::make_unique<CONCRITDBF>();
             b.oConCrit->Cria(&b, folder, examiner);
         }},
        {"oConGer",
         [&] {
             b.oConGer = std::make_unique<CONGERDBF>();
             b.oConGer->Cria(&b, folder, examiner, p.lIniConGer);
         }},
        {"oIntros",
         [&] {
             b.oIntros = std::make_unique<INTROSDBF>();
             b.oIntros->Cria(&b, folder, examiner);
         }},
        {"oPonEx",
         [&] {
             b.oPonEx = std::make_unique<PONEXDBF>();
             b.oPonEx->Cria(&b, folder, examiner, OSISPON.get());
         }},
        {"oPonItem",
         [&] {
             b.oPonItem = std::make_unique<PONITEMDBF>();
             b.oPonItem->Cria(&b, folder, examiner, OSISPON.get());
         }},
        {"oLocais",
         [&] {
             b.oLocais = std::make_unique<LOCAISDBF>();
             b.oLocais->Cria(&b, folder, examiner);
         }},
        {"oCargos",
         [&] {
             b.oCargos = std::make_unique<CARGOSDBF>();
             b.oCargos->Cria(&b, folder, examiner);
         }},
        {"oPonVer",
         [&] {
             auto points = std::make_unique<PONVERDBF>();
             points->Cria(&b, folder, examiner);
             b.oPonVer = std::move(points);
         }},
        {"oAEX", [&] { questionario(p.cArqAEX, b.oAEXperg, b.oAEXresp); }},
        {"oARG", [&] { questionario(p.cArqARG, b.oARGperg, b.oARGresp); }},
        {"oASR", [&] { questionario(p.cArqASR, b.oASRperg, b.oASRresp); }},
        {"oAP", [&] { questionario(p.cArqAP, b.oAPperg, b.oAPresp); }},
        {"oPosJan",
         [&] {
             b.oPosJan = std::make_unique<CONFIGDBF>();
             b.oPosJan->Cria("PosJan", folder, 20, 25);
         }},
        {"oPosBrw",
         [&] {
             b.oPosBrw = std::make_unique<CONFIGDBF>();
             b.oPosBrw->Cria("PosBrw", folder, 20, 0);
         }},
    };
    for (const Passo& s : passos)
        s.cria();
}

} // namespace

namespace {

// What the index files and tables tell while an evaluation opens (after a stop of the machine,
// every index its last session was writing is built again, every table checked): kept, and
// told together, one message for what was mended and one for what was found damaged, once the
// tables are open.
class RelatosReunidos {
public:
    RelatosReunidos()
        : anterior_(table::setIndexProblemReporter(
              [this](const std::string& message, table::IndexReport kind) {
                  (kind == table::IndexReport::Rebuilt ? refeitos_ : danos_).push_back(message);
              })) {}
    ~RelatosReunidos() { entrega(); }
    RelatosReunidos(const RelatosReunidos&) = delete;
    RelatosReunidos& operator=(const RelatosReunidos&) = delete;

    void entrega() {
        if (entregue_) return;
        entregue_ = true;
        table::setIndexProblemReporter(std::move(anterior_));
        const auto junta = [](const std::vector<std::string>& texts) {
            std::string all;
            for (const std::string& t : texts)
                all += (all.empty() ? "" : "\r") + t;
            return all;
        };
        if (!refeitos_.empty())
            table::reportIndexProblem(junta(refeitos_), table::IndexReport::Rebuilt);
        if (!danos_.empty()) table::reportIndexProblem(junta(danos_));
    }

private:
    table::IndexProblemReporter anterior_;
    std::vector<std::string> refeitos_, danos_;
    bool entregue_ = false;
};

} // namespace

bool ABREDIR(const std::string& folder, int examiner, int role, bool forceIntegrity) {
    if (OBASESIS) return false; // one evaluation at a time: callers close first
    RelatosReunidos relatos;
    JANELA* wait = SWJANAGUARDE(OJANPRI, "Preparando tabelas de dados da avaliação..."_w, 2);
    EstadoAnterior before;
    CDIRDADOS = folder;
    NEXSIS = examiner;
    NCARGOSIS = role;
    OBASESIS = new BASEVORLANE;
    OBASESIS->Cria();
    BASEVORLANE& b = *OBASESIS;

    std::optional<SHAREDDBF::Serie> serieExam;
    // The mark of the evaluation in use, once this opening has set it: taken back by a failure
    // (unless the last use had left it, which is still to be checked).
    bool marcou = false;
    bool emUsoAntes = false;
    auto falha = [&](const std::string& why) {
        if (wait) wait->lFim();
        serieExam.reset();
        if (marcou) b.oCtrl->DesmarcaUso(!emUsoAntes && sozinho(marcador()));
        b.Fim();
        limpaGlobais();
        if (config() && before.ultDir) config()->NovoValor("UltDirDados", *before.ultDir);
        soltaMarcador();
        APARENCIA();
        ERRO("Não foi possível abrir a avaliação da pasta "_w + folder + "." + "\r" + why);
        return false;
    };

    const int marker = abreMarcador(folder);
    if (marker < 0) return falha("A pasta não pode ser gravada."_w);

    // The control table's first burst: what the last use left (the date of the last integrity
    // pass, the mark in use), the log-in, and the mark of this use, which reaches the disk in
    // a flush of its own before the opening changes anything else: a power cut from then on
    // finds the mark, and the next opening checks the evaluation.
    b.oCtrl = std::make_unique<CTRLDBF>();
    int type = 0;
    bool due = false, trocaId = false, entrou = false;
    auto entra = [&](bool alone) {
        b.oCtrl->Cria(folder);
        // Alone, its index is checked (and built again when it does not find every key) before
        // it is read: a key that a damaged index lost would hide the mark, and the integrity
        // pass never rebuilds this table.
        if (alone) b.oCtrl->lConfereIndice();
        CONFIGDBF::Rajada rajada(b.oCtrl.get());
        due = b.oCtrl->uValor("DTINTEG", Date()).date() != table::today();
        emUsoAntes = b.oCtrl->lEmUso();
        entrou = b.oCtrl->LogIn(examiner, role);
        trocaId = entrou && LDEBUG() && LEXIBESEGREDOS() && !CIDCANDORIG.empty() &&
                  semBrancos(CDECRIPTO(b.oCtrl->uValor("IDCAND", "").text())) == CIDCANDORIG;
        if (trocaId) b.oCtrl->NovoValor("IDCAND", CCRIPTO(CIDCANDDEST));
        type = static_cast<int>(b.oCtrl->uValor("TIPOAVAL", 0).number());
        marcou = entrou && b.oCtrl->MarcaUso(alone);
        entrou = rajada.fim() && marcou;
        // Outside a durable action the commit flushed the files and answered; inside a caller's
        // (a receipt of data reopening the evaluation) they are flushed now all the same, and
        // the action's end answers.
        if (entrou && table::DurableAction::underWay()) b.oCtrl->lNoDisco();
    };
    // Alone on the folder, the copies that rebuilds killed midway left behind go, and the control
    // table is read and marked before another copy can open the folder. What its index files
    // call for telling is told with the opening's other reports, once the folder is free.
    const bool alone = sozinho(marker, [&] {
        limpaSobrasEnxuga(folder);
        entra(true);
    });
    marcador() = marker;
    if (!alone) {
        ::flock(marker, LOCK_SH);
        entra(false);
    }
    if (!entrou) return falha("A tabela de controle da avaliação não pode ser gravada."_w);
    if (trocaId) INFORMACAO("ID de Candidata " + CIDCANDORIG + " trocado por " + CIDCANDDEST);

    // One action: the stamps of the opening reach the disk together, before it answers.
    table::DurableAction acao;
    if (config()) {
        // The folder used before read and the new one written in one opening of the settings.
        CONFIGDBF::Rajada rajada(config());
        before.ultDir = config()->uValor("UltDirDados", "").text();
        config()->NovoValor("UltDirDados", folder);
    }
    // The tables are opened one after another: one listing of each folder tells them all
    // whether a rebuild left a staged pair.
    const SHAREDDBF::VistaPastas vista;
    auto parms = std::make_unique<PARMSISTEMA>();
    parms->Cria(type);
    OPARMSIS = std::move(parms);
    const PARMSISTEMA& p = *OPARMSIS;

    criaTabelas(b, folder, examiner, p);
    if (b.oExam) {
        // The examiners' table opened once for the check and the pieces of work of the
        // opening below (unless an integrity pass comes between).
        serieExam.emplace(*b.oExam);
        const int examArea = b.oExam->nAbreTrabalho();
        if (examArea == 0) return falha("A tabela de " + p.cNomeEX + "s não pode ser aberta."_w);
        b.oExam->FechaTrabalho(examArea);
    }

    if (wait) wait->lFim();
    wait = nullptr;
    APARENCIA();
    relatos.entrega();

    // The checks below, and when they call for nothing that may show a message (no integrity
    // pass, the first data made already) the start of the session's times, in one opening of
    // the control table.
    std::optional<CONFIGDBF::Rajada> rajada(std::in_place, b.oCtrl.get());
    const bool emUso = alone && !due && !forceIntegrity && emUsoAntes;
    // Both closed before an integrity pass, which wants every table exclusively, and before
    // the first data is made, which may show messages.
    if (due || forceIntegrity || emUso || (b.oCtrl->nInicDados() & 4) == 0) {
        rajada.reset();
        serieExam.reset();
    }
    if (due || forceIntegrity) {
        if (entradas().INTEGRIDADE) entradas().INTEGRIDADE(false);
    } else if (emUso) {
        ALERTA("A última sessão de uso desta avaliação terminou anormalmente."_w + "\r\r" +
               "Uma verificação de integridade de dados será feita a seguir para garantir a "_w
               "consistência do conteúdo da avaliação."_w);
        if (entradas().INTEGRIDADE) entradas().INTEGRIDADE(false);
    }
    if (!OBASESIS) return false; // the integrity pass gave up on the evaluation
    if (b.oExam) b.oExam->IniSegsOn();
    INICDADOS(4);
    // The protection of the initials stored in the same opening of the control table; its
    // message, when it changed, after the opening is closed.
    const int protecao = ATZPROTINIEXDADOS(std::nullopt);
    rajada.reset();
    serieExam.reset();
    LATVOBSOLETA(-2);
    AVISOPROTINIEX(protecao, role);
    if (!acao.finish()) {
        LFECHADIR(false);
        ERRO("Não foi possível abrir a avaliação da pasta "_w + folder + "." + "\r" +
             "A tabela de controle da avaliação não pode ser gravada."_w);
        return false;
    }
    // What the examiner typed and the end of his last session could not store where it
    // belongs is shown to him once.
    OFERECETEXTOSGUARDADOS();
    return true;
}

bool LFECHADIR(bool withLogout) {
    if (!OBASESIS) return true;
    // A form still drawing its pages reads the evaluation's tables.
    if (entradas().podeFecharAvaliacao && !entradas().podeFecharAvaliacao()) return false;
    if (OJANPRI && !OJANPRI->lFimJanelas()) return false;
    // The forms' options dialogs would print from whatever evaluation is open next.
    if (entradas().fechaDialogosImpressao && !entradas().fechaDialogosImpressao()) return false;
    if (withLogout && !LATZOFFLINE(true)) return false;
    FECHADADOS();
    APARENCIA();
    return true;
}

void FECHADADOS() {
    if (!OBASESIS) return;
    BASEVORLANE& b = *OBASESIS;
    // One action: the closing's stamps reach the disk together, and the mark of the evaluation
    // in use goes last, in a flush of its own once everything else is on the disk. A flush that
    // fails leaves nothing to refuse: the mark then stays, and the next opening checks the
    // evaluation.
    table::DurableAction acao;
    if (b.oExam) {
        double on = 0;
        b.oExam->AtzSegsOnOff(on);
    }
    std::unique_ptr<CTRLDBF> ctrl = std::move(b.oCtrl);
    if (ctrl) ctrl->AtzAcesso();
    b.Fim();
    // Another live copy still working on the evaluation keeps it marked as in use.
    if (ctrl && table::flushNotedFiles()) ctrl->DesmarcaUso(sozinho(marcador()));
    acao.finish();
    if (ctrl) ctrl->Fim();
    limpaGlobais();
    soltaMarcador();
}

bool CRIAREGISTRO(const std::string& folder, int examiner, int role) {
    if (OBASESIS) return false;
    CDIRDADOS = folder;
    NEXSIS = examiner;
    NCARGOSIS = role;
    OBASESIS = new BASEVORLANE;
    OBASESIS->Cria();
    BASEVORLANE& b = *OBASESIS;
    b.oCtrl = std::make_unique<CTRLDBF>();
    b.oCtrl->Cria(folder);
    const int type = static_cast<int>(b.oCtrl->uValor("TIPOAVAL", 0).number());
    auto parms = std::make_unique<PARMSISTEMA>();
    parms->Cria(type);
    OPARMSIS = std::move(parms);
    criaTabelas(b, folder, examiner, *OPARMSIS);
    const int examArea = b.oExam ? b.oExam->nAbre() : 0;
    if (examArea == 0 || type == 0) {
        FIMREGISTRO();
        return false;
    }
    b.oExam->lFecha(examArea);
    return true;
}

void FIMREGISTRO() {
    if (OBASESIS) OBASESIS->Fim();
    limpaGlobais();
}

bool LOUTRACOPIAUSA(const std::string& folder) {
    if (LMESMAPASTA(folder, CDIRDADOS) && marcador() >= 0) return !sozinho(marcador());
    const int fd = abreMarcador(folder);
    if (fd < 0) return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return busy;
}

void EXCLUIDIR() {
    if (LATVOBSOLETA(630) || !OBASESIS) return;
    if (OJANPRI && OJANPRI->nJanelas() > 0) {
        INFORMACAO("Feche as janelas abertas antes de acionar a exclusão de avaliação."_w);
        return;
    }
    const std::string folder = CDIRDADOS;
    if (LOUTRACOPIAUSA(folder)) {
        ALERTA("A avaliação da pasta "_w + folder + " está aberta em outra cópia do "_w +
               UINFOAPP(1) + " e não pode ser excluída agora."_w);
        return;
    }
    if (!LCONFIRMACAO(
            "A avaliação em uso será excluída e, a menos que você já tenha uma cópia de "_w
            "segurança da mesma, seus dados não poderão mais ser recuperados."_w +
                "\r\r" + "Tem certeza de que deseja excluir DEFINITIVAMENTE esta avaliação?"_w,
            9, true))
        return;
    if (!LFECHADIR(false)) return;
    if (LOUTRACOPIAUSA(folder)) {
        ALERTA("A avaliação da pasta "_w + folder + " está aberta em outra cópia do "_w +
               UINFOAPP(1) + " e não pode ser excluída agora."_w);
        return;
    }
    if (!apagaPasta(folder))
        ALERTA("Não foi possível excluir todos os arquivos da pasta "_w + folder + ".");
}

void INICDADOS(int wanted) {
    if (!OBASESIS || !OBASESIS->oCtrl) return;
    BASEVORLANE& b = *OBASESIS;
    int flags = b.oCtrl->nInicDados();
    if ((wanted & 4) && !(flags & 4)) {
        const int owner = static_cast<int>(b.oCtrl->uValor("NUMEX", 0).number());
        if (b.oPonEx) b.oPonEx->lChkRegsEx(NCANDSIS, owner);
        CHKREGSBASICOS();
        flags |= 4;
        b.oCtrl->nInicDados(flags);
    }
    if ((wanted & 2) && b.oCrit && b.oCrit->lUsaPlano(2) && b.oPonVer) {
        if (PVSPADRAO(!(flags & 2)) < 0) return;
        flags = b.oCtrl->nInicDados() | 2;
        b.oCtrl->nInicDados(flags);
    }
}

int PVSPADRAO(bool first) {
    if (!OBASESIS || !OBASESIS->oCrit || !OBASESIS->oPonVer || !OPARMSIS) return -1;
    BASEVORLANE& b = *OBASESIS;
    CRITDBF& crit = *b.oCrit;
    const std::string topics = crit.cNomeNivel(2, -3, true, true, false);
    const std::string ra = OPARMSIS->cIniRA;
    std::string question =
        "Com o objetivo de assegurar que todos "_w + topics + " sejam comentados no " + ra +
        " final, o " + UINFOAPP(1) +
        " pode criar automaticamente Pontos de Verificação padrão para todos "_w + topics +
        " que ainda não possuem comentários."_w + "\r\r";
    if (first)
        question += "Recomenda-se deixar o sistema criar esses PVs padrão somente quando o "_w +
                    ra + " preliminar estiver pronto para a produção de PVs convencionais."_w +
                    "\r\r" + "Deseja que o sistema crie PVs padrão agora?"_w;
    else
        question +=
            "A criação desses PVs padrão já foi feita anteriormente."_w + "\r" +
            "Deseja que o sistema verifique se é pertinente criar outros PVs padrão agora?"_w;
    if (!LCONFIRMACAO(question)) return -1;

    const std::vector<std::string> codes = crit.acCodCrit(2, -3);
    const std::string level = crit.cNomeNivel(2, -3, false);
    // The topics that already have a team-report comment.
    std::set<std::string> commented;
    if (b.oComRa) {
        dados::AreaPropria c(*b.oComRa, 6);
        if (!c.ok()) return -1;
        for (c->goTop(); !c->eof(); c->skip())
            commented.insert(semBrancos(dados::cCampo(*c, "CODCRIT")));
    }
    dados::AreaPropria pv(*b.oPonVer, 1);
    if (!pv.ok()) return -1;
    // The standard points (examiner -1) hold one topic each; a later run goes on numbering after
    // the highest of them, so that no two share a code.
    const std::string standardKey = dados::cStrN(-1, 5);
    auto lePadroes = [&pv, &standardKey](std::set<std::string>& topicsDone) {
        int highest = 0;
        topicsDone.clear();
        for (dados::lBusca(*pv, standardKey, true);
             !pv->eof() && static_cast<int>(dados::nCampo(*pv, "NUMEX")) == -1; pv->skip()) {
            topicsDone.insert(semBrancos(dados::cCampo(*pv, "CODCRIT")));
            const std::string code = semBrancos(dados::cCampo(*pv, "CODPV"));
            if (code.size() == 3 && std::all_of(code.begin(), code.end(),
                                                [](char ch) { return ch >= '0' && ch <= '9'; }))
                highest = std::max(highest, std::stoi(code));
        }
        return highest;
    };
    std::set<std::string> standard;
    lePadroes(standard);
    int added = 0;
    long last = 0;
    bool exhausted = false;
    for (const std::string& code : codes) {
        if (exhausted) break;
        if (commented.count(code) || standard.count(code)) continue;
        std::string pvCode;
        const long record = dados::nNovoRegistroSeFalta(
            *b.oPonVer, *pv,
            [&] {
                // Asked again under the append lock: another copy may have added it meanwhile.
                const int highest = lePadroes(standard);
                if (standard.count(code)) return false;
                if (highest >= 999) {
                    exhausted = true;
                    return false;
                }
                pvCode = CZEROSESQ(highest + 1, 3);
                return true;
            },
            [&](table::WorkArea& w) {
                bool ok = w.fieldPut("NUMCAND", -1);
                ok = w.fieldPut("NUMEX", -1) && ok;
                ok = w.fieldPut("CODPV", pvCode) && ok;
                ok = w.fieldPut("CODGRUPOPV", "001" + pvCode) && ok;
                ok = w.fieldPut("PADRAO", true) && ok;
                ok = w.fieldPut("NUMCODRA", std::string()) && ok;
                ok = w.fieldPut("CODCRIT", code) && ok;
                ok = w.fieldPut("PLANO", 2) && ok;
                ok = w.fieldPut("PFOM", 0) && ok;
                ok = dados::GravaCripto(w, "TEXTO", level + ": " + crit.cTextoCrit(code)) && ok;
                ok = dados::GravaCripto(w, "LOCAL", "") && ok;
                ok = dados::GravaCripto(w, "CARGO", "") && ok;
                ok = dados::GravaCripto(w, "CONTATO", "") && ok;
                ok = w.fieldPut("SIT", 0) && ok;
                ok = w.fieldPut("DHATZ", std::string("20050101000000")) && ok;
                return ok;
            });
        if (record > 0) {
            ++added;
            last = record;
            standard.insert(code);
        } else if (record == 0) {
            break; // the table refused the append: what was added stays, the rest waits
        }
    }
    if (added > 0) {
        pv->goTo(last);
        b.oPonVer->NotificaAtz(pv.numero(), last, 1);
    }
    INFORMACAO("O Vorlane inseriu "_w + std::to_string(added) +
               " PVs padrão de Conformidade em sua avaliação."_w);
    return added;
}

void FORCAREORG(const std::string& base) {
    std::error_code ec;
    for (fs::directory_iterator it(toPath(base), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_directory(e2)) continue;
        if (upper(fromPath(it->path().filename())).rfind("DADOS", 0) != 0) continue;
        const std::string folder = fromPath(it->path());
        if (!LEHDDVORLANE(folder)) continue;
        {
            CTRLDBF ctrl;
            ctrl.Cria(folder);
            ctrl.NovoValor("DTINTEG", Date());
            ctrl.Fim();
        }
        for (fs::directory_iterator f(it->path(), e2), fend; !e2 && f != fend; f.increment(e2))
            if (upper(fromPath(f->path().extension())) == ".NTX") {
                std::error_code e3;
                fs::remove(f->path(), e3);
            }
    }
}

// --- working time -------------------------------------------------------------------------------

std::string CSEGSPARAHHHMM(double seconds) {
    long long total = seconds < 0 ? 0 : static_cast<long long>(seconds);
    long long hours = total / 3600;
    long long minutes = (total % 3600) / 60;
    if (hours > 999) {
        hours = 999;
        minutes = 59;
    }
    return CZEROSESQ(hours, 3) + ":" + CZEROSESQ(minutes, 2);
}

bool LLEHHHMM(const std::string& text, double& seconds, bool& empty) {
    empty = std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (empty) return true;
    const std::size_t colon = text.find(':');
    const std::string h = semBrancos(text.substr(0, colon));
    const std::string m =
        colon == std::string::npos ? std::string() : semBrancos(text.substr(colon + 1));
    auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 3 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(h) || !digits(m)) return false;
    const int hours = std::stoi(h);
    const int minutes = std::stoi(m);
    if (hours < 0 || hours > 999 || minutes < 0 || minutes > 59) return false;
    seconds = hours * 3600.0 + minutes * 60.0;
    return true;
}

} // namespace vorlap

namespace vorlap {

using dados::semBrancos;

void instalaAvaliacoes() {
    Entradas& e = entradas();
    e.SELDIR = [](bool isNew) { SELDIR(isNew); };
    e.LFECHADIR = [](bool withLogout) { return LFECHADIR(withLogout); };
    e.EXCLUIDIR = [] { EXCLUIDIR(); };
    e.LATZOFFLINE = [](bool logout) { LATZOFFLINE(logout); };
    e.FORCAREORG = [](const std::string& base) { FORCAREORG(base); };
    e.INTEGRIDADE = [](bool comMensagens) { INTEGRIDADE(comMensagens); };
}

} // namespace vorlap
