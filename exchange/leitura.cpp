/*
 * Reads a received data file into a temporary folder and vets it before any routine uses it.
 * LEDISCO asks LCRIABASETEMP for a file, which lets the examiner choose one, unpacks it through
 * LVORUNCIP and runs verificaPastaRecebida; a refused folder is deleted and the choice is offered
 * again. A folder that passes goes to the restore or to the merge, and is deleted afterwards.
 * AreaLeitura gives each table read its own work area and gives the caller's area back on leaving.
 * The last folder chosen is kept in the configuration under "UltDirLeitura".
 */
#include "exchange/leitura.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "exchange/conteudo.h"
#include "exchange/restauracao.h"
#include "exchange/servicos.h"
#include "platform/table/workarea.h"
#include "support/archive/archive.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/ui/filedialog.h"
#include "support/valuetext.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <sys/statvfs.h>

namespace vorlap {

namespace {

const char CR = '\r';
// The update log is refused as inconsistent when its size is over 64 KiB.
constexpr std::uint64_t kMaxLogAtz = 64 * 1024;

std::string titulo() {
    return UINFOAPP(1);
}

// The text after the last dot, upper-cased: "notas.dbf" and "a.b.Dbf" both give "DBF"; a name with
// no dot gives "".
std::string extensao(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : CMAIUSCULAS(name.substr(dot + 1));
}

// The entries that a reading unpacks: tables, memo files and the update log.
bool entradaCopiada(const std::string& name) {
    // The update log is matched by its whole name, ignoring case, because it is not picked out by
    // an extension.
    const std::string ext = extensao(name);
    return ext == "DBF" || ext == "DBT" || CMAIUSCULAS(name) == CMAIUSCULAS(kNomeLogAtz);
}

// Bytes free for an unprivileged writer (available blocks times fragment size). A failed query
// gives 0, so any unpacking that would write bytes is refused.
std::uint64_t espacoLivre(const std::string& folder) {
    struct statvfs s;
    if (::statvfs(nativePath(folder).c_str(), &s) != 0) return 0;
    return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

// Length between min and max, and ASCII digits only: with 1 and 5, "00042" passes, while "",
// "123456" and "42a" fail.
bool apenasDigitos(const std::string& text, std::size_t min, std::size_t max) {
    if (text.size() < min || text.size() > max) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string msgNaoEsperado(const std::string& file) {
    return "O arquivo " + file +
           " não contém os dados esperados. Ele não parece ter sido "
           "gerado pelo "_w +
           titulo() + ".";
}

std::string msgOutroAno() {
    return "O arquivo fornecido foi gerado por um "_w + titulo() + " de outro ano." + CR +
           "Os dados nele contidos não podem ser utilizados."_w;
}

// Without the service, the tables wanted are CONTROLE and EXAM. The update log is always required.
// The result is comma-joined, e.g. "EXAM, " followed by the log's name, and "" when nothing is
// missing.
std::string tabelasAusentes(const std::string& folder, int type) {
    std::vector<std::string> wanted;
    const auto& f = servicosIntercambio().tabelasDaAbertura;
    if (f)
        wanted = f(type);
    else
        wanted = {"CONTROLE", "EXAM"};
    std::string missing;
    for (const std::string& name : wanted)
        if (!LEHARQ(CCONCATDIR(folder, name + ".DBF")))
            missing += (missing.empty() ? "" : ", ") + name;
    if (!LEHARQ(CCONCATDIR(folder, kNomeLogAtz)))
        missing += (missing.empty() ? "" : ", ") + std::string(kNomeLogAtz);
    return missing;
}

// The tables of the folder that cannot be read whole (header, every field of every record,
// every memo), by name without extension.
std::string tabelasDanificadas(const std::string& folder) {
    std::string damaged;
    for (const ArquivoDados& f : listaArquivosAvaliacao(folder, {})) {
        // Only ".DBF" entries are opened; the last four characters are cut, so "NOTAS.DBF" is
        // listed as "NOTAS".
        if (extensao(f.nome) != "DBF" || tabelaAbreLimpa(f.origem)) continue;
        damaged += (damaged.empty() ? "" : ", ") + f.nome.substr(0, f.nome.size() - 4);
    }
    return damaged;
}

} // namespace

// The caller's selected area is taken before the lowest free area is selected, so every opening
// through this object lands in its own area.
AreaLeitura::AreaLeitura() : saved_(table::selectedArea()) {
    number_ = table::lowestFreeArea();
    table::selectArea(number_);
}

// Closes this object's area before selecting the caller's area again, so the caller's area is
// never closed here.
AreaLeitura::~AreaLeitura() {
    table::closeArea(number_);
    table::selectArea(saved_);
}

// The counter gives each opening in the run a new alias ("RECEBIDA1", "RECEBIDA2", ...). With
// `sozinha`, the exclusive opening is tried first and the shared one only if it fails.
bool AreaLeitura::abre(const std::string& path, bool sozinha) {
    static int sequence = 0;
    const std::string alias = "RECEBIDA" + std::to_string(++sequence);
    return (sozinha && table::useTable(path, alias, true, true)) ||
           table::useTable(path, alias, false, true);
}

table::WorkArea* AreaLeitura::area() const {
    return table::area(number_);
}

// 26.5 gives "26.50"; the number is rounded to two decimals.
std::string textoVersao(double version) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", version);
    return text;
}

std::string tituloLeitura(int purpose) {
    // Without system parameters, the titles are built from default-constructed ones.
    const PARMSISTEMA neutros;
    const PARMSISTEMA& p = OPARMSIS ? *OPARMSIS : neutros;
    switch (purpose) {
    case 1000:
        return "Restauração de cópia de segurança"_w;
    case 1010:
        return "Recebimento de dados " + p.cIniREX;
    case 1020:
        return "Recebimento de dados " + p.cIniREX + " depurados";
    case 1040:
        return "Recebimento de dados " + p.cIniRA;
    case 1050:
    case 1060:
        return "Integração de dados do consenso"_w;
    case 1070:
    case 1080:
        return "Recebimento de PVs/OVs de outro " + p.cNomeEX;
    case 1090:
        return "Recebimento de avaliação completa"_w;
    case 1091:
        return "Integração de dados de Avaliação de Desempenho dos "_w +
               traduzToken("Examinadores");
    // "" makes LEDISCO stop before any file is chosen.
    default:
        return {};
    }
}

std::string mensagemDescompactacao(int code) {
    switch (code) {
    case 1:
        return "O " + titulo() +
               " não conseguiu obter memória suficiente para descompactar os dados do arquivo "
               "fornecido."_w;
    case 2:
        return "Ocorreu um erro durante a leitura do arquivo fornecido."_w;
    case 3:
        return "Ocorreu um erro durante a gravação dos dados extraídos do arquivo fornecido. "
               "Verifique se há espaço livre suficiente em seu disco rígido ou se há alguma "
               "restrição que possa impedir o "_w +
               titulo() + " de gravar novos arquivos nesse disco.";
    case 4:
    // Codes 4 and 5 share one message; 0 and any other code give "", which LVORUNCIP's refusal
    // shows as no alert.
    case 5:
        return "Os dados do arquivo fornecido estão inconsistentes, não é possível recuperá-los."_w;
    default:
        return {};
    }
}

bool LEHDDVORLANE(const std::string& folder) {
    return LEHARQ(CCONCATDIR(folder, "CONTROLE.DBF")) && LEHARQ(CCONCATDIR(folder, "EXAM.DBF"));
}

bool tabelaAbreLimpa(const std::string& tablePath) {
    AreaLeitura leitura;
    if (!leitura.abre(tablePath, true)) return false;
    table::WorkArea* a = leitura.area();
    // A header that counts records the file does not hold whole: a damaged file.
    if (!a || a->cutShort()) return false;
    const long count = a->recCount();
    // Every field of every record is read; the first record or field that fails gives false.
    for (long r = 1; r <= count; ++r) {
        if (!a->goTo(r)) return false;
        for (int pos = 1; pos <= a->fieldCount(); ++pos)
            if (!a->read(pos)) return false;
    }
    return true;
}

bool leValoresArquivo(const std::string& folder, ValoresArquivo& v) {
    AreaLeitura leitura;
    if (!leitura.abre(CCONCATDIR(folder, "CONTROLE.DBF"))) return false;
    table::WorkArea* a = leitura.area();
    const int keyPos = a ? a->fieldPos("PARAMETRO") : 0;
    const int valuePos = a ? a->fieldPos("VALOR") : 0;
    // On any false return, `v` is left as the caller gave it; it is reset only once both fields
    // are found.
    if (!keyPos || !valuePos) return false;
    v = ValoresArquivo{};
    bool protectionGiven = false;
    // Keys compared as the control table looks them up: cut or padded to its key width, so a
    // key longer than the width ("ProtegeIniExSeNec") is found where it was stored cut short.
    const int keyWidth = a->structure()[static_cast<std::size_t>(keyPos - 1)].width;
    auto is = [keyWidth](const std::string& stored, std::string_view name) {
        return stored == cChaveConfig(name, keyWidth);
    };
    for (bool more = a->goTop(); more && !a->eof(); more = a->skip()) {
        // The stored key goes through the same cut or padding as the names, so both sides have the
        // same width.
        const std::string key = cChaveConfig(a->fieldGet(keyPos).text(), keyWidth);
        // CR/LF are trimmed before the text is evaluated, so a value stored with a line end still
        // evaluates.
        const Value value = UVALOREXP(CTRIMCRLF(a->fieldGet(valuePos).text()));
        if (is(key, "NUMEX"))
            v.remetente = value.isNumber() ? static_cast<int>(value.number()) : -1;
        else if (is(key, "TIPOAVAL"))
            v.tipoAval = value.isNumber() ? static_cast<int>(value.number()) : -1;
        else if (is(key, "IDCAND"))
            v.idCand = value.isText() ? CDECRIPTO(value.text()) : std::string("???");
        else if (is(key, "NOMECAND"))
            v.nomeCand = CTRIMCRLF(CDECRIPTO(value.text()));
        else if (is(key, "CARGO"))
            v.cargo = value.number() == 2 ? 2 : 1;
        else if (is(key, "DHCRIA"))
            v.dhCria = value.text();
        else if (is(key, "DHACESSO"))
            v.dhAcesso = value.text();
        else if (is(key, "VERSAO"))
            v.versao = value.isNumber() ? value.number() : 0;
        else if (is(key, "ProtegeIniExSeNec")) {
            v.protegeIniEx = value.logical();
            protectionGiven = true;
        }
    }
    // Only when the file stored no protection flag is the default of its evaluation type used, and
    // only for types 4001–4004.
    if (!protectionGiven && v.tipoAval >= 4001 && v.tipoAval <= 4004) {
        PARMSISTEMA p;
        p.Cria(v.tipoAval);
        v.protegeIniEx = p.lProtegeIniEx;
    }
    return true;
}

bool LVORUNCIP(const std::string& file, const std::string& folder) {
    if (!CIP32_EHCIP(file)) {
        ALERTA("O arquivo fornecido não foi gerado pelo "_w + titulo() + " ou está corrompido."_w);
        return false;
    }
    // Alerts with the code's message and gives false; a code with no message gives false without
    // an alert.
    auto refuse = [](int code) {
        const std::string text = mensagemDescompactacao(code);
        if (!text.empty()) ALERTA(text);
        return false;
    };
    // Every entry is checked before anything is written.
    std::vector<CipEntryInfo> entries;
    const CipResult listed = CipListEntries(file, entries);
    if (listed != kCipOk) return refuse(listed);
    std::set<std::string> names;
    std::uint64_t total = 0;
    for (const CipEntryInfo& e : entries) {
        // Names are compared upper-cased, so "a.dbf" next to "A.DBF" counts as a duplicate and as
        // damage.
        if (!CipSafeEntryName(e.name) || !names.insert(CMAIUSCULAS(e.name)).second)
            return refuse(kCipDamaged);
        // Only the entries that will be unpacked count towards the space needed.
        if (entradaCopiada(e.name)) total += e.size;
    }
    if (total > espacoLivre(folder)) return refuse(kCipWriteFailed);
    // Only tables, memo files and the update log are unpacked.
    for (const char* mask : {"*.DBF", "*.DBT", kNomeLogAtz}) {
        const CipResult r = CIP32_EXTRAI(file, folder, mask, false);
        // "No match" is accepted, e.g. for a file without memo files; a missing update log is
        // caught later by tabelasAusentes.
        if (r != kCipOk && r != kCipNoMatch) return refuse(r);
    }
    return true;
}

std::string verificaPastaRecebida(const std::string& file, const std::string& folder,
                                  ValoresArquivo& v) {
    if (!LEHDDVORLANE(folder)) return msgNaoEsperado(file);
    // The warning for a damaged file; the reasons are appended after it on a new line.
    const std::string inconsistent = mensagemDescompactacao(kCipDamaged);
    // The file's header tables are read first; a damaged one is named like any other.
    std::string header;
    for (const char* name : {"CONTROLE", "EXAM"})
        if (!tabelaAbreLimpa(CCONCATDIR(folder, std::string(name) + ".DBF")))
            header += (header.empty() ? "" : ", ") + std::string(name);
    if (!header.empty()) return inconsistent + CR + "Tabelas danificadas: " + header;
    if (!leValoresArquivo(folder, v)) return inconsistent;
    // No identifier that reaches a path, and nothing of another program, passes.
    if (!apenasDigitos(v.idCand, 1, 5) || v.remetente < 1 || v.remetente > 99999 ||
        v.tipoAval < 4001 || v.tipoAval > 4004)
        return msgNaoEsperado(file);
    const std::string missing = tabelasAusentes(folder, v.tipoAval);
    if (!missing.empty()) return inconsistent + CR + "Tabelas ausentes: " + missing;
    // Every table read whole now, before a restore closes the open evaluation.
    const std::string damaged = tabelasDanificadas(folder);
    if (!damaged.empty()) return inconsistent + CR + "Tabelas danificadas: " + damaged;
    const std::string log = CCONCATDIR(folder, kNomeLogAtz);
    // The log's listed size is read; its presence is already confirmed by tabelasAusentes.
    if (static_cast<std::uint64_t>(AADIR(log).at(1).at(2).number()) > kMaxLogAtz)
        return inconsistent;
    // The service takes over the log only after the log has passed the size limit.
    if (const auto& novo = servicosIntercambio().novoLogAtz) novo(folder);
    if (v.versao == 0)
        return "A versão do "_w + titulo() +
               " que gerou o arquivo fornecido não pôde ser "
               "determinada."_w +
               CR + "Os dados nele contidos não podem ser utilizados."_w;
    const double program = versaoSistema();
    // Only the integer part must match: file 26.50 with program 26.10 goes on, while 25.90 with
    // 26.10 is from another year.
    if (std::floor(v.versao) != std::floor(program)) return msgOutroAno();
    const auto& pode = servicosIntercambio().podeLerDados;
    // Without the service, a file is readable only if it is not newer: 26.30 with program 26.10 is
    // refused.
    const bool readable = pode ? pode(v.versao, v.tipoAval) : v.versao <= program;
    if (!readable)
        return "O arquivo fornecido foi gerado pela versão "_w + textoVersao(v.versao) + " do " +
               titulo() + ". " + "Esta versão ("_w + textoVersao(program) +
               ") não conseguirá ler corretamente os dados contidos no arquivo. "_w +
               "Atualize sua versão do "_w + titulo() + " para poder prosseguir.";
    return {};
}

bool LCRIABASETEMP(const std::string& title, std::string& tempFolder, ValoresArquivo* values) {
    // Cleared first, so a caller that gets false finds "".
    tempFolder.clear();
    // Repeats until the examiner cancels, or until a file unpacks and passes. Each refusal deletes
    // its temporary folder before the choice is offered again.
    for (;;) {
        std::string start = programFolder();
        if (OCONFIG) start = OCONFIG->uValor("UltDirLeitura", start).text();
        const std::string ext = extensaoDados();
        std::vector<FileFilter> filters{
            {"Avaliação do "_w + titulo() + " (*." + ext + ")", "*." + ext}};
        const std::string file = CSELARQ(0, title, start, filters, ext, true, false);
        if (file.empty()) return false;
        // The folder is remembered as soon as a file is chosen, even if the file is refused
        // afterwards.
        if (OCONFIG) OCONFIG->NovoValor("UltDirLeitura", CREMOVEARQ(file));
        if (!LEHARQ(file)) {
            ALERTA("O arquivo " + file + " não existe."_w);
            continue;
        }
        const std::string temp = CNOVODIRTEMP();
        // With no temporary folder, the choice ends with no alert.
        if (temp.empty()) return false;
        JANELA* wait = SWJANAGUARDE(nullptr, "Lendo " + file + " compactado...");
        const bool unpacked = LVORUNCIP(file, temp);
        if (wait) wait->Fim();
        if (!unpacked) {
            MATADIRTEMP(temp);
            continue;
        }
        ValoresArquivo v;
        const std::string refusal = verificaPastaRecebida(file, temp, v);
        if (!refusal.empty()) {
            MATADIRTEMP(temp);
            ALERTA(refusal);
            continue;
        }
        tempFolder = temp;
        if (values) *values = v;
        return true;
    }
}

void LEDISCO(int purpose, int role, int, std::function<void()> afterAction) {
    // A restore may start with windows open; every other purpose needs them closed.
    if (purpose != 1000 && nJanelasAbertas() > 0) {
        INFORMACAO("Feche as janelas abertas para poder acionar funções de leitura de dados."_w);
        return;
    }
    // Checked before the choice and again after it; when the second check stops the routine, the
    // temporary folder is still deleted.
    if (LATVOBSOLETA(purpose) || LATVOBSOLETA(1099)) return;
    const std::string title = tituloLeitura(purpose);
    if (title.empty()) return;
    // Only for restores, and only once, before the first file is chosen.
    if (purpose == 1000) RECUPERARESTAURACOES();
    for (;;) {
        std::string temp;
        ValoresArquivo v;
        if (!LCRIABASETEMP(title, temp, &v)) return;
        bool again = false;
        if (!LATVOBSOLETA(purpose) && !LATVOBSOLETA(1099)) {
            if (purpose == 1000) {
                // Only the restore can set `again`, so a merge runs once and returns.
                LEBKP(temp, v, role, again);
            } else {
                recebeDados(purpose, role, temp, v, afterAction);
            }
        }
        // Deleted whatever the routine did, before a new file may be chosen.
        MATADIRTEMP(temp);
        if (!again) return;
    }
}

} // namespace vorlap
