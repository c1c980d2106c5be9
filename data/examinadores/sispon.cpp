/*
 * Forwards the data subsystem's scoring calls to the functions held in one function-local static
 * ScoringServices, which installScoringServices replaces as a whole. Each forwarder checks its
 * member first, so a missing factory yields null and a missing predicate yields false.
 */
#include "data/examinadores/sispon.h"

namespace vorlap {

namespace {
ScoringServices& installed() {
    static ScoringServices services;
    return services;
}
} // namespace

void installScoringServices(ScoringServices services) {
    installed() = std::move(services);
}

std::unique_ptr<SISPON> OCRIASISPON(int code, CRITDBF* criteria) {
    return installed().criaSisPon ? installed().criaSisPon(code, criteria) : nullptr;
}

bool LEHDETPONESTATRO(const Value& detail) {
    return installed().lehDetPonEstatRo && installed().lehDetPonEstatRo(detail);
}

std::unique_ptr<GETFATORES> CRIAGETFATORES(CONTROLE* parentPanel) {
    return installed().criaGetFatores ? installed().criaGetFatores(parentPanel) : nullptr;
}

bool RELESTATRO(const Value& detail, std::vector<std::string>& lines,
                std::vector<std::string>& values) {
    lines.clear();
    values.clear();
    if (!installed().relEstatRo) return false;
    installed().relEstatRo(detail, lines, values);
    // Trims or pads the values to one per line, so 3 lines with 1 value become 3 values, the last
    // two empty, and the two lists stay parallel.
    values.resize(lines.size());
    return true;
}

} // namespace vorlap
