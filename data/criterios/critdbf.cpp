#include "data/criterios/critdbf.h"

#include "data/base/blocos.h"
#include "data/base/recortes.h"
#include "data/criterios/terminologia.h"
#include "platform/expr/expr.h"
#include "platform/table/fileio.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/lists.h"
#include "support/numtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>

namespace vorlap {

using dados::semBrancos;
using dados::semBrancosDireita;

namespace {

constexpr int kLargCodigo = 7; // the code column's width: look-ups pad the code to it
// The byte of the record-lock file held while a copy of the program extracts and reads the
// criteria set: no other copy finds a half-extracted file or a requirement half rewritten.
constexpr off_t kBytePreparo = table::kLockBase + 8;

struct AreaDoChamador {
    int saved = table::selectedArea();
    ~AreaDoChamador() { table::selectArea(saved); }
};

bool vazio(std::string_view text) {
    return CTRIMCRLF(text).empty();
}

bool ehCoringa(std::string_view code) {
    return !code.empty() && code.back() == '*';
}

std::string leArquivo(const std::string& path) {
    std::ifstream in(toPath(path), std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A value file read as the criteria set reads it: line breaks removed.
Value leValor(const std::string& path) {
    if (!LEHARQ(path)) return Value();
    return UVALOREXP(MEMOTRAN(leArquivo(path), ""));
}

bool ehNumeroOuNada(const Value& v) {
    return v.isNil() || v.isNumber();
}

bool ehPluralValido(const Value& v) {
    return v.isNil() || v.isLogical() || (v.isNumber() && (v.number() == 0 || v.number() == 1));
}

bool ehPlural(const Value& v) {
    return v.isLogical() ? v.logical() : v.number() == 1;
}

// The level names of a definition, or nullopt when the element is not a non-empty list of
// {plan, level, plural, gender, name} entries.
std::optional<std::vector<CRITDBF::NomeNivel>> nomesDeNivel(const Value& list) {
    if (!list.isArray() || list.size() == 0) return std::nullopt;
    std::vector<CRITDBF::NomeNivel> out;
    for (const Value& e : list.array()) {
        if (!e.isArray() || e.size() != 5) return std::nullopt;
        if (!ehNumeroOuNada(e.at(1)) || !ehNumeroOuNada(e.at(2)) || !ehPluralValido(e.at(3)) ||
            !ehNumeroOuNada(e.at(4)) || !e.at(5).isTextOrMemo())
            return std::nullopt;
        out.push_back({CRITDBF::nIDnome(static_cast<int>(e.at(1).number()),
                                        static_cast<int>(e.at(2).number()), ehPlural(e.at(3))),
                       static_cast<int>(e.at(4).number()), e.at(5).text()});
    }
    return out;
}

// The results test of a definition: a text that compiles to a code block.
Block testeResultado(const Value& source) {
    if (!source.isTextOrMemo()) return nullptr;
    auto v = expr::evaluateText(source.text());
    if (!v || !v->isBlock()) return nullptr;
    const Value block = *v;
    return [block](const Array& args) { return block.call(args); };
}

// The abbreviation list of a file's value, or nullopt when it is not a list of pairs of
// texts, or when an abbreviation is empty or occurs in an expansion (which would expand
// again at every reading).
std::optional<ListaAbrevs> listaAbrevs(const Value& v) {
    if (!v.isArray()) return std::nullopt;
    ListaAbrevs out;
    for (const Value& e : v.array()) {
        if (!e.isArray() || e.size() != 2 || !e.at(1).isTextOrMemo() || !e.at(2).isTextOrMemo())
            return std::nullopt;
        if (e.at(1).text().empty()) return std::nullopt;
        out.emplace_back(e.at(1).text(), e.at(2).text());
    }
    for (const auto& [abbreviation, unused] : out) {
        (void)unused;
        for (const auto& pair : out)
            if (pair.second.find(abbreviation) != std::string::npos) return std::nullopt;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return out;
}

// Held while this copy of the program extracts and reads the criteria set. Another copy that
// holds it is waited for a while; after that, or when the lock file cannot be had, the work
// goes on without it. A nested creation in this very copy does not wait for itself.
class TravaPreparo {
public:
    explicit TravaPreparo(const std::string& lockFile) {
        if (ativa()) return;
        fd_.reset(table::openFile(lockFile, table::OpenMode::ReadWrite));
        if (!fd_.valid()) fd_.reset(table::openFile(lockFile, table::OpenMode::CreateNew));
        if (!fd_.valid()) fd_.reset(table::openFile(lockFile, table::OpenMode::ReadWrite));
        if (!fd_.valid()) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!table::lockByte(fd_.fd(), kBytePreparo, table::LockKind::Write, false)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                fd_.reset();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ativa() = true;
    }
    ~TravaPreparo() {
        if (!fd_.valid()) return;
        table::unlockByte(fd_.fd(), kBytePreparo);
        ativa() = false;
    }
    TravaPreparo(const TravaPreparo&) = delete;
    TravaPreparo& operator=(const TravaPreparo&) = delete;

private:
    static bool& ativa() {
        static bool held = false;
        return held;
    }
    table::FileHandle fd_;
};

bool pastaSomenteLeitura(const std::string& folder) {
    return ::access(toPath(folder).c_str(), W_OK) != 0;
}

} // namespace

// --- creation ---------------------------------------------------------------------------------

void CRITDBF::carregaDef(const std::string& defName) {
    std::string path, text;
    Value v;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        path = CRECURSO(defName);
        const bool present = LEHARQ(path);
        text = present ? leArquivo(path) : std::string();
        v = present ? UVALOREXP(MEMOTRAN(text, "")) : Value();
        if (v.isArray() && v.size() == 3 && v.at(1).isTextOrMemo()) {
            auto names = nomesDeNivel(v.at(2));
            Block test = testeResultado(v.at(3));
            if (names && test) {
                textoDef_ = text;
                cNomePacote = v.at(1).text();
                aaNomeNivel = std::move(*names);
                bEhCritResult = std::move(test);
                return;
            }
        }
        table::removeFile(path);
    }
    // Three attempts failed: what the last one read goes into the report.
    LERROFATAL(nullptr, "Falha de processamento de arquivo DEF", Value(text), v, path, 0, 0, "",
               0, 0, "", 3);
}

ListaAbrevs CRITDBF::aaCarregaAbrevs() {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const std::string path = CRECURSO("abrevs.txt");
        if (auto list = listaAbrevs(leValor(path))) return *list;
        table::removeFile(path);
    }
    return {};
}

std::vector<CAMPODBF> CRITDBF::colunas() {
    auto area = [] { return table::currentArea(); };
    auto campo = [area](const char* name) {
        table::WorkArea* a = area();
        return a ? a->fieldGet(name) : Value();
    };
    auto texto = [campo](const char* name) { return campo(name).text(); };
    auto numero = [campo](const char* name) { return static_cast<int>(campo(name).number()); };
    auto memoCurto = [texto](const char* name) {
        std::string t = texto(name).substr(0, 200);
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        return Value(t);
    };
    std::vector<CAMPODBF> f;
    Block nivel = [this, numero](const Array&) {
        return Value(cNomeNivel(numero("PLANO"), numero("NIVEL")));
    };
    f.push_back({"NIVEL", "N", 1, 0, nivel, "Nível"_w, 4, POS_CENTRO, POS_CENTRO, true,
                 "str(NIVEL,1)+str(PLANO,1)", nivel});
    Block plano = [numero](const Array&) { return Value(CPLANOPARAC(numero("PLANO"))); };
    f.push_back({"PLANO", "N", 1, 0, plano, "Plano", 5, POS_CENTRO, POS_CENTRO, true,
                 "str(PLANO,1)", plano});
    Block codigo = [this, texto](const Array&) { return Value(texto(cCampoCod.c_str())); };
    f.push_back({cCampoCod, "C", kLargCodigo, 0, codigo, "Código"_w, 3, POS_CENTRO, POS_CENTRO,
                 true, cCampoCod, codigo});
    Block pontos = [campo](const Array&) {
        const double n = campo("PONTOS").number();
        return Value(n == 0 ? std::string() : STR(n, 5, 1));
    };
    f.push_back({"PONTOS", "N", 5, 1, pontos, "Pontos", 3.5, POS_DIREITA, POS_CENTRO, true,
                 "str(PONTOS,5,1)", pontos});
    Block nome = [texto](const Array&) { return Value(texto("NOME")); };
    f.push_back({"NOME", "M", 10, 0, nome, "Nome", 10, POS_ESQUERDA, POS_CENTRO, true,
                 "cNtxMemo(NOME)", nome});
    f.push_back({"REQ", "M", 10, 0, nullptr, "", 0, POS_ESQUERDA, POS_TOPO, false, "", nullptr});
    f.push_back({"TEXTO", "M", 10, 0, [memoCurto](const Array&) { return memoCurto("TEXTO"); },
                 "Texto", 23, POS_ESQUERDA, POS_TOPO, false, "cNtxMemo(TEXTO)",
                 [texto](const Array&) { return Value(texto("TEXTO")); }});
    f.push_back({"EXPLIC", "M", 10, 0, [memoCurto](const Array&) { return memoCurto("EXPLIC"); },
                 "Explicação"_w, 23, POS_ESQUERDA, POS_TOPO, false, "cNtxMemo(EXPLIC)",
                 [texto](const Array&) { return Value(texto("EXPLIC")); }});
    return f;
}

CRITDBF& CRITDBF::Cria(BASEVORLANE* registry, int examiner, std::string_view fileName,
                       std::string_view codeColumn, bool wildcards) {
    oBase = registry;
    cCampoCod = CMAIUSCULAS(codeColumn.empty() ? std::string_view("CODCRIT") : codeColumn);
    lAtivo = false;
    registerDataFunctions();

    const std::string name(fileName);
    const std::string folder = CDIRRECURSOS();
    if (!LEHDIR(folder)) LCRIADIR(folder);
    TravaPreparo preparo(CCONCATDIR(folder, name + ".dbl"));

    CRECURSO(name + ".DBF");
    CRECURSO(name + ".DBT");
    somenteLeitura_ = pastaSomenteLeitura(folder);
    carregaDef(name + ".DEF");
    abrevs_ = aaCarregaAbrevs();
    reqsCrit_.clear();

    // The tree starts empty.
    nFlagsPlano = 0;
    nTotPlanos = 0;
    aaCodCrit.clear();
    aaFlagsPlano.clear();
    anTamCod.clear();
    aaQtdReqs.clear();
    nNivPont = 0;
    nNivMax = 0;
    lUsaExplic = false;
    lUsaReqs = false;
    nTotPont = 0;
    tabelaOk_ = false;

    // A table that could not be extracted is not created empty: it would stand in the way of
    // every later extraction.
    const std::string tablePath = table::tableFileName(CCONCATDIR(folder, name));
    if (!LEHARQ(tablePath)) {
        ERRO("CritDBF:Cria() - Arquivo não encontrado: "_w + tablePath);
        return *this;
    }
    SHAREDDBF::Cria(name, folder, colunas(), {{name, cCampoCod}}, {}, examiner);
    tabelaOk_ = true;
    leArvore();
    if (wildcards) insereCoringas();
    montaQtdReqs();
    return *this;
}

// The last tree read whole without an error, with what it was read from: an opening of an
// evaluation after another reads the tree again only when those files changed.
struct CRITDBF::ArvoreLida {
    std::string origem;
    int nFlagsPlano = 0;
    int nTotPlanos = 0;
    std::vector<std::vector<std::string>> aaCodCrit;
    std::vector<std::vector<int>> aaFlagsPlano;
    std::vector<int> anTamCod;
    int nNivPont = 0;
    int nNivMax = 0;
    bool lUsaExplic = false;
    bool lUsaReqs = false;
    double nTotPont = 0;
    std::vector<ReqsLidos> reqs;
};

CRITDBF::ArvoreLida& CRITDBF::arvoreLida() {
    static ArvoreLida lida;
    return lida;
}

std::string CRITDBF::origemArvore() const {
    std::string out = cConteudoArquivos();
    if (out.empty()) return {};
    out += '\x03' + cCampoCod + (somenteLeitura_ ? "\x03L\x03" : "\x03E\x03") + textoDef_ + '\x03';
    for (const auto& [abbreviation, expansion] : abrevs_)
        out += std::to_string(abbreviation.size()) + ':' + abbreviation +
               std::to_string(expansion.size()) + ':' + expansion;
    return out;
}

void CRITDBF::leArvore() {
    const std::string origem = origemArvore();
    ArvoreLida& lida = arvoreLida();
    if (!origem.empty() && origem == lida.origem) {
        nFlagsPlano = lida.nFlagsPlano;
        nTotPlanos = lida.nTotPlanos;
        aaCodCrit = lida.aaCodCrit;
        aaFlagsPlano = lida.aaFlagsPlano;
        anTamCod = lida.anTamCod;
        nNivPont = lida.nNivPont;
        nNivMax = lida.nNivMax;
        lUsaExplic = lida.lUsaExplic;
        lUsaReqs = lida.lUsaReqs;
        nTotPont = lida.nTotPont;
        reqsLidos_ = lida.reqs;
        return;
    }
    lida.origem.clear();
    const bool limpa = leArvoreDaTabela();
    // Kept only when nothing changed the files while they were read.
    if (!limpa || origem.empty() || origemArvore() != origem) return;
    lida.origem = origem;
    lida.nFlagsPlano = nFlagsPlano;
    lida.nTotPlanos = nTotPlanos;
    lida.aaCodCrit = aaCodCrit;
    lida.aaFlagsPlano = aaFlagsPlano;
    lida.anTamCod = anTamCod;
    lida.nNivPont = nNivPont;
    lida.nNivMax = nNivMax;
    lida.lUsaExplic = lUsaExplic;
    lida.lUsaReqs = lUsaReqs;
    lida.nTotPont = nTotPont;
    lida.reqs = reqsLidos_;
}

bool CRITDBF::leArvoreDaTabela() {
    AreaDoChamador caller;
    const int n = nAbre(false, somenteLeitura_);
    if (n == 0) {
        ERRO("CritDBF:Cria() - Não foi possível abrir "_w + cArqTabela());
        return false;
    }
    bool limpa = true;
    table::WorkArea* a = table::area(n);
    const int posNivel = a->fieldPos("NIVEL"), posPlano = a->fieldPos("PLANO"),
              posCod = a->fieldPos(cCampoCod), posPontos = a->fieldPos("PONTOS"),
              posReq = a->fieldPos("REQ"), posExplic = a->fieldPos("EXPLIC");
    int nivelReqs = 0;
    reqsLidos_.clear();
    // Each record's fields as the move to it read them: one read of the record, not one for
    // every field.
    for (a->goTop(); !a->eof(); a->skip()) {
        const int nivel = static_cast<int>(a->bufferedField(posNivel).number());
        const int plano = static_cast<int>(a->bufferedField(posPlano).number());
        const std::string cod = semBrancosDireita(a->bufferedField(posCod).text());
        const double pontos = a->bufferedField(posPontos).number();
        const int tipo = nTipoCrit(cod) == 2 ? 2 : 1;
        if (nivel < 1) {
            limpa = false;
            ERRO("CritDBF:Cria() - Erro em nível "_w + cCampoCod + " " + cod);
            continue;
        }
        while (static_cast<int>(aaCodCrit.size()) < nivel) {
            aaCodCrit.emplace_back();
            aaFlagsPlano.emplace_back();
            anTamCod.push_back(0);
        }
        const auto lv = static_cast<std::size_t>(nivel - 1);
        aaCodCrit[lv].push_back(cod);
        aaFlagsPlano[lv].push_back(plano);
        if (plano != 0) {
            // The ancestors come first in code order: each level's last code is one of them.
            for (std::size_t up = 0; up < lv; ++up)
                if (!aaFlagsPlano[up].empty()) aaFlagsPlano[up].back() |= plano;
            for (int bit = 1; bit > 0 && bit <= plano; bit <<= 1) {
                if ((plano & bit) && !(nFlagsPlano & bit)) {
                    nFlagsPlano |= bit;
                    ++nTotPlanos;
                }
            }
        }
        anTamCod[lv] = std::max(anTamCod[lv], static_cast<int>(cod.size()));
        if (pontos != 0) {
            if (nNivPont == 0)
                nNivPont = nivel;
            else if (nivel < nNivPont)
                limpa = false, ERRO("CritDBF:Cria() - Erro em pontos "_w + cCampoCod + " " + cod);
        }
        if (nNivPont != 0 && nivel == nNivPont) nTotPont += pontos;

        const std::string req = a->bufferedField(posReq).text();
        if (vazio(req)) {
            if (nivelReqs != 0 && tipo == 1 && nivel == nivelReqs)
                limpa = false, ERRO("CritDBF:Cria() - Faltam Requisitos "_w + cCampoCod + " " + cod);
        } else if (tipo != 1) {
            limpa = false;
            ERRO("CritDBF:Cria() - Requisitos inesperados (nTipo <> TI_ENFAPL) "_w + cCampoCod +
                 " " + cod);
        } else {
            if (nivelReqs == 0) {
                nivelReqs = nivel;
                lUsaReqs = true;
            } else if (nivel != nivelReqs) {
                limpa = false;
                ERRO("CritDBF:Cria() - Requisitos inesperados (nNivel <> nNivelReqs) "_w +
                     cCampoCod + " " + cod);
            }
            std::vector<int> classes;
            std::vector<std::string> texts;
            if (lParseReqs(req, classes, texts)) {
                std::array<int, 3> counts{};
                for (const int c : classes)
                    if (c >= 1 && c <= 3) ++counts[static_cast<std::size_t>(c - 1)];
                reqsLidos_.push_back({cod, nivel, counts});
                if (!somenteLeitura_ && cExpandeAbrevs(req, abrevs_) != req) {
                    limpa = false;
                    regravaReq(*a, posReq);
                }
            } else {
                limpa = false;
                ERRO("CritDBF:Cria() - Erro em parsing de Requisitos "_w + cCampoCod + " " + cod);
            }
        }
        if (!vazio(a->bufferedField(posExplic).text())) lUsaExplic = true;
    }
    nNivMax = static_cast<int>(aaCodCrit.size());
    // A walk that stopped on an error of the table did not see every code.
    if (!a->lastError().empty()) limpa = false;
    lFecha(n);
    return limpa;
}

// The requirement text of the current record with its abbreviations expanded, written in the
// order of every shared write: the record locked, written, committed and unlocked. Another
// copy that holds the record is writing the same expansion.
void CRITDBF::regravaReq(table::WorkArea& area, int posReq) {
    const long record = area.recNo();
    if (!area.lockRecord(record)) return;
    // Read again under the lock: another copy may have expanded it meanwhile.
    const std::string fresh = area.fieldGet(posReq).text();
    const std::string expanded = cExpandeAbrevs(fresh, abrevs_);
    if (expanded != fresh && area.fieldPut(posReq, Value::memo(expanded))) area.commit();
    area.unlockRecord(record);
}

void CRITDBF::insereCoringas() {
    if (nNivMax < 2) return;
    const auto deep = static_cast<std::size_t>(nNivMax - 1);
    const auto parentLen = static_cast<std::size_t>(std::max(anTamCod[deep - 1], 0));
    auto& codes = aaCodCrit[deep];
    auto& flags = aaFlagsPlano[deep];
    if (codes.empty()) return;
    std::string separator;
    if (codes.front().size() > parentLen) {
        const auto c = static_cast<unsigned char>(codes.front()[parentLen]);
        if (!std::isalnum(c) && c != '*') separator = std::string(1, static_cast<char>(c));
    }
    std::vector<std::string> newCodes;
    std::vector<int> newFlags;
    for (std::size_t i = 0; i < codes.size();) {
        const std::string parent = codes[i].substr(0, parentLen);
        std::size_t end = i;
        for (; end < codes.size() && codes[end].substr(0, parentLen) == parent; ++end) {
            newCodes.push_back(codes[end]);
            newFlags.push_back(flags[end]);
        }
        if (end - i >= 2) {
            newCodes.push_back(parent + separator + "*");
            newFlags.push_back(1);
        }
        i = end;
    }
    codes = std::move(newCodes);
    flags = std::move(newFlags);
}

void CRITDBF::montaQtdReqs() {
    aaQtdReqs.clear();
    const auto* items = codigos(nNivPont);
    if (!items) return;
    aaQtdReqs.assign(items->size(), {0, 0, 0});
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < items->size(); ++i)
        position.emplace((*items)[i], i);
    const auto len = static_cast<std::size_t>(anTamCod[static_cast<std::size_t>(nNivPont - 1)]);
    // Requirements above the items belong to no item and are not counted.
    for (const auto& r : reqsLidos_) {
        if (r.nivel < nNivPont) continue;
        const auto it = position.find(semBrancosDireita(r.codigo.substr(0, len)));
        if (it == position.end()) continue;
        for (std::size_t c = 0; c < 3; ++c)
            aaQtdReqs[it->second][c] += r.quantidades[c];
    }
    reqsLidos_.clear();
}

void CRITDBF::Fim() {
    fechaPainel();
    // Only a type that edits maximum points registers the block.
    if (nBlocoPtMax != 0) ELIMBLOCO(nBlocoPtMax);
    nBlocoPtMax = 0;
    if (tabelaOk_) SHAREDDBF::Fim();
}

// --- the tree ----------------------------------------------------------------------------------

const std::vector<std::string>* CRITDBF::codigos(int level) const {
    if (level < 1 || level > nNivMax || level > static_cast<int>(aaCodCrit.size())) return nullptr;
    return &aaCodCrit[static_cast<std::size_t>(level - 1)];
}

int CRITDBF::nPlanos() const {
    return nTotPlanos;
}

bool CRITDBF::lUsaPlano(int flags) const {
    return (nFlagsPlano & flags) == flags;
}

int CRITDBF::nNivel(int level) const {
    switch (level) {
    case -1:
        return nNivPont;
    case -2:
        return nNivPont + 1;
    case -3:
        return nNivMax;
    default:
        return level > 0 ? level : 0;
    }
}

std::string CRITDBF::cNomeConjCrit() const {
    return cNomePacote;
}

const CRITDBF::NomeNivel* CRITDBF::buscaNome(int plan, int level, bool plural) const {
    const int lv = nNivel(level);
    for (const int p : {plan, 0}) {
        const int id = nIDnome(p, lv, plural);
        for (const auto& e : aaNomeNivel)
            if (e.nID == id) return &e;
    }
    return nullptr;
}

std::string CRITDBF::cNomeNivel(int plan, int level, bool plural, bool article,
                                bool capital) const {
    const NomeNivel* e = buscaNome(plan, level, plural);
    if (!e) return "[ERRO]";
    std::string out = e->cNome;
    if (article) {
        const char* art = e->nGenero == 2 ? (plural ? "as " : "a ") : (plural ? "os " : "o ");
        out = art + out;
    }
    if (capital && !out.empty()) out[0] = CMAIUSCULAS(std::string_view(out).substr(0, 1))[0];
    return out;
}

std::string CRITDBF::InfoNomeNivel(int plan, int level, bool plural, std::string& name,
                                   int& gender) const {
    const NomeNivel* e = buscaNome(plan, level, plural);
    name = e ? e->cNome : "[ERRO]";
    gender = e ? e->nGenero : 0;
    return name;
}

int CRITDBF::nTamCodCrit(int level) const {
    const int lv = nNivel(level);
    if (lv < 1 || lv > static_cast<int>(anTamCod.size())) return 0;
    return anTamCod[static_cast<std::size_t>(lv - 1)];
}

std::string CRITDBF::cSuperCodCrit(std::string_view code, int level) const {
    const auto len = static_cast<std::size_t>(nTamCodCrit(level == 0 ? -1 : level));
    return std::string(code.substr(0, std::min(len, code.size())));
}

std::string CRITDBF::cSubCodCrit(std::string_view code, int level) const {
    const auto len = static_cast<std::size_t>(nTamCodCrit(level == 0 ? -1 : level));
    return semBrancosDireita(code.substr(std::min(len, code.size())));
}

bool CRITDBF::lBuscaCodCrit(std::string_view code, int& level, int& flags) const {
    const std::string wanted = CMAIUSCULAS(semBrancos(code));
    if (level == 0) {
        level = nNivMax;
        for (int lv = 1; lv <= nNivMax; ++lv) {
            if (anTamCod[static_cast<std::size_t>(lv - 1)] >= static_cast<int>(wanted.size())) {
                level = lv;
                break;
            }
        }
    } else {
        level = nNivel(level);
    }
    const auto* codes = codigos(level);
    if (!codes) return false;
    for (std::size_t i = 0; i < codes->size(); ++i) {
        if (CMAIUSCULAS((*codes)[i]) == wanted) {
            flags = aaFlagsPlano[static_cast<std::size_t>(level - 1)][i];
            return true;
        }
    }
    return false;
}

bool CRITDBF::lCodCritValido(std::string_view code, int plan, int level, int* levelSearched) const {
    int lv = level;
    int flags = 0;
    const bool found = lBuscaCodCrit(code, lv, flags) && (flags & plan) == plan;
    if (levelSearched) *levelSearched = lv;
    return found;
}

int CRITDBF::nPlanoCrit(std::string_view code) const {
    int level = 0, flags = 0;
    return lBuscaCodCrit(code, level, flags) ? flags : 0;
}

double CRITDBF::nTotalPontos() const {
    return nTotPont;
}

void CRITDBF::QtdReqsItem(std::string_view item, int& class1, int& class2, int& class3) const {
    class1 = class2 = class3 = 0;
    const auto* items = codigos(nNivPont);
    if (!items) return;
    const std::string wanted = semBrancos(item);
    for (std::size_t i = 0; i < items->size() && i < aaQtdReqs.size(); ++i) {
        if ((*items)[i] == wanted) {
            class1 = aaQtdReqs[i][0];
            class2 = aaQtdReqs[i][1];
            class3 = aaQtdReqs[i][2];
            return;
        }
    }
}

std::string CRITDBF::cPrefixoReq(int reqClass) {
    switch (reqClass) {
    case 1:
        return "[PG]";
    case 2:
        return "[EV]";
    case 3:
        return "[CE]";
    default:
        return "[??]";
    }
}

int CRITDBF::nTipoCrit(std::string_view code) const {
    const std::string c = semBrancos(code);
    if (c.empty()) return 0;
    if (!bEhCritResult) return 1;
    const Value v = bEhCritResult({Value(c)});
    return v.isLogical() && v.logical() ? 2 : 1;
}

std::string CRITDBF::cCodCritAnt(int level, std::string_view code) const {
    const auto* codes = codigos(nNivel(level));
    if (!codes || codes->empty()) return {};
    const std::string c = semBrancos(code);
    const auto it = c.empty() ? codes->end() : std::find(codes->begin(), codes->end(), c);
    if (it == codes->end()) return codes->front();
    return it == codes->begin() ? codes->back() : *(it - 1);
}

std::string CRITDBF::cCodCritSeg(int level, std::string_view code) const {
    const auto* codes = codigos(nNivel(level));
    if (!codes || codes->empty()) return {};
    const std::string c = semBrancos(code);
    const auto it = c.empty() ? codes->end() : std::find(codes->begin(), codes->end(), c);
    if (it == codes->end()) return codes->back();
    return it + 1 == codes->end() ? codes->front() : *(it + 1);
}

std::vector<std::string> CRITDBF::acCodCrit(int plan, int level) const {
    std::vector<std::string> out;
    const int lv = nNivel(level);
    const auto* codes = codigos(lv);
    if (!codes) return out;
    const auto& flags = aaFlagsPlano[static_cast<std::size_t>(lv - 1)];
    for (std::size_t i = 0; i < codes->size(); ++i)
        if ((flags[i] & plan) == plan) out.push_back((*codes)[i]);
    return out;
}

std::vector<std::string> CRITDBF::acSubCodCrit(std::string_view prefix, int plan, int level) const {
    std::vector<std::string> out;
    for (const auto& c : acCodCrit(plan, level))
        if (c.compare(0, prefix.size(), prefix) == 0 && c.size() >= prefix.size())
            out.push_back(c.substr(prefix.size()));
    return out;
}

// --- selection lists
// ------------------------------------------------------------------------------

bool CRITDBF::lVrfLstCods(std::string_view text, CONTROLE* control, int plan, int level,
                          bool noneAllowed) const {
    const std::string list = control ? control->cTexto() : std::string(text);
    int lv = nNivel(level);
    if (lv == 0) lv = nNivMax;
    const std::string levelName = cNomeNivel(plan, lv, false);
    const std::string trimmed = semBrancos(CTRIMCRLF(list));
    const std::string upper = CMAIUSCULAS(trimmed);
    std::string message;
    if (upper == "NENHUM") {
        if (!noneAllowed)
            message = "É necessário indicar pelo menos um "_w + levelName + "." + "\r" +
                      "A palavra-chave '" + "TODOS" + "' pode ser empregada.";
    } else if (upper != "TODOS") {
        std::string rest = trimmed;
        while (message.empty() && !semBrancos(rest).empty()) {
            const std::string word = semBrancos(CPROXDALISTA(rest));
            if (word.empty()) continue;
            const std::string w = CMAIUSCULAS(word);
            int found = 0;
            if (w == "TODOS" || w == "NENHUM")
                message = "A palavra-chave '" + word + "' não está sendo usada corretamente."_w;
            else if (!lCodCritValido(word, plan, 0, &found))
                message = "'" + word + "' não seleciona nenhum "_w + levelName + " válido."_w;
            else if (found > lv)
                message = "'" + word + "' corresponde a um " + cNomeNivel(0, found, false) +
                          " e não serve para selecionar um "_w + levelName + ".";
        }
    }
    if (message.empty()) return true;
    INFORMACAO(message);
    if (control) control->RecebeFoco();
    return false;
}

bool CRITDBF::lCodCritSel(std::string_view code, std::string_view list) const {
    const std::string trimmed = semBrancos(list);
    if (trimmed.empty() || CMAIUSCULAS(trimmed) == "TODOS") return true;
    const std::string c = CMAIUSCULAS(semBrancosDireita(code));
    const std::string framed = " " + CMAIUSCULAS(list) + " ";
    for (int lv = 1; lv <= static_cast<int>(anTamCod.size()); ++lv) {
        const auto len = static_cast<std::size_t>(anTamCod[static_cast<std::size_t>(lv - 1)]);
        if (len > c.size()) continue;
        if (framed.find(" " + c.substr(0, len) + " ") != std::string::npos) return true;
    }
    return false;
}

std::string CRITDBF::cLstSimples(std::string_view list, int level) const {
    std::vector<std::string> words;
    {
        std::string rest = CAJEITALISTA(list, ' ');
        while (!rest.empty()) {
            std::string w = CPROXDALISTA(rest);
            if (!w.empty()) words.push_back(std::move(w));
        }
    }
    for (int lv = nNivel(level); lv >= 2; --lv) {
        const auto* codes = codigos(lv);
        if (!codes) continue;
        const auto parentLen = static_cast<std::size_t>(anTamCod[static_cast<std::size_t>(lv - 2)]);
        std::size_t start = 0;
        while (start < codes->size()) {
            const std::string parent = (*codes)[start].substr(0, parentLen);
            std::size_t end = start;
            while (end < codes->size() && (*codes)[end].substr(0, parentLen) == parent)
                ++end;
            const auto first = codes->begin() + static_cast<std::ptrdiff_t>(start);
            const auto last = codes->begin() + static_cast<std::ptrdiff_t>(end);
            const bool complete = std::all_of(first, last, [&](const std::string& c) {
                return std::find(words.begin(), words.end(), c) != words.end();
            });
            if (complete) {
                std::size_t at = words.size();
                std::vector<std::string> kept;
                for (std::size_t i = 0; i < words.size(); ++i) {
                    if (std::find(first, last, words[i]) != last) {
                        if (at == words.size()) at = kept.size();
                    } else {
                        kept.push_back(words[i]);
                    }
                }
                kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(std::min(at, kept.size())),
                            semBrancosDireita(parent));
                words = std::move(kept);
            }
            start = end;
        }
    }
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string CRITDBF::cTxtSaySel(int plan, int level) const {
    const int lv = nNivel(level);
    std::string out;
    for (int l = lv; l >= 1; --l) {
        if (l != lv) out += l == 1 ? " ou " : ", ";
        out += cNomeNivel(plan, l, true);
    }
    return out;
}

std::string CRITDBF::cMsgGetSel(int plan, int level) const {
    std::string examples;
    for (int l = nNivel(level); l >= 1; --l) {
        const auto codes = acCodCrit(plan, l);
        if (codes.empty()) continue;
        std::string ex = codes[0];
        if (codes.size() >= 2) ex += "  " + codes[1];
        examples += (examples.empty() ? "" : "  ") + ex;
    }
    return "Lista de " + cTxtSaySel(plan, level) + " separados por espaço. Ex: "_w + examples;
}

// --- requirements
// ---------------------------------------------------------------------------------

bool CRITDBF::lParseReqs(std::string_view text, std::vector<int>& classes,
                         std::vector<std::string>& texts) {
    classes.clear();
    texts.clear();
    bool ok = true;
    std::string rest(text);
    std::string previous;
    // Blanks and line breaks left after the last separator are no entry.
    while (!CTRIMCRLF(rest).empty()) {
        const std::string entry = CPROXDALISTA(rest, ';');
        std::string reqText, word;
        const auto slash = entry.rfind('/');
        if (slash != std::string::npos) {
            reqText = CTRIMCRLF(std::string_view(entry).substr(0, slash));
            word = CMAIUSCULAS(CTRIMCRLF(std::string_view(entry).substr(slash + 1)));
        } else {
            reqText = previous;
            word = entry;
        }
        const int cls = word == "PG" ? 1 : word == "EV" ? 2 : word == "CE" ? 3 : 0;
        if (cls == 0 || reqText.empty()) ok = false;
        classes.push_back(cls);
        texts.push_back(reqText);
        previous = reqText;
    }
    return ok;
}

std::string CRITDBF::cExpandeAbrevs(std::string_view text, const ListaAbrevs& list) {
    std::string out(text);
    for (const auto& [abbreviation, expansion] : list) {
        if (abbreviation.empty()) continue;
        // The search goes on after the inserted text, which is never expanded again.
        for (auto at = out.find(abbreviation); at != std::string::npos;
             at = out.find(abbreviation, at + expansion.size()))
            out.replace(at, abbreviation.size(), expansion);
    }
    return out;
}

int CRITDBF::nIDnome(int plan, int level, bool plural) {
    return plan * 100 + level * 10 + (plural ? 1 : 0);
}

void CRITDBF::InfoReqsCrit(std::string_view code, std::vector<int>& classes,
                           std::vector<std::string>& texts) {
    classes.clear();
    texts.clear();
    const std::string wanted = semBrancos(code);
    if (auto it = reqsCrit_.find(wanted); it != reqsCrit_.end()) {
        classes = it->second.classes;
        texts = it->second.texts;
        return;
    }
    std::string req;
    if (!leCampo(code, "REQ", req)) return; // not found, or the table did not open: asked again
    if (!vazio(req)) static_cast<void>(lParseReqs(cExpandeAbrevs(req, abrevs_), classes, texts));
    reqsCrit_[wanted] = ReqsCrit{classes, texts};
}

bool CRITDBF::lSubstTagReq(std::string_view item, std::string_view subCode, int n,
                           std::string& text) {
    bool changed = false;
    const std::string trimmed = CTRIMCRLF(text);
    if (trimmed != text) {
        text = trimmed;
        changed = true;
    }
    if (!lUsaReqs || n <= 0) return changed;
    std::vector<int> classes;
    std::vector<std::string> texts;
    InfoReqsCrit(semBrancosDireita(std::string(item) + std::string(subCode)), classes, texts);
    if (static_cast<std::size_t>(n) > texts.size()) return changed;
    const std::string& req = texts[static_cast<std::size_t>(n - 1)];
    for (const char tag : {'\\', '#'}) {
        std::size_t at = text.find(tag);
        while (at != std::string::npos) {
            std::size_t end = at + 1;
            while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') ||
                                         (text[end] >= 'a' && text[end] <= 'z')))
                ++end;
            const std::string letters = CMAIUSCULAS(text.substr(at + 1, end - at - 1));
            if (letters == "R" || letters == "REQ") {
                text.replace(at, end - at, req);
                end = at + req.size();
                changed = true;
            }
            at = text.find(tag, end);
        }
    }
    return changed;
}

