#pragma once
// CRITDBF: the criteria tree of the open evaluation's award model. The table lists every
// criterion, item, subitem and topic with its code, name, text, explanation, maximum points
// and requirements. Cria reads it once into a tree held in memory; every structural question
// (which codes a level has, the plan of a code, what a level is called, how many points the
// model has, how many requirements an item has) is answered from that tree, never from the
// table. Single texts of a code (name, text, explanation, requirements, points) are read from
// the table on demand, in a work area of their own.
//
// Level selectors: 0 no level, -1 the scoring level (items), -2 the level below it, -3 the
// deepest level (topics), a positive number itself. Plan arguments are plan flags (1 the
// excellence plan, 2 the conformity plan), 0 meaning any plan.
//
// Codes are hierarchical by prefix: a code of level n begins with its parent's code. With a
// wildcard flag, every parent of two or more topics gets, in memory only, one more topic
// "<parent><separator>*" that stands for general comments on the item.

#include "data/base/shareddbf.h"

#include <QPointer>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlap {

namespace table {
class WorkArea;
}

class BASEVORLANE;
class CONTROLE;
class JANELA;
class CAIXADIALOGOVORLANE;
class CAIXAEDICAOMEMO;
class BOTAO;
class SWBROWSER;
class TEMPORIZADOR;

// {abbreviation, expansion} pairs, the longest abbreviation first.
using ListaAbrevs = std::vector<std::pair<std::string, std::string>>;

class CRITDBF : public SHAREDDBF {
public:
    // One entry of the level names: id = plan * 100 + level * 10 + (1 when plural).
    struct NomeNivel {
        int nID = 0;
        int nGenero = 0; // 1 masculine, 2 feminine
        std::string cNome;
    };

    // --- instance variables -------------------------------------------------------------------
    BASEVORLANE* oBase = nullptr;
    std::string cCampoCod;
    std::string cNomePacote;
    std::vector<NomeNivel> aaNomeNivel;
    Block bEhCritResult;
    int nFlagsPlano = 0;
    int nTotPlanos = 0;
    std::vector<std::vector<std::string>> aaCodCrit; // per level, codes in code order
    std::vector<std::vector<int>> aaFlagsPlano;      // per level, parallel to aaCodCrit
    std::vector<int> anTamCod;                       // per level, code length
    std::vector<std::array<int, 3>> aaQtdReqs;       // per item: requirements of class 1, 2, 3
    int nNivPont = 0;
    int nNivMax = 0;
    bool lUsaExplic = false;
    bool lUsaReqs = false;
    double nTotPont = 0;
    int nBlocoPtMax = 0;
    // The criteria help panel (critpainel.cpp).
    QPointer<CAIXADIALOGOVORLANE> oDlg;
    TEMPORIZADOR* oTmr = nullptr;
    CAIXAEDICAOMEMO* oGet = nullptr;
    BOTAO* oBot = nullptr;
    SWBROWSER* oBrw = nullptr;
    int nAreaHlp = 0;
    CONTROLE* oGrpPont = nullptr;
    CONTROLE* oSayPont = nullptr;
    CONTROLE* oGetPont = nullptr;
    CONTROLE* oBotSalvar = nullptr;
    CONTROLE* oBotDefault = nullptr;
    std::string cContxtAnt;
    bool lAtivo = false;

    // --- methods ---------------------------------------------------------------------------------
    // Extracts the file set when missing, reads the definition and the abbreviations, opens
    // the table shared with the examiner as user and builds the tree. Data errors are shown
    // one by one and loading goes on; a definition bad three times is fatal.
    CRITDBF& Cria(BASEVORLANE* registry, int examiner, std::string_view fileName,
                  std::string_view codeColumn = "CODCRIT", bool wildcards = true);
    void Fim() override;

    int nPlanos() const;
    bool lUsaPlano(int flags) const;
    int nNivel(int level) const;
    std::string cNomeConjCrit() const;
    std::string cNomeNivel(int plan, int level, bool plural = false, bool article = false,
                           bool capital = false) const;
    // The name ("[ERRO]" when none), also stored in `name`, and its gender (0 when none).
    std::string InfoNomeNivel(int plan, int level, bool plural, std::string& name,
                              int& gender) const;
    int nTamCodCrit(int level) const;
    // The code's ancestor on the level / the rest after it; level 0 means the scoring level.
    std::string cSuperCodCrit(std::string_view code, int level = 0) const;
    std::string cSubCodCrit(std::string_view code, int level = 0) const;
    // True when the code exists on the level (0: any level) and its flags hold the plan; the
    // level searched is handed back through `levelSearched` when given.
    bool lCodCritValido(std::string_view code, int plan = 0, int level = 0,
                        int* levelSearched = nullptr) const;
    int nPlanoCrit(std::string_view code) const;
    double nPontosCrit(std::string_view code);
    // While an object of this class lives, the single texts of codes are read through one area
    // opened for them all (a loop over many codes), not through an area opened for each.
    class Leitura {
    public:
        explicit Leitura(CRITDBF* crit);
        ~Leitura();
        Leitura(const Leitura&) = delete;
        Leitura& operator=(const Leitura&) = delete;
        // The area the texts are read through (an outer reading's), or null.
        table::WorkArea* area() const;

