#pragma once
// The evaluation's totals dialog ("Totais gerais"): a read-only summary of how far the
// evaluation has come, a caption column beside a value column.

#include <string>

namespace vorlap {

// The two columns, lines separated by CR and kept in step.
struct TextosTotais {
    std::string cRotulos;
    std::string cValores;
};

// Gathers the figures of the open evaluation; the examiner's online time is brought up to
// date (and stored) on the way.
TextosTotais TEXTOSTOTAIS();

// The dialog (modal).
void TOTAIS();

} // namespace vorlap