// --- texts of single codes
// -------------------------------------------------------------------------

bool CRITDBF::leCampo(std::string_view code, const char* column, std::string& value) {
    value.clear();
    const std::string wanted = semBrancos(code);
    if (!tabelaOk_ || wanted.empty()) return false;
    AreaDoChamador caller;
    const int n = areaLeitura_ > 0 ? areaLeitura_ : nAbre(false, true);
    if (n == 0) return false;
    table::WorkArea* a = table::area(n);
    std::string key = wanted;
    key.resize(std::max<std::size_t>(key.size(), kLargCodigo), ' ');
    bool found = false;
    if (a->seek(std::string_view(key)) &&
        semBrancosDireita(a->fieldGet(cCampoCod).text()) == wanted) {
        const Value v = a->fieldGet(column);
        value = v.isNumber() ? numberText(v.number()) : v.text();
        found = true;
    }
    if (n != areaLeitura_) lFecha(n);
    return found;
}

CRITDBF::Leitura::Leitura(CRITDBF* crit) : crit_(crit) {
    // An inner one leaves the area to the outer one.
    if (!crit_ || !crit_->tabelaOk_ || crit_->areaLeitura_ > 0) return;
    AreaDoChamador caller;
    area_ = crit_->nAbre(false, true);
    crit_->areaLeitura_ = area_;
}

