/*
 * Checks a received folder before a merge reads it. regras picks, by purpose code, the tables the
 * routine reads. motivoRecusaMescla first requires all of them to exist, then runs confereTabela
 * on each in that order and stops at the first refusal, naming that table in culprit.
 * confereTabela reads every field of every row and checks the live rows, and it sets the shared
 * senderFound flag when EXAM holds the sender. LCONFEREMESCLA runs the check against the open
 * evaluation's criteria and shows any refusal as a warning.
 */
#include "exchange/conferencia.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/leitura.h"
#include "platform/table/workarea.h"
#include "support/files.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/mensagens.h"

#include <cmath>
#include <set>
#include <vector>

namespace vorlap {

namespace {

// Separates the lines of the warning built in LCONFEREMESCLA.
const char CR = '\r';

// What a routine reads of one table of the file.
struct Regra {
    const char* tabela = nullptr;
    std::vector<const char*> campos{}; // fields read (all must exist)
    std::vector<const char*> chave{};  // NUMEX + a code: unique among the rows kept
    std::vector<const char*> percentuais{};
    std::vector<const char*> detalhes{}; // list literals or empty
    std::vector<const char*> carimbos{}; // empty or fourteen digits
    const char* criterio = nullptr;      // a code of the receiving criteria tree
    const char* refRA = nullptr;         // empty or five digits + three characters
};

// senderFound is set only while this rule is checked, matched by comparing its table-name pointer.
const Regra kExam{"EXAM",
                  {"NUMCAND", "NUMEX", "INIEX", "NOMEX", "TEL", "CIDADE", "EMAIL", "USAPONT",
                   "SEGSON", "SEGSOFF", "ITENS", "COR"},
                  {"NUMEX"}};
const Regra kComRex{"COMREX",
                    {"NUMCAND", "NUMEX", "CODREX", "CODCRIT", "TEXTO", "DHATZ"},
                    {"NUMEX", "CODREX"},
                    {},
                    {},
                    {"DHATZ"},
                    "CODCRIT"};
const Regra kPonEx{
    "PONEX",
    {"NUMCAND", "NUMEX", "CODCRIT", "PERC1", "DETPON1", "DHATZ1", "PERC2", "DETPON2", "DHATZ2"},
    {},
    {"PERC1", "PERC2"},
    {"DETPON1", "DETPON2"},
    {"DHATZ1", "DHATZ2"},
    "CODCRIT"};
const Regra kComDep{"COMDEP",
                    {"NUMCAND", "NUMEX", "CODREX", "CODCRIT", "TEXTO", "DHATZ"},
                    {"NUMEX", "CODREX"},
                    {},
                    {},
                    {"DHATZ"},
                    "CODCRIT"};
const Regra kPonItem{"PONITEM",
                     {"NUMCAND", "CODCRIT", "PERCC1", "DETPONC1", "DHATZ1", "PERCC2", "DETPONC2",
                      "DHATZ2", "DISCU1", "DISCU2"},
                     {},
                     {"PERCC1", "PERCC2"},
                     {"DETPONC1", "DETPONC2"},
                     {"DHATZ1", "DHATZ2"},
                     "CODCRIT"};
const Regra kComRa{
    "COMRA",
    {"NUMCAND", "NUMEX", "CODRA", "CODGRUPORA", "CODGRUPOPV", "CODCRIT", "TEXTO", "DHATZ"},
    {"NUMEX", "CODRA"},
    {},
    {},
    {"DHATZ"},
    "CODCRIT"};
// PONVER has no criterion code to check; its NUMCODRA is checked instead as a reference to a
// team-report comment.
const Regra kPonVer{
    "PONVER",
    {"NUMCAND", "NUMEX", "CODPV", "CODGRUPOPV", "NUMCODRA", "SIT", "DHATZ", "CODCRIT", "TEXTO"},
    {"NUMEX", "CODPV"},
    {},
    {},
    {"DHATZ"},
    nullptr,
    "NUMCODRA"};
const Regra kConCrit{
    "CONCRIT", {"NUMCAND", "NUMEX", "CODCRIT", "TEXTO", "BKPTEXTO", "DHATZ"}, {}, {}, {}, {"DHATZ"},
    "CODCRIT"};
// Rules with no fields only require the table to exist and open and every row to be readable;
// nothing else is checked on their rows.
const Regra kConGer{"CONGER", {}};
const Regra kIntros{"INTROS", {}};
const Regra kLocais{"LOCAIS", {}};
const Regra kCargos{"CARGOS", {}};
const Regra kNaexResp{
    "NAEX-RESP", {"NUMCAND", "NUMEX", "CODQ", "OPCAO", "PERC", "TEXTO"}, {}, {"PERC"}};

// For example, purpose 1040 with conclusions on gives EXAM, COMRA, PONVER, CONGER and CONCRIT; an
// unlisted purpose gives EXAM alone.
std::vector<const Regra*> regras(int purpose) {
    const bool conclusions = OPARMSIS && OPARMSIS->lConCrit;
    std::vector<const Regra*> out;
    switch (purpose) {
    case 1010:
        out = {&kExam, &kComRex, &kPonEx};
        break;
    case 1020:
        out = {&kExam, &kComDep};
        break;
    case 1050:
    case 1060:
        out = {&kExam, &kPonItem};
        break;
    case 1091:
        out = {&kExam, &kNaexResp};
        break;
    case 1040:
        out = {&kExam, &kComRa, &kPonVer, &kConGer};
        break;
    case 1070:
    case 1080:
        out = {&kExam, &kComRa, &kPonVer, &kLocais, &kCargos};
        break;
    case 1090:
        out = {&kExam,   &kComRex, &kPonEx,  &kComDep, &kPonItem, &kComRa,
               &kPonVer, &kConGer, &kIntros, &kLocais, &kCargos};
        break;
    default:
        out = {&kExam};
        break;
    }
    // CONCRIT is required only when the system parameters exist and turn conclusions on.
    if (conclusions && (purpose == 1040 || purpose == 1090)) out.push_back(&kConCrit);
    return out;
}

// An empty text passes, so callers test emptiness themselves.
bool soDigitos(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A value that is neither text nor memo reads as "", which the checks below treat as an empty
// field.
std::string texto(const Value& v) {
    return v.isText() || v.isMemo() ? v.text() : std::string();
}

// The check of one table; "" when it passes.
std::string confereTabela(const Regra& r, const std::string& path, CRITDBF* criteria, int sender,
                          bool& senderFound) {
    const std::string name = r.tabela;
    if (!LEHARQ(path)) return "Tabelas ausentes: "_w + name;
    AreaLeitura leitura;
    if (!leitura.abre(path, true)) return "Tabela ilegível: "_w + name;
    table::WorkArea& a = *leitura.area();
    std::string missing;
    for (const char* f : r.campos)
        if (a.fieldPos(f) <= 0) missing += (missing.empty() ? "" : ", ") + std::string(f);
    if (!missing.empty()) return "Campos ausentes em "_w + name + ": " + missing;
    std::set<std::string> keys;
    const long count = a.recCount();
    for (long rec = 1; rec <= count; ++rec) {
        if (!a.goTo(rec)) return "Tabela ilegível: "_w + name;
        // Every field read once, memos too.
        for (int p = 1; p <= a.fieldCount(); ++p)
            if (!a.read(p)) return "Tabela ilegível: "_w + name;
        // Deleted rows are still read in full, but they take no part in the key, sender or content
        // checks.
        if (a.deleted()) continue;
        const std::string where = " (" + name + ", registro " + std::to_string(rec) + ")";
        const Value numex = a.fieldGet("NUMEX");
        if (a.fieldPos("NUMEX") > 0 && numex.isNumber() &&
            static_cast<int>(numex.number()) == sender && r.tabela == kExam.tabela)
            senderFound = true;
        if (!r.chave.empty()) {
            std::string key;
            for (const char* f : r.chave) {
                const Value v = a.fieldGet(f);
                // Numeric key parts go through cStrN with width five and text parts lose their
                // blanks; "|" ends each part, so the combined key identifies the NUMEX and code
                // pair.
                key += (v.isNumber() ? dados::cStrN(static_cast<long>(v.number()), 5)
                                     : dados::semBrancos(texto(v))) +
                       "|";
            }
            if (!keys.insert(key).second) return "Registros repetidos"_w + where;
        }
        for (const char* f : r.percentuais) {
            const Value v = a.fieldGet(f);
            // A non-numeric value becomes -2 so that it fails. Only -1 or 0 to 100 pass: 100.5 is
            // refused, and -1 is kept.
            const double n = v.isNumber() ? v.number() : -2;
            if (!(n == -1 || (n >= 0 && n <= 100))) return "Percentual inválido"_w + where;
        }
        for (const char* f : r.detalhes) {
            const std::string d = dados::semBrancos(texto(a.fieldGet(f)));
            // A non-empty detail must start with '{' and evaluate to an array.
            if (!d.empty() && (d.front() != '{' || !UVALOREXP(d).isArray()))
                return "Detalhe de pontuação inválido"_w + where;
        }
        for (const char* f : r.carimbos) {
            const std::string d = dados::semBrancos(texto(a.fieldGet(f)));
            // A non-empty stamp must be exactly fourteen digits once its blanks are removed.
            if (!d.empty() && (d.size() != 14 || !soDigitos(d)))
                return "Data de atualização inválida"_w + where;
        }
        if (r.refRA) {
            // After trimming on the right the reference must be eight characters, whose first
            // five, without blanks, are non-empty digits: "  123ABC" passes, while "12AB5XYZ" is
            // refused.
            const std::string d = dados::semBrancosDireita(texto(a.fieldGet(r.refRA)));
            const std::string author =
                d.size() == 8 ? dados::semBrancos(d.substr(0, 5)) : std::string();
            if (!d.empty() && (author.empty() || !soDigitos(author)))
                return "Referência a comentário inválida"_w + where;
        }
        if (r.criterio && criteria) {
            const std::string code = dados::semBrancos(texto(a.fieldGet(r.criterio)));
            // An empty code is refused as unknown, as is any code the criteria tree rejects.
            if (code.empty() || !criteria->lCodCritValido(code))
                return "Código desconhecido: "_w + code + where;
        }
    }
    return {};
}

} // namespace

std::string motivoRecusaMescla(int purpose, const std::string& folder, int sender,
                               CRITDBF* criteria, std::string& culprit) {
    // Stays the folder when the refusal is a missing table, since several may be named at once.
    culprit = folder;
    std::string missing;
    // This pass only tests existence, so every missing table is reported before any table is
    // opened.
    for (const Regra* r : regras(purpose))
        if (!LEHARQ(CCONCATDIR(folder, std::string(r->tabela) + ".DBF")))
            missing += (missing.empty() ? "" : ", ") + std::string(r->tabela);
    if (!missing.empty()) return "Tabelas ausentes: "_w + missing;
    bool senderFound = false;
    for (const Regra* r : regras(purpose)) {
        const std::string path = CCONCATDIR(folder, std::string(r->tabela) + ".DBF");
        const std::string why = confereTabela(*r, path, criteria, sender, senderFound);
        if (!why.empty()) {
            culprit = path;
            return why;
        }
    }
    // The sender is judged only after every table has passed, because the EXAM rows seen set the
    // flag.
    if (!senderFound) {
        culprit = CCONCATDIR(folder, "EXAM.DBF");
        // The sender is shown zero-padded to five digits.
        return "Remetente ausente do cadastro de equipe: "_w + CZEROSESQ(sender, 5);
    }
    return {};
}

bool LCONFEREMESCLA(int purpose, const std::string& folder, int sender) {
    // Without an open base the criteria are null, and criterion codes go unchecked.
    CRITDBF* criteria = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    std::string culprit;
    const std::string why = motivoRecusaMescla(purpose, folder, sender, criteria, culprit);
    if (why.empty()) return true;
    ALERTA("O arquivo "_w + culprit + " não contém os dados esperados."_w + CR + why + CR +
           "Nada foi alterado na sua avaliação."_w);
    return false;
}

} // namespace vorlap
