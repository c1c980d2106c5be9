// CRITDBF, its creation: the criteria set extracted and read (definition, abbreviations), the
// table opened and the tree built from it, or taken again from the last reading when its
// files did not change.

#include "data/base/blocos.h"
#include "data/base/recortes.h"
#include "data/base/recursolegivel.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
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
#include <map>
#include <thread>
#include <unistd.h>

namespace vorlap {

using dados::semBrancos;
using dados::semBrancosDireita;

namespace {

// The byte of the record-lock file held while a copy of the program extracts and reads the
// criteria set: no other copy finds a half-extracted file or a requirement half rewritten.
constexpr off_t kBytePreparo = table::kLockBase + 8;

// The whole file, read through the file layer; "" when it is not there or cannot be read, for
// whatever cause (a folder in its place, no permission, an input/output error, a file cut
// short while read): the caller's attempts then take it out and extract it again.
std::string leArquivo(const std::string& path) {
    const table::FileHandle fd(table::openFile(path, table::OpenMode::Read));
    if (!fd.valid()) return {};
    std::string text;
    return table::appendWholeFile(fd.fd(), text) < 0 ? std::string() : text;
}

// A value file read as the criteria set reads it: line breaks removed.
Value leValor(const std::string& path) {
    // A file that is not there reads as nothing.
    const std::string text = leArquivo(path);
    return text.empty() ? Value() : UVALOREXP(MEMOTRAN(text, ""));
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
        // A file that is not there reads as nothing.
        text = leArquivo(path);
        v = text.empty() ? Value() : UVALOREXP(MEMOTRAN(text, ""));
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
    LERROFATAL(nullptr, "Falha de processamento de arquivo DEF", Value(text), v, path, 0, 0, "", 0,
               0, "", 3);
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

    LRECURSOLEGIVEL(name + ".DBF");
    LRECURSOLEGIVEL(name + ".DBT");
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
    const std::string tablePath = table::withExtension(CCONCATDIR(folder, name), ".dbf");
    if (!table::existingCase(tablePath)) {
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
    dados::AreaSelecionada caller;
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
        if (CTRIMCRLF(req).empty()) {
            if (nivelReqs != 0 && tipo == 1 && nivel == nivelReqs)
                limpa = false,
                ERRO("CritDBF:Cria() - Faltam Requisitos "_w + cCampoCod + " " + cod);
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
        if (!CTRIMCRLF(a->bufferedField(posExplic).text()).empty()) lUsaExplic = true;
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

} // namespace vorlap
