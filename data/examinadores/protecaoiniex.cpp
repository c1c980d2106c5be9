/*
 * Masks other examiners' initials and personal data while protection is in force. Protection is
 * wanted through the control table, or by the caller, and takes effect only when more than two
 * examiners are counted. The examiner recorded as NUMEX is never masked. One shared Protecao holds
 * the owner, the in-force flag and the cached "TabIniFacil" list of fictitious initials.
 * ATZPROTINIEXDADOS must run to set that state, and AVISOPROTINIEX turns the change it reports
 * into a message. LPROTEGEEX, CINIEXPROTEGIDA and CSTRINGPROTEGIDA only read that state, and
 * registraFuncoesProtecao offers the last two to expressions.
 */
#include "data/examinadores/protecaoiniex.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "platform/expr/expr.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

#include <mutex>

namespace vorlap {

namespace {

// dono is the examiner read as NUMEX, who is never masked; emVigor starts false, so nothing is
// masked until ATZPROTINIEXDADOS has run.
struct Protecao {
    int dono = 0;
    bool emVigor = false;
    std::optional<Array> tabela; // {examiner, initials} pairs of "TabIniFacil"
};

// One instance shared by every function below, created on first use.
Protecao& estado() {
    static Protecao p;
    return p;
}

CTRLDBF* controle() {
    return OBASESIS ? OBASESIS->oCtrl.get() : nullptr;
}

// Value arrays are indexed from 1 here: a valid pair is a number followed by text of exactly three
// characters.
bool parValido(const Value& v) {
    return v.isArray() && v.size() == 2 && v.at(1).isNumber() && v.at(2).isText() &&
           v.at(2).text().size() == 3;
}

} // namespace

// Returns 1 when protection came into force, -1 when it was lifted, and 0 when it is unchanged or
// there is no control table. The wish is the argument, or else the stored setting, and takes
// effect only with more than two examiners counted. With the wish on, 3 counted and protection off
// before, it returns 1; with 2 counted, protection stays off.
int ATZPROTINIEXDADOS(std::optional<bool> wanted) {
    CTRLDBF* ctrl = controle();
    if (!ctrl) return 0;
    Protecao& p = estado();
    int count = 0;
    double on = 0, off = 0;
    if (OBASESIS->oExam) OBASESIS->oExam->Conta(count, on, off);
    // Read and written in one opening of the control table (the caller's burst when one is
    // open), closed before any message.
    CONFIGDBF::Rajada rajada(ctrl);
    p.dono = static_cast<int>(ctrl->uValor("NUMEX", 0).number());
    const bool wish = wanted ? *wanted : ctrl->uValor("ProtegeIniExSeNec", false).logical();
    const bool before = ctrl->uValor("ProtegeIniExEfet", false).logical();
    p.emVigor = wish && count > 2;
    ctrl->NovoValor("ProtegeIniExSeNec", wish);
    ctrl->NovoValor("ProtegeIniExEfet", p.emVigor);
    return p.emVigor == before ? 0 : (p.emVigor ? 1 : -1);
}

// Role 2 is told the data is now visible to it and to its colleagues on their next receipt. Any
// other role is told the data was released by the person named by cNomeEXSR, or "Avaliador Senior"
// without parameters.
void AVISOPROTINIEX(int change, int role) {
    if (change == 0) return;
    if (change > 0) {
        INFORMACAO(
            "Atenção!\r\r"_w +
            "Os dados pessoais dos integrantes da equipe serão inibidos para visualização até o momento da designação da equipe de consenso. "_w +
            "Por enquanto, as iniciais reais de seus colegas serão substituídas por iniciais fictícias nas janelas e formulários."_w);
    } else if (role == 2) {
        INFORMACAO(
            "As iniciais reais e demais dados pessoais dos "_w + CTRADUZTOKEN("Examinadores") +
            " da equipe estão agora visíveis para você. "_w +
            "Seus colegas terão acesso a essas informações a partir do próximo recebimento de seus dados."_w);
    } else {
        const std::string senior = OPARMSIS ? OPARMSIS->cNomeEXSR : std::string("Avaliador Senior");
        INFORMACAO(
            "O " + senior +
            " liberou os dados pessoais dos integrantes da equipe para visualização.\r"_w +
            "As iniciais reais de seus colegas estarão agora visíveis nas janelas e formulários."_w);
    }
}

void ATZPROTINIEX(std::optional<bool> wanted, int role) {
    AVISOPROTINIEX(ATZPROTINIEXDADOS(wanted), role);
}

bool LPROTEGEEX(int examiner) {
    const Protecao& p = estado();
    return p.emVigor && examiner != p.dono;
}

// Masked examiners get fictitious initials. Otherwise the given initials win over the examiner
// table's, and with neither source the result is empty.
std::string CINIEXPROTEGIDA(int examiner, const std::optional<std::string>& initials) {
    if (LPROTEGEEX(examiner)) return CINIEXFACIL(examiner);
    if (initials) return *initials;
    if (OBASESIS && OBASESIS->oExam) return OBASESIS->oExam->cIniciais(examiner);
    return {};
}

// With fit, the hidden marker is passed to cPad with the original text's length, so fixed-width
// layouts keep their columns.
std::string CSTRINGPROTEGIDA(int examiner, const std::string& text, bool fit) {
    if (!LPROTEGEEX(examiner)) return text;
    const std::string hidden = "(não disponível)"_w;
    return fit ? dados::cPad(hidden, static_cast<int>(text.size())) : hidden;
}

// Passing no examiner, or running without a control table, drops the cache so the next call
// rereads "TabIniFacil"; examiner 0 gives empty text.
std::string CINIEXFACIL(std::optional<int> examiner) {
    Protecao& p = estado();
    CTRLDBF* ctrl = controle();
    if (!examiner || !ctrl) {
        p.tabela.reset();
        return {};
    }
    if (*examiner == 0) return {};
    if (!p.tabela) {
        const Value stored = ctrl->uValor("TabIniFacil", Array{});
        Array t = stored.isArray() ? stored.array() : Array{};
        // A list cut by the value column loses its last pair.
        if (!t.empty() && !parValido(t.back())) t.pop_back();
        p.tabela = std::move(t);
    }
    for (const Value& pair : *p.tabela)
        if (parValido(pair) && static_cast<int>(pair.at(1).number()) == *examiner)
            return pair.at(2).text();
    // A new examiner gets one letter three times, chosen by the list's size, invalid entries
    // included: the first gets "AAA", the second "BBB". The grown list is stored back at once so
    // the letters persist.
    const std::string initials(3, static_cast<char>(65 + p.tabela->size()));
    p.tabela->push_back(Array{*examiner, initials});
    ctrl->NovoValor("TabIniFacil", *p.tabela);
    return initials;
}

// call_once makes repeated calls register the two expression functions only once. cIniExProtegida
// takes an examiner number and optional initials, and cStringProtegida takes a number, a text and
// an optional fit flag. Both return an Error on wrong argument types.
void registraFuncoesProtecao() {
    static std::once_flag once;
    std::call_once(once, [] {
        expr::registerFunction(
            "cIniExProtegida", [](const Array& args, expr::Context*) -> Result<Value> {
                if (args.empty() || !args[0].isNumber())
                    return Error{"cIniExProtegida: numero de examinador esperado"};
                const int n = static_cast<int>(args[0].number());
                if (args.size() > 1 && args[1].isTextOrMemo())
                    return Value(CINIEXPROTEGIDA(n, args[1].text()));
                return Value(CINIEXPROTEGIDA(n));
            });
        expr::registerFunction(
            "cStringProtegida", [](const Array& args, expr::Context*) -> Result<Value> {
                if (args.size() < 2 || !args[0].isNumber() || !args[1].isTextOrMemo())
                    return Error{"cStringProtegida: numero e texto esperados"};
                const bool fit = args.size() > 2 && args[2].logical();
                return Value(
                    CSTRINGPROTEGIDA(static_cast<int>(args[0].number()), args[1].text(), fit));
            });
    });
}

} // namespace vorlap