CRITDBF::Leitura::~Leitura() {
    if (area_ == 0) return;
    crit_->areaLeitura_ = 0;
    crit_->lFecha(area_);
}

std::string CRITDBF::cTextoCoringa() {
    return "(" + CTRADUZTOKEN("topico") + " especial para permitir comentário geral sobre "_w +
           CTRADUZTOKEN("o item") + ")";
}

bool CRITDBF::lCoringaExiste(std::string_view code) const {
    int level = nNivMax, flags = 0;
    return nNivMax > 0 && lBuscaCodCrit(code, level, flags);
}

double CRITDBF::nPontosCrit(std::string_view code) {
    const std::string c = semBrancos(code);
    std::string value;
    if (ehCoringa(c) || !leCampo(c, "PONTOS", value)) return 0;
    return VAL(value);
}

std::string CRITDBF::textoOuCoringa(std::string_view code, const char* column) {
    const std::string c = semBrancos(code);
    if (ehCoringa(c)) return lCoringaExiste(c) ? cTextoCoringa() : std::string();
    std::string value;
    leCampo(c, column, value);
    return value;
}

std::string CRITDBF::cNomeCrit(std::string_view code) {
    return textoOuCoringa(code, "NOME");
}

std::string CRITDBF::cTextoCrit(std::string_view code) {
    return textoOuCoringa(code, "TEXTO");
}