    private:
        CRITDBF* crit_;
        int area_ = 0;
    };
    double nTotalPontos() const;
    std::string cNomeCrit(std::string_view code);
    std::string cTextoCrit(std::string_view code);
    std::string cDescCrit(std::string_view code);
    std::string cEspecificacaoCrit(std::string_view code);
    // The parsed requirements of the code's record; empty lists when it has none.
    void InfoReqsCrit(std::string_view code, std::vector<int>& classes,
                      std::vector<std::string>& texts);
    // The requirement counts of an item (three zeros for a code that is not an item).
    void QtdReqsItem(std::string_view item, int& class1, int& class2, int& class3) const;
    static std::string cPrefixoReq(int reqClass);
    int nTipoCrit(std::string_view code) const;
    bool lCritTemExplic(std::string_view code);
    std::string cCodCritAnt(int level, std::string_view code) const;
    std::string cCodCritSeg(int level, std::string_view code) const;
    std::vector<std::string> acCodCrit(int plan, int level) const;
    std::vector<std::string> acSubCodCrit(std::string_view prefix, int plan, int level) const;
    // Validates a selection list (the control's text when a control is given); a fault is
    // shown, the control takes the focus and the answer is false.
    bool lVrfLstCods(std::string_view text, CONTROLE* control, int plan, int level,
                     bool noneAllowed) const;
    bool lCodCritSel(std::string_view code, std::string_view list) const;
    std::string cLstSimples(std::string_view list, int level) const;
    std::string cTxtSaySel(int plan, int level) const;
    std::string cMsgGetSel(int plan, int level) const;
    // Trims the text and replaces the requirement tags ("\R", "#REQ" ...) by requirement n of
    // item + subCode; true when the text changed.
    bool lSubstTagReq(std::string_view item, std::string_view subCode, int n, std::string& text);
    static bool lParseReqs(std::string_view text, std::vector<int>& classes,
                           std::vector<std::string>& texts);
    ListaAbrevs aaCarregaAbrevs();
    static std::string cExpandeAbrevs(std::string_view text, const ListaAbrevs& list);
    static int nIDnome(int plan, int level, bool plural);
    // Finds the code; level 0 is resolved from the code's length and handed back.
    bool lBuscaCodCrit(std::string_view code, int& level, int& flags) const;

    // --- the criteria help panel
    // ------------------------------------------------------------------ A modeless window listing
    // the criteria table and showing the text and explanation of one code; once a second, while
    // another window is active, it follows the code that window's context registers under the code
    // column's name. Opens the panel or brings it forward; with a code, shows that code.
    void Ativa(const std::string& code = {});
    // The panel's may-close action: always true.
    bool Desativa();
    // Shows the code (always, changed or not); without one, follows the active window.
    void Atualiza(const std::optional<std::string>& code = std::nullopt);
    // The maximum-points group belongs to types that edit maximum points; none of this system
    // does, so these do nothing.
    void AtzPont() {}
    void SalvaPont() {}
    void ResetaPont() {}
    // The code the active window's context shows; "" without one.
    std::string cContexto() const;
    // Seeks the code in the panel's area; true (the list on it) when found.
    bool lBusca(const std::string& code);
    // Text (true) or list (false).
    void Modo(bool show);
    bool lTextoExibido = false; // the panel shows a text rather than the list

private:
    static constexpr int kLargCodigo = 7; // the code column's width: look-ups pad the code to it
    struct ArvoreLida;
    static ArvoreLida& arvoreLida();
    struct ReqsLidos {
        std::string codigo;
        int nivel = 0;
        std::array<int, 3> quantidades{};
    };
    // Reads the definition file, extracted again after each failure; the third failure is
    // fatal.
    void carregaDef(const std::string& defName);
    std::vector<CAMPODBF> colunas();
    void leArvore();
    // Reads the tree from the table; false when the read showed an error or rewrote a record.
    bool leArvoreDaTabela();
    // What the tree was read from: the table's files (the staged pair of a rebuild absent), the
    // definition, the abbreviations, the code column and whether the table may be written;
    // empty when a file is missing.
    std::string origemArvore() const;
    void regravaReq(table::WorkArea& area, int posReq);
    void insereCoringas();
    void montaQtdReqs();
    bool painelAtivo() const;
    void fechaPainel();
    const std::vector<std::string>* codigos(int level) const;
    const NomeNivel* buscaNome(int plan, int level, bool plural) const;
    bool leCampo(std::string_view code, const char* column, std::string& value);
    static std::string cTextoCoringa();
    // The column of the code's record, or the wildcard text for a wildcard code.
    std::string textoOuCoringa(std::string_view code, const char* column);
    bool lCoringaExiste(std::string_view code) const;

    bool tabelaOk_ = false;       // the table exists and was declared
    bool somenteLeitura_ = false; // the resource folder cannot be written
    ListaAbrevs abrevs_;
    std::vector<ReqsLidos> reqsLidos_; // while the tree is read
    // The requirements of the codes asked so far: the table is not written after Cria, and
    // the comment cells ask for them on every comment they load.
    struct ReqsCrit {
        std::vector<int> classes;
        std::vector<std::string> texts;
    };
    std::map<std::string, ReqsCrit, std::less<>> reqsCrit_;
    int areaLeitura_ = 0;  // the area of a Leitura alive, or 0
    std::string textoDef_; // the definition as read
};

} // namespace vorlap
