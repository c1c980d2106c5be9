/*
 * Builds the value lines of the comment tables, with whole percentages rounded half away from zero
 * in integer arithmetic.
 */
#include "scoring/totais.h"

#include "support/text1252.h"

namespace vorlap {

long nPercInteiro(long n, long total) {
    if (total <= 0) return 0;
    // Doubling keeps the half integral, since adding total to 200n adds half of den. For 1/8,
    // (200+8)/16 = 13; for 2/3, (400+3)/6 = 67.
    const long num = 200 * n;
    const long den = 2 * total;
    return num >= 0 ? (num + total) / den : -((-num + total) / den);
}

std::vector<std::string> acTotaisComentarios(long total, long marked, long strengths,
                                             long improvements) {
    std::vector<std::string> lines;
    // No marked comments, zero or below, gives the single note line, so no share of zero is
    // computed.
    if (marked <= 0) {
        lines.push_back(std::to_string(total) +
                        "    (Não há comentários assinalados para verificar na visita)"_w);
        return lines;
    }
    lines.push_back(std::to_string(total));
    lines.push_back("Do total de "_w + std::to_string(marked) +
                    " comentário(s) assinalado(s) para verificar na visita,"_w);
    lines.push_back(std::to_string(nPercInteiro(strengths, marked)) + "% (" +
                    std::to_string(strengths) + ") é (são) de PF(s) e "_w +
                    std::to_string(nPercInteiro(improvements, marked)) + "% (" +
                    std::to_string(improvements) + ") é (são) de OM(s)."_w);
    return lines;
}

} // namespace vorlap