std::string CRITDBF::cDescCrit(std::string_view code) {
    const std::string c = semBrancos(code);
    if (ehCoringa(c)) return c + " " + (lCoringaExiste(c) ? cTextoCoringa() : std::string());
    std::string name;
    leCampo(c, "NOME", name);
    if (vazio(name)) leCampo(c, "TEXTO", name);
    return c + " " + name;
}

std::string CRITDBF::cEspecificacaoCrit(std::string_view code) {
    const std::string c = semBrancos(code);
    if (ehCoringa(c)) return c + " - " + (lCoringaExiste(c) ? cTextoCoringa() : std::string("???"));
    std::string name, text, req;
    if (!leCampo(c, "NOME", name)) return c + " - ???";
    leCampo(c, "TEXTO", text);
    leCampo(c, "REQ", req);
    std::string out = c;
    if (!vazio(name)) out += " - " + name;
    if (!vazio(text)) out += " - " + CTRIMCRLF(text);
    if (!vazio(req) && LEXIBESEGREDOS()) {
        std::vector<int> classes;
        std::vector<std::string> texts;
        static_cast<void>(lParseReqs(cExpandeAbrevs(req, abrevs_), classes, texts));
        out += "\r\n";
        for (std::size_t i = 0; i < texts.size(); ++i)
            out += "\r\n" + cPrefixoReq(classes[i]) + " " + texts[i];
    }
    return out;
}

bool CRITDBF::lCritTemExplic(std::string_view code) {
    std::string value;
    return leCampo(code, "EXPLIC", value) && !vazio(value);
}

} // namespace vorlap
