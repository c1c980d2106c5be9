/*
 * Holds a fixed table of 48 scoring factors, each a one-character identifier with long and short
 * names, found by linear search. Every name it returns is converted from the UTF-8 literals to
 * Windows-1252 text. The public functions build single names, lack texts and parenthesised lists
 * from identifier strings.
 */
#include "scoring/catalogo.h"

#include "support/text1252.h"

#include <array>

namespace vorlap {

namespace {

struct Fator {
    char id;
    const char* longo; // UTF-8 in the source, Windows-1252 when answered
    const char* curto;
};

// The identifiers are all distinct, so busca's first match is the only one; short names need not
// be, as 'O' and 'W' both give "Coer".
constexpr std::array<Fator, 48> kCatalogo{{
    {'A', "Adequação", "Adeq"},
    {'B', "Exemplaridade", "Exem"},
    {'C', "Proatividade", "Proa"},
    {'D', "Refinamento", "Refi"},
    {'E', "Inovação", "Inov"},
    {'F', "Disseminação", "Diss"},
    {'G', "Continuidade", "Cont"},
    {'H', "### Eficácia", "Efic"},
    {'I', "### Alinhamento", "Alin"},
    {'J', "Controle", "Ctrl"},
    {'K', "Enfoque", "Enfo"},
    {'L', "Aplicação", "Apli"},
    {'M', "Aprendizado", "Apre"},
    {'N', "Integração", "Inte"},
    {'O', "### Coerência com estratégias", "Coer"},
    {'P', "### Inter-relacionamento com outras práticas", "IntP"},
    {'Q', "Cooperação entre áreas", "CoAr"},
    {'R', "### Estado-da-Arte", "EArt"},
    {'S', "Cooperação com partes interessadas", "CoPI"},
    {'T', "### Avaliação", "Aval"},
    {'U', "Aperfeiçoamento recente", "Aperf"},
    {'V', "Abrangência", "Abrg"},
    {'W', "Coerência", "Coer"},
    {'X', "### Cooperação", "Coop"},
    {'Y', "Inter-relacionamento", "IntR"},
    {'Z', "### Cooperação interna", "CoIn"},
    {'@', "Melhoria em implantação", "MeIm"},
    {'#', "Agilidade", "Agil"},
    {'$', "Padrões gerenciais", "Padr"},
    {'%', "### Complemento", "CoEx"},
    {'&', "### Evidência", "Evid"},
    {'+', "### Em aperfeiçoamento", "EmAprf"},
    {'-', "Coerência grave", "CoerG"},
    {'=', "Melhoria", "Melh"},
    {'a', "Relevância", "Rele"},
    {'b', "Desempenho Comparativo", "Dese"},
    {'c', "Tendência", "Tend"},
    {'d', "### Resultado", "Resu"},
    {'e', "Nível atual", "Níve"},
    {'f', "### Equivalência ou superação de referencial comparativo", "SpRC"},
    {'g', "### Liderança de mercado ou setor", "Lide"},
    {'h', "### Referencial de excelência", "RExc"},
    {'i', "### Atendimento a partes interessadas", "AtPI"},
    {'j', "Competitividade", "Comp"},
    {'k', "Atendimento a requisitos de partes interessadas", "ARPI"},
    {'l', "Compromisso", "Cprm"},
    {'m', "Evolução", "Evol"},
    {'n', "Potencial", "Potn"},
}};

const Fator* busca(char id) {
    for (const Fator& f : kCatalogo)
        if (f.id == id) return &f;
    return nullptr;
}

// Every text leaving the catalogue passes here, including the fixed lack sentence for 'U'.
std::string texto(const char* utf8) {
    return fromUtf8(utf8);
}

} // namespace

std::string CTEXTOFATOR(std::string_view id, int mode) {
    if (id.size() != 1) return {};
    const Fator* f = busca(id[0]);
    if (!f) return {};
    switch (mode) {
    case 1:
        return texto(f->longo);
    case 2:
        return texto(f->curto);
    case 3:
        // Mode 3 puts "Falta de " before the long name, e.g. 'A' gives "Falta de Adequação"; only
        // 'U' has its own wording.
        if (f->id == 'U')
            return texto("Falta de Aperfeiçoamento recente -- Avaliar se ligou falta de Melhoria "
                         "recente");
        return "Falta de " + texto(f->longo);
    default:
        return {};
    }
}

std::string CTEXTOSUBFAT(std::string_view id, int mode) {
    return CTEXTOFATOR(id, mode);
}

std::string CTXTLSTFAT(std::string_view ids, bool shortNames) {
    // Only spaces at the two ends are trimmed; a blank or empty string gives "" rather than "()".
    const std::size_t first = ids.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = ids.find_last_not_of(' ');
    ids = ids.substr(first, last - first + 1);
    std::string out = "(";
    // Every remaining character is looked up, so "AB" gives "(Adequação, Exemplaridade)" and an
    // inner space gives an empty name between commas.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ", ";
        out += CTEXTOFATOR(ids.substr(i, 1), shortNames ? 2 : 1);
    }
    return out + ")";
}

bool LCONTEMFATOR(std::string_view ids, std::string_view factors) {
    // True at the first character of `ids` found anywhere in `factors`; an empty `ids` gives
    // false.
    for (char c : ids)
        if (factors.find(c) != std::string_view::npos) return true;
    return false;
}

} // namespace vorlap
