#pragma once
// The evaluation's totals dialog: the figures of how far the evaluation has come. The value
// texts are built here without windows.

#include <string>
#include <vector>

namespace vorlap {

// The value lines of a comment table: the number of comments, then the visit note, or the
// two lines of the share of strengths and opportunities among the comments marked for the
// visit (percentages rounded half away from zero).
std::vector<std::string> acTotaisComentarios(long total, long marked, long strengths,
                                             long improvements);

// n × 100 / total rounded to a whole number, half away from zero; 0 for no total.
long nPercInteiro(long n, long total);

} // namespace vorlap
